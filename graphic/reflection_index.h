// Spatial helpers of the first-reflection search: boxed segments, a path's quick rejection
// test, a uniform grid of the blocking segments and the fan test of a spectator line.
#pragma once
#include "graphic/geometry.h"
#include "graphic/types.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace sonvela {

class TElement;

namespace reflection {

// Within this bound every checked sum, every mirror image and every 64-bit product of the
// calculation stays far from overflow, so the order in which the scans try segments cannot
// change the outcome (no test can fail with an error that an earlier one would have
// pre-empted). Sections beyond it are computed by the literal scans.
constexpr std::int32_t FastBound = 1 << 27;

struct TBoxedSegment {
  TPoint A, B;
  std::int32_t MinX, MinY, MaxX, MaxY;
  const TElement* Owner;
  std::int32_t Index;
};

TBoxedSegment Boxed(TPoint a, TPoint b, const TElement* owner, std::int32_t index);

// How far, in model units, the ends of a segment may stray from a reflector's line and still
// lie on it: the rounding of both segments' ends to whole units.
constexpr double AlongTolerance = 2;

// Segment c-d lies on the line of reflector a-b (each end within AlongTolerance of it) and
// shares a stretch of positive length with a-b: a twin of the reflector (a second trace of
// the same drawing, a line drawn twice). Such a segment never blocks a reflection off a-b;
// one that only touches a-b at an end (the next segment of a straight wall) still does.
bool LiesAlong(TPoint c, TPoint d, TPoint a, TPoint b);

// A path from P1 to P2, prepared to pass over, before SegmentsIntersect is asked, the many
// segments that cannot meet it.
class TPath {
public:
  TPath(TPoint p1, TPoint p2)
      : P1(p1), P2(p2), MinX(std::min(p1.X, p2.X)), MinY(std::min(p1.Y, p2.Y)), MaxX(std::max(p1.X, p2.X)),
        MaxY(std::max(p1.Y, p2.Y)), Dx(std::int64_t(p2.X) - p1.X), Dy(std::int64_t(p2.Y) - p1.Y),
        Far2(FarDistance * FarDistance * (double(Dx) * double(Dx) + double(Dy) * double(Dy)))
  {
  }

  // False only where SegmentsIntersect(P1, P2, s.A, s.B) is false: s lies clear of the
  // path's box (its first step), or both ends of s lie on one side of the path's line and
  // more than FarDistance away from it. Then s does not reach the line, and every point of s
  // is farther than the tolerance from the line, so no end of s is near the path and no end
  // of the path is near s. The margin of one unit absorbs the rounding of the doubles.
  // SegmentsIntersect answers the same with its two segments swapped, so this serves for
  // either order.
  bool MayMeet(const TBoxedSegment& s) const
  {
    if (s.MinX > MaxX || s.MaxX < MinX || s.MinY > MaxY || s.MaxY < MinY) return false;
    return MayReachLine(s.A, s.B);
  }

  bool Meets(const TBoxedSegment& s) const
  {
    TPoint r;
    return MayMeet(s) && SegmentsIntersect(P1, P2, s.A, s.B, r);
  }

  const TPoint P1, P2;

private:
  static constexpr double FarDistance = NearTolerance + 1;

  bool MayReachLine(TPoint a, TPoint b) const
  {
    // Coordinates within FastBound keep these products inside 64 bits.
    const std::int64_t c1 = Dx * (std::int64_t(a.Y) - P1.Y) - Dy * (std::int64_t(a.X) - P1.X);
    const std::int64_t c2 = Dx * (std::int64_t(b.Y) - P1.Y) - Dy * (std::int64_t(b.X) - P1.X);
    if ((c1 > 0) != (c2 > 0) || c1 == 0 || c2 == 0) return true;
    const double nearer = double(std::min(std::abs(c1), std::abs(c2)));
    return nearer * nearer <= Far2;
  }

  const std::int32_t MinX, MinY, MaxX, MaxY;
  const std::int64_t Dx, Dy;
  const double Far2;
};

// The blocking segments of a section in a uniform grid of square cells, so that a path asks
// only the segments of the cells it runs through. A segment sits in every cell that comes
// within the end tolerance (and a margin) of it; a path visits every cell it touches.
// Whatever meets a path has a point within the tolerance of it, so no blocker is missed.
// Within FastBound; the answers do not depend on the order of the segments.
class TSegmentGrid {
public:
  // The scans a segment takes part in.
  static constexpr std::uint8_t BlocksDirect = 1;
  static constexpr std::uint8_t BlocksReflected = 2;

  // Returns the segment's number, for the skip of AnyMeets.
  std::int32_t Add(const TBoxedSegment& s, std::uint8_t roles);
  // Lays the added segments out in cells; call once, after the last Add.
  void Build();
  // Some segment with `role`, other than number `skip` and other than those lying along
  // `reflector` (when given), meets from-to (SegmentsIntersect).
  bool AnyMeets(TPoint from, TPoint to, std::uint8_t role, std::int32_t skip = -1,
                const TBoxedSegment* reflector = nullptr);
  // The numbers of the segments that may come within `margin` of a-b (each once, ascending;
  // some farther ones too).
  void Near(TPoint a, TPoint b, double margin, std::vector<std::int32_t>& out);
  const TBoxedSegment& Segment(std::int32_t k) const { return FSegments[std::size_t(k)]; }

private:
  // Calls visit(cell) for every cell within `margin` of segment p1-p2 (and perhaps a few
  // more), until it answers true.
  template <class Visit>
  bool ForCells(TPoint p1, TPoint p2, double margin, Visit&& visit) const;

  std::vector<TBoxedSegment> FSegments;
  std::vector<std::uint8_t> FRoles;
  // Query stamps: a segment lying in several cells of a path is tested once.
  std::vector<std::uint32_t> FSeen;
  std::uint32_t FStamp = 0;
  double FOriginX = 0, FOriginY = 0, FCell = 1, FInverseCell = 1;
  std::int32_t FColumns = 0, FRows = 0;
  // Segments of cell c (row-major): FCellItems[FCellStart[c] .. FCellStart[c + 1]).
  std::vector<std::int32_t> FCellStart;
  std::vector<std::int32_t> FCellItems;
};

// False only when no path from the mirror image to a point of the spectator line from a to b
// can meet segment s under SegmentsIntersect: the paths fill the triangle (image, a, b),
// widened by `spread`, the largest deviation of the line's rounded points from the exact
// line in either axis, and s stays farther than the end tolerance from that triangle.
bool FanMayMeet(TPoint image, TPoint a, TPoint b, double spread, const TBoxedSegment& s);

} // namespace reflection
} // namespace sonvela
