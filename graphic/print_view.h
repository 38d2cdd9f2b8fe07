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
// corner at the canvas origin (or wherever SetOrigin puts it); the canvas cuts what falls
// outside its clip rectangle.
class TPrintView : public TViewBase {
public:
  TPrintView(TConstruction& section, TCanvas& canvas, int pixelsPerInch, std::int32_t scale,
             std::string decimalSeparator = ".");

  TCanvas& Canvas() override { return FCanvas; }
  int XToPixel(std::int32_t x) const override;
  int YToPixel(std::int32_t y) const override;
  int LengthToPixels(double length) const override { return FMapping.LengthToPixels(length); }
  std::string DecimalSeparator() const override { return FDecimalSeparator; }
  double DetailScale() const override { return FPixelsPerInch / 96.0; }

  // The canvas pixel the region's top-left corner is drawn at.
  void SetOrigin(TPoint origin) { FOrigin = origin; }

  // The region's size on the canvas.
  std::int32_t PixelWidth() const { return FPixelWidth; }
  std::int32_t PixelHeight() const { return FPixelHeight; }

  // The section as the calculation mode shows it (DrawSectionOn); no background, underlay or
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
  TPoint FOrigin;
};

// Everything of a section a sheet or picture shows, in this order: its elements, its
// dimensions, the sound paths of the control markers, the computed spectator lines in their
// colours over those paths, and the markers' flags and labels on top.
void DrawSectionOn(TConstruction& section, TViewBase& view);

// The finest scale of the view's table at which the region fits into width x height pixels
// at pixelsPerInch; the coarsest one when none does.
std::int32_t FittingScale(const TConstParametrs& p, double pixelsPerInch, double width, double height);

// Where a section's drawing goes into a box of width x height canvas pixels.
struct TDrawingFit {
  std::int32_t Scale = 0;   // the scale it is drawn at
  bool Fits = false;        // the drawing fits the box at Scale (false: the coarsest, cut)
  TPoint Origin;            // canvas pixel of the region's top-left corner: the drawing centred
};

// The scale a section's drawing (DrawSectionOn, labels included, measured on `metrics`) takes
// in the box: `wanted` when it fits there, otherwise the finest scale of the view's table
// coarser than `wanted` at which it fits; with no wanted scale (0) the finest table scale at
// which it fits. An empty drawing fits anywhere; it is centred on the region instead.
TDrawingFit FitDrawing(TConstruction& section, TCanvas& metrics, int pixelsPerInch, std::int32_t wanted,
                       double width, double height, const std::string& decimalSeparator = ".");

} // namespace sonvela
