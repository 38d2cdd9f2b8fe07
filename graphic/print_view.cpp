// A section drawn at a chosen scale and resolution onto any canvas.
#include "graphic/print_view.h"

#include "core/errors.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"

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

void TPrintView::DrawSection()
{
  FSection.FElements.DrawAll(*this);
  FSection.FSizes.DrawAll(*this);
  FSection.PaintFields(*this);
  FSection.FMarkers.DrawAll(*this);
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

} // namespace sonvela
