// The reflector tilt finder: turning a wall about a pivot, counting the seat points of each
// class at every angle, and choosing the best usable angle.
#include "graphic/tilt.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/calculation_grid.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"
#include "graphic/units.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

namespace sonvela {

namespace {

std::string shortNumber(double v)
{
  std::ostringstream out;
  out << v;
  return out.str();
}

const TWallPolyLine* reflectorAt(const TConstruction& section, int element)
{
  if (element < 0 || element >= section.FElements.Count()) return nullptr;
  const TElement* e = section.FElements[element];
  if (dynamic_cast<const TPoglotWall*>(e)) return nullptr;
  return dynamic_cast<const TWallPolyLine*>(e);
}

struct TBoxSegment {
  TPoint A, B;
  std::int32_t MinX, MinY, MaxX, MaxY;
};

TBoxSegment boxed(TPoint a, TPoint b)
{
  return {a, b, std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// Whether the turned element may stand where it is: inside the region, and meeting no other
// wall or floor except at the pivot, which does not move (a reflector hinged on a wall).
class TUsability {
public:
  TUsability(const TConstruction& section, const TWallPolyLine& wall, TTiltPoint pivot)
      : FRegion(section.FParametrs.FRegion), FPivot(pivot)
  {
    for (const TElement* e : section.FElements.Items()) {
      if (e == &wall || !e->FOpaque) continue;
      const auto* other = dynamic_cast<const TPolyLine*>(e);
      if (!other) continue;
      for (std::int32_t j = 0; j + 1 < other->NodeCount(); ++j)
        FOthers.push_back(boxed(other->NodePoint(j), other->NodePoint(j + 1)));
    }
  }

  bool Usable(const std::vector<TPoint>& nodes) const
  {
    if (FRegion.Right >= FRegion.Left && FRegion.Bottom >= FRegion.Top)
      for (const TPoint p : nodes)
        if (p.X < FRegion.Left || p.X > FRegion.Right || p.Y < FRegion.Top || p.Y > FRegion.Bottom) return false;
    // The end tolerance of SegmentsIntersect, with a margin for the pivot's rounding.
    const double hinge = NearTolerance + 1.0;
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
      const TBoxSegment s = boxed(nodes[k], nodes[k + 1]);
      for (const TBoxSegment& o : FOthers) {
        if (o.MinX > s.MaxX + NearTolerance || o.MaxX < s.MinX - NearTolerance || o.MinY > s.MaxY + NearTolerance ||
            o.MaxY < s.MinY - NearTolerance)
          continue;
        TPoint r;
        if (!SegmentsIntersect(s.A, s.B, o.A, o.B, r)) continue;
        if (std::hypot(r.X - FPivot.X, r.Y - FPivot.Y) > hinge) return false;
      }
    }
    return true;
  }

private:
  TRect FRegion;
  TTiltPoint FPivot;
  std::vector<TBoxSegment> FOthers;
};

} // namespace

std::vector<double> tiltAngles(double from, double to, double step, std::string& refusal)
{
  refusal.clear();
  if (!std::isfinite(from) || !std::isfinite(to) || std::fabs(from) > TiltAngleLimit || std::fabs(to) > TiltAngleLimit) {
    refusal = strings::TiltBadAngle;
    return {};
  }
  if (from > to) {
    refusal = strings::TiltBadRange;
    return {};
  }
  if (!std::isfinite(step) || step <= 0) {
    refusal = strings::TiltBadStep;
    return {};
  }
  // A step that reaches the end within a rounding of the decimal input still counts it.
  const double steps = std::floor((to - from) / step + 1e-9) + 1;
  if (steps > TiltMaxAngles) {
    refusal = std::string(strings::TiltTooManyAngles) + " " + shortNumber(steps);
    return {};
  }
  const int count = static_cast<int>(steps);
  std::vector<double> angles;
  angles.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Rounded to a billionth of a degree, so -30 + 60 * 0.5 is 0 and prints as 0.
    double a = std::nearbyint((from + i * step) * 1e9) / 1e9;
    if (a == 0) a = 0;  // no negative zero
    angles.push_back(std::min(a, to));
  }
  return angles;
}

std::string tiltRefusal(const TConstruction& section, int element, TTiltPivot pivot)
{
  if (element < 0 || element >= section.FElements.Count())
    return std::string(strings::TiltNoElement) + " " + std::to_string(element);
  const TWallPolyLine* wall = reflectorAt(section, element);
  if (!wall || wall->NodeCount() < 2)
    return std::string(strings::TiltElementWord) + " " + std::to_string(element) + " " + strings::TiltNotWall;
  if (pivot.At) {
    if (!std::isfinite(pivot.At->X) || !std::isfinite(pivot.At->Y) || std::fabs(pivot.At->X) > INT32_MAX ||
        std::fabs(pivot.At->Y) > INT32_MAX)
      return strings::TiltBadPivotPoint;
    return {};
  }
  if (!pivot.Middle && (pivot.Node < 0 || pivot.Node >= wall->NodeCount()))
    return std::string(strings::TiltNoNode) + " " + std::to_string(pivot.Node);
  return {};
}

bool tiltClosedOutline(const TWallPolyLine& wall)
{
  return wall.NodeCount() > 2 && wall.NodePoint(0) == wall.NodePoint(wall.NodeCount() - 1);
}

TTiltPoint tiltPivotPoint(const TWallPolyLine& wall, TTiltPivot pivot)
{
  if (pivot.At) return *pivot.At;
  if (!pivot.Middle) {
    const TPoint p = wall.NodePoint(pivot.Node);
    return {double(p.X), double(p.Y)};
  }
  if (!tiltClosedOutline(wall)) {
    const TPoint a = wall.NodePoint(0), b = wall.NodePoint(wall.NodeCount() - 1);
    return {(double(a.X) + b.X) / 2, (double(a.Y) + b.Y) / 2};
  }
  // A closed outline's chord has no length: it turns about the centroid of its area, taken
  // about its first node so that large coordinates lose no digits.
  const int n = wall.NodeCount() - 1;  // the last node repeats the first
  const TPoint o = wall.NodePoint(0);
  double area = 0, cx = 0, cy = 0, mx = 0, my = 0;
  for (int k = 0; k < n; ++k) {
    const TPoint p = wall.NodePoint(k), q = wall.NodePoint(k + 1);
    const double x0 = double(p.X) - o.X, y0 = double(p.Y) - o.Y, x1 = double(q.X) - o.X, y1 = double(q.Y) - o.Y;
    const double cross = x0 * y1 - x1 * y0;
    area += cross;
    cx += (x0 + x1) * cross;
    cy += (y0 + y1) * cross;
    mx += x0;
    my += y0;
  }
  // An outline without area (its nodes on one line): the mean of its nodes.
  if (area == 0) return {o.X + mx / n, o.Y + my / n};
  return {o.X + cx / (3 * area), o.Y + cy / (3 * area)};
}

TPoint rotateAbout(TPoint p, TTiltPoint pivot, double angle)
{
  if (angle == 0) return p;
  const double radians = angle * std::numbers::pi / 180;
  const double c = std::cos(radians), s = std::sin(radians);
  const double dx = p.X - pivot.X, dy = p.Y - pivot.Y;
  return {roundToInt(pivot.X + dx * c - dy * s), roundToInt(pivot.Y + dx * s + dy * c)};
}

TTiltCounts countFieldClasses(const TConstruction& section)
{
  TTiltCounts counts;
  for (const TElement* e : section.FElements.Items()) {
    const auto* line = dynamic_cast<const TSpectatorLine*>(e);
    if (!line || !line->FCalculated) continue;
    for (int i = 0; i < SpectatorPointCount - 1; ++i) {
      switch (ClassifyFieldPoint(line->FPoints[static_cast<std::size_t>(i)])) {
      case TFieldClass::Obstructed: ++counts.Blocked; break;
      case TFieldClass::DirectZone: ++counts.Direct; break;
      case TFieldClass::Good: ++counts.Green; break;
      case TFieldClass::Fair: ++counts.Yellow; break;
      case TFieldClass::NoReflection:
      case TFieldClass::Late: ++counts.Red; break;
      }
    }
  }
  return counts;
}

std::optional<std::size_t> bestTiltAngle(const std::vector<TTiltAngle>& angles)
{
  std::optional<std::size_t> best;
  auto better = [](const TTiltAngle& a, const TTiltAngle& b) {
    if (a.Counts.Green != b.Counts.Green) return a.Counts.Green > b.Counts.Green;
    if (a.Counts.Red != b.Counts.Red) return a.Counts.Red < b.Counts.Red;
    if (std::fabs(a.Angle) != std::fabs(b.Angle)) return std::fabs(a.Angle) < std::fabs(b.Angle);
    return a.Angle < b.Angle;
  };
  for (std::size_t i = 0; i < angles.size(); ++i) {
    if (!angles[i].Usable) continue;
    if (!best || better(angles[i], angles[*best])) best = i;
  }
  return best;
}

TTiltSweep sweepTilt(const TConstruction& section, int element, TTiltPivot pivot, const std::vector<double>& angles,
                     const std::function<bool(int, int)>& progress)
{
  if (const std::string refusal = tiltRefusal(section, element, pivot); !refusal.empty()) throw EError(refusal);
  TTiltSweep sweep;
  // The sweep runs on the calculation's grid, so a hall turns alike in every unit.
  const std::unique_ptr<TConstruction> copy = workingCopy(section, true);
  TCurrentConstructionGuard current(copy.get());
  auto* wall = static_cast<TWallPolyLine*>(copy->FElements[element]);
  if (pivot.At) {
    const std::uint8_t unit = section.FParametrs.FUnit;
    pivot.At = TTiltPoint{convertLength(pivot.At->X, unit, CalculationUnit), convertLength(pivot.At->Y, unit, CalculationUnit)};
  }
  const TTiltPoint centre = tiltPivotPoint(*wall, pivot);
  std::vector<TPoint> original;
  for (const TNode* n : wall->FNodes) original.push_back(n->FPoint);
  const TUsability usability(*copy, *wall, centre);

  std::vector<TPoint> turned(original.size());
  const int total = static_cast<int>(angles.size());
  for (int i = 0; i < total; ++i) {
    TTiltAngle result;
    result.Angle = angles[static_cast<std::size_t>(i)];
    try {
      for (std::size_t k = 0; k < original.size(); ++k) turned[k] = rotateAbout(original[k], centre, result.Angle);
      for (std::size_t k = 0; k < original.size(); ++k) wall->FNodes[k]->FPoint = turned[k];
      result.Usable = result.Angle == 0 || usability.Usable(turned);
      copy->FElements.CalcReflections();
      result.Counts = countFieldClasses(*copy);
    } catch (const EError&) {
      // A turn that leaves the 32-bit range, or a calculation that does: nothing to count.
      result.Usable = false;
      result.Counts = {};
    }
    sweep.Angles.push_back(result);
    if (progress && !progress(i + 1, total)) {
      sweep.Cancelled = true;
      return sweep;
    }
  }
  sweep.Best = bestTiltAngle(sweep.Angles);
  return sweep;
}

void applyTilt(TConstruction& section, int element, TTiltPivot pivot, double angle)
{
  if (const std::string refusal = tiltRefusal(section, element, pivot); !refusal.empty()) throw EError(refusal);
  auto* wall = static_cast<TWallPolyLine*>(section.FElements[element]);
  const TTiltPoint centre = tiltPivotPoint(*wall, pivot);
  // Every node is computed before any moves, so a turn that fails changes nothing.
  std::vector<TPoint> turned;
  for (const TNode* n : wall->FNodes) turned.push_back(rotateAbout(n->FPoint, centre, angle));
  for (std::size_t k = 0; k < turned.size(); ++k) wall->FNodes[k]->FPoint = turned[k];
}

} // namespace sonvela
