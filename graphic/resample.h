// The bitmap underlay's arithmetic: resampling a 24-bit picture to the view's pixel size.
#pragma once
#include "graphic/canvas.h"

#include <cstdint>

namespace sonvela {

// The bitmap underlay: the picture as loaded and its rendering at the view's scale.
//
// At a fine scale the rendering can be far larger than memory (a scan of a hall at 1:50 is
// tens of thousands of pixels wide), so Rescale only fixes its size; the part a repaint
// shows is resampled when it is asked for, and the last such part is kept for the next
// repaint of the same area.
class TSubstrate {
public:
  // The largest picture resampled at once, in pixels (three bytes each).
  static constexpr std::int64_t MaxImagePixels = std::int64_t(1) << 26;

  bool FRendered = false;
  TPixelBuffer FSource;
  double FRatio = -100;  // pixels of FSource per section unit; painted only while above 0
  // Size of the rendering, FSource at the view's scale, set by Rescale.
  int FImageWidth = 0;
  int FImageHeight = 0;
  // The part of the rendering resampled last, and where it lies in the rendering.
  TPixelBuffer FImage;
  TRect FImageRect;

  bool IsSet() const { return FRatio > 0; }

  // Sizes the rendering for a region of W × H model units shown on PW × PH pixels. A size
  // beyond 32 bits leaves the rendering as it was and throws ERangeError.
  void Rescale(int W, int H, int PW, int PH);

  // The part of the rendering within Visible (rendering pixels, clipped to the rendering):
  // FImage afterwards covers it, placed at FImageRect's top-left corner. Every pixel equals
  // the one a whole Resample to the rendering's size gives there.
  const TPixelBuffer& Render(const TRect& Visible);

  // Bilinear resampling in 16.16 fixed point: destination pixel i (from 0) samples the
  // source at i × step, step = (source size − 1) / destination size rounded to 1/65536, and
  // blends the two neighbouring columns, then rows, by the fractional part. A zero size, a
  // size equal to the source's or an empty source gives a plain copy.
  static void Resample(const TPixelBuffer& source, TPixelBuffer& destination, int width, int height);
  // The part Part (destination pixels, within width × height) of that resampling.
  static void ResamplePart(const TPixelBuffer& source, TPixelBuffer& destination, int width, int height,
                           const TRect& Part);

private:
  // FImage holds a rendering part for the current size.
  bool FImageValid = false;
};

} // namespace sonvela
