// A section's underlay: its placement and painting.
#include "graphic/underlay.h"

#include "graphic/construction.h"
#include "graphic/section_mapping.h"

#include <algorithm>
#include <cmath>

namespace sonvela {

double TUnderlay::SourceWidth() const
{
  if (FIsDxf) return FDxf.GetEmpty() ? 0.0 : double(FDxf.Max().X) - FDxf.Min().X;
  return FPicture.FSource.Width;
}

double TUnderlay::SourceHeight() const
{
  if (FIsDxf) return FDxf.GetEmpty() ? 0.0 : double(FDxf.Max().Y) - FDxf.Min().Y;
  return FPicture.FSource.Height;
}

void TUnderlay::PlaceAtRegion(const TConstParametrs& p, double Scale)
{
  FPlacement.Scale = Scale;
  FPlacement.X = p.FRegion.Left;
  FPlacement.Y = p.FRegion.Top;
  // The picture's pixels per section unit, which its rendering works with.
  FPicture.FRatio = Scale > 0 ? 1000.0 / Scale : -100;
}

void TUnderlay::Paint(TCanvas& canvas, const TConstParametrs& p, const TSectionMapping& m, int PixelWidth,
                      int PixelHeight)
{
  if (!(FPlacement.Scale > 0) || !std::isfinite(FPlacement.Scale)) return;
  // Pixels per model unit on either axis (Y downward on the screen).
  const double sx = m.Column(1) - m.Column(0), sy = m.Row(1) - m.Row(0);
  const double left = m.Column(FPlacement.X), bottom = m.Row(FPlacement.Y);
  if (FIsDxf) {
    const double k = FPlacement.Scale;
    FDxf.DrawMapped(canvas, sx * k, sy * k, left - sx * k * FDxf.Min().X, bottom - sy * k * FDxf.Min().Y);
    return;
  }
  if (FPicture.FSource.Width <= 0 || FPicture.FSource.Height <= 0) return;
  FPicture.FRatio = 1000.0 / FPlacement.Scale;
  // The rendering's size follows the scale of this paint.
  const double w = FPicture.FSource.Width / FPicture.FRatio * PixelWidth / (p.FRegionWidth / 1000.0);
  const double h = FPicture.FSource.Height / FPicture.FRatio * PixelHeight / (p.FRegionHeight / 1000.0);
  if (!(std::fabs(w) < 2147483647.0 && std::fabs(h) < 2147483647.0)) return;
  if (!FPicture.FRendered || FPicture.FImageWidth != int(std::nearbyint(w)) ||
      FPicture.FImageHeight != int(std::nearbyint(h)))
    FPicture.Rescale(p.FRegionWidth, p.FRegionHeight, PixelWidth, PixelHeight);
  // The rendering's top-left corner on the paint box.
  const double top = bottom - FPicture.FImageHeight;
  if (!(std::fabs(left) < 1e9 && std::fabs(top) < 1e9)) return;
  const int ox = int(std::lround(left)), oy = int(std::lround(top));
  TRect clip = canvas.ClipRect();
  const TRect visible{clip.Left - ox, clip.Top - oy, clip.Right - ox, clip.Bottom - oy};
  const TPixelBuffer& part = FPicture.Render(visible);
  canvas.DrawPixels(FPicture.FImageRect.Left + ox, FPicture.FImageRect.Top + oy, part);
}

} // namespace sonvela
