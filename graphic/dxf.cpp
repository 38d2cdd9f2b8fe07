// The DXF underlay: the drawing read (graphic/dxf/ holds the reader by stage), its size,
// pens and painting.
#include "graphic/dxf.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/dxf/extents.h"
#include "graphic/dxf/reader.h"
#include "graphic/strings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <limits>
#include <numbers>

namespace sonvela {

namespace {

// The colours of the 256 colour numbers as 0xRRGGBB.
constexpr std::uint32_t IndexColors[256] = {
0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF,
0x808080, 0xC0C0C0, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F,
0x4C0000, 0x4C2626, 0x260000, 0x261313, 0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752,
0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713, 0xFF7F00, 0xFFBF7F,
0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926, 0x261300, 0x261C13,
0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226,
0x261C00, 0x262113, 0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F,
0x4C4C00, 0x4C4C26, 0x262600, 0x262613, 0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552,
0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x1C2600, 0x212613, 0x7FFF00, 0xBFFF7F,
0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C2613,
0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26,
0x092600, 0x172613, 0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F,
0x004C00, 0x264C26, 0x002600, 0x132613, 0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567,
0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x002609, 0x135817, 0x00FF7F, 0x7FFFBF,
0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13581C,
0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42,
0x00261C, 0x135858, 0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F,
0x004C4C, 0x264C4C, 0x002626, 0x135858, 0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5,
0x005F7F, 0x3F6F7F, 0x00394C, 0x26427E, 0x001C26, 0x135858, 0x007FFF, 0x7FBFFF,
0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26397E, 0x001326, 0x131C58,
0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F7E,
0x000926, 0x131758, 0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F,
0x00004C, 0x26267E, 0x000026, 0x131358, 0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5,
0x1F007F, 0x4F3F7F, 0x13004C, 0x2F267E, 0x090026, 0x171358, 0x7F00FF, 0xBF7FFF,
0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39267E, 0x130026, 0x1C1358,
0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C,
0x1C0026, 0x581358, 0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F,
0x4C004C, 0x4C264C, 0x260026, 0x581358, 0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291,
0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0x26001C, 0x581358, 0xFF007F, 0xFF7FBF,
0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639, 0x260013, 0x58131C,
0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F,
0x260009, 0x581317, 0x000000, 0x656565, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF};

// Metres per unit of the $INSUNITS codes 0..24.
constexpr double UnitMetres[25] = {
  0, 0.0254, 0.3048, 1609.344, 0.001, 0.01, 1, 1000, 2.54e-8, 2.54e-5, 0.9144, 1e-10, 1e-9, 1e-6, 0.1, 10, 100,
  1e9, 1.495978707e11, 9.4607304725808e15, 3.0856775814913673e16, 1200.0 / 3937, 100.0 / 3937, 3600.0 / 3937,
  6336000.0 / 3937};


TColor toTColor(std::uint32_t rgb)
{
  return TColor((rgb >> 16) & 0xFF) | TColor((rgb >> 8) & 0xFF) << 8 | TColor(rgb & 0xFF) << 16;
}

// A pen colour for the underlay: too light a colour for white paper darkened, then every
// colour taken a good part of the way to white, so the drawing stays behind the section.
TColor underlayPen(TColor c)
{
  double r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
  if (luminance > 160) {
    const double k = 160 / luminance;
    r *= k, g *= k, b *= k;
  }
  constexpr double towardsWhite = 0.4;
  const auto lift = [](double v) { return TColor(std::lround(v + (255 - v) * towardsWhite)); };
  return lift(r) | lift(g) << 8 | lift(b) << 16;
}

} // namespace

double dxfUnitMetres(int insUnits)
{
  return insUnits >= 0 && insUnits < 25 ? UnitMetres[insUnits] : 0.0;
}

const char* dxfUnitName(int insUnits)
{
  return insUnits >= 0 && insUnits < 25 ? strings::DxfUnitNames[insUnits] : "";
}

std::uint32_t dxfIndexColor(int index)
{
  return index >= 0 && index < 256 ? IndexColors[index] : IndexColors[7];
}

TDxf::TDxf()
{
  SetSystemColors(clBlack, clNavy);
}

void TDxf::SetSystemColors(TColor windowText, TColor highlight)
{
  for (std::size_t i = 0; i < FColors.size(); ++i) FColors[i] = (i == 3 || i == 4) ? highlight : windowText;
  // Colour 7 is black on white paper and white on black: the window's text colour.
  for (std::size_t i = 0; i < FPens.size(); ++i)
    FPens[i] = underlayPen(i == 7 || i == 0 ? windowText : toTColor(IndexColors[i]));
}

void TDxf::Clear()
{
  FEntities.clear();
  FLineTypes.clear();
  FLayers.clear();
  FTexts.clear();
  FStrings.clear();
  FKindCounts.clear();
  FEntityCounts = {};
  FExtentsSource = TDxfExtentsSource::Header;
  FInsUnits = -1;
  FTruncated = false;
  FWork = 0;
  FEmpty = true;
  FWidth = 0;
  FHeight = 0;
}

void TDxf::TakeDrawing(const TDxf& d)
{
  FEntities = d.FEntities;
  FLineTypes = d.FLineTypes;
  FLayers = d.FLayers;
  FTexts = d.FTexts;
  FStrings = d.FStrings;
  FKindCounts = d.FKindCounts;
  FAngBase = d.FAngBase;
  FAngDir = d.FAngDir;
  FHeaderMin = d.FHeaderMin;
  FHeaderMax = d.FHeaderMax;
  FMin = d.FMin;
  FMax = d.FMax;
  FEntityCounts = d.FEntityCounts;
  FExtentsSource = d.FExtentsSource;
  FInsUnits = d.FInsUnits;
  FTruncated = d.FTruncated;
  FWork = d.FWork;
}

void TDxf::LoadFromStream(std::istream& stream)
{
  LoadFromStream(stream, {}, 0);
}

void TDxf::LoadFromStream(std::istream& stream, const TDxfProgress& Progress, std::uint64_t TotalBytes)
{
  // Read into a fresh drawing so that a failure leaves this one as it was.
  TDxf fresh;
  TDxfReader reader(stream, fresh, Progress, TotalBytes);
  reader.Read();
  const TDxfPoint o = reader.Origin();
  const auto relative = [&](TDxfPoint p) {
    const auto sub = [&](float v, float origin) {
      const double d = double(v) - double(origin);
      if (!(std::fabs(d) <= std::numeric_limits<float>::max())) throw EReadError(strings::DxfNumberOutOfRange, 0);
      return static_cast<float>(d);
    };
    return TDxfPoint{sub(p.X, o.X), sub(p.Y, o.Y), sub(p.Z, o.Z)};
  };
  fresh.FHeaderMin = relative(fresh.FHeaderMin);
  fresh.FHeaderMax = relative(fresh.FHeaderMax);
  // The extents are those of what is drawn: a header box may be stale (a CAD program keeps
  // it after objects are erased), a writer's default or a placeholder. Only a drawing with
  // nothing drawn keeps the header's, when it has usable ones.
  const bool headerGiven = reader.HeaderHasExtents() && dxf::usableExtents(fresh.FHeaderMin, fresh.FHeaderMax);
  fresh.FMin = headerGiven ? fresh.FHeaderMin : TDxfPoint{0, 0, 0};
  fresh.FMax = headerGiven ? fresh.FHeaderMax : TDxfPoint{1, 1, 1};
  fresh.FExtentsSource = TDxfExtentsSource::Header;
  TDxfPoint lo, hi;
  if (dxf::drawnExtents(fresh, lo, hi)) {
    fresh.FMin = lo;
    fresh.FMax = hi;
    fresh.FExtentsSource = TDxfExtentsSource::Entities;
  }
  TakeDrawing(fresh);
  FEmpty = false;
  UpdateSize();
  Changed();
}

void TDxf::LoadFromFile(const std::filesystem::path& path, const TDxfProgress& Progress)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReadError(std::string(strings::DxfCannotOpen) + " " + path.string(), 0);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  LoadFromStream(in, Progress, ec ? 0 : std::uint64_t(size));
}

void TDxf::Assign(const TGraphic& source)
{
  const auto* dxf = dynamic_cast<const TDxf*>(&source);
  if (!dxf) throw EError(strings::DxfAssignOnlyDxf);
  if (dxf == this) return;
  Clear();
  if (dxf->FEmpty) {
    Changed();
    return;
  }
  TakeDrawing(*dxf);
  FScale = dxf->FScale;
  FEmpty = false;
  UpdateSize();
  Changed();
}

namespace {

// An extent of the drawing; a flat one counts as one drawing unit so that nothing divides
// by zero.
double extent(float from, float to)
{
  const double d = double(to) - double(from);
  return d == 0 ? 1.0 : d;
}

int clampSize(double v)
{
  if (!(v > 0)) return 0;
  if (v >= TDxf::MaxSize) return TDxf::MaxSize;
  return roundToInt(v);
}

} // namespace

void TDxf::UpdateSize()
{
  FHeight = clampSize(std::fabs(double(FMax.Y) - double(FMin.Y)) * FScale);
  FWidth = clampSize(std::fabs(double(FMax.X) - double(FMin.X)) * FScale);
}

static float scaleFor(int pixels, double units)
{
  const double s = pixels / std::fabs(units);
  const double top = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(s, -top, top));
}

void TDxf::SetWidth(int value)
{
  FScale = scaleFor(value, extent(FMin.X, FMax.X));
  UpdateSize();
  Changed();
}

void TDxf::SetHeight(int value)
{
  FScale = scaleFor(value, extent(FMin.Y, FMax.Y));
  UpdateSize();
  Changed();
}

void TDxf::SaveToStream(std::ostream&) const { throw EError(strings::DxfNoSaveToStream); }
void TDxf::SaveToClipboardFormat() const { throw EError(strings::DxfNoSaveToClipboard); }
void TDxf::LoadFromClipboardFormat() { throw EError(strings::DxfNoLoadFromClipboard); }

namespace {

struct TDxfMapping {
  double sx, sy, ox, oy;
  double X(double x) const { return ox + sx * x; }
  double Y(double y) const { return oy + sy * y; }
};

bool withinLimit(double v) { return std::fabs(v) <= TDxf::DrawLimit; }

// Cuts the segment to the square of DrawLimit (Liang-Barsky). False when nothing is left;
// endClipped tells whether the end point moved.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, bool& endClipped)
{
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 + TDxf::DrawLimit, TDxf::DrawLimit - x1, y1 + TDxf::DrawLimit, TDxf::DrawLimit - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  endClipped = t1 < 1;
  const double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
  if (endClipped) x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
  x1 = nx1;
  y1 = ny1;
  // Rounding error of the cut must not carry a coordinate past the limit.
  for (double* v : {&x1, &y1, &x2, &y2}) *v = std::clamp(*v, -TDxf::DrawLimit, TDxf::DrawLimit);
  return true;
}

TPoint pixel(double x, double y) { return {roundToInt(x), roundToInt(y)}; }

} // namespace

void TDxf::Draw(TCanvas& canvas, const TRect& r) const
{
  if (FEmpty) return;
  const double sx = (double(r.Right) - r.Left - 1) / extent(FMin.X, FMax.X);
  const double sy = (double(r.Top) - r.Bottom + 1) / extent(FMin.Y, FMax.Y);
  DrawMapped(canvas, sx, sy, r.Left - FMin.X * sx, r.Bottom - FMin.Y * sy - 1);
}

// The pen of an entity: its colour, or its layer's; dotted when the layer's line type is.
// A drawing without a layer table, or a layer naming no line type, draws solid in the
// colour of number 0.
void TDxf::SetPen(TCanvas& canvas, const TDxfEntity& e) const
{
  int color = 0;
  TPenStyle style = TPenStyle::Solid;
  if (e.Layer >= 0 && static_cast<std::size_t>(e.Layer) < FLayers.size()) {
    const TDxfLayer& layer = FLayers[e.Layer];
    color = std::abs(layer.Color % 16);
    if (layer.LineType >= 0 && static_cast<std::size_t>(layer.LineType) < FLineTypes.size() &&
        FLineTypes[layer.LineType].PenStyle == 2)
      style = TPenStyle::Dot;
  }
  canvas.Pen.Style = style;
  canvas.Pen.Color = e.Color != 0 ? FPens[e.Color] : FColors[color];
}

void TDxf::DrawMapped(TCanvas& canvas, double sx, double sy, double ox, double oy) const
{
  if (FEmpty) return;
  TDxfMapping m{sx, sy, ox, oy};

  // A drawing fitted to a large region is mostly outside the visible part of the canvas:
  // an entity whose pixel box misses the clip rectangle (widened by the pen) is skipped
  // before anything else is done with it.
  const TRect clip = canvas.ClipRect();
  const double margin = std::max(canvas.Pen.Width, 1) + 1;
  const double clipLeft = clip.Left - margin, clipRight = clip.Right + margin;
  const double clipTop = clip.Top - margin, clipBottom = clip.Bottom + margin;
  const auto misses = [&](double xa, double ya, double xb, double yb) {
    return std::max(xa, xb) < clipLeft || std::min(xa, xb) > clipRight || std::max(ya, yb) < clipTop ||
           std::min(ya, yb) > clipBottom;
  };

  canvas.Brush.Style = TBrushStyle::Clear;
  bool penSet = false;
  std::int16_t penLayer = 0;
  std::uint8_t penColor = 0;
  for (const TDxfEntity& e : FEntities) {
    // Both figures are within their boxes: a line's ends, a circle's or arc's full circle.
    double x1, y1, x2, y2;
    if (e.Kind == TDxfEntityKind::Line) {
      x1 = m.X(e.X1), y1 = m.Y(e.Y1), x2 = m.X(e.X2), y2 = m.Y(e.Y2);
    } else {
      x1 = m.X(double(e.X1) - e.X2), x2 = m.X(double(e.X1) + e.X2);
      y1 = m.Y(double(e.Y1) - e.X2), y2 = m.Y(double(e.Y1) + e.X2);
    }
    if (misses(x1, y1, x2, y2)) continue;

    // The pen follows the layer and the colour; skipped entities leave it as the last drawn
    // one set it.
    if (!penSet || e.Layer != penLayer || e.Color != penColor) {
      penSet = true;
      penLayer = e.Layer;
      penColor = e.Color;
      SetPen(canvas, e);
    }
    switch (e.Kind) {
    case TDxfEntityKind::Line: {
      bool endClipped = false;
      if (!clipSegment(x1, y1, x2, y2, endClipped)) break;
      const TPoint a = pixel(x1, y1), b = pixel(x2, y2);
      canvas.MoveTo(a.X, a.Y);
      canvas.LineTo(b.X, b.Y);
      if (!endClipped) canvas.SetPixel(b.X, b.Y, canvas.Pen.Color);
      break;
    }
    case TDxfEntityKind::Circle:
    case TDxfEntityKind::Arc: {
      const double cx = e.X1, cy = e.Y1, rad = e.X2;
      const double left = x1, right = x2, bottom = y1, top = y2;
      double sx = 0, sy = 0, ex = 0, ey = 0;
      if (e.Kind == TDxfEntityKind::Arc) {
        double a1 = e.Y2, a2 = e.Z2;
        if (FAngDir == 1) a1 = -a1, a2 = -a2;
        a1 = (a1 + FAngBase) * std::numbers::pi / 180;
        a2 = (a2 + FAngBase) * std::numbers::pi / 180;
        sx = m.X(cx + rad * std::cos(a1));
        sy = m.Y(cy + rad * std::sin(a1));
        ex = m.X(cx + rad * std::cos(a2));
        ey = m.Y(cy + rad * std::sin(a2));
      }
      // A figure too far off to draw is left out rather than distorted.
      bool fits = true;
      for (double v : {left, right, bottom, top, sx, sy, ex, ey}) fits = fits && withinLimit(v);
      if (!fits) break;
      const TPoint p1 = pixel(left, top), p2 = pixel(right, bottom);
      const TRect box{std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X), std::max(p1.Y, p2.Y)};
      if (e.Kind == TDxfEntityKind::Circle) canvas.Ellipse(box);
      else canvas.Arc(box, pixel(sx, sy), pixel(ex, ey));
      break;
    }
    }
  }
  DrawTexts(canvas, m.sx, m.sy, m.ox, m.oy);
}

void TDxf::DrawTexts(TCanvas& canvas, double sx, double sy, double ox, double oy) const
{
  if (FTexts.empty()) return;
  // Texts smaller than this cannot be read and only cost time: a whole drawing in view
  // shows its lines, a closer look its texts.
  constexpr double MinTextPixels = 3;
  // Nor can a text taller than any screen, and its glyphs would cost much to make.
  constexpr double MaxTextPixels = 4000;
  const double scale = std::fabs(sy);
  const TRect clip = canvas.ClipRect();
  const TFont font = canvas.Font;
  canvas.Font.Name = "Arial";
  canvas.Font.Bold = false;
  canvas.Font.Italic = false;
  for (const TDxfText& t : FTexts) {
    const double h = double(t.Height) * scale;
    if (!(h >= MinTextPixels) || h > MaxTextPixels) continue;
    const double x = ox + sx * t.X, y = oy + sy * t.Y;
    if (!withinLimit(x) || !withinLimit(y)) continue;
    // Within a circle about its point as wide as its characters at most can be.
    const std::string& text = FStrings[t.String];
    const double reach = h * (1.2 * double(text.size()) + 2);
    if (x + reach < clip.Left || x - reach > clip.Right || y + reach < clip.Top || y - reach > clip.Bottom) continue;
    canvas.Font.Color = FPens[t.Color];
    canvas.ScaledText(x, y, h, t.Rotation, t.HAlign, t.VAlign, text);
  }
  canvas.Font = font;
}

} // namespace sonvela
