// What made each result of the reflection calculation: the wall segment that gave a point its
// first reflection, a point's result as a line of text, and the short reflectors (segments
// under 2 m that carried a first reflection) that make the calculation approximate.
#pragma once
#include "graphic/types.h"

#include <optional>
#include <string>
#include <vector>

namespace sonvela {

class TConstruction;
class TWallPolyLine;
struct TSpectatorPoint;

struct TReflectingSegment {
  const TWallPolyLine* Wall = nullptr;
  int Element = -1;  // the wall's position in the element list
  int Segment = -1;  // from node Segment to node Segment + 1
  TPoint A, B;
  double Length = 0; // metres
};

// The segment a computed point's first reflection came off: the first segment, walls in list
// order and segments in node order, that carried a first reflection in the last calculation
// and reflects the source to the point at the point's reflection point. None for a point
// without a reflection, or after the drawing changed under the results.
std::optional<TReflectingSegment> reflectingSegment(const TConstruction& section, const TSpectatorPoint& point);

// Segments that carried a first reflection and are shorter than 2 m, walls in list order.
std::vector<TReflectingSegment> shortUsedReflectors(const TConstruction& section);

// A point's result for the status line: its number on the line, its delay and class, and the
// wall segment of its reflection; decimals with the separator given.
std::string describeFieldPoint(const TConstruction& section, int index, const TSpectatorPoint& point,
                               const std::string& separator);

// The list of the short reflectors, one line each, for the note's panel.
std::string describeShortReflectors(const std::vector<TReflectingSegment>& segments, const std::string& separator);

} // namespace sonvela
