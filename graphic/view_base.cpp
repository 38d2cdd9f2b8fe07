// The highlight primitives every view shares.
#include "graphic/view_base.h"

#include <algorithm>

namespace sonvela {

namespace {

// The pen every highlight uses: NotXor, so drawing the same shape twice gives back the pixels
// underneath, one pixel wide, with a clear brush so DrawMark's square stays an outline.
void setHighlightPen(TCanvas& c, TColor color)
{
  c.Pen.Color = color;
  c.Pen.Style = TPenStyle::Solid;
  c.Pen.Mode = TPenMode::NotXor;
  c.Pen.Width = 1;
  c.Brush.Style = TBrushStyle::Clear;
}

} // namespace

// Pixel coordinates are held in 64 bits, so adding or subtracting Margin cannot overflow an int
// near its limits. The test is half-open like the clip: a picture whose left edge less Margin
// equals clip.Right does not reach it.
bool ReachesClip(TViewBase& View, const TRect& Model, int Margin)
{
  const TRect clip = View.Canvas().ClipRect();
  const std::int64_t x1 = View.XToPixel(Model.Left), x2 = View.XToPixel(Model.Right);
  const std::int64_t y1 = View.YToPixel(Model.Top), y2 = View.YToPixel(Model.Bottom);
  return std::max(x1, x2) + Margin >= clip.Left && std::min(x1, x2) - Margin < clip.Right
         && std::max(y1, y2) + Margin >= clip.Top && std::min(y1, y2) - Margin < clip.Bottom;
}

void TViewBase::DrawMark(TPoint p)
{
  TCanvas& c = Canvas();
  TPenModeRestorer restore(c);
  setHighlightPen(c, clRed);
  const TPoint s = PointToPixel(p);
  c.Rectangle({s.X - 5, s.Y - 5, s.X + 5, s.Y + 5});
}

void TViewBase::DrawLine(TPoint p1, TPoint p2, TColor color)
{
  TCanvas& c = Canvas();
  TPenModeRestorer restore(c);
  setHighlightPen(c, color);
  c.Line(PointToPixel(p1), PointToPixel(p2));
}

void TViewBase::DrawTriangle(TPoint p1, TPoint p2, TPoint p3, TColor color)
{
  TCanvas& c = Canvas();
  TPenModeRestorer restore(c);
  setHighlightPen(c, color);
  const TPoint a = PointToPixel(p1), b = PointToPixel(p2), d = PointToPixel(p3);
  c.Polyline({a, b, d, a});
}

} // namespace sonvela
