// Control markers on the drawing: labels and colours from the computed points, the flag and
// the sound paths of each marker.
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/markers.h"
#include "graphic/seat_layer.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"
#include "graphic/view_base.h"

#include <algorithm>
#include <charconv>

namespace sonvela {

namespace {

// v with two decimals ("%.2f" without the C locale), the separator in place of the point.
std::string formatDelay(double v, const std::string& separator)
{
  char buf[400];  // enough for any double in fixed notation
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string text(buf, res.ptr);
  if (const auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

// The first n characters of a UTF-8 text.
std::string firstChars(const std::string& text, std::size_t n)
{
  std::size_t i = 0;
  for (std::size_t chars = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == n) break;
  }
  return text.substr(0, i);
}

// The computed point a marker sits on, once its line has results.
const TSpectatorPoint* markedPoint(const TMarker& m)
{
  if (!m.IsBound() || !m.FLine->FCalculated || m.FIndex < 0 || m.FIndex >= SpectatorPointCount - 1) return nullptr;
  return &m.FLine->FPoints[static_cast<std::size_t>(m.FIndex)];
}

void setPen(TCanvas& c, TColor color)
{
  c.Pen.Mode = TPenMode::Copy;
  c.Pen.Color = color;
  c.Pen.Style = TPenStyle::Solid;
  c.Pen.Width = 1;
}

// The framed label of a marker lifted by `lift` pixels, Right and Bottom excluded: where the
// flag's box goes and what must stay clear of the other labels.
TRect labelBox(const TMarker& m, TViewBase& view, int lift)
{
  const TPoint at = view.PointToPixel(m.FPos);
  const TTextSize text = view.Canvas().TextExtent(m.FText);
  return {at.X, at.Y - view.Detail(14) - text.cy - lift, at.X + view.Detail(5) + text.cx + 1,
          at.Y - view.Detail(10) - lift + 1};
}

bool overlap(const TRect& a, const TRect& b, int gap)
{
  return a.Left < b.Right + gap && b.Left < a.Right + gap && a.Top < b.Bottom + gap && b.Top < a.Bottom + gap;
}

// The lift of m's label in its section's layout; 0 for a marker of no list.
int liftOf(const TMarker& m, TViewBase& view)
{
  if (!m.FLine || !m.FLine->Section()) return 0;
  const TMarkers& list = m.FLine->Section()->FMarkers;
  const auto& items = list.Items();
  const auto it = std::find(items.begin(), items.end(), &m);
  if (it == items.end()) return 0;
  return list.LabelLifts(view)[static_cast<std::size_t>(it - items.begin())];
}

// The dot on the seat, the staff up to the label and the framed label.
void paintFlag(const TMarker& m, TViewBase& view, TColor color, int lift)
{
  TCanvas& c = view.Canvas();
  setPen(c, color);
  c.Brush.Color = clWhite;
  c.Brush.Style = TBrushStyle::Solid;
  c.Font.Color = color;
  struct TFontBack {
    TCanvas& C;
    ~TFontBack() { C.Font.Color = clBlack; }
  } fontBack{c};

  const TPoint at = view.PointToPixel(m.FPos);
  const int x = at.X, y = at.Y;
  const TTextSize text = c.TextExtent(m.FText);
  const int w = text.cx, h = text.cy;
  // The flag's pixel sizes, grown on a finer canvas than the screen's.
  const int d1 = view.Detail(1), d2 = view.Detail(2), d5 = view.Detail(5);
  const int d10 = view.Detail(10), d13 = view.Detail(13), d14 = view.Detail(14);
  if (d1 == 1) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) c.SetPixel(x + dx, y + dy, c.Pen.Color);
  } else {
    const TBrush brush = c.Brush;
    c.Brush = {c.Pen.Color, TBrushStyle::Solid};
    c.Rectangle({x - d1, y - d1, x + d1 + 1, y + d1 + 1});
    c.Brush = brush;
  }
  c.Line({x, y}, {x, y - d14 - h - lift});
  c.Rectangle({x, y - d14 - h - lift, x + d5 + w, y - d10 - lift});
  c.TextOut(x + d2, y - d13 - h - lift, m.FText);
}

// The sound paths to the marked point. Without a source (deleted after the calculation)
// there is nothing to draw them from, and the flag alone is shown.
void paintPaths(const TMarker& m, TViewBase& view)
{
  const TSpectatorPoint* p = markedPoint(m);
  if (!p || !p->DirectVisible || !p->Found || !m.FLine->FConstruction) return;
  const TSound* source = CalculationSource(*m.FLine->FConstruction);
  if (!source) return;
  TCanvas& c = view.Canvas();
  setPen(c, m.FColor);
  const TPoint at = view.PointToPixel(m.FPos);
  const TPoint s = view.PointToPixel(source->FNode->FPoint);
  c.MoveTo(s.X, s.Y);
  c.LineTo(at.X, at.Y);
  if (!m.FInDirectZone) {
    const TPoint r = view.PointToPixel(p->Reflection);
    c.LineTo(r.X, r.Y);
    c.LineTo(s.X, s.Y);
  }
}

} // namespace

void TMarker::Update(const std::string& separator)
{
  const TSpectatorPoint* p = markedPoint(*this);
  if (!p) return;
  FPos = RealToPoint(p->Pos);
  FText = firstChars(formatDelay(p->Delay, separator), MarkerTextMax);
  FInDirectZone = p->InDirectZone;
  const TFieldClass row = ClassifyFieldPoint(*p);
  FColor = FieldClassColor(row);
  switch (row) {
  case TFieldClass::Obstructed: FText = strings::MarkerObstructed; break;
  case TFieldClass::DirectZone: FText = strings::MarkerDirectZone; break;
  case TFieldClass::NoReflection: FText = strings::MarkerNoReflection; break;
  default: break;
  }
}

void TMarker::Draw(TViewBase& view)
{
  Update(view.DecimalSeparator());
  paintPaths(*this, view);
  paintFlag(*this, view, clBlack, liftOf(*this, view));
}

void TMarker::DrawSelected(TViewBase& view)
{
  // The flag only: paths drawn again would cover the results along the seat line.
  paintFlag(*this, view, clRed, liftOf(*this, view));
}

TRect TMarker::FlagRect(TViewBase& view) const
{
  const TPoint at = view.PointToPixel(FPos);
  const TTextSize text = view.Canvas().TextExtent(FText);
  const int lift = liftOf(*this, view);
  // One pixel more on every side than the dot, the staff and the framed label take.
  return {at.X - 2, at.Y - 15 - text.cy - lift, at.X + 7 + text.cx, at.Y + 3};
}

std::vector<int> TMarkers::LabelLifts(TViewBase& view) const
{
  std::vector<TRect> placed;
  std::vector<int> lifts;
  placed.reserve(FItems.size());
  lifts.reserve(FItems.size());
  const int gap = view.Detail(2);
  for (const TMarker* m : FItems) {
    const TRect box = labelBox(*m, view, 0);
    // Each step clears one label above it, so the lift only grows and the loop ends.
    int lift = 0;
    for (bool moved = true; moved;) {
      moved = false;
      for (const TRect& other : placed) {
        const TRect lifted{box.Left, box.Top - lift, box.Right, box.Bottom - lift};
        if (overlap(lifted, other, gap)) {
          lift = box.Bottom - other.Top + gap;
          moved = true;
        }
      }
    }
    placed.push_back({box.Left, box.Top - lift, box.Right, box.Bottom - lift});
    lifts.push_back(lift);
  }
  return lifts;
}

void TMarkers::DrawPaths(TViewBase& view)
{
  for (TMarker* m : FItems) {
    m->Update(view.DecimalSeparator());
    paintPaths(*m, view);
  }
}

void TMarkers::DrawFlags(TViewBase& view)
{
  for (TMarker* m : FItems) m->Update(view.DecimalSeparator());
  const std::vector<int> lifts = LabelLifts(view);
  for (std::size_t i = 0; i < FItems.size(); ++i) paintFlag(*FItems[i], view, clBlack, lifts[i]);
}

void TMarkers::DrawAll(TViewBase& view)
{
  DrawPaths(view);
  DrawFlags(view);
}

void PaintResultsAndMarkers(TConstruction& section, TViewBase& view)
{
  section.FMarkers.DrawPaths(view);
  PaintSeatFields(section, view, seatLayer());
  section.FMarkers.DrawFlags(view);
}

} // namespace sonvela
