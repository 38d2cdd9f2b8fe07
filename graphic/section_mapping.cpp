// The mapping between a section's drawing region and pixels.
#include "graphic/section_mapping.h"

#include "core/numeric.h"
#include "graphic/construction.h"

#include <algorithm>

namespace sonvela {

namespace {

// Returns a zero quotient for a zero divisor, so an empty region or pixel size maps everything
// onto the origin.
double part(double a, double b)
{
  return b == 0 ? 0.0 : a / b;
}

} // namespace

TSectionMapping::TSectionMapping(const TConstParametrs& p, std::int32_t pixelWidth, std::int32_t pixelHeight)
    : FLeft(p.FRegion.Left), FBottom(p.FRegion.Bottom), FWidth(p.FRegionWidth), FHeight(p.FRegionHeight),
      FPixelWidth(pixelWidth), FPixelHeight(pixelHeight)
{
}

double TSectionMapping::Column(double x) const
{
  return part(x - FLeft, FWidth) * FPixelWidth;
}

double TSectionMapping::Row(double y) const
{
  // Row 0 is at y = FBottom, and rows grow as y falls.
  return part(FBottom - y, FHeight) * FPixelHeight;
}

int TSectionMapping::XToPixel(std::int32_t x) const
{
  return roundToInt(Column(x));
}

int TSectionMapping::YToPixel(std::int32_t y) const
{
  return roundToInt(Row(y));
}

std::int32_t TSectionMapping::PixelToX(int column) const
{
  // Inverse of Column, rounded to a model coordinate.
  return roundToInt(part(column, FPixelWidth) * FWidth + FLeft);
}

std::int32_t TSectionMapping::PixelToY(int row) const
{
  return roundToInt(FBottom - part(row, FPixelHeight) * FHeight);
}

int TSectionMapping::LengthToPixels(double length) const
{
  // Uses the horizontal factor, so a length gives the same pixels on either axis.
  return roundToInt(part(length, FWidth) * FPixelWidth);
}

std::int32_t TSectionMapping::PixelsToLength(double pixels) const
{
  return roundToInt(part(pixels, FPixelWidth) * FWidth);
}

std::int32_t ScaledPixels(const TConstParametrs& p, double length, double pixelsPerInch, std::int32_t scale)
{
  // Negative lengths clamp to 0 pixels.
  return std::max(0, roundToInt(p.LengthToInches(length) * pixelsPerInch / scale));
}

} // namespace sonvela
