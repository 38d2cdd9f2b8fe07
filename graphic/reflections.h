// First reflections: the colour rule of computed spectator points and the calculation's
// shared constants. The calculation itself is defined on the model classes
// (TElementList::CalcReflections, TSpectatorLine::Calculate, TWallPolyLine::FindReflection...).
#pragma once
#include "graphic/elements.h"
#include "graphic/types.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace sonvela {

class TConstruction;

// Model units of the calculation's grid (graphic/units.h: a millimetre) per millisecond of
// path difference: 340 m/s.
constexpr double SoundSpeed = 340.0;
// Delay limits of the colour rule, ms.
constexpr double DelayGoodLimit = 25.0;
constexpr double DelayFairLimit = 35.0;
// Reflectors shorter than this (metres) make the result approximate.
constexpr double MinReflectorLength = 2.0;
// Path length a point starts with before any wall is tried, and what a wall without an
// unobstructed reflection answers. The second is larger so such a wall never counts.
constexpr double NoPathLength = 1e20;
constexpr double NoWallPathLength = 1e21;
// Pen width of the coloured spectator lines, pixels.
constexpr int FieldPenWidth = 3;

// Rows of the colour rule of a computed point; the first matching row applies.
enum class TFieldClass {
  Obstructed = 1,    // the direct sound does not reach the point
  DirectZone = 2,    // within the source's radius of direct sound
  NoReflection = 3,  // no single reflection reaches the point
  Good = 4,          // delay <= 25 ms
  Fair = 5,          // 25 < delay <= 35 ms
  Late = 6,          // delay > 35 ms
};

TFieldClass ClassifyFieldPoint(const TSpectatorPoint& p);
// The same rule without row 3, as the coloured line uses it: a point without a reflection
// falls to row 6 through its huge delay.
TFieldClass ClassifyFieldPointByDelay(const TSpectatorPoint& p);
TColor FieldClassColor(TFieldClass c);

// The source the calculation works from: the section's source reference, or, in a section
// whose record carries none (versions before 7), the first source of its element list.
// None when the section has no source with a position.
TSound* CalculationSource(const TConstruction& section);

// One single reflection of the source: its path length (model units), the reflecting wall's
// position in the element list, its segment and the point of the segment.
struct TReflectionHit {
  double Length = 0;
  std::int32_t Element = -1;
  std::int32_t Segment = -1;
  TPoint R;
};

// The calculation's search of single reflections, kept for asking about many points: the same
// reflection and obstruction rules as the first reflections. Built on a section that can be
// calculated (a source with a position); the section must not change while it lives.
class TReflectionSearch {
public:
  explicit TReflectionSearch(const TConstruction& section);
  ~TReflectionSearch();
  TReflectionSearch(const TReflectionSearch&) = delete;
  TReflectionSearch& operator=(const TReflectionSearch&) = delete;

  TPoint Source() const;
  // The points asked next lie on the computed points of this line (the walls no point of the
  // line can use are left out); WholeSection undoes it.
  void ForLine(const TSpectatorLine& line);
  void WholeSection();
  // The shortest unobstructed single reflection at p whose path is longer than `longerThan`;
  // equal lengths keep the earlier wall and segment. Sections beyond the coordinate bound
  // of the fast search are refused with an ERangeError.
  std::optional<TReflectionHit> ShortestLongerThan(TPoint p, double longerThan);

private:
  struct TState;
  std::unique_ptr<TState> FState;
};

} // namespace sonvela
