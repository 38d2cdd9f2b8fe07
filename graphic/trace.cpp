// Tracing an underlay: pieces of the chosen layers placed in the section, chained, rounded.
#include "graphic/trace.h"

#include "core/numeric.h"
#include "graphic/construction.h"
#include "graphic/dxf.h"
#include "graphic/geometry.h"
#include "graphic/reflection_index.h"
#include "graphic/underlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace sonvela {

namespace {

struct TXY {
  double X = 0, Y = 0;
};

// A run of straight segments from one line or arc, placed in the section.
struct TPiece {
  TTraceRole Role;
  std::vector<TXY> Points;
};

double distance(TXY a, TXY b)
{
  return std::hypot(a.X - b.X, a.Y - b.Y);
}

// Counterclockwise sweep from a1 to a2 in degrees, in (0, 360].
double sweepOf(double a1, double a2)
{
  double s = std::fmod(a2 - a1, 360.0);
  if (s <= 0) s += 360;
  return s;
}

// The ends of the pieces of one role, and which end each meets: first the one other end at
// exactly the same point (the pieces of one polyline), then, among the ends still free, the
// one other end within the tolerance, each time only when that end finds this one alone as
// well. A meeting point of three or more ends starts or ends chains.
std::vector<int> meetings(const std::vector<TPiece>& pieces, double tolerance)
{
  const std::size_t n = pieces.size() * 2;
  auto end = [&](std::size_t e) { return e % 2 ? pieces[e / 2].Points.back() : pieces[e / 2].Points.front(); };
  std::vector<int> link(n, -1);
  for (const double within : {0.0, tolerance}) {
    const double cell = std::max(within, 1e-6);
    auto key = [cell](double x, double y) {
      return (std::int64_t(std::floor(x / cell)) << 32) ^ (std::int64_t(std::floor(y / cell)) & 0xFFFFFFFF);
    };
    std::unordered_map<std::int64_t, std::vector<std::size_t>> grid;
    for (std::size_t e = 0; e < n; ++e)
      if (link[e] < 0) grid[key(end(e).X, end(e).Y)].push_back(e);
    std::vector<int> found(n, -1);
    for (std::size_t e = 0; e < n; ++e) {
      if (link[e] >= 0) continue;
      const TXY p = end(e);
      int count = 0;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const auto it = grid.find(key(p.X + dx * cell, p.Y + dy * cell));
          if (it == grid.end()) continue;
          for (std::size_t o : it->second)
            if (o / 2 != e / 2 && distance(p, end(o)) <= within) {
              found[e] = int(o);
              ++count;
            }
        }
      if (count != 1) found[e] = -1;
    }
    for (std::size_t e = 0; e < n; ++e)
      if (found[e] >= 0 && found[std::size_t(found[e])] == int(e)) link[e] = found[e];
  }
  return link;
}

struct TChain {
  std::size_t First;  // the smallest piece index in it, for the order
  std::vector<TXY> Points;
};

std::vector<TChain> chain(const std::vector<TPiece>& pieces, double tolerance)
{
  const std::vector<int> link = meetings(pieces, tolerance);
  std::vector<bool> used(pieces.size(), false);
  std::vector<TChain> chains;
  auto walk = [&](std::size_t startEnd) {
    TChain c{startEnd / 2, {}};
    std::size_t enter = startEnd;
    for (;;) {
      const std::size_t k = enter / 2;
      used[k] = true;
      c.First = std::min(c.First, k);
      const auto& pts = pieces[k].Points;
      const bool forward = enter % 2 == 0;
      // The meeting point is the chain's own last point; the piece goes on from there.
      const std::size_t skip = c.Points.empty() ? 0 : 1;
      for (std::size_t i = skip; i < pts.size(); ++i) c.Points.push_back(forward ? pts[i] : pts[pts.size() - 1 - i]);
      const int next = link[enter ^ 1];
      if (next < 0) break;
      if (used[std::size_t(next) / 2]) {
        // Back at the start: the loop closes exactly.
        if (std::size_t(next) == startEnd) c.Points.back() = c.Points.front();
        break;
      }
      enter = std::size_t(next);
    }
    chains.push_back(std::move(c));
  };
  for (std::size_t k = 0; k < pieces.size(); ++k)
    for (std::size_t e : {2 * k, 2 * k + 1})
      if (!used[k] && link[e] < 0) walk(e);
  for (std::size_t k = 0; k < pieces.size(); ++k)
    if (!used[k]) walk(2 * k);
  std::stable_sort(chains.begin(), chains.end(), [](const TChain& a, const TChain& b) { return a.First < b.First; });
  return chains;
}

// The straight piece `s` lies along `l`, the longer: each end of s within the tolerance of
// l's line, and their stretches along it overlapping by more than the tolerance.
bool liesAlong(const TPiece& s, const TPiece& l, double tolerance)
{
  const TXY a = l.Points.front(), b = l.Points.back();
  const double length = distance(a, b);
  if (length == 0) return false;
  const double ux = (b.X - a.X) / length, uy = (b.Y - a.Y) / length;
  double t[2];
  for (int i = 0; i < 2; ++i) {
    const TXY p = i ? s.Points.back() : s.Points.front();
    if (std::fabs((p.Y - a.Y) * ux - (p.X - a.X) * uy) > tolerance) return false;
    t[i] = (p.X - a.X) * ux + (p.Y - a.Y) * uy;
  }
  return std::min(std::max(t[0], t[1]), length) - std::max(std::min(t[0], t[1]), 0.0) > tolerance;
}

// Straight pieces lying along each other, however many, become one: the longest of them
// stretched over all their ends, in the place of the first.
void mergeAlong(std::vector<TPiece>& pieces, double tolerance)
{
  reflection::TSegmentGrid grid;
  std::vector<std::size_t> pieceOf;
  auto rounded = [](TXY p) { return TPoint{roundToInt(p.X), roundToInt(p.Y)}; };
  for (std::size_t k = 0; k < pieces.size(); ++k)
    if (pieces[k].Points.size() == 2) {
      grid.Add(reflection::Boxed(rounded(pieces[k].Points.front()), rounded(pieces[k].Points.back()), nullptr, 0), 1);
      pieceOf.push_back(k);
    }
  if (pieceOf.size() < 2) return;
  grid.Build();
  std::vector<std::size_t> parent(pieces.size());
  for (std::size_t k = 0; k < parent.size(); ++k) parent[k] = k;
  auto root = [&](std::size_t k) {
    while (parent[k] != k) k = parent[k] = parent[parent[k]];
    return k;
  };
  auto length = [&](std::size_t k) { return distance(pieces[k].Points.front(), pieces[k].Points.back()); };
  std::vector<std::int32_t> near;
  bool any = false;
  for (std::size_t g = 0; g < pieceOf.size(); ++g) {
    const std::size_t k = pieceOf[g];
    // A margin of one unit more covers the rounding of the grid's ends.
    grid.Near(grid.Segment(std::int32_t(g)).A, grid.Segment(std::int32_t(g)).B, tolerance + 1, near);
    for (const std::int32_t h : near) {
      const std::size_t j = pieceOf[std::size_t(h)];
      if (j <= k) continue;
      const bool jLonger = length(j) > length(k);
      if (!liesAlong(pieces[jLonger ? k : j], pieces[jLonger ? j : k], tolerance)) continue;
      const std::size_t rk = root(k), rj = root(j);
      if (rk != rj) parent[std::max(rk, rj)] = std::min(rk, rj);
      any = true;
    }
  }
  if (!any) return;
  // Each group's longest piece gives the line; the group's ends spread along it.
  std::vector<std::size_t> longest(pieces.size(), SIZE_MAX);
  for (const std::size_t k : pieceOf) {
    std::size_t& l = longest[root(k)];
    if (l == SIZE_MAX || length(k) > length(l)) l = k;
  }
  std::vector<double> lo(pieces.size(), 0), hi(pieces.size(), 0);
  for (const std::size_t k : pieceOf)
    if (root(k) == k) hi[k] = length(longest[k]);
  for (const std::size_t k : pieceOf) {
    const std::size_t r = root(k), l = longest[r];
    if (k == l) continue;  // its own ends are 0 and the length
    const TXY a = pieces[l].Points.front(), b = pieces[l].Points.back();
    const double len = distance(a, b), ux = (b.X - a.X) / len, uy = (b.Y - a.Y) / len;
    for (const TXY p : pieces[k].Points) {
      const double t = (p.X - a.X) * ux + (p.Y - a.Y) * uy;
      lo[r] = std::min(lo[r], t);
      hi[r] = std::max(hi[r], t);
    }
  }
  std::vector<TPiece> merged;
  merged.reserve(pieces.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (pieces[k].Points.size() != 2) {
      merged.push_back(std::move(pieces[k]));
      continue;
    }
    if (root(k) != k) continue;  // taken into its group's first piece
    const std::size_t l = longest[k];
    const TXY a = pieces[l].Points.front(), b = pieces[l].Points.back();
    const double len = distance(a, b), ux = (b.X - a.X) / len, uy = (b.Y - a.Y) / len;
    const auto at = [&](double t) {
      // The longest piece's own ends stay exactly where they are.
      if (t == 0) return a;
      if (t == len) return b;
      return TXY{a.X + ux * t, a.Y + uy * t};
    };
    merged.push_back({pieces[k].Role, {at(lo[k]), at(hi[k])}});
  }
  pieces = std::move(merged);
}

// Rounded nodes with the near ones merged; the chain's two ends stay where they are.
std::vector<TPoint> nodesOf(const std::vector<TXY>& points)
{
  std::vector<TPoint> nodes;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TPoint p{roundToInt(points[i].X), roundToInt(points[i].Y)};
    if (!nodes.empty() && Distance(nodes.back(), p) < TraceMinNodeDistance) {
      if (i + 1 == points.size() && nodes.size() > 1) nodes.back() = p;
      continue;
    }
    nodes.push_back(p);
  }
  return nodes;
}

} // namespace

int TTraceResult::Count(TTraceRole role) const
{
  return static_cast<int>(std::count_if(Elements.begin(), Elements.end(), [role](const auto& e) { return e.Role == role; }));
}

double ModelUnitsPerMillimetre(std::uint8_t unit)
{
  return modelUnitsPerMillimetre(unit);
}

TTracePlacement TracePlacementOf(const TDxf& dxf, const TUnderlayPlacement& p)
{
  const double k = p.Scale;
  return {k, k, p.X - k * dxf.Min().X, p.Y - k * dxf.Min().Y};
}

TTracePlacement TracePlacementOf(const TUnderlay& underlay)
{
  return TracePlacementOf(underlay.FDxf, underlay.FPlacement);
}

TUnderlayPlacement DrawingOriginPlacement(const TDxf& dxf, double scale)
{
  return {scale * dxf.Min().X, scale * dxf.Min().Y, scale};
}

double RealSizeScale(double unitMetres, std::uint8_t unit)
{
  return (unitMetres > 0 ? unitMetres : 0.001) * 1000 * ModelUnitsPerMillimetre(unit);
}

TTracePlacement RealSizePlacement(const TDxf& dxf, std::uint8_t unit, int unitsCode)
{
  return TracePlacementOf(dxf, DrawingOriginPlacement(dxf, RealSizeScale(DrawingUnitMetres(dxf, unitsCode), unit)));
}

int DrawingUnitsCode(const std::string& name)
{
  for (const TDrawingUnitsChoice& c : DrawingUnitsChoices)
    if (name == c.Name) return c.Code;
  return -1;
}

double DrawingUnitMetres(const TDxf& dxf, int unitsCode)
{
  return unitsCode >= 0 ? dxfUnitMetres(unitsCode) : dxf.UnitMetres();
}

double LongestLine(const TDxf& dxf)
{
  double longest = 0;
  for (const TDxfEntity& e : dxf.Entities())
    if (e.Kind == TDxfEntityKind::Line)
      longest = std::max(longest, std::hypot(double(e.X2) - e.X1, double(e.Y2) - e.Y1));
  return longest;
}

TTraceResult TraceUnderlay(const TDxf& dxf, const TTraceOptions& options)
{
  TTraceResult result;
  const TTracePlacement& m = options.Placement;
  auto place = [&m](double x, double y) {
    const TXY p{m.Ox + m.Sx * x, m.Oy + m.Sy * y};
    // What cannot become a 32-bit node is refused before it is chained.
    roundToInt(p.X);
    roundToInt(p.Y);
    return p;
  };
  auto roleOf = [&options](std::int16_t layer) {
    return layer >= 0 && std::size_t(layer) < options.LayerRoles.size() ? options.LayerRoles[std::size_t(layer)]
                                                                          : TTraceRole::None;
  };
  const double tolerance = std::max(options.Tolerance, 0.0);
  const double stretch = std::max(std::fabs(m.Sx), std::fabs(m.Sy));

  std::vector<TPiece> lines;  // walls and floors
  std::vector<TPiece> seats;
  for (const TDxfEntity& e : dxf.Entities()) {
    const TTraceRole role = roleOf(e.Layer);
    if (role == TTraceRole::None) continue;
    switch (e.Kind) {
    case TDxfEntityKind::Line: {
      TPiece piece{role, {place(e.X1, e.Y1), place(e.X2, e.Y2)}};
      if (distance(piece.Points[0], piece.Points[1]) == 0) {
        ++result.Skipped["Degenerate"];
        break;
      }
      (role == TTraceRole::Seats ? seats : lines).push_back(std::move(piece));
      break;
    }
    case TDxfEntityKind::Circle: ++result.Skipped["Circle"]; break;
    case TDxfEntityKind::Arc: {
      if (role == TTraceRole::Seats) {
        ++result.Skipped["Arc"];
        break;
      }
      // As the underlay paints it: angles in the drawing's direction from its angle base.
      const bool clockwise = dxf.AngDir() == 1;
      double r = e.X2, a1 = (clockwise ? -double(e.Y2) : double(e.Y2)) + dxf.AngBase();
      const double a2 = (clockwise ? -double(e.Z2) : double(e.Z2)) + dxf.AngBase();
      const double sweep = sweepOf(a1, a2);
      if (r < 0) r = -r, a1 += 180;
      const double rModel = r * stretch;
      if (rModel == 0) {
        ++result.Skipped["Degenerate"];
        break;
      }
      // Chords whose middle strays from the arc by the tolerance at most.
      const double c = 1 - tolerance / rModel;
      const double step = c <= -1 ? 180 : c >= 1 ? 1e-3 : 2 * std::acos(c) * 180 / std::numbers::pi;
      const int n = std::clamp(int(std::ceil(sweep / step - 1e-9)), std::max(1, int(std::ceil(sweep / 90))), 4096);
      TPiece piece{role, {}};
      for (int i = 0; i <= n; ++i) {
        const double a = (a1 + sweep * i / n) * std::numbers::pi / 180;
        piece.Points.push_back(place(e.X1 + r * std::cos(a), e.Y1 + r * std::sin(a)));
      }
      lines.push_back(std::move(piece));
      break;
    }
    }
  }
  for (const TDxfText& t : dxf.Texts())
    if (roleOf(t.Layer) != TTraceRole::None) ++result.Skipped["Text"];

  // Walls and floors are chained apart: a wall never runs on into a floor.
  for (TTraceRole role : {TTraceRole::Walls, TTraceRole::Floor}) {
    std::vector<TPiece> ofRole;
    for (TPiece& piece : lines)
      if (piece.Role == role) ofRole.push_back(std::move(piece));
    mergeAlong(ofRole, tolerance);
    for (const TChain& c : chain(ofRole, tolerance)) {
      std::vector<TPoint> nodes = nodesOf(c.Points);
      const bool closed = c.Points.size() > 2 && c.Points.front().X == c.Points.back().X &&
                          c.Points.front().Y == c.Points.back().Y;
      if (nodes.size() < (closed ? 4u : 2u)) {
        ++result.Skipped["Degenerate"];
        continue;
      }
      result.Elements.push_back({role, std::move(nodes)});
    }
  }
  mergeAlong(seats, tolerance);
  for (const TPiece& piece : seats) {
    const TPoint a{roundToInt(piece.Points.front().X), roundToInt(piece.Points.front().Y)};
    const TPoint b{roundToInt(piece.Points.back().X), roundToInt(piece.Points.back().Y)};
    if (Distance(a, b) < TraceMinNodeDistance) {
      ++result.Skipped["Degenerate"];
      continue;
    }
    result.Elements.push_back({TTraceRole::Seats, {a, b}});
  }
  return result;
}

TRect TracedBounds(const TTraceResult& result)
{
  TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const TTracedElement& e : result.Elements)
    for (TPoint p : e.Nodes) {
      r.Left = std::min(r.Left, p.X);
      r.Top = std::min(r.Top, p.Y);
      r.Right = std::max(r.Right, p.X);
      r.Bottom = std::max(r.Bottom, p.Y);
    }
  return r;
}

int RemoveTracedElements(TConstruction& section, const std::vector<TTracedElement>& elements)
{
  TCurrentConstructionGuard current(&section);
  auto ofRole = [](const TElement* e, TTraceRole role) {
    switch (role) {
    case TTraceRole::Walls: return dynamic_cast<const TWallPolyLine*>(e) && !dynamic_cast<const TPoglotWall*>(e);
    case TTraceRole::Floor: return dynamic_cast<const TPoglotWall*>(e) != nullptr;
    case TTraceRole::Seats: return dynamic_cast<const TSpectatorLine*>(e) != nullptr;
    case TTraceRole::None: break;
    }
    return false;
  };
  auto sameNodes = [](const TElement* e, const std::vector<TPoint>& nodes) {
    const auto* line = static_cast<const TPolyLine*>(e);
    if (line->NodeCount() != std::int32_t(nodes.size())) return false;
    for (std::int32_t i = 0; i < line->NodeCount(); ++i)
      if (line->NodePoint(i) != nodes[std::size_t(i)]) return false;
    return true;
  };
  // Marked first, then deleted from the back, so the positions stay right.
  std::vector<bool> doomed(std::size_t(section.FElements.Count()), false);
  int count = 0;
  for (const TTracedElement& t : elements) {
    const auto& items = section.FElements.Items();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!doomed[i] && ofRole(items[i], t.Role) && sameNodes(items[i], t.Nodes)) {
        doomed[i] = true;
        ++count;
        break;
      }
  }
  for (std::size_t i = doomed.size(); i-- > 0;)
    if (doomed[i]) section.FElements.Delete(int(i));
  return count;
}

void AddTracedElements(TConstruction& section, const TTraceResult& result)
{
  TCurrentConstructionGuard current(&section);
  for (const TTracedElement& t : result.Elements) {
    TPolyLine* e = nullptr;
    switch (t.Role) {
    case TTraceRole::Walls: e = new TWallPolyLine; break;
    case TTraceRole::Floor: e = new TPoglotWall; break;
    case TTraceRole::Seats: e = new TSpectatorLine; break;
    case TTraceRole::None: continue;
    }
    section.FElements.Add(e);
    for (TPoint p : t.Nodes) e->AddNode(p);
  }
}

} // namespace sonvela
