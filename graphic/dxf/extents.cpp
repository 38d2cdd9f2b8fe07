// Measuring what a drawing shows.
#include "graphic/dxf/extents.h"

#include "graphic/dxf/source.h"
#include "graphic/dxf/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sonvela::dxf {

// The negated comparison also rejects a NaN corner, since any comparison with NaN is false.
bool usableExtents(TDxfPoint min, TDxfPoint max)
{
  // Compared as singles, so that a header value written 1e19 counts.
  for (float v : {min.X, min.Y, max.X, max.Y})
    if (!(std::fabs(v) < static_cast<float>(TDxf::PlaceholderExtent))) return false;
  // A box with equal corners passes, so a drawing of a single point still counts.
  return min.X <= max.X && min.Y <= max.Y;
}

void textCorners(const TDxfText& t, const std::string& text, double x[4], double y[4])
{
  // Height and descender depth come from the text itself; an unmeasured width falls back to the
  // character count scaled by height and a width factor of at least 0.01.
  const double h = t.Height, depth = Descender * h;
  // A text read before its width was measured: by its characters.
  const double w = t.Width > 0 ? double(t.Width) : textWidth(text) * h * std::max(0.01f, t.WidthFactor);
  double x0 = 0, y0 = -depth, y1 = h;
  // Horizontal alignment only shifts the left edge: for w = 10, Center gives x0 = -5 and Right
  // gives x0 = -10.
  if (t.HAlign == TTextHAlign::Center) x0 = -w / 2;
  else if (t.HAlign == TTextHAlign::Right) x0 = -w;
  if (t.VAlign == TTextVAlign::Bottom) y0 = 0, y1 = h + depth;
  else if (t.VAlign == TTextVAlign::Middle) y0 = -h / 2 - depth, y1 = h / 2;
  else if (t.VAlign == TTextVAlign::Top) y0 = -h - depth, y1 = 0;
  // The clamp keeps the tangent finite; the slant moves each corner sideways by slant times its
  // height above the baseline.
  const double slant = std::tan(radians(std::clamp(double(t.Oblique), -85.0, 85.0)));
  const double c = std::cos(radians(t.Rotation)), s = std::sin(radians(t.Rotation));
  const double lx[4] = {x0 + slant * y0, x0 + w + slant * y0, x0 + w + slant * y1, x0 + slant * y1};
  const double ly[4] = {y0, y0, y1, y1};
  // The corners are turned about the insertion point and then placed there.
  for (int i = 0; i < 4; ++i) x[i] = t.X + c * lx[i] - s * ly[i], y[i] = t.Y + s * lx[i] + c * ly[i];
}

namespace {

struct TBounds {
  // Infinite starting bounds let the first Add set both ends.
  double Lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                  std::numeric_limits<double>::infinity()};
  double Hi[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity()};
  void Add(double x, double y, double z)
  {
    const double v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) Lo[i] = std::min(Lo[i], v[i]), Hi[i] = std::max(Hi[i], v[i]);
  }
};

// Arcs as they are drawn, with the angle base and direction applied.
void addRound(TBounds& b, const TDxfEntity& e, double angBase, bool clockwise)
{
  double r = e.X2, a1 = 0, sweep = 360;
  if (e.Kind == TDxfEntityKind::Arc) {
    a1 = (clockwise ? -double(e.Y2) : double(e.Y2)) + angBase;
    const double a2 = (clockwise ? -double(e.Z2) : double(e.Z2)) + angBase;
    sweep = sweepOf(a1, a2);
  }
  // A negative radius draws the same points as the positive one started half a turn later.
  if (r < 0) r = -r, a1 += 180;
  if (sweep >= 360) {
    b.Add(e.X1 - r, e.Y1 - r, e.Z1);
    b.Add(e.X1 + r, e.Y1 + r, e.Z1);
    return;
  }
  // Normalising to [0, 360) keeps k nonnegative, so k % 4 indexes the axis table.
  a1 = std::fmod(a1, 360.0);
  if (a1 < 0) a1 += 360;
  const auto at = [&](double a) { b.Add(e.X1 + r * std::cos(radians(a)), e.Y1 + r * std::sin(radians(a)), e.Z1); };
  at(a1);
  at(a1 + sweep);
  // The axis points the sweep passes, exactly.
  static constexpr double axisX[4] = {1, 0, -1, 0}, axisY[4] = {0, 1, 0, -1};
  // For a1 = 350 and sweep = 30, k starts at 4 and 360 <= 380 adds (+r, 0); k = 5 gives 450, which
  // ends the loop.
  for (int k = static_cast<int>(std::ceil(a1 / 90)); k * 90.0 <= a1 + sweep; ++k)
    b.Add(e.X1 + r * axisX[k % 4], e.Y1 + r * axisY[k % 4], e.Z1);
}

} // namespace

bool drawnExtents(const TDxf& d, TDxfPoint& min, TDxfPoint& max)
{
  // Leaving early means an inverted box from TBounds never reaches the caller.
  if (d.Entities().empty() && d.Texts().empty()) return false;
  TBounds b;
  for (const TDxfEntity& e : d.Entities()) {
    if (e.Kind == TDxfEntityKind::Line) {
      b.Add(e.X1, e.Y1, e.Z1);
      b.Add(e.X2, e.Y2, e.Z2);
    } else {
      addRound(b, e, d.AngBase(), d.AngDir() == 1);
    }
  }
  for (const TDxfText& t : d.Texts()) {
    double x[4], y[4];
    textCorners(t, d.TextOf(t), x, y);
    // Texts have no depth of their own, so their corners are added at z = 0.
    for (int i = 0; i < 4; ++i) b.Add(x[i], y[i], 0);
  }
  // Clamping keeps a bound beyond single range, or an infinite one, from turning into an infinite
  // float.
  const auto single = [](double v) {
    const double top = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -top, top));
  };
  min = {single(b.Lo[0]), single(b.Lo[1]), single(b.Lo[2])};
  max = {single(b.Hi[0]), single(b.Hi[1]), single(b.Hi[2])};
  return true;
}

} // namespace sonvela::dxf
