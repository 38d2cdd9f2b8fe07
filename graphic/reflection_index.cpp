// Spatial helpers of the first-reflection search: the path test, the grid of blocking
// segments and the fan test.
#include "graphic/reflection_index.h"

#include "graphic/geometry.h"

#include <cmath>

namespace sonvela::reflection {

namespace {

// A path ends within the end tolerance of whatever it meets; two more units cover the
// rounding of the doubles that place segments and paths in cells.
constexpr double CellReach = NearTolerance + 2;
constexpr double PathMargin = 1;
// Cells per segment over the segments' box, and the limits of the cell size. Paths run long
// across a hall, so two segments in a cell cost less than many empty cells on the way.
constexpr double CellsPerSegment = 0.5;
constexpr double MinCell = 64;
constexpr double MaxCellsPerSide = 2048;

// The cell number of v along an axis from origin: -1 anywhere below the grid, not limited
// above. It never decreases as v grows, so the cells of a range's ends bound the cells of
// every point between them, whatever the rounding at the borders.
std::int32_t cellOf(double v, double origin, double inverse)
{
  const double t = (v - origin) * inverse;
  return t < 0 ? -1 : static_cast<std::int32_t>(t);
}

} // namespace

TBoxedSegment Boxed(TPoint a, TPoint b, const TElement* owner, std::int32_t index)
{
  return {a, b, std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y), owner, index};
}

bool LiesAlong(TPoint c, TPoint d, TPoint a, TPoint b)
{
  // Differences of 32-bit coordinates take 33 bits, their products up to 66: exact in 128.
  const __int128 ex = std::int64_t(b.X) - a.X, ey = std::int64_t(b.Y) - a.Y;
  const __int128 length2 = ex * ex + ey * ey;
  if (length2 == 0) return false;
  auto across = [&](TPoint p) { return ex * (std::int64_t(p.Y) - a.Y) - ey * (std::int64_t(p.X) - a.X); };
  auto along = [&](TPoint p) { return ex * (std::int64_t(p.X) - a.X) + ey * (std::int64_t(p.Y) - a.Y); };
  // |across| / |a-b| is the distance from the line; compared squared, in long double, where
  // a rounding cannot matter against the tolerance.
  const long double limit = static_cast<long double>(AlongTolerance * AlongTolerance) * static_cast<long double>(length2);
  for (const TPoint p : {c, d}) {
    const long double k = static_cast<long double>(across(p));
    if (k * k > limit) return false;
  }
  // The projections of c and d on a-b, as multiples of 1 / |a-b|^2, overlap [0, 1] by more
  // than a point.
  const __int128 tc = along(c), td = along(d);
  const __int128 lo = std::max<__int128>(std::min(tc, td), 0);
  const __int128 hi = std::min<__int128>(std::max(tc, td), length2);
  return lo < hi;
}

// ---- the grid ----

std::int32_t TSegmentGrid::Add(const TBoxedSegment& s, std::uint8_t roles)
{
  FSegments.push_back(s);
  FRoles.push_back(roles);
  return static_cast<std::int32_t>(FSegments.size() - 1);
}

template <class Visit>
bool TSegmentGrid::ForCells(TPoint p1, TPoint p2, double margin, Visit&& visit) const
{
  const double x1 = p1.X, y1 = p1.Y, x2 = p2.X, y2 = p2.Y;
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  const std::int32_t left = cellOf(minX - margin, FOriginX, FInverseCell);
  const std::int32_t right = cellOf(maxX + margin, FOriginX, FInverseCell);
  if (right < 0 || left >= FColumns) return false;
  const std::int32_t c0 = std::max(left, 0), c1 = std::min(right, FColumns - 1);
  const double slope = x1 == x2 ? 0 : (y2 - y1) / (x2 - x1);
  for (std::int32_t c = c0; c <= c1; ++c) {
    // The part of p1-p2 whose X lies within the margin of the column, and its Y range.
    double ylo = minY, yhi = maxY;
    if (x1 != x2) {
      const double xa = std::max(FOriginX + c * FCell - margin, minX);
      const double xb = std::min(FOriginX + (c + 1) * FCell + margin, maxX);
      const double ya = y1 + (xa - x1) * slope, yb = y1 + (xb - x1) * slope;
      ylo = std::max(std::min(ya, yb), minY);
      yhi = std::min(std::max(ya, yb), maxY);
    }
    const std::int32_t bottom = cellOf(ylo - margin, FOriginY, FInverseCell);
    const std::int32_t top = cellOf(yhi + margin, FOriginY, FInverseCell);
    if (top < 0 || bottom >= FRows) continue;
    const std::int32_t r0 = std::max(bottom, 0), r1 = std::min(top, FRows - 1);
    for (std::int32_t r = r0; r <= r1; ++r)
      if (visit(r * FColumns + c)) return true;
  }
  return false;
}

void TSegmentGrid::Build()
{
  FSeen.assign(FSegments.size(), 0);
  FStamp = 0;
  FCellStart.clear();
  FCellItems.clear();
  FColumns = FRows = 0;
  if (FSegments.empty()) return;

  std::int32_t minX = FSegments[0].MinX, minY = FSegments[0].MinY;
  std::int32_t maxX = FSegments[0].MaxX, maxY = FSegments[0].MaxY;
  for (const TBoxedSegment& s : FSegments) {
    minX = std::min(minX, s.MinX);
    minY = std::min(minY, s.MinY);
    maxX = std::max(maxX, s.MaxX);
    maxY = std::max(maxY, s.MaxY);
  }
  FOriginX = double(minX) - CellReach - 1;
  FOriginY = double(minY) - CellReach - 1;
  const double width = double(maxX) - minX + 2 * (CellReach + 1);
  const double height = double(maxY) - minY + 2 * (CellReach + 1);
  double cell = std::sqrt(width * height / (CellsPerSegment * double(FSegments.size())));
  cell = std::max({cell, MinCell, width / MaxCellsPerSide, height / MaxCellsPerSide});
  FCell = std::ceil(cell);
  FInverseCell = 1 / FCell;
  FColumns = std::max(1, static_cast<std::int32_t>(std::ceil(width / FCell)));
  FRows = std::max(1, static_cast<std::int32_t>(std::ceil(height / FCell)));

  // Counted first, then filled, each cell's segments in the order they were added.
  const std::size_t cells = std::size_t(FColumns) * std::size_t(FRows);
  FCellStart.assign(cells + 1, 0);
  for (const TBoxedSegment& s : FSegments)
    ForCells(s.A, s.B, CellReach, [this](std::int32_t c) {
      ++FCellStart[std::size_t(c) + 1];
      return false;
    });
  for (std::size_t c = 0; c < cells; ++c) FCellStart[c + 1] += FCellStart[c];
  FCellItems.resize(std::size_t(FCellStart[cells]));
  std::vector<std::int32_t> next(FCellStart.begin(), FCellStart.end() - 1);
  for (std::int32_t k = 0; k < static_cast<std::int32_t>(FSegments.size()); ++k)
    ForCells(FSegments[std::size_t(k)].A, FSegments[std::size_t(k)].B, CellReach, [&](std::int32_t c) {
      FCellItems[std::size_t(next[std::size_t(c)]++)] = k;
      return false;
    });
}

bool TSegmentGrid::AnyMeets(TPoint from, TPoint to, std::uint8_t role, std::int32_t skip,
                            const TBoxedSegment* reflector)
{
  if (FColumns == 0) return false;
  if (++FStamp == 0) {
    std::fill(FSeen.begin(), FSeen.end(), 0);
    FStamp = 1;
  }
  const TPath path(from, to);
  return ForCells(from, to, PathMargin, [&](std::int32_t c) {
    const std::int32_t end = FCellStart[std::size_t(c) + 1];
    for (std::int32_t i = FCellStart[std::size_t(c)]; i < end; ++i) {
      const std::int32_t k = FCellItems[std::size_t(i)];
      if (FSeen[std::size_t(k)] == FStamp) continue;
      FSeen[std::size_t(k)] = FStamp;
      if (!(FRoles[std::size_t(k)] & role) || k == skip) continue;
      const TBoxedSegment& s = FSegments[std::size_t(k)];
      if (path.Meets(s) && !(reflector && LiesAlong(s.A, s.B, reflector->A, reflector->B))) return true;
    }
    return false;
  });
}

void TSegmentGrid::Near(TPoint a, TPoint b, double margin, std::vector<std::int32_t>& out)
{
  out.clear();
  if (FColumns == 0) return;
  if (++FStamp == 0) {
    std::fill(FSeen.begin(), FSeen.end(), 0);
    FStamp = 1;
  }
  // A segment sits in the cells within CellReach of it: a margin beyond that must reach
  // further from a-b.
  ForCells(a, b, std::max(margin - CellReach, 0.0) + PathMargin, [&](std::int32_t c) {
    for (std::int32_t i = FCellStart[std::size_t(c)], end = FCellStart[std::size_t(c) + 1]; i < end; ++i) {
      const std::int32_t k = FCellItems[std::size_t(i)];
      if (FSeen[std::size_t(k)] == FStamp) continue;
      FSeen[std::size_t(k)] = FStamp;
      out.push_back(k);
    }
    return false;
  });
  std::sort(out.begin(), out.end());
}

// ---- the fan of a spectator line ----

bool FanMayMeet(TPoint image, TPoint a, TPoint b, double spread, const TBoxedSegment& s)
{
  // A rounded point lies within spread * sqrt(2) of the exact line; the last two units
  // cover the rounding of the projections below.
  const double reach = NearTolerance + 1.5 * spread + 2;
  // Relative to the image; differences of integers are exact in doubles.
  const double ax = double(a.X) - image.X, ay = double(a.Y) - image.Y;
  const double bx = double(b.X) - image.X, by = double(b.Y) - image.Y;
  const double sx = double(s.A.X) - image.X, sy = double(s.A.Y) - image.Y;
  const double tx = double(s.B.X) - image.X, ty = double(s.B.Y) - image.Y;
  // Separated along direction n by more than the reach: the two cannot come that close.
  auto separated = [&](double nx, double ny) {
    const double length = std::sqrt(nx * nx + ny * ny);
    if (length == 0) return false;
    const double p1 = nx * ax + ny * ay, p2 = nx * bx + ny * by;
    const double fanMin = std::min({0.0, p1, p2}), fanMax = std::max({0.0, p1, p2});
    const double q1 = nx * sx + ny * sy, q2 = nx * tx + ny * ty;
    const double gap = reach * length;
    return std::min(q1, q2) - fanMax > gap || fanMin - std::max(q1, q2) > gap;
  };
  return !(separated(1, 0) || separated(0, 1) || separated(-ay, ax) || separated(-by, bx) ||
           separated(ay - by, bx - ax) || separated(sy - ty, tx - sx));
}

} // namespace sonvela::reflection
