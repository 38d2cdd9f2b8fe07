// The bitmap underlay's arithmetic: bilinear resampling in 16.16 fixed point.
#include "graphic/resample.h"

#include "core/errors.h"
#include "graphic/strings.h"
#include "core/numeric.h"

#include <algorithm>
#include <cmath>

namespace sonvela {

namespace {

// num / den to the nearest integer, halves to the even neighbour.
std::int64_t roundedQuotient(std::int64_t num, std::int64_t den)
{
  std::int64_t q = num / den;
  const std::int64_t twice = 2 * (num % den);
  if (twice > den || (twice == den && (q & 1))) ++q;
  return q;
}

// The two neighbouring source lines a 16.16 position blends, and the weight of the second.
struct TTap {
  int First;
  int Second;
  std::int64_t Fraction;
};

TTap tap(std::int64_t position, int size)
{
  // A rounded-up step can carry the last position a little past the last line.
  position = std::min(position, std::int64_t(size - 1) << 16);
  const int first = int(position >> 16);
  return {first, std::min(first + 1, size - 1), position & 0xFFFF};
}

// The copy a zero size, the source's own size or an empty source makes.
bool plainCopy(const TPixelBuffer& source, int width, int height)
{
  return std::int64_t(width) * height == 0 || (width == source.Width && height == source.Height) ||
         source.Width == 0 || source.Height == 0;
}

// r cut to the rectangle (0, 0)-(width, height), its corners in order.
TRect within(const TRect& r, int width, int height)
{
  TRect c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width), std::min(r.Bottom, height)};
  if (c.Right < c.Left) c.Right = c.Left;
  if (c.Bottom < c.Top) c.Bottom = c.Top;
  return c;
}

bool contains(const TRect& outer, const TRect& inner)
{
  return outer.Left <= inner.Left && outer.Top <= inner.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

} // namespace

void TSubstrate::Resample(const TPixelBuffer& source, TPixelBuffer& destination, int width, int height)
{
  SONVELA_ASSERT(width >= 0 && height >= 0);
  if (plainCopy(source, width, height)) {
    destination = source;
    return;
  }
  ResamplePart(source, destination, width, height, {0, 0, width, height});
}

void TSubstrate::ResamplePart(const TPixelBuffer& source, TPixelBuffer& destination, int width, int height,
                              const TRect& Part)
{
  SONVELA_ASSERT(width >= 0 && height >= 0);
  // A plain copy is the source itself: the part is cut out of it.
  const bool copy = plainCopy(source, width, height);
  if (copy) {
    width = source.Width;
    height = source.Height;
  }
  const TRect part = within(Part, width, height);
  const int partWidth = part.Right - part.Left, partHeight = part.Bottom - part.Top;
  if (std::int64_t(partWidth) * partHeight > MaxImagePixels) throw ERangeError(strings::SubstrateTooLarge);

  TPixelBuffer out(partWidth, partHeight);
  if (copy) {
    for (int j = 0; j < partHeight; ++j)
      std::copy_n(source.Pixel(part.Left, part.Top + j), std::size_t(partWidth) * 3, out.Pixel(0, j));
    destination = std::move(out);
    return;
  }

  const std::int64_t xstep = roundedQuotient(std::int64_t(source.Width - 1) * 65536, width);
  const std::int64_t ystep = roundedQuotient(std::int64_t(source.Height - 1) * 65536, height);
  std::vector<TTap> columns(partWidth);
  for (int i = 0; i < partWidth; ++i) columns[i] = tap((std::int64_t(part.Left) + i) * xstep, source.Width);
  for (int j = 0; j < partHeight; ++j) {
    const TTap row = tap((std::int64_t(part.Top) + j) * ystep, source.Height);
    const std::int64_t fy = row.Fraction, gy = 65536 - fy;
    for (int i = 0; i < partWidth; ++i) {
      const TTap& col = columns[i];
      const std::int64_t fx = col.Fraction, gx = 65536 - fx;
      const std::uint8_t* p00 = source.Pixel(col.First, row.First);
      const std::uint8_t* p01 = source.Pixel(col.Second, row.First);
      const std::uint8_t* p10 = source.Pixel(col.First, row.Second);
      const std::uint8_t* p11 = source.Pixel(col.Second, row.Second);
      std::uint8_t* d = out.Pixel(i, j);
      for (int c = 0; c < 3; ++c) {
        const std::int64_t upper = p00[c] * gx + p01[c] * fx;
        const std::int64_t lower = p10[c] * gx + p11[c] * fx;
        d[c] = static_cast<std::uint8_t>((upper * gy + lower * fy) >> 32);
      }
    }
  }
  destination = std::move(out);
}

void TSubstrate::Rescale(int W, int H, int PW, int PH)
{
  FRendered = true;
  int width = 0, height = 0;
  // Without a ratio or a region there is no scale to render at: the picture stays as it is.
  if (FRatio > 0 && W > 0 && H > 0 && PW > 0 && PH > 0) {
    // The picture's size in section units times the view's pixels per section unit.
    const double w = FSource.Width / FRatio * PW / (W / 1000.0);
    const double h = FSource.Height / FRatio * PH / (H / 1000.0);
    if (!(w < 2147483647.0 && h < 2147483647.0)) throw ERangeError(strings::SubstrateTooLarge);
    width = roundToInt(w);
    height = roundToInt(h);
  }
  if (plainCopy(FSource, width, height)) {
    width = FSource.Width;
    height = FSource.Height;
  }
  FImageWidth = width;
  FImageHeight = height;
  FImageValid = false;
  FImage = TPixelBuffer();
  FImageRect = {};
}

const TPixelBuffer& TSubstrate::Render(const TRect& Visible)
{
  const TRect part = within(Visible, FImageWidth, FImageHeight);
  if (FImageValid && contains(FImageRect, part)) return FImage;
  // Dropped first: a part too large to resample leaves no stale picture behind.
  FImageValid = false;
  FImage = TPixelBuffer();
  FImageRect = {};
  ResamplePart(FSource, FImage, FImageWidth, FImageHeight, part);
  FImageRect = part;
  FImageValid = true;
  return FImage;
}

} // namespace sonvela
