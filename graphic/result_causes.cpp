// What made each result: the reflecting segment of a point, its status text, short reflectors.
#include "graphic/result_causes.h"

#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"
#include "graphic/units.h"

#include <cstdio>

namespace sonvela {

namespace {

std::string fixed(double v, int decimals, const std::string& separator)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  std::string s = buffer;
  if (const auto dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, separator);
  return s;
}

bool reflects(const TElement* e)
{
  return e->FOpaque && dynamic_cast<const TWallPolyLine*>(e) && !dynamic_cast<const TPoglotWall*>(e);
}

TReflectingSegment segmentOf(const TWallPolyLine& wall, int element, int j)
{
  TReflectingSegment s;
  s.Wall = &wall;
  s.Element = element;
  s.Segment = j;
  s.A = wall.NodePoint(j);
  s.B = wall.NodePoint(j + 1);
  s.Length = modelToMetres(Distance(s.A, s.B), wall.Section() ? wall.Section()->FParametrs.FUnit : CalculationUnit);
  return s;
}

std::string segmentText(const TReflectingSegment& s)
{
  return std::to_string(s.Element) + ", " + strings::CauseSegment + " " + std::to_string(s.Segment);
}

} // namespace

std::optional<TReflectingSegment> reflectingSegment(const TConstruction& section, const TSpectatorPoint& point)
{
  if (!point.Found || !point.DirectVisible) return std::nullopt;
  const TSound* source = CalculationSource(section);
  if (!source) return std::nullopt;
  if (section.FParametrs.FUnit != CalculationUnit) {
    // Computed on the calculation's grid: the point names its segment, which must still be
    // one that carried a first reflection.
    const int i = point.ReflectorElement, j = point.ReflectorSegment;
    if (i < 0 || i >= section.FElements.Count() || !reflects(section.FElements[i])) return std::nullopt;
    const auto& wall = *static_cast<const TWallPolyLine*>(section.FElements[i]);
    if (j < 0 || j + 1 >= wall.NodeCount() || static_cast<std::size_t>(j) >= wall.FSegmentUsed.size() ||
        !wall.FSegmentUsed[static_cast<std::size_t>(j)])
      return std::nullopt;
    return segmentOf(wall, i, j);
  }
  const TPoint p = RealToPoint(point.Pos), s = source->FNode->FPoint;
  const auto& items = section.FElements.Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!reflects(items[i])) continue;
    const auto& wall = *static_cast<const TWallPolyLine*>(items[i]);
    for (std::int32_t j = 0; j + 1 < wall.NodeCount(); ++j) {
      if (static_cast<std::size_t>(j) >= wall.FSegmentUsed.size() || !wall.FSegmentUsed[static_cast<std::size_t>(j)])
        continue;
      TPoint r;
      try {
        if (!ReflectionPoint(p, s, wall.NodePoint(j), wall.NodePoint(j + 1), r) || r != point.Reflection) continue;
      } catch (const std::exception&) {
        continue;  // a segment so far out that its mirror image leaves the 32-bit range
      }
      return segmentOf(wall, static_cast<int>(i), j);
    }
  }
  return std::nullopt;
}

std::vector<TReflectingSegment> shortUsedReflectors(const TConstruction& section)
{
  std::vector<TReflectingSegment> out;
  const auto& items = section.FElements.Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto* wall = dynamic_cast<const TWallPolyLine*>(items[i]);
    if (!wall) continue;
    for (std::int32_t j = 0; j + 1 < wall->NodeCount(); ++j) {
      if (static_cast<std::size_t>(j) >= wall->FSegmentUsed.size() || !wall->FSegmentUsed[static_cast<std::size_t>(j)])
        continue;
      const TReflectingSegment s = segmentOf(*wall, static_cast<int>(i), j);
      if (s.Length < MinReflectorLength) out.push_back(s);
    }
  }
  return out;
}

std::string describeFieldPoint(const TConstruction& section, int index, const TSpectatorPoint& point,
                               const std::string& separator)
{
  std::string text = std::string(strings::CausePoint) + " " + std::to_string(index) + ": ";
  switch (ClassifyFieldPoint(point)) {
  case TFieldClass::Obstructed: return text + strings::CauseObstructed;
  case TFieldClass::DirectZone: return text + strings::CauseDirectZone;
  case TFieldClass::NoReflection: return text + strings::CauseNoReflection;
  case TFieldClass::Good: text += fixed(point.Delay, 2, separator) + " " + strings::CauseMs + " " + strings::CauseGood; break;
  case TFieldClass::Fair: text += fixed(point.Delay, 2, separator) + " " + strings::CauseMs + " " + strings::CauseFair; break;
  case TFieldClass::Late: text += fixed(point.Delay, 2, separator) + " " + strings::CauseMs + " " + strings::CauseLate; break;
  }
  if (const auto segment = reflectingSegment(section, point))
    text += std::string(", ") + strings::CauseFrom + " " + segmentText(*segment) + " (" +
            fixed(segment->Length, 2, separator) + " " + strings::CauseMetres + ")";
  return text;
}

std::string describeShortReflectors(const std::vector<TReflectingSegment>& segments, const std::string& separator)
{
  std::string text = strings::ShortReflectorsHeader;
  for (const TReflectingSegment& s : segments)
    text += std::string("\n") + strings::ElementWord + " " + segmentText(s) + ": " + strings::CauseLength + " " +
            fixed(s.Length, 2, separator) + " " + strings::CauseMetres;
  return text;
}

} // namespace sonvela
