// A section drawn at a chosen scale and resolution onto any canvas, and the scale and place
// its drawing takes in a box.
#include "graphic/print_view.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/bounds_view.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/markers.h"

#include <optional>

namespace sonvela {

TPrintView::TPrintView(TConstruction& section, TCanvas& canvas, int pixelsPerInch, std::int32_t scale,
                       std::string decimalSeparator)
    : FSection(section), FCanvas(canvas), FDecimalSeparator(std::move(decimalSeparator)),
      FPixelsPerInch(pixelsPerInch)
{
  SONVELA_ASSERT(scale > 0 && pixelsPerInch > 0);
  const TConstParametrs& p = section.FParametrs;
  FPixelWidth = ScaledPixels(p, p.FRegionWidth, pixelsPerInch, scale);
  FPixelHeight = ScaledPixels(p, p.FRegionHeight, pixelsPerInch, scale);
  FMapping = TSectionMapping(p, FPixelWidth, FPixelHeight);
}

int TPrintView::XToPixel(std::int32_t x) const { return checkedAdd(FMapping.XToPixel(x), FOrigin.X); }
int TPrintView::YToPixel(std::int32_t y) const { return checkedAdd(FMapping.YToPixel(y), FOrigin.Y); }

void TPrintView::DrawSection() { DrawSectionOn(FSection, *this); }

void DrawSectionOn(TConstruction& section, TViewBase& view)
{
  section.FElements.DrawAll(view);
  section.FSizes.DrawAll(view);
  PaintResultsAndMarkers(section, view);
}

std::int32_t FittingScale(const TConstParametrs& p, double pixelsPerInch, double width, double height)
{
  for (auto n = ScaleDenominators.rbegin(); n != ScaleDenominators.rend(); ++n) {
    try {
      if (ScaledPixels(p, p.FRegionWidth, pixelsPerInch, *n) <= width
          && ScaledPixels(p, p.FRegionHeight, pixelsPerInch, *n) <= height)
        return *n;
    } catch (const ERangeError&) {
      // Too many pixels for this scale: a coarser one may do.
    }
  }
  return ScaleDenominators.front();
}

namespace {

// The pixels the drawing covers at a scale, the region's top-left corner at the origin;
// none when the drawing does not map to 32-bit pixels at that scale.
std::optional<TRect> drawingBounds(TConstruction& section, TCanvas& metrics, int pixelsPerInch, std::int32_t scale,
                                   const std::string& separator)
{
  try {
    TPrintView view(section, metrics, pixelsPerInch, scale, separator);
    return PaintedRect(view, [&section](TViewBase& v) { DrawSectionOn(section, v); });
  } catch (const ERangeError&) {
    return std::nullopt;
  }
}

bool fitsIn(const TRect& r, double width, double height)
{
  return double(r.Right) - r.Left <= width && double(r.Bottom) - r.Top <= height;
}

// Puts the middle of `r` (pixels at the region's corner) at the middle of the box.
TPoint centring(const TRect& r, double width, double height)
{
  const double x = (width - (double(r.Right) - r.Left)) / 2 - r.Left;
  const double y = (height - (double(r.Bottom) - r.Top)) / 2 - r.Top;
  return {roundToInt(x), roundToInt(y)};
}

} // namespace

TDrawingFit FitDrawing(TConstruction& section, TCanvas& metrics, int pixelsPerInch, std::int32_t wanted,
                       double width, double height, const std::string& decimalSeparator)
{
  // The wanted scale first, then the table's scales from the finest coarser than it.
  std::vector<std::int32_t> candidates;
  if (wanted > 0) candidates.push_back(wanted);
  for (auto n = ScaleDenominators.rbegin(); n != ScaleDenominators.rend(); ++n)
    if (wanted <= 0 || *n > wanted) candidates.push_back(*n);

  TDrawingFit fit;
  std::optional<TRect> last;
  for (std::int32_t scale : candidates) {
    const std::optional<TRect> bounds = drawingBounds(section, metrics, pixelsPerInch, scale, decimalSeparator);
    if (!bounds) continue;
    fit.Scale = scale;
    last = bounds;
    if (fitsIn(*bounds, width, height)) {
      fit.Fits = true;
      break;
    }
  }
  if (fit.Scale == 0) return {wanted > 0 ? wanted : ScaleDenominators.front(), false, {}};
  if (*last == TRect{}) {
    // Nothing drawn: the region's middle at the box's middle.
    const TConstParametrs& p = section.FParametrs;
    try {
      const TRect region{0, 0, ScaledPixels(p, p.FRegionWidth, pixelsPerInch, fit.Scale),
                         ScaledPixels(p, p.FRegionHeight, pixelsPerInch, fit.Scale)};
      fit.Origin = centring(region, width, height);
    } catch (const ERangeError&) {
    }
    return fit;
  }
  try {
    fit.Origin = centring(*last, width, height);
  } catch (const ERangeError&) {
    fit.Origin = {};
  }
  return fit;
}

} // namespace sonvela
