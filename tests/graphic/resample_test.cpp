// Resampling the bitmap underlay to the view's pixel size.
#include "graphic/resample.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sonvela {
namespace {

// A picture whose channels are given per pixel, rows from the top.
TPixelBuffer picture(int w, int h, std::vector<std::array<std::uint8_t, 3>> pixels)
{
  TPixelBuffer b(w, h);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    for (int c = 0; c < 3; ++c) b.Pixels[i * 3 + c] = pixels[i][c];
  return b;
}

// One channel of a whole picture, row by row.
std::vector<int> channel(const TPixelBuffer& b, int c)
{
  std::vector<int> v;
  for (int y = 0; y < b.Height; ++y)
    for (int x = 0; x < b.Width; ++x) v.push_back(b.Pixel(x, y)[c]);
  return v;
}

TEST(Resample, PlainCopies)
{
  const TPixelBuffer source = picture(2, 1, {{1, 2, 3}, {4, 5, 6}});
  for (auto [w, h] : {std::pair{0, 5}, {7, 0}, {0, 0}, {2, 1}}) {
    TPixelBuffer out = picture(1, 1, {{9, 9, 9}});
    TSubstrate::Resample(source, out, w, h);
    EXPECT_EQ(out, source) << w << "x" << h;
  }
  TPixelBuffer out;
  TSubstrate::Resample(TPixelBuffer(), out, 10, 10);
  EXPECT_EQ(out, TPixelBuffer());
}

TEST(Resample, BilinearInFixedPoint)
{
  // Two columns stretched to four: steps of a quarter column from the first one.
  TPixelBuffer out;
  TSubstrate::Resample(picture(2, 1, {{0, 100, 200}, {255, 0, 200}}), out, 4, 1);
  EXPECT_EQ(channel(out, 0), (std::vector<int>{0, 63, 127, 191}));
  EXPECT_EQ(channel(out, 1), (std::vector<int>{100, 75, 50, 25}));
  EXPECT_EQ(channel(out, 2), (std::vector<int>{200, 200, 200, 200}));

  // In two directions: the step is 21845/65536, so the centre weighs the bright corner
  // by (21845/65536)^2 and the far corner by (43690/65536)^2, both cut down.
  TSubstrate::Resample(picture(2, 2, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}), out, 3, 3);
  EXPECT_EQ(channel(out, 1), (std::vector<int>{0, 0, 0, 0, 28, 56, 0, 56, 113}));

  // Shrinking five columns to two samples columns 0 and 2.
  TSubstrate::Resample(picture(5, 1, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}), out, 2, 1);
  EXPECT_EQ(channel(out, 0), (std::vector<int>{0, 20}));
}

TEST(Resample, EdgesStayInsideTheSource)
{
  // A rounded-up step (65536 / 700 -> 94) carries the last position past the last column.
  TPixelBuffer out;
  TSubstrate::Resample(picture(2, 1, {{0, 0, 0}, {255, 255, 255}}), out, 700, 1);
  EXPECT_EQ(out.Pixel(699, 0)[0], 255);
  EXPECT_EQ(out.Pixel(0, 0)[0], 0);

  // One column and one row: nothing to blend with.
  TSubstrate::Resample(picture(1, 1, {{7, 8, 9}}), out, 3, 2);
  EXPECT_EQ(channel(out, 2), (std::vector<int>(6, 9)));
  TSubstrate::Resample(picture(1, 2, {{0, 0, 0}, {200, 0, 0}}), out, 2, 4);
  EXPECT_EQ(channel(out, 0), (std::vector<int>{0, 0, 50, 50, 100, 100, 150, 150}));
}

TEST(Resample, TooLargeIsRefused)
{
  TPixelBuffer out = picture(1, 1, {{1, 1, 1}});
  const TPixelBuffer before = out;
  EXPECT_THROW(TSubstrate::Resample(picture(2, 2, {}), out, 1 << 14, 1 << 14), ERangeError);
  EXPECT_EQ(out, before);
}

TEST(Substrate, RescaleToTheViewsPixels)
{
  // 1000 × 500 pixels at 25 pixels per metre is 40 × 20 m; a region of 50 × 20 m on
  // 378 × 151 pixels has 7.56 and 7.55 pixels per metre.
  TSubstrate s;
  s.FSource = TPixelBuffer(1000, 500);
  EXPECT_FALSE(s.IsSet());
  s.Rescale(50000, 20000, 378, 151);  // no ratio yet: the picture as it is
  EXPECT_TRUE(s.FRendered);
  EXPECT_EQ(s.FImageWidth, 1000);

  s.FRatio = 25;
  EXPECT_TRUE(s.IsSet());
  s.Rescale(50000, 20000, 378, 151);
  EXPECT_EQ(s.FImageWidth, 302);  // 302.4
  EXPECT_EQ(s.FImageHeight, 151);  // 151.0

  // A rendering beyond 32 bits is refused and the last one stays.
  s.FRatio = 1e-6;
  EXPECT_THROW(s.Rescale(50000, 20000, 378, 151), ERangeError);
  EXPECT_EQ(s.FImageWidth, 302);
  // A region without size renders the picture as it is.
  s.FRatio = 25;
  s.Rescale(0, 20000, 378, 151);
  EXPECT_EQ(s.FImageWidth, 1000);
  EXPECT_EQ(s.FImageHeight, 500);
  EXPECT_EQ(s.Render({0, 0, 1000, 500}), s.FSource);
}

// A picture with a different value in every channel of every pixel.
TPixelBuffer noise(int w, int h)
{
  TPixelBuffer b(w, h);
  std::uint32_t v = 12345;
  for (auto& c : b.Pixels) {
    v = v * 1103515245 + 12345;
    c = static_cast<std::uint8_t>(v >> 16);
  }
  return b;
}

// The part of a whole picture within r, row by row.
TPixelBuffer crop(const TPixelBuffer& b, TRect r)
{
  TPixelBuffer out(r.Right - r.Left, r.Bottom - r.Top);
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x)
      for (int c = 0; c < 3; ++c) out.Pixel(x, y)[c] = b.Pixel(r.Left + x, r.Top + y)[c];
  return out;
}

TEST(Substrate, VisiblePartEqualsTheWholeResampling)
{
  // Enlarged, shrunk, one dimension each way, and the plain copy of the source's own size.
  const TPixelBuffer source = noise(37, 23);
  for (auto [w, h] : {std::pair{301, 157}, {19, 11}, {90, 7}, {37, 23}}) {
    TPixelBuffer whole;
    TSubstrate::Resample(source, whole, w, h);
    for (TRect r : {TRect{0, 0, w, h}, TRect{w / 3, h / 4, w - 2, h - 1}, TRect{w - 1, h - 1, w, h},
                    TRect{5, 3, 6, 4}}) {
      TPixelBuffer part;
      TSubstrate::ResamplePart(source, part, w, h, r);
      EXPECT_EQ(part, crop(whole, r)) << w << "x" << h << " at " << r.Left << "," << r.Top;
    }
  }
}

TEST(Substrate, RendersOnlyWhatIsVisible)
{
  TSubstrate s;
  s.FSource = noise(40, 30);
  s.FRatio = 0.01;  // 40 pixels are 4000 units: at 1:50 a rendering of 30 000 × 22 500 pixels
  s.Rescale(4000000, 3000000, 30000, 22500);
  ASSERT_EQ(s.FImageWidth, 30000);
  ASSERT_EQ(s.FImageHeight, 22500);
  EXPECT_TRUE(s.FImage.Pixels.empty());
  // A viewport deep inside, and one reaching past the rendering's edge: only that is resampled.
  for (TRect view : {TRect{12000, 9000, 13920, 10080}, TRect{29800, 22400, 31720, 23480}}) {
    const TPixelBuffer& part = s.Render(view);
    const TRect in{view.Left, view.Top, std::min(view.Right, 30000), std::min(view.Bottom, 22500)};
    EXPECT_EQ(s.FImageRect, in);
    EXPECT_EQ(part.Width, in.Right - in.Left);
    EXPECT_EQ(part.Height, in.Bottom - in.Top);
  }

  // At a scale whose whole rendering fits, the parts are the whole rendering's pixels.
  s.Rescale(4000000, 3000000, 1500, 1125);
  TPixelBuffer whole;
  TSubstrate::Resample(s.FSource, whole, 1500, 1125);
  for (TRect view : {TRect{700, 500, 1000, 800}, TRect{1400, 1000, 1700, 1300}, TRect{-50, -20, 100, 80}}) {
    const TRect in{std::max(view.Left, 0), std::max(view.Top, 0), std::min(view.Right, 1500),
                   std::min(view.Bottom, 1125)};
    EXPECT_EQ(s.Render(view), crop(whole, in));
    EXPECT_EQ(s.FImageRect, in);
  }

  // A repaint of a smaller area within the last part takes the kept one; a new scale drops it.
  s.Render({100, 100, 500, 400});
  const std::uint8_t* kept = s.FImage.Pixels.data();
  EXPECT_EQ(s.Render({200, 150, 300, 200}).Pixels.data(), kept);
  EXPECT_EQ(s.FImageRect, (TRect{100, 100, 500, 400}));
  s.Rescale(4000000, 3000000, 750, 560);
  EXPECT_TRUE(s.FImage.Pixels.empty());
  s.Render({200, 150, 300, 200});
  EXPECT_EQ(s.FImageRect, (TRect{200, 150, 300, 200}));
}

} // namespace
} // namespace sonvela
