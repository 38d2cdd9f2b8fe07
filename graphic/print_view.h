// A section drawn at a chosen scale and resolution onto any canvas: the map of the printed
// sheet and the section's pictures, with or without the editor's view.
#pragma once
#include "graphic/section_mapping.h"
#include "graphic/view_base.h"

#include <cstdint>
#include <string>

namespace sonvela {

class TConstruction;
class TConstParametrs;

// Maps `section` at scale 1:scale onto a canvas of pixelsPerInch, the region's top-left
// corner at the canvas origin; the canvas cuts what falls outside its clip rectangle.
class TPrintView : public TViewBase {
public:
  TPrintView(TConstruction& section, TCanvas& canvas, int pixelsPerInch, std::int32_t scale,
             std::string decimalSeparator = ".");

  TCanvas& Canvas() override { return FCanvas; }
  int XToPixel(std::int32_t x) const override { return FMapping.XToPixel(x); }
  int YToPixel(std::int32_t y) const override { return FMapping.YToPixel(y); }
  int LengthToPixels(double length) const override { return FMapping.LengthToPixels(length); }
  std::string DecimalSeparator() const override { return FDecimalSeparator; }
  double DetailScale() const override { return FPixelsPerInch / 96.0; }

  // The region's size on the canvas.
  std::int32_t PixelWidth() const { return FPixelWidth; }
  std::int32_t PixelHeight() const { return FPixelHeight; }

  // The section as the calculation mode shows it: its elements, its dimensions, the computed
  // spectator lines in their colours and the control markers; no background, underlay or
  // grid. A coordinate beyond 32 bits raises ERangeError part way.
  void DrawSection();

private:
  TConstruction& FSection;
  TCanvas& FCanvas;
  std::int32_t FPixelWidth = 0;
  std::int32_t FPixelHeight = 0;
  TSectionMapping FMapping;
  std::string FDecimalSeparator;
  int FPixelsPerInch;
};

// The finest scale of the view's table at which the region fits into width x height pixels
// at pixelsPerInch; the coarsest one when none does. For a section that has no scale yet.
std::int32_t FittingScale(const TConstParametrs& p, double pixelsPerInch, double width, double height);

} // namespace sonvela
