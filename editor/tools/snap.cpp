// The snap engine.
#include "editor/tools/snap.h"

#include "core/numeric.h"
#include "editor/tools/strings.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/view_base.h"

#include <cmath>
#include <limits>

namespace sonvela {

// Starts false, so the object snaps are off when the editor starts, until the user switches them
// on.
bool ObjectSnapsOn = false;

namespace {

double distance(TPoint a, TPoint b)
{
  // The differences are taken in doubles, so far-apart int32 coordinates cannot overflow.
  return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y);
}

// Calls f(a, b) for every segment of the section's outlines and lines.
template <class F>
void forSegments(const TConstruction& section, F&& f)
{
  for (const TElement* e : section.FElements.Items()) {
    // A TPolyLine also passes this cast as a TPolygon; the check at the end of the loop tells the
    // two apart.
    const auto* outline = dynamic_cast<const TPolygon*>(e);
    if (outline == nullptr || !outline->IsCorrect()) continue;
    const std::int32_t n = outline->NodeCount();
    for (std::int32_t i = 0; i + 1 < n; ++i) f(outline->NodePoint(i), outline->NodePoint(i + 1));
    // Only closed outlines get the segment from the last node back to the first: a triangle gives
    // three segments, an open line of three nodes gives two.
    if (dynamic_cast<const TPolyLine*>(e) == nullptr) f(outline->NodePoint(n - 1), outline->NodePoint(0));
  }
}

TPoint nearestOnSegment(TPoint p, TPoint a, TPoint b)
{
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double length2 = dx * dx + dy * dy;
  // A segment whose ends coincide has no direction, so its only point is returned and the division
  // below is never reached.
  if (length2 == 0) return a;
  // t is where p projects along a→b, clamped so the result stays on the segment: a=(0,0),
  // b=(10,0), p=(15,3) gives t=1.5, clamped to 1, so the answer is (10,0).
  const double t = std::clamp(((double(p.X) - a.X) * dx + (double(p.Y) - a.Y) * dy) / length2, 0.0, 1.0);
  return {roundToInt(a.X + t * dx), roundToInt(a.Y + t * dy)};
}

} // namespace

TSnap FindSnap(const TConstruction& Section, TPoint P, const TSnapSettings& Settings)
{
  if (Settings.Objects && Settings.Radius > 0) {
    // In order of priority: the first kind found within the radius wins, the nearest of it.
    TSnap best;
    // Starts at infinity so the first candidate within the radius is always taken.
    double bestDistance = std::numeric_limits<double>::infinity();
    // A candidate replaces the best only when it is strictly nearer, so of two at equal distance
    // the first one offered stays.
    const auto offer = [&](TPoint q) {
      const double d = distance(P, q);
      if (d <= Settings.Radius && d < bestDistance) {
        bestDistance = d;
        best.Point = q;
        return true;
      }
      return false;
    };
    // The node candidates are outline nodes, circle centres and point elements' nodes; a circle or
    // point element without its node offers nothing.
    for (const TElement* e : Section.FElements.Items()) {
      if (const auto* outline = dynamic_cast<const TPolygon*>(e)) {
        for (std::int32_t i = 0; i < outline->NodeCount(); ++i)
          if (offer(outline->NodePoint(i))) best.Kind = TSnapKind::Node;
      } else if (const auto* circle = dynamic_cast<const TCircle*>(e); circle && circle->FCentre) {
        if (offer(circle->FCentre->FPoint)) best.Kind = TSnapKind::Node;
      } else if (const auto* point = dynamic_cast<const TPointElement*>(e); point && point->FNode) {
        if (offer(point->FNode->FPoint)) best.Kind = TSnapKind::Node;
      }
    }
    // A node within the radius wins even when a segment's middle is nearer: each later kind is
    // searched only when no earlier one was found.
    if (best.Kind != TSnapKind::None) return best;
    forSegments(Section, [&](TPoint a, TPoint b) {
      // The middle is computed in doubles and rounded once, so odd sums are not truncated.
      const TPoint middle{roundToInt((double(a.X) + b.X) / 2), roundToInt((double(a.Y) + b.Y) / 2)};
      if (offer(middle)) best.Kind = TSnapKind::Middle;
    });
    if (best.Kind != TSnapKind::None) return best;
    forSegments(Section, [&](TPoint a, TPoint b) {
      if (offer(nearestOnSegment(P, a, b))) best.Kind = TSnapKind::Nearest;
    });
    if (best.Kind != TSnapKind::None) return best;
  }
  if (Settings.Grid && Settings.GridStep > 0) {
    const std::int32_t g = Settings.GridStep;
    // The quotient in floating point, halves to the even multiple, the sums checked.
    const auto snap = [g](std::int32_t v, std::int32_t origin) {
      // The step count rounds half to even: with origin 0 and step 10, 14 gives 1 step (10), 15
      // gives 2 (20), and 25 also gives 2 (20).
      const std::int64_t steps = roundToInt((double(v) - double(origin)) / g);
      // The multiply and add are done in 64 bits, checked, and then brought back to a coordinate.
      return roundToInt(double(checkedAdd64(origin, checkedMul64(steps, g))));
    };
    return {TSnapKind::Grid, {snap(P.X, Settings.GridOrigin.X), snap(P.Y, Settings.GridOrigin.Y)}};
  }
  // No snap applies, so the pointer stays where it is.
  return {TSnapKind::None, P};
}

TPoint LockAngle(TPoint Anchor, TPoint P)
{
  const double dx = double(P.X) - Anchor.X, dy = double(P.Y) - Anchor.Y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return P;
  // Step is 15 degrees, so the 25 values of k from -12 to 12 cover the whole circle.
  constexpr double Step = 3.14159265358979323846 / 12;
  // dx=10, dy=3 is about 16.7 degrees, which is 1.11 steps; that rounds to k=1, so the direction
  // is 15 degrees.
  const long k = std::lround(std::atan2(dy, dx) / Step);  // -12 .. 12
  double c = std::cos(k * Step), s = std::sin(k * Step);
  // The axes exactly, free of the sine's last bit.
  if (k % 6 == 0) {
    c = k == 0 ? 1.0 : (k == 12 || k == -12) ? -1.0 : 0.0;
    s = k == 6 ? 1.0 : k == -6 ? -1.0 : 0.0;
  }
  // The pointer projected onto the locked direction, as CAD programs lock an angle: the band
  // ends where the pointer is along that direction, not as long as it was at its own angle.
  const double along = dx * c + dy * s;
  // With dx=10, dy=1, k is 0 and along is 10, so the result is (Anchor.X+10, Anchor.Y).
  return {roundToInt(Anchor.X + along * c), roundToInt(Anchor.Y + along * s)};
}

std::string SnapName(TSnapKind Kind)
{
  switch (Kind) {
  case TSnapKind::Node: return strings::SnapNode;
  case TSnapKind::Middle: return strings::SnapMiddle;
  case TSnapKind::Nearest: return strings::SnapNearest;
  case TSnapKind::Grid: return strings::SnapGrid;
  case TSnapKind::None: break;
  }
  // TSnapKind::None falls through to here and gets an empty name.
  return {};
}

void DrawSnapMark(TViewBase& View, const TSnap& Snap)
{
  if (Snap.Kind == TSnapKind::None || Snap.Kind == TSnapKind::Grid) return;
  TCanvas& c = View.Canvas();
  TPenModeRestorer restore(c);
  c.Pen = {clGreen, TPenStyle::Solid, 1, TPenMode::NotXor};
  c.Brush.Style = TBrushStyle::Clear;
  const TPoint s = View.PointToPixel(Snap.Point);
  const int r = View.Detail(6);
  switch (Snap.Kind) {
  // The +1 takes the right and bottom edges out to s+r, because the rectangle's far edges are left
  // undrawn.
  case TSnapKind::Node: c.Rectangle({s.X - r, s.Y - r, s.X + r + 1, s.Y + r + 1}); break;
  // The triangle points up from the snap point, and repeating the first vertex closes it.
  case TSnapKind::Middle: c.Polyline({{s.X, s.Y - r}, {s.X + r, s.Y + r}, {s.X - r, s.Y + r}, {s.X, s.Y - r}}); break;
  // Only Nearest reaches here, because None and Grid returned earlier.
  default:
    c.Line({s.X - r, s.Y - r}, {s.X + r + 1, s.Y + r + 1});
    c.Line({s.X - r, s.Y + r}, {s.X + r + 1, s.Y - r - 1});
    break;
  }
}

} // namespace sonvela
