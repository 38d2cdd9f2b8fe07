// The pixels a painting would cover, found by painting into a canvas that only measures.
#pragma once
#include "graphic/view_base.h"

#include <functional>

namespace sonvela {

// Grows a rectangle around every primitive instead of painting it. Text is measured by the
// canvas given, in this canvas's font.
class TBoundsCanvas : public TCanvas {
public:
  explicit TBoundsCanvas(TCanvas& Metrics) : FMetrics(Metrics) {}

  void Line(TPoint a, TPoint b) override { Add({a, b}); }
  void Polyline(const std::vector<TPoint>& points) override { Add(points); }
  void Polygon(const std::vector<TPoint>& points) override { Add(points); }
  void Rectangle(const TRect& r) override { Add({{r.Left, r.Top}, {r.Right, r.Bottom}}); }
  void FillRect(const TRect& r) override { Add({{r.Left, r.Top}, {r.Right, r.Bottom}}); }
  void Ellipse(const TRect& box) override { Add({{box.Left, box.Top}, {box.Right, box.Bottom}}); }
  void Arc(const TRect& box, TPoint, TPoint) override { Add({{box.Left, box.Top}, {box.Right, box.Bottom}}); }
  void TextOut(int x, int y, const std::string& text) override;
  TTextSize TextExtent(const std::string& text) override;
  void SetPixel(int x, int y, TColor) override { Add({{x, y}}); }
  void DrawPixels(int x, int y, const TPixelBuffer& pixels) override
  {
    if (pixels.Width > 0 && pixels.Height > 0) Add({{x, y}, {x + pixels.Width - 1, y + pixels.Height - 1}});
  }
  TRect ClipRect() const override;

  // Empty (all zero) when nothing was painted; Right and Bottom excluded.
  TRect Bounds() const;

private:
  void Add(const std::vector<TPoint>& points);

  TCanvas& FMetrics;
  bool FAny = false;
  std::int64_t FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
};

// Maps like the view it measures for and paints into a TBoundsCanvas.
class TBoundsView : public TViewBase {
public:
  explicit TBoundsView(TViewBase& View) : FView(View), FCanvas(View.Canvas()) {}

  TCanvas& Canvas() override { return FCanvas; }
  int XToPixel(std::int32_t x) const override { return FView.XToPixel(x); }
  int YToPixel(std::int32_t y) const override { return FView.YToPixel(y); }
  TPoint PointToPixel(TPoint p) const override { return FView.PointToPixel(p); }
  int LengthToPixels(double length) const override { return FView.LengthToPixels(length); }
  std::string DecimalSeparator() const override { return FView.DecimalSeparator(); }
  double DetailScale() const override { return FView.DetailScale(); }

  TRect Bounds() const { return FCanvas.Bounds(); }

private:
  TViewBase& FView;
  TBoundsCanvas FCanvas;
};

// The pixels Paint covers on View, with a margin for pen widths and arrowheads.
TRect PaintedRect(TViewBase& View, const std::function<void(TViewBase&)>& Paint);

} // namespace sonvela
