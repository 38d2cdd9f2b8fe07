// The section view: mapping, scale, grid and highlights of the current section.
#include "graphic/const_view.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/bounds_view.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/print_view.h"
#include "graphic/strings.h"
#include "graphic/underlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>

namespace sonvela {

TConstView* ConstView = nullptr;

namespace {

// a / b, or 0 when b is 0: a region or paint box of zero size maps everything onto its origin
// instead of dividing by zero.
double part(double a, double b)
{
  return b == 0 ? 0.0 : a / b;
}

// The scroll position that keeps fraction f of the new range at the client's edge, without
// scrolling past the end.
int keptScrollPosition(int range, double f, int client)
{
  double position = std::nearbyint(range * f);
  if (range - client < position) position = range - client;
  return static_cast<int>(std::max(0.0, position));
}

// Pixel rectangle covering points grown by margin on every side, Right and Bottom excluded;
// clamped, so a figure near the 32-bit edge cannot overflow it.
TRect touchedRect(std::initializer_list<TPoint> points, int margin)
{
  std::int64_t l = std::numeric_limits<std::int64_t>::max(), t = l;
  std::int64_t r = std::numeric_limits<std::int64_t>::min(), b = r;
  for (TPoint p : points) {
    l = std::min<std::int64_t>(l, p.X);
    t = std::min<std::int64_t>(t, p.Y);
    r = std::max<std::int64_t>(r, p.X);
    b = std::max<std::int64_t>(b, p.Y);
  }
  auto clamp32 = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  };
  return {clamp32(l - margin), clamp32(t - margin), clamp32(r + margin + 1), clamp32(b + margin + 1)};
}

// The hook the section's SetScale calls; it reaches the view only for the current section,
// whose scale is the one shown.
struct TScaleHook {
  TConstView* View;
  void operator()(TConstParametrs& p) const
  {
    if (CurrentConstruction != nullptr && &CurrentConstruction->FParametrs == &p) View->UpdateScale();
  }
};

} // namespace

TConstView::TConstView(TViewSurface& Surface) : FSurface(Surface)
{
  TConstParametrs::OnScaleChanged = TScaleHook{this};
}

TConstView::~TConstView()
{
  // A later view may have installed its own hook; only ours is taken away.
  if (const auto* hook = TConstParametrs::OnScaleChanged.target<TScaleHook>(); hook && hook->View == this)
    TConstParametrs::OnScaleChanged = nullptr;
  if (ConstView == this) ConstView = nullptr;
}

TCanvas& TConstView::Canvas()
{
  return FSurface.Canvas();
}

// ---- mapping ----

int TConstView::XToPixel(std::int32_t x) const
{
  return Mapping().XToPixel(x);
}

int TConstView::YToPixel(std::int32_t y) const
{
  return Mapping().YToPixel(y);
}

std::int32_t TConstView::PixelToX(int column) const
{
  return Mapping().PixelToX(column);
}

std::int32_t TConstView::PixelToY(int row) const
{
  return Mapping().PixelToY(row);
}

int TConstView::LengthToPixels(double length) const
{
  return Mapping().LengthToPixels(length);
}

std::int32_t TConstView::PixelsToLength(double pixels) const
{
  return Mapping().PixelsToLength(pixels);
}

TSectionMapping TConstView::Mapping() const
{
  if (CurrentConstruction == nullptr) return {};
  return TSectionMapping(CurrentConstruction->FParametrs, FPixelWidth, FPixelHeight);
}

// ---- scale ----

void TConstView::UpdateScale()
{
  // Fractions of the old ranges, taken before the new paint box size moves the scroll bars.
  const double fx = part(FSurface.HorzPosition(), FSurface.HorzRange());
  const double fy = part(FSurface.VertPosition(), FSurface.VertRange());

  const TConstruction* s = CurrentConstruction;
  if (s == nullptr || s->FParametrs.FScale <= 0) {
    // Nothing to show (or no scale chosen yet): an empty paint box.
    FScale = s != nullptr ? s->FParametrs.FScale : 0;
    FPixelWidth = FPixelHeight = 0;
    FSurface.SetPaintBoxSize(0, 0);
    FSurface.SetHorzPosition(0);
    FSurface.SetVertPosition(0);
    return;
  }

  const TConstParametrs& p = s->FParametrs;
  const double ppi = FSurface.PixelsPerInch();
  // Computed before anything is stored, so a range error leaves the view as it was.
  const std::int32_t height = ScaledPixels(p, p.FRegionHeight, ppi, p.FScale);
  const std::int32_t width = ScaledPixels(p, p.FRegionWidth, ppi, p.FScale);

  FScale = p.FScale;
  FPixelWidth = width;
  FPixelHeight = height;
  FSurface.SetPaintBoxSize(width, height);

  // The grid step is the nice length nearest to FGridPixels on the screen, kept positive
  // and within 32 bits (the region's origin is rounded to it and the grid divides by it).
  const double gridLength = std::nearbyint(part(FGridPixels, FPixelWidth) * p.FRegionWidth);
  FGridStep = roundToInt(std::clamp(NiceStep(gridLength), 1.0, 1e9));

  FSurface.SetHorzPosition(keptScrollPosition(width, fx, FSurface.ClientWidth()));
  FSurface.SetVertPosition(keptScrollPosition(height, fy, FSurface.ClientHeight()));
}

void TConstView::AutoScale()
{
  TConstruction* s = CurrentConstruction;
  if (s == nullptr) return;
  TConstParametrs& p = s->FParametrs;
  const int i = AutoScaleIndex(p.LengthToInches(p.FRegionWidth), p.LengthToInches(p.FRegionHeight));
  if (i < 0) throw EAutoScale(strings::AutoScaleRegionTooLarge);
  FSurface.ShowScaleIndex(i);
  p.SetScale(ScaleDenominators[static_cast<std::size_t>(i)]);
}

int TConstView::AutoScaleIndex(double InchesWidth, double InchesHeight) const
{
  const double ppi = FSurface.PixelsPerInch();
  // A collapsed window counts as one pixel: the region then fits nowhere and the user is told.
  const double nH = std::trunc(InchesHeight * ppi / std::max(1, FSurface.ClientHeight())) + 1;
  const double nW = std::trunc(InchesWidth * ppi / std::max(1, FSurface.ClientWidth())) + 1;
  const double n = std::max(nH, nW);
  for (int i = static_cast<int>(ScaleDenominators.size()) - 1; i >= 0; --i)
    if (ScaleDenominators[static_cast<std::size_t>(i)] > n) return i;
  return -1;
}

void TConstView::ShowAll()
{
  TConstruction* s = CurrentConstruction;
  if (s == nullptr) return;
  bool any = false;
  TRect all;
  for (const TElement* e : s->FElements.Items()) {
    TRect r;
    if (!e->ModelBounds(r)) continue;
    all = any ? TRect{std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
                      std::max(all.Bottom, r.Bottom)}
              : r;
    any = true;
  }
  TConstParametrs& p = s->FParametrs;
  // Only the region is drawn: what lies beyond it cannot be shown, and fitting it in would
  // pick a scale at which the drawing is a speck or nothing at all.
  const TRect& region = p.FRegion;
  if (any) {
    all = TRect{std::max(all.Left, region.Left), std::max(all.Top, region.Top), std::min(all.Right, region.Right),
                std::min(all.Bottom, region.Bottom)};
    any = all.Left <= all.Right && all.Top <= all.Bottom;
  }
  if (!any) return AutoScale();
  const double ppi = FSurface.PixelsPerInch();
  // A margin keeps the outermost lines and marks off the window's edge.
  constexpr int Margin = 16;
  const double width = std::max(1, FSurface.ClientWidth() - 2 * Margin);
  const double height = std::max(1, FSurface.ClientHeight() - 2 * Margin);
  const double inchesW = p.LengthToInches(double(all.Right) - all.Left);
  const double inchesH = p.LengthToInches(double(all.Bottom) - all.Top);
  for (int i = static_cast<int>(ScaleDenominators.size()) - 1; i >= 0; --i) {
    const double n = ScaleDenominators[static_cast<std::size_t>(i)];
    if (inchesW * ppi / n > width || inchesH * ppi / n > height) continue;
    SetScaleIndex(i);
    const TPoint middle{static_cast<std::int32_t>((std::int64_t(all.Left) + all.Right) / 2),
                        static_cast<std::int32_t>((std::int64_t(all.Top) + all.Bottom) / 2)};
    const auto scrollTo = [](std::int64_t pixel, int clientSize, int range) {
      const std::int64_t limit = std::max<std::int64_t>(0, std::int64_t(range) - clientSize);
      return static_cast<int>(std::clamp<std::int64_t>(pixel - clientSize / 2, 0, limit));
    };
    FSurface.SetHorzPosition(scrollTo(XToPixel(middle.X), FSurface.ClientWidth(), FSurface.HorzRange()));
    FSurface.SetVertPosition(scrollTo(YToPixel(middle.Y), FSurface.ClientHeight(), FSurface.VertRange()));
    return;
  }
  throw EAutoScale(strings::AutoScaleRegionTooLarge);
}

void TConstView::SetScaleIndex(int Index)
{
  // The scale box reports -1 while it has no selection.
  if (CurrentConstruction == nullptr || Index < 0 || Index >= static_cast<int>(ScaleDenominators.size())) return;
  FSurface.ShowScaleIndex(Index);
  CurrentConstruction->FParametrs.SetScale(ScaleDenominators[static_cast<std::size_t>(Index)]);
}

bool TConstView::StepScale(int Steps, TPoint P, int ClientX, int ClientY)
{
  if (CurrentConstruction == nullptr || Steps == 0) return false;
  const std::int32_t current = CurrentConstruction->FParametrs.FScale;
  // The table runs from coarse to fine. A scale off the table steps to its nearest
  // neighbour on the wanted side.
  int index = -1;
  if (Steps > 0) {
    for (std::size_t i = 0; i < ScaleDenominators.size(); ++i)
      if (ScaleDenominators[i] < current) {
        index = static_cast<int>(i);
        break;
      }
  } else {
    for (std::size_t i = ScaleDenominators.size(); i-- > 0;)
      if (ScaleDenominators[i] > current) {
        index = static_cast<int>(i);
        break;
      }
  }
  if (index < 0) return false;

  SetScaleIndex(index);
  // P back under the same client pixel, as far as the scroll ranges allow.
  const auto scrollTo = [](std::int64_t pixel, int client, int range, int clientSize) {
    const std::int64_t limit = std::max<std::int64_t>(0, std::int64_t(range) - clientSize);
    return static_cast<int>(std::clamp<std::int64_t>(pixel - client, 0, limit));
  };
  FSurface.SetHorzPosition(scrollTo(XToPixel(P.X), ClientX, FSurface.HorzRange(), FSurface.ClientWidth()));
  FSurface.SetVertPosition(scrollTo(YToPixel(P.Y), ClientY, FSurface.VertRange(), FSurface.ClientHeight()));
  return true;
}

// ---- painting ----

void TConstView::Invalidate()
{
  FSurface.Invalidate();
}

void TConstView::ClearBackground()
{
  TCanvas& c = Canvas();
  c.Brush.Color = clWhite;
  c.Brush.Style = TBrushStyle::Solid;
  c.FillRect(c.ClipRect());
}

void TConstView::PaintGrid()
{
  if (!FGridVisible || CurrentConstruction == nullptr) return;
  TCanvas& c = Canvas();
  TPenModeRestorer restore(c);
  c.Pen.Color = clSilver;
  c.Pen.Style = TPenStyle::Dot;
  c.Pen.Mode = TPenMode::NotXor;
  c.Pen.Width = 1;
  c.Brush.Color = clWhite;
  c.Brush.Style = TBrushStyle::Solid;

  const TRect clip = c.ClipRect();
  const TSectionMapping map = Mapping();
  const double left = CurrentConstruction->FParametrs.FRegion.Left, top = CurrentConstruction->FParametrs.FRegion.Top;
  const double step = std::max(1, FGridStep);
  // Lines are placed in floating point: L + i * step may leave 32 bits near the region's edge.
  const auto column = [&](double x) { return roundToInt(map.Column(x)); };
  const auto row = [&](double y) { return roundToInt(map.Row(y)); };

  const auto i0 = static_cast<std::int64_t>(std::trunc((PixelToX(clip.Left) - left) / step));
  const auto i1 = static_cast<std::int64_t>(std::trunc((PixelToX(clip.Right) - left) / step)) + 1;
  const auto j0 = static_cast<std::int64_t>(std::trunc((PixelToY(clip.Bottom) - top) / step));
  const auto j1 = static_cast<std::int64_t>(std::trunc((PixelToY(clip.Top) - top) / step)) + 1;
  // Only after the region changed without a new scale can lines fall closer than a pixel;
  // they would cancel out in NOT-XOR anyway, and there could be millions of them.
  const std::int64_t width = std::int64_t(clip.Right) - clip.Left, height = std::int64_t(clip.Bottom) - clip.Top;
  if (i1 - i0 <= width + 2)
    for (std::int64_t i = i0; i <= i1; ++i) {
      const int x = column(left + double(i) * step);
      c.Line({x, clip.Top}, {x, clip.Bottom});
    }
  if (j1 - j0 <= height + 2)
    for (std::int64_t j = j0; j <= j1; ++j) {
      const int y = row(top + double(j) * step);
      c.Line({clip.Left, y}, {clip.Right, y});
    }
}

void TConstView::PaintUnderlay()
{
  if (CurrentConstruction == nullptr || !CurrentConstruction->FUnderlay) return;
  TCanvas& c = Canvas();
  // The drawing sets the pen per layer; the painters after it find the canvas as it was.
  const TPen pen = c.Pen;
  const TBrush brush = c.Brush;
  const TFont font = c.Font;
  c.Pen.Mode = TPenMode::Copy;
  c.Pen.Width = 1;
  CurrentConstruction->FUnderlay->Paint(c, CurrentConstruction->FParametrs, Mapping(), FPixelWidth, FPixelHeight);
  c.Pen = pen;
  c.Brush = brush;
  c.Font = font;
}

void TConstView::RescaleUnderlay()
{
  if (CurrentConstruction == nullptr || !CurrentConstruction->FUnderlay) return;
  TUnderlay& u = *CurrentConstruction->FUnderlay;
  if (u.FIsDxf || !(u.FPlacement.Scale > 0)) return;
  const TConstParametrs& p = CurrentConstruction->FParametrs;
  u.FPicture.FRatio = 1000.0 / u.FPlacement.Scale;
  u.FPicture.Rescale(p.FRegionWidth, p.FRegionHeight, FPixelWidth, FPixelHeight);
}

bool TConstView::DrawTo(TCanvas& canvas, int pixelsPerInch)
{
  if (CurrentConstruction == nullptr || FScale <= 0 || pixelsPerInch <= 0) return false;
  try {
    TPrintView view(*CurrentConstruction, canvas, pixelsPerInch, FScale, FDecimalSeparator);
    view.DrawSection();
    return true;
  } catch (const ERangeError&) {
    return false;
  }
}

void TConstView::DrawMark(TPoint p)
{
  if (CurrentConstruction == nullptr) return;
  TViewBase::DrawMark(p);
  FSurface.Flush(touchedRect({PointToPixel(p)}, 5));
}

void TConstView::PaintHighlight(const std::function<void(TViewBase&)>& Paint)
{
  if (CurrentConstruction == nullptr) return;
  Paint(*this);
  FSurface.Flush(PaintedRect(*this, Paint));
}

void TConstView::DrawLine(TPoint p1, TPoint p2, TColor color)
{
  if (CurrentConstruction == nullptr) return;
  TViewBase::DrawLine(p1, p2, color);
  FSurface.Flush(touchedRect({PointToPixel(p1), PointToPixel(p2)}, 1));
}

void TConstView::DrawTriangle(TPoint p1, TPoint p2, TPoint p3, TColor color)
{
  if (CurrentConstruction == nullptr) return;
  TViewBase::DrawTriangle(p1, p2, p3, color);
  FSurface.Flush(touchedRect({PointToPixel(p1), PointToPixel(p2), PointToPixel(p3)}, 1));
}

// ---- status line ----

namespace {

// |a - b| as a length for the status line; a difference beyond 32 bits is a range error.
std::int32_t distance(std::int32_t a, std::int32_t b)
{
  return roundToInt(double(std::llabs(std::int64_t(a) - b)));
}

// A length as the current section writes it (the plain form when there is none).
std::string lengthText(std::int32_t v, const std::string& separator)
{
  if (CurrentConstruction != nullptr) return CurrentConstruction->FParametrs.LengthToStr(v, separator);
  return lengthToStr(v, separator);
}

} // namespace

std::string TConstView::XText(std::int32_t x) const
{
  return "X=" + lengthText(x, FDecimalSeparator);
}

std::string TConstView::YText(std::int32_t y) const
{
  return "Y=" + lengthText(y, FDecimalSeparator);
}

std::string TConstView::DXText(TPoint p1, TPoint p2) const
{
  return "DX=" + lengthText(distance(p1.X, p2.X), FDecimalSeparator);
}

std::string TConstView::DYText(TPoint p1, TPoint p2) const
{
  return "DY=" + lengthText(distance(p1.Y, p2.Y), FDecimalSeparator);
}

std::string TConstView::LengthAngleText(TPoint p1, TPoint p2) const
{
  const double dx = double(p1.X) - p2.X, dy = double(p1.Y) - p2.Y;
  const std::int32_t length = roundToInt(std::hypot(dx, dy));
  // The length to the model unit, as typed: 12.345 is not 12.35 here.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", length / 1000.0);
  std::string lengthText(buf);
  if (const auto dot = lengthText.find('.'); dot != std::string::npos) lengthText.replace(dot, 1, FDecimalSeparator);
  double degrees = length == 0 ? 0.0 : std::atan2(dy, dx) * 180 / 3.14159265358979323846;
  if (degrees < 0) degrees += 360;
  // Tenths, halves to the even tenth; 359.96 shows as 0.
  std::int64_t tenths = roundToInt(degrees * 10);
  if (tenths >= 3600) tenths -= 3600;
  std::string angle = std::to_string(tenths / 10);
  if (tenths % 10 != 0) angle += FDecimalSeparator + std::to_string(tenths % 10);
  return "L=" + lengthText + " A=" + angle + "\u00B0";
}

} // namespace sonvela
