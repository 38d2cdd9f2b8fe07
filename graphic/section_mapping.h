// The mapping between a section's drawing region and pixels at a drawing scale, shared by
// the section view on the screen and the section drawn for paper or a picture.
#pragma once
#include <cstdint>

namespace sonvela {

class TConstParametrs;

// The region of a section drawn PixelWidth x PixelHeight pixels: its top-left corner (minimum
// X, maximum Y) on pixel (0, 0), model Y upward, pixel Y downward. A region or pixel size of
// zero maps everything onto the origin instead of dividing by zero.
class TSectionMapping {
public:
  // Maps everything onto the origin (no section).
  TSectionMapping() = default;
  TSectionMapping(const TConstParametrs& p, std::int32_t pixelWidth, std::int32_t pixelHeight);

  // Pixel coordinates before rounding, for lines placed in floating point.
  double Column(double x) const;
  double Row(double y) const;
  // Rounded half to even; a result outside 32 bits raises ERangeError.
  int XToPixel(std::int32_t x) const;
  int YToPixel(std::int32_t y) const;
  std::int32_t PixelToX(int column) const;
  std::int32_t PixelToY(int row) const;
  // A model length in pixels and back (the horizontal factor serves both axes).
  int LengthToPixels(double length) const;
  std::int32_t PixelsToLength(double pixels) const;

private:
  double FLeft = 0, FBottom = 0, FWidth = 0, FHeight = 0;
  double FPixelWidth = 0, FPixelHeight = 0;
};

// The pixels a length of the region takes at scale 1:scale on a device of pixelsPerInch,
// in the section's unit, rounded half to even (never below 0); ERangeError beyond 32 bits.
// The scale must be positive.
std::int32_t ScaledPixels(const TConstParametrs& p, double length, double pixelsPerInch, std::int32_t scale);

} // namespace sonvela
