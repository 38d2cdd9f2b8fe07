// Measuring a painting: the rectangle of pixels it would cover.
#include "graphic/bounds_view.h"

#include <algorithm>
#include <limits>

namespace sonvela {

namespace {

std::int32_t clamp32(std::int64_t v)
{
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Thick pens, the cap of a line's end and a text's overhang stay inside this margin.
constexpr int Margin = 4;

} // namespace

void TBoundsCanvas::Add(const std::vector<TPoint>& points)
{
  const std::int64_t grow = Margin + std::max(Pen.Width, 1);
  for (TPoint p : points) {
    const std::int64_t l = std::int64_t(p.X) - grow, t = std::int64_t(p.Y) - grow;
    const std::int64_t r = std::int64_t(p.X) + grow + 1, b = std::int64_t(p.Y) + grow + 1;
    if (!FAny) {
      FLeft = l, FTop = t, FRight = r, FBottom = b;
      FAny = true;
      continue;
    }
    FLeft = std::min(FLeft, l), FTop = std::min(FTop, t);
    FRight = std::max(FRight, r), FBottom = std::max(FBottom, b);
  }
}

TTextSize TBoundsCanvas::TextExtent(const std::string& text)
{
  const TFont kept = FMetrics.Font;
  FMetrics.Font = Font;
  const TTextSize size = FMetrics.TextExtent(text);
  FMetrics.Font = kept;
  return size;
}

void TBoundsCanvas::TextOut(int x, int y, const std::string& text)
{
  const TTextSize size = TextExtent(text);
  Add({{x, y}, {x + size.cx, y + size.cy}});
}

TRect TBoundsCanvas::ClipRect() const
{
  // Everything counts, visible or not: the caller clips.
  constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max() / 2;
  return {-big, -big, big, big};
}

TRect TBoundsCanvas::Bounds() const
{
  if (!FAny) return {};
  return {clamp32(FLeft), clamp32(FTop), clamp32(FRight), clamp32(FBottom)};
}

TRect PaintedRect(TViewBase& View, const std::function<void(TViewBase&)>& Paint)
{
  TBoundsView bounds(View);
  Paint(bounds);
  return bounds.Bounds();
}

} // namespace sonvela
