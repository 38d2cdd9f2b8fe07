// First reflections: point placement on spectator lines, the direct-sound tests, the shortest
// unobstructed single reflection of every point, the reflector-size flag, the coloured lines.
#include "graphic/reflections.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/calculation_grid.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/reflection_index.h"
#include "graphic/strings.h"
#include "graphic/units.h"
#include "graphic/view_base.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace sonvela {

// ---- the colour rule ----

TFieldClass ClassifyFieldPointByDelay(const TSpectatorPoint& p)
{
  if (!p.DirectVisible) return TFieldClass::Obstructed;
  if (p.InDirectZone) return TFieldClass::DirectZone;
  if (p.Delay <= DelayGoodLimit) return TFieldClass::Good;
  if (p.Delay <= DelayFairLimit) return TFieldClass::Fair;
  return TFieldClass::Late;
}

TFieldClass ClassifyFieldPoint(const TSpectatorPoint& p)
{
  if (p.DirectVisible && !p.InDirectZone && !p.Found) return TFieldClass::NoReflection;
  return ClassifyFieldPointByDelay(p);
}

TColor FieldClassColor(TFieldClass c)
{
  switch (c) {
  case TFieldClass::Obstructed: return clFuchsia;
  case TFieldClass::DirectZone: return clBlue;
  case TFieldClass::Good: return clGreen;
  case TFieldClass::Fair: return clYellow;
  case TFieldClass::NoReflection:
  case TFieldClass::Late: break;
  }
  return clRed;
}

TSound* CalculationSource(const TConstruction& section)
{
  TSound* source = section.FElements.FSound;
  if (!source) {
    for (TElement* e : section.FElements.Items())
      if ((source = dynamic_cast<TSound*>(e))) break;
  }
  return source && source->FNode ? source : nullptr;
}

namespace {

// ---- roles of the element classes ----

bool reflects(const TElement* e)
{
  return e->FOpaque && dynamic_cast<const TWallPolyLine*>(e) && !dynamic_cast<const TPoglotWall*>(e);
}

bool blocksDirectSound(const TElement* e)
{
  return dynamic_cast<const TPlaneElement*>(e) && !dynamic_cast<const TSpectatorLine*>(e);
}

// Open lines answer Crosses from their own segments alone, so the scene may test those
// segments directly; closed outlines and circles keep their own test.
bool crossesBySegments(const TElement* e)
{
  return dynamic_cast<const TPolyLine*>(e) != nullptr;
}

// ---- the literal rules, element by element in list order ----

// Point i of 0..200 on the line from a to b, in extended precision, stored in single.
TRealPoint pointOnLine(TPoint a, TPoint b, int i)
{
  const double t = i / 200.0;
  const long double lt = t;
  const long double x = b.X * lt + (1.0L - lt) * a.X;
  const long double y = b.Y * lt + (1.0L - lt) * a.Y;
  return {static_cast<float>(x), static_cast<float>(y)};
}

// A range error that already names its element.
class ENamedRangeError : public ERangeError {
public:
  using ERangeError::ERangeError;
};

// The calculation of `e` left the 32-bit range: an error naming the element (number and
// kind) and its section, for the user.
[[noreturn]] void outOfRange(const TConstruction& section, const TElement* e)
{
  const int index = section.FElements.IndexOf(e);
  const std::uint8_t kind = e->GetKind();
  std::string text = strings::CalcOutOfRangeStart + std::to_string(index + 1);
  if (kind < std::size(strings::ElementKindNames)) text += std::string(" (") + strings::ElementKindNames[kind] + ")";
  throw ENamedRangeError(text + strings::CalcOutOfRangeSection + section.FName + strings::CalcOutOfRangeEnd);
}

// Runs f; a range error in it is one of element e.
template <class F>
auto namingElement(const TConstruction& section, const TElement* e, F&& f)
{
  try {
    return f();
  } catch (const ENamedRangeError&) {
    throw;
  } catch (const ERangeError&) {
    outOfRange(section, e);
  }
}

bool directBlockedLiteral(const TConstruction& section, TPoint p, TPoint s)
{
  for (const TElement* e : section.FElements.Items()) {
    if (!blocksDirectSound(e)) continue;
    if (namingElement(section, e, [&] { return static_cast<const TPlaneElement*>(e)->Crosses(p, s, -1); }))
      return true;
  }
  return false;
}

// ---- the scene: the section's geometry laid out for the scans ----

using reflection::FastBound;
using reflection::TBoxedSegment;
using reflection::TPath;
using reflection::TSegmentGrid;

// A reflecting segment with the mirror image of the source in its line.
struct TMirror {
  TBoxedSegment Segment;
  TPoint Image;
  TWallPolyLine* Wall;
  // The segment's number in the grid, skipped by its own obstruction tests.
  std::int32_t GridId;
  // The wall's position in the element list.
  std::int32_t WallIndex;
};

struct TCandidate {
  double Length;
  std::size_t Mirror;  // position in the (wall, segment) order, which breaks ties
  TPoint R;
};

class TScene {
public:
  TScene(const TConstruction& section, const TSound& source);

  const TConstruction& Section;
  const TPoint S;
  const double Range;
  bool Fast = true;

  // Blockers of the direct sound and of reflected paths: open lines as segments in the
  // grid, other outlines through their own test.
  TSegmentGrid Blockers;
  std::vector<const TPlaneElement*> DirectOthers;
  std::vector<const TPlaneElement*> OpaqueOthers;
  // Every segment of every reflecting wall, walls in list order, segments in node order.
  std::vector<TMirror> Mirrors;
  // Work lists: the mirrors some point of the current line may use, in mirror order, and
  // the candidates of one point.
  std::vector<std::size_t> LineMirrors;
  std::vector<TCandidate> Candidates;

  bool DirectVisible(TPoint p);
  bool PathBlocked(TPoint from, TPoint r, const TMirror& mirror);
};

TScene::TScene(const TConstruction& section, const TSound& source)
    : Section(section), S(source.FNode->FPoint), Range(source.FRange)
{
  auto within = [this](TPoint p) {
    if (std::abs(std::int64_t(p.X)) > FastBound || std::abs(std::int64_t(p.Y)) > FastBound) Fast = false;
  };
  within(S);
  for (const TElement* e : section.FElements.Items()) {
    if (auto* poly = dynamic_cast<const TPolygon*>(e))
      for (const TNode* n : poly->FNodes) within(n->FPoint);
    else if (auto* circle = dynamic_cast<const TCircle*>(e); circle && circle->FCentre)
      within(circle->FCentre->FPoint);
  }
  if (!Fast) return;

  std::int32_t index = -1;
  for (TElement* e : section.FElements.Items()) {
    ++index;
    auto* plane = dynamic_cast<const TPlaneElement*>(e);
    if (!plane) continue;
    const bool direct = blocksDirectSound(e);
    const bool opaque = e->FOpaque;
    const std::uint8_t roles = (direct ? TSegmentGrid::BlocksDirect : 0) | (opaque ? TSegmentGrid::BlocksReflected : 0);
    const bool reflector = reflects(e);
    if (!crossesBySegments(e)) {
      if (direct) DirectOthers.push_back(plane);
      if (opaque) OpaqueOthers.push_back(plane);
      continue;
    }
    const auto* line = static_cast<const TPolyLine*>(e);
    for (std::int32_t j = 0; j + 1 < line->NodeCount(); ++j) {
      const TPoint a = line->NodePoint(j), b = line->NodePoint(j + 1);
      const TBoxedSegment seg = reflection::Boxed(a, b, e, j);
      const std::int32_t id = roles ? Blockers.Add(seg, roles) : -1;
      if (!reflector) continue;
      // The mirror image of ReflectionPoint, made once per segment: the source is fixed.
      const double la = double(b.Y) - a.Y;
      const double lb = double(a.X) - b.X;
      const double lc = double(b.X) * a.Y - double(a.X) * b.Y;
      const double n = std::sqrt(la * la + lb * lb);
      if (n == 0) continue;  // a segment of zero length reflects nothing
      const double d = (la * S.X + lb * S.Y + lc) / n;
      const TPoint image = namingElement(section, e, [&] {
        return TPoint{roundToInt(S.X - 2 * d * la / n), roundToInt(S.Y - 2 * d * lb / n)};
      });
      Mirrors.push_back({seg, image, static_cast<TWallPolyLine*>(e), id, index});
    }
  }
  Blockers.Build();
}

bool TScene::DirectVisible(TPoint p)
{
  if (!Fast) return !directBlockedLiteral(Section, p, S);
  if (Blockers.AnyMeets(p, S, TSegmentGrid::BlocksDirect)) return false;
  for (const TPlaneElement* e : DirectOthers)
    if (e->Crosses(p, S, -1)) return false;
  return true;
}

bool TScene::PathBlocked(TPoint from, TPoint r, const TMirror& mirror)
{
  if (Blockers.AnyMeets(from, r, TSegmentGrid::BlocksReflected, mirror.GridId, &mirror.Segment)) return true;
  for (const TPlaneElement* e : OpaqueOthers)
    if (e->Crosses(from, r, -1)) return true;
  return false;
}

// Rules of one point's reflection, whichever way it is searched.
struct TBest {
  double Length = NoPathLength;
  bool Found = false;
  TPoint R;
  TWallPolyLine* Wall = nullptr;
  std::int32_t Segment = -1;
  std::int32_t WallIndex = -1;
};

// Every wall in list order asked for its own best reflection, as the rules state them.
TBest bestReflectionLiteral(const TScene& scene, TPoint p)
{
  TBest best;
  std::int32_t index = -1;
  for (TElement* e : scene.Section.FElements.Items()) {
    ++index;
    if (!reflects(e)) continue;
    auto* wall = static_cast<TWallPolyLine*>(e);
    std::int32_t segment = -1;
    TPoint r;
    const double length =
        namingElement(scene.Section, wall, [&] { return wall->FindReflection(p, scene.S, segment, r); });
    if (length < best.Length) {
      best = {length, true, r, wall, segment, index};
    }
  }
  return best;
}

// The mirrors that some point of a line may use: a mirror outside the fan of paths from its
// image to the line answers no point. `spread` bounds how far the line's rounded points
// stray from the exact line.
void selectLineMirrors(TScene& scene, TPoint a, TPoint b, double spread)
{
  scene.LineMirrors.clear();
  for (std::size_t m = 0; m < scene.Mirrors.size(); ++m)
    if (reflection::FanMayMeet(scene.Mirrors[m].Image, a, b, spread, scene.Mirrors[m].Segment))
      scene.LineMirrors.push_back(m);
}

// The same choice: the unobstructed candidate of least length, the earliest in (wall,
// segment) order on ties. Candidates are tried shortest first, so only the few that can
// still win pay for the obstruction test. Paths not longer than `longerThan` are passed over
// (the late reflections ask for those after a delay).
TBest bestReflectionFast(TScene& scene, TPoint p, double longerThan = -1)
{
  auto& candidates = scene.Candidates;
  candidates.clear();
  for (const std::size_t m : scene.LineMirrors) {
    const TMirror& mirror = scene.Mirrors[m];
    if (!TPath(p, mirror.Image).MayMeet(mirror.Segment)) continue;
    TPoint r;
    if (!SegmentsIntersect(mirror.Segment.A, mirror.Segment.B, p, mirror.Image, r)) continue;
    const double length = Distance(p, r) + Distance(r, scene.S);
    // Beyond the starting value a path can never be chosen.
    if (length < NoPathLength && length > longerThan) candidates.push_back({length, m, r});
  }
  std::sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
    return a.Length < b.Length || (a.Length == b.Length && a.Mirror < b.Mirror);
  });
  for (const TCandidate& c : candidates) {
    const TMirror& mirror = scene.Mirrors[c.Mirror];
    if (scene.PathBlocked(p, c.R, mirror) || scene.PathBlocked(scene.S, c.R, mirror)) continue;
    return {c.Length, true, c.R, mirror.Wall, mirror.Segment.Index, mirror.WallIndex};
  }
  return {};
}

// The mirrors some computed point of a placed line may use.
void selectLineMirrors(TScene& scene, const TSpectatorLine& line)
{
  // How far single precision and the rounding to integers move the points off their line.
  const TPoint a = line.FStartNode->FPoint, b = line.FEndNode->FPoint;
  double spread = 0;
  for (int i = 0; i < SpectatorPointCount - 1; ++i) {
    const TPoint p = RealToPoint(line.FPoints[static_cast<std::size_t>(i)].Pos);
    const double t = i / 200.0;
    spread = std::max({spread, std::fabs(p.X - (a.X + (double(b.X) - a.X) * t)),
                       std::fabs(p.Y - (a.Y + (double(b.Y) - a.Y) * t))});
  }
  selectLineMirrors(scene, a, b, spread);
}

void placePoints(TSpectatorLine& line, TScene& scene)
{
  line.FStartNode = line.FNodes[0];
  line.FEndNode = line.FNodes[1];
  const TPoint a = line.FStartNode->FPoint, b = line.FEndNode->FPoint;
  for (int i = 0; i < SpectatorPointCount; ++i) {
    TSpectatorPoint& pt = line.FPoints[static_cast<std::size_t>(i)];
    pt.Pos = pointOnLine(a, b, i);
    const TPoint p = RealToPoint(pt.Pos);
    pt.InDirectZone = Distance(p, scene.S) <= scene.Range;
    pt.DirectVisible = scene.DirectVisible(p);
  }
}

void calculateLine(TSpectatorLine& line, TScene& scene, TViewBase* view)
{
  // A line without its two nodes has no points to compute (a record may hold one).
  if (!line.IsCorrect()) return;
  placePoints(line, scene);
  if (scene.Fast) selectLineMirrors(scene, line);
  for (int i = 0; i < SpectatorPointCount - 1; ++i) {
    TSpectatorPoint& pt = line.FPoints[static_cast<std::size_t>(i)];
    const TPoint p = RealToPoint(pt.Pos);
    const TBest best = scene.Fast ? bestReflectionFast(scene, p) : bestReflectionLiteral(scene, p);
    pt.Delay = (best.Length - Distance(p, scene.S)) / SoundSpeed;
    pt.Found = best.Found;
    pt.Reflection = best.Found ? best.R : TPoint{};
    pt.ReflectorElement = best.Found ? best.WallIndex : -1;
    pt.ReflectorSegment = best.Found ? best.Segment : -1;
    if (best.Found) {
      auto& used = best.Wall->FSegmentUsed;
      const auto j = static_cast<std::size_t>(best.Segment);
      // Walls edited since the last reset get their marks sized again.
      if (j >= used.size()) used.resize(static_cast<std::size_t>(best.Wall->NodeCount() - 1), false);
      used[j] = true;
    }
  }
  line.FCalculated = true;
  if (view) line.PaintField(*view);
}

// Crosses of an open line, in its order, where a segment lying along the reflector a-b
// (reflection::LiesAlong) does not count: a reflector's twin never blocks its reflections.
bool crossesBesides(const TPolyLine& line, TPoint p1, TPoint p2, std::int32_t skipEdge, TPoint a, TPoint b)
{
  TPoint r;
  for (std::int32_t i = 0; i + 1 < line.NodeCount(); ++i) {
    if (i == skipEdge) continue;
    const TPoint c = line.NodePoint(i), d = line.NodePoint(i + 1);
    if (SegmentsIntersect(p1, p2, c, d, r) && !reflection::LiesAlong(c, d, a, b)) return true;
  }
  return false;
}

} // namespace

// ---- operations of the model classes ----

bool TConstruction::CanCalculate() const
{
  bool hasLine = false;
  for (const TElement* e : FElements.Items())
    if (dynamic_cast<const TSpectatorLine*>(e)) {
      hasLine = true;
      break;
    }
  return hasLine && CalculationSource(*this) != nullptr;
}

void TConstruction::PaintFields(TViewBase& view)
{
  for (TElement* e : FElements.Items())
    if (auto* line = dynamic_cast<TSpectatorLine*>(e); line && line->FCalculated) line->PaintField(view);
}

namespace {

// A section in another unit than the calculation's is computed on a copy laid out on the
// calculation's grid, and each line's results are carried back as it is done.
bool onOtherGrid(const TConstruction* section)
{
  return section && section->FParametrs.FUnit != CalculationUnit && section->CanCalculate();
}

void calcOnGrid(TConstruction& section, TViewBase* view, const std::function<void(TSpectatorLine&)>& lineDone)
{
  const std::uint8_t unit = section.FParametrs.FUnit;
  const std::unique_ptr<TConstruction> copy = workingCopy(section, true);
  const auto& items = section.FElements.Items();
  const auto& copied = copy->FElements.Items();
  std::size_t k = 0;
  copy->FElements.CalcReflections(nullptr, [&](TSpectatorLine& done) {
    // Lines come in list order: the original of this one is the next line from k on.
    while (copied[k] != &done) ++k;
    auto& line = *static_cast<TSpectatorLine*>(items[k]);
    if (done.FCalculated) {
      carryLineResults(done, line, unit);
      done.FPoints.Release();
      if (view) line.PaintField(*view);
    }
    if (lineDone) lineDone(line);
  });
  for (std::size_t i = 0; i < items.size(); ++i)
    if (auto* wall = dynamic_cast<TWallPolyLine*>(items[i])) {
      const auto& used = static_cast<const TWallPolyLine*>(copied[i])->FSegmentUsed;
      wall->FSegmentUsed.assign(used.size(), false);
      for (std::size_t j = 0; j < used.size(); ++j) wall->FSegmentUsed[j] = used[j];
    }
  section.FReflectorsLargeEnough = copy->FReflectorsLargeEnough;
}

// One line of a section in another unit, placed (and computed) on a copy on the grid.
void lineOnGrid(TSpectatorLine& line, TViewBase* view, bool compute)
{
  TConstruction& section = *line.Section();
  const std::unique_ptr<TConstruction> copy = workingCopy(section, true);
  auto& twin = *static_cast<TSpectatorLine*>(copy->FElements[section.FElements.IndexOf(&line)]);
  if (compute) {
    // Only this line: the walls' marks of the copy are not carried back.
    twin.Calculate();
    carryLineResults(twin, line, section.FParametrs.FUnit);
    if (view) line.PaintField(*view);
    return;
  }
  // Placing keeps the line's last results, as it does on the grid itself.
  twin.PlacePoints();
  TSpectatorLine placed;
  carryLineResults(twin, placed, section.FParametrs.FUnit);
  line.FStartNode = line.FNodes[0];
  line.FEndNode = line.FNodes[1];
  for (std::size_t i = 0; i < TSpectatorPoints::size(); ++i) {
    TSpectatorPoint& p = line.FPoints[i];
    const TSpectatorPoint& q = std::as_const(placed.FPoints)[i];
    p.Pos = q.Pos;
    p.InDirectZone = q.InDirectZone;
    p.DirectVisible = q.DirectVisible;
  }
}

} // namespace

void TElementList::CalcReflections(TViewBase* view, const std::function<void(TSpectatorLine&)>& lineDone)
{
  if (onOtherGrid(FConstruction)) {
    calcOnGrid(*FConstruction, view, lineDone);
    return;
  }
  for (TElement* e : FItems)
    if (auto* wall = dynamic_cast<TWallPolyLine*>(e)) wall->ResetUsedSegments();
  if (FConstruction && FConstruction->CanCalculate()) {
    TScene scene(*FConstruction, *CalculationSource(*FConstruction));
    for (TElement* e : FItems)
      if (auto* line = dynamic_cast<TSpectatorLine*>(e)) {
        namingElement(*FConstruction, line, [&] { calculateLine(*line, scene, view); });
        if (lineDone) lineDone(*line);
      }
  }
  bool ok = true;
  for (TElement* e : FItems)
    if (auto* wall = dynamic_cast<TWallPolyLine*>(e)) ok = ok && wall->UsedSegmentsLongEnough(MinReflectorLength);
  if (FConstruction) FConstruction->FReflectorsLargeEnough = ok;
}

void TSpectatorLine::PlacePoints()
{
  if (!FConstruction || !FConstruction->CanCalculate() || !IsCorrect()) return;
  if (onOtherGrid(FConstruction)) return lineOnGrid(*this, nullptr, false);
  TScene scene(*FConstruction, *CalculationSource(*FConstruction));
  placePoints(*this, scene);
}

void TSpectatorLine::Calculate(TViewBase* view)
{
  if (!FConstruction || !FConstruction->CanCalculate()) return;
  if (onOtherGrid(FConstruction)) return lineOnGrid(*this, view, true);
  TScene scene(*FConstruction, *CalculationSource(*FConstruction));
  calculateLine(*this, scene, view);
}

void TSpectatorLine::PaintField(TViewBase& view)
{
  TCanvas& c = view.Canvas();
  c.Pen.Width = FieldPenWidth;
  for (std::size_t i = 0; i + 1 < FPoints.size(); ++i) {
    c.Pen.Color = FieldClassColor(ClassifyFieldPointByDelay(FPoints[i]));
    c.Line(view.PointToPixel(RealToPoint(FPoints[i].Pos)), view.PointToPixel(RealToPoint(FPoints[i + 1].Pos)));
  }
}

std::int32_t TSpectatorLine::NearestPointIndex(TPoint q) const
{
  std::int32_t best = 0;
  double bestDistance = Distance(RealToPoint(FPoints[0].Pos), q);
  for (std::int32_t i = 1; i < SpectatorPointCount - 1; ++i) {
    const double d = Distance(RealToPoint(FPoints[static_cast<std::size_t>(i)].Pos), q);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void TWallPolyLine::ResetUsedSegments()
{
  FSegmentUsed.assign(FNodes.size() < 2 ? 0 : FNodes.size() - 1, false);
}

double TWallPolyLine::FindReflection(TPoint p, TPoint s, std::int32_t& segment, TPoint& r) const
{
  double best = NoWallPathLength;
  TPoint bestPoint;
  std::int32_t bestSegment = -1;
  for (std::int32_t j = 0; j + 1 < NodeCount(); ++j) {
    TPoint q;
    const TPoint a = NodePoint(j), b = NodePoint(j + 1);
    if (!ReflectionPoint(p, s, a, b, q)) continue;
    bool blocked = false;
    if (FConstruction) {
      for (const TElement* k : FConstruction->FElements.Items()) {
        if (!k->FOpaque) continue;
        const auto* plane = dynamic_cast<const TPlaneElement*>(k);
        if (!plane) continue;  // a point has no segments to block with
        const std::int32_t skip = k == this ? j : -1;
        const bool crosses = dynamic_cast<const TPolyLine*>(k)
                               ? crossesBesides(*static_cast<const TPolyLine*>(k), p, q, skip, a, b) ||
                                   crossesBesides(*static_cast<const TPolyLine*>(k), s, q, skip, a, b)
                               : plane->Crosses(p, q, skip) || plane->Crosses(s, q, skip);
        if (crosses) {
          blocked = true;
          break;
        }
      }
    }
    if (blocked) continue;
    const double length = Distance(p, q) + Distance(q, s);
    if (length < best) {
      best = length;
      bestPoint = q;
      bestSegment = j;
    }
  }
  segment = bestSegment;
  r = bestPoint;
  return best;
}

bool TWallPolyLine::UsedSegmentsLongEnough(double minLength) const
{
  const std::uint8_t unit = FConstruction ? FConstruction->FParametrs.FUnit : CalculationUnit;
  for (std::size_t j = 0; j < FSegmentUsed.size() && j + 1 < FNodes.size(); ++j)
    if (FSegmentUsed[j] && modelToMetres(Distance(FNodes[j]->FPoint, FNodes[j + 1]->FPoint), unit) < minLength)
      return false;
  return true;
}

// ---- the search kept for many points ----

struct TReflectionSearch::TState {
  TState(const TConstruction& section, const TSound& source) : Scene(section, source) {}
  TScene Scene;
};

TReflectionSearch::TReflectionSearch(const TConstruction& section)
{
  const TSound* source = CalculationSource(section);
  SONVELA_ASSERT(source);
  FState = std::make_unique<TState>(section, *source);
  WholeSection();
}

TReflectionSearch::~TReflectionSearch() = default;

TPoint TReflectionSearch::Source() const { return FState->Scene.S; }

void TReflectionSearch::ForLine(const TSpectatorLine& line)
{
  if (FState->Scene.Fast && line.FStartNode && line.FEndNode) selectLineMirrors(FState->Scene, line);
  else WholeSection();
}

void TReflectionSearch::WholeSection()
{
  auto& mirrors = FState->Scene.LineMirrors;
  mirrors.clear();
  for (std::size_t m = 0; m < FState->Scene.Mirrors.size(); ++m) mirrors.push_back(m);
}

std::optional<TReflectionHit> TReflectionSearch::ShortestLongerThan(TPoint p, double longerThan)
{
  TScene& scene = FState->Scene;
  if (!scene.Fast) throw ERangeError(strings::SearchOutOfRange);
  const TBest best = bestReflectionFast(scene, p, longerThan);
  if (!best.Found) return std::nullopt;
  return TReflectionHit{best.Length, best.WallIndex, best.Segment, best.R};
}

} // namespace sonvela
