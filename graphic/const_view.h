// The section view: mapping between the current section and the pixels of the drawing area,
// scale, grid and highlights, over a window surface it reaches through a small interface.
#pragma once
#include "graphic/dxf.h"
#include "graphic/resample.h"
#include "graphic/section_mapping.h"
#include "graphic/view_base.h"

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace sonvela {

class TConstruction;

// What the view needs of the window that shows it. The paint box is the whole drawing
// region in pixels (it can be tens of thousands of pixels wide and is never allocated);
// the scroll box shows a client-sized part of it. Pixel coordinates given to and taken
// from the surface are paint-box coordinates.
class TViewSurface {
public:
  virtual ~TViewSurface() = default;

  // The window's logical resolution.
  virtual int PixelsPerInch() const = 0;
  // The canvas of the paint box; its clip rectangle is the part being painted.
  virtual TCanvas& Canvas() = 0;
  // Size of the scroll box's client area (the visible part of the paint box).
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // The paint box's size; also the ranges of the scroll bars.
  virtual void SetPaintBoxSize(int Width, int Height) = 0;
  // Scroll bar ranges (the paint box size last set) and positions (the paint-box pixel at
  // the client's left and top edge).
  virtual int HorzRange() const = 0;
  virtual int VertRange() const = 0;
  virtual int HorzPosition() const = 0;
  virtual int VertPosition() const = 0;
  virtual void SetHorzPosition(int Position) = 0;
  virtual void SetVertPosition(int Position) = 0;
  // Asks for a repaint of the whole paint box, or of a rectangle of it; the repaint comes
  // later as a Paint event.
  virtual void Invalidate() = 0;
  virtual void InvalidateRect(const TRect& R) = 0;
  // Tells that a highlight has drawn into the area already: the screen must show it, but no
  // Paint event is wanted. The default asks for nothing.
  virtual void Flush(const TRect& R) { (void)R; }
  // The scale box follows AutoScale: index into ScaleDenominators.
  virtual void ShowScaleIndex(int Index) = 0;
};

// The 17 scale denominators offered, index 0 (1:100000) to 16 (1:50).
constexpr std::array<std::int32_t, 17> ScaleDenominators = {
    100000, 75000, 50000, 25000, 10000, 7500, 5000, 3000, 2000,
    1000, 750, 700, 500, 300, 200, 100, 50};

// AutoScale found no table scale at which the region fits. The message is for the user.
class EAutoScale : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Maps and paints whatever section is current (CurrentConstruction) at the moment of the
// call; switching sections needs only a repaint.
class TConstView : public TViewBase {
public:
  explicit TConstView(TViewSurface& Surface);
  ~TConstView() override;
  TConstView(const TConstView&) = delete;
  TConstView& operator=(const TConstView&) = delete;

  std::int32_t FGridPixels = 8;
  std::int32_t FScale = 0;
  std::int32_t FPixelWidth = 0;
  std::int32_t FPixelHeight = 0;
  bool FGridVisible = false;
  bool FSnapToGrid = false;
  std::int32_t FGridStep = 1;

  TViewSurface& Surface() const { return FSurface; }
  TCanvas& Canvas() override;

  // Mapping on the current section's region; results rounded half to even, a result
  // outside 32 bits raises ERangeError. With no current section every result is 0.
  int XToPixel(std::int32_t x) const override;
  int YToPixel(std::int32_t y) const override;
  std::int32_t PixelToX(int column) const;
  std::int32_t PixelToY(int row) const;
  int LengthToPixels(double length) const override;
  std::int32_t PixelsToLength(double pixels) const;
  // How near (in screen pixels) the pointer must come to an object for a click to take it,
  // and that distance in model units at the present scale. A node mark snaps at any distance.
  static constexpr int PickPixels = 8;
  double PickRadius() const { return PixelsToLength(PickPixels); }
  // The mapping above as a value (all zero with no current section).
  TSectionMapping Mapping() const;
  std::string DecimalSeparator() const override { return FDecimalSeparator; }
  void SetDecimalSeparator(std::string Separator) { FDecimalSeparator = std::move(Separator); }

  // Recomputes the pixel size, the paint box, the grid step and the scroll positions from
  // the current section's scale (the section's SetScale calls it).
  void UpdateScale();
  // The finest table scale at which the whole region fits into the scroll box; selects it
  // in the scale box and sets it on the section. Raises EAutoScale, changing nothing, when
  // even 1:100000 is too fine.
  void AutoScale();
  // The index in ScaleDenominators AutoScale would choose for a region of that size in
  // inches; -1 when it fits no scale of the table. A region is checked by it before it is
  // changed, so that one too large is refused with nothing changed.
  int AutoScaleIndex(double InchesWidth, double InchesHeight) const;
  // The finest table scale at which every element of the section fits into the scroll box
  // (with a small margin), scrolled so that they stand in the middle; the region as AutoScale
  // when there are none. Raises EAutoScale, changing nothing, when no table scale fits.
  void ShowAll();
  // The table scale of ScaleDenominators[Index], as the scale box sets it.
  void SetScaleIndex(int Index);
  // Keeps model point P under the pixel (relative to the client area) it is shown at while
  // the scale moves one table step finer (Steps > 0) or coarser (Steps < 0). False when the
  // table ends there.
  bool StepScale(int Steps, TPoint P, int ClientX, int ClientY);

  void Invalidate();
  // Brush white, solid; fills the clip rectangle.
  void ClearBackground();
  // The dotted silver grid over the clip rectangle, in NOT-XOR, when FGridVisible.
  void PaintGrid();
  // The current section's underlay within the clip rectangle, where its placement puts it,
  // at the scale shown (a picture is re-rendered whenever the scale changed).
  void PaintUnderlay();
  // Renders the current section's picture underlay for the present scale at once (painting
  // does it anyway when the scale changed).
  void RescaleUnderlay();
  // The current section for a printed sheet or a picture: what the calculation mode shows
  // (elements, dimensions, coloured spectator lines, markers; no background, underlay or
  // grid) at the view's scale, drawn on `canvas` at pixelsPerInch with the region's top-left
  // corner at the canvas origin; the canvas's clip cuts the rest. False when nothing could be
  // drawn or drawing stopped part way (a coordinate beyond 32 bits); what was drawn stays.
  bool DrawTo(TCanvas& canvas, int pixelsPerInch);

  // The highlight primitives also mark their pixels for the screen.
  void DrawMark(TPoint p) override;
  // A highlight that paints through the model's own pictures (an element or an edge in red,
  // a dimension) rather than the primitives here: paints it and shows the screen every pixel
  // it touched, at once.
  void PaintHighlight(const std::function<void(TViewBase&)>& Paint);
  void DrawLine(TPoint p1, TPoint p2, TColor color) override;
  void DrawTriangle(TPoint p1, TPoint p2, TPoint p3, TColor color) override;

  // Status-line texts: "X=…", "Y=…", "DX=…", "DY=…" in the current section's unit.
  std::string XText(std::int32_t x) const;
  std::string YText(std::int32_t y) const;
  std::string DXText(TPoint p1, TPoint p2) const;
  std::string DYText(TPoint p1, TPoint p2) const;
  // "L=… A=…°": the length from p2 to p1 and its direction, counter-clockwise from the X
  // axis in whole degrees and tenths (0 to 360).
  std::string LengthAngleText(TPoint p1, TPoint p2) const;

private:
  TViewSurface& FSurface;
  std::string FDecimalSeparator = ".";
};

// The one view while the editor runs; none otherwise.
extern TConstView* ConstView;

} // namespace sonvela
