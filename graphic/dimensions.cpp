// Dimensions: drawing, text points, imposing values and records.
#include "graphic/dimensions.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/strings.h"
#include "graphic/view_base.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace sonvela {

namespace {

std::int32_t fitInt32(std::int64_t v)
{
  if (v < INT32_MIN || v > INT32_MAX) throw ERangeError("Integer overflow");
  return static_cast<std::int32_t>(v);
}

// Halves truncate toward zero; the sum is formed in 64 bits so it cannot overflow.
std::int32_t midpoint(std::int32_t a, std::int32_t b)
{
  return static_cast<std::int32_t>((std::int64_t(a) + b) / 2);
}

// The pixel counterpart of midpoint: the sum is formed in 64 bits, so two large coordinates cannot
// overflow before the halving.
int pixelMid(int a, int b)
{
  return static_cast<int>((std::int64_t(a) + b) / 2);
}

} // namespace

// Draws the two barbs at tip from the unit vector UnitVector gives for tip and tail, scaled to
// barb length and turned by about +30 and -30 degrees (0.87 and 0.5 stand in for cos and sin). For
// example, barb 8 and (c, s) = (1, 0) put the barb ends at tip + (7, 4) and tip + (7, -4).
void DrawArrow(TCanvas& canvas, TPoint tail, TPoint tip, double barb)
{
  double c, s;
  UnitVector(tip, tail, c, s);
  const double a = barb * c;
  const double b = barb * s;
  canvas.Line(tip, {tip.X + roundToInt(0.87 * a - 0.5 * b), tip.Y + roundToInt(0.5 * a + 0.87 * b)});
  canvas.Line(tip, {tip.X + roundToInt(0.87 * a + 0.5 * b), tip.Y + roundToInt(-0.5 * a + 0.87 * b)});
}

// ---- TSize ----

void TSize::SaveToStream(TBinaryWriter& w) const
{
  // The record starts with the node index (-1 when there is no section), then the offset.
  // ReadCommon reads the same three fields in this order, and each derived class appends its own
  // fields after them.
  w.WriteInt32(FConstruction ? FConstruction->FNodes.IndexOf(FNode) : -1);
  w.WriteInt32(FOffset.X);
  w.WriteInt32(FOffset.Y);
}

void TSize::LoadFromStream(TBinaryReader& r)
{
  const TCommon common = ReadCommon(r);
  FNode = common.Node;
  FOffset = common.Offset;
}

// Maps a stored node index to the section's node. An index outside the node list is reported
// through FailAt at the offset the caller passes in.
TNode* TSize::ResolveNode(TBinaryReader& r, std::size_t at, std::int32_t index) const
{
  SONVELA_ASSERT(FConstruction != nullptr);
  if (index < 0 || index >= FConstruction->FNodes.Count())
    r.FailAt(strings::ErrNodeIndex + std::to_string(index), at);
  return FConstruction->FNodes[index];
}

TSize::TCommon TSize::ReadCommon(TBinaryReader& r) const
{
  TCommon c;
  // The offset is taken before the index is read, so a bad index is reported where its field
  // starts.
  const std::size_t at = r.Offset();
  c.Node = ResolveNode(r, at, r.ReadInt32());
  c.Offset.X = r.ReadInt32();
  c.Offset.Y = r.ReadInt32();
  return c;
}

std::string TSize::ValueText(TViewBase& view) const
{
  return lengthToStr(GetValue(), view.DecimalSeparator());
}

// Black copy pen with a white solid brush, so the text box covers what lies under it; Draw is told
// to include the text.
void TSize::DrawNormal(TViewBase& view)
{
  TCanvas& c = view.Canvas();
  c.Pen.Color = clBlack;
  c.Pen.Mode = TPenMode::Copy;
  c.Font.Color = clBlack;
  c.Brush.Color = clWhite;
  c.Brush.Style = TBrushStyle::Solid;
  Draw(view, true);
}

namespace {

// The rectangle around a and b, widened by d on every side, within 32 bits.
TRect widenedBox(TPoint a, TPoint b, std::int64_t d)
{
  // Saturates rather than throws, so a box near the coordinate limits is still a rectangle. For
  // example, a.X = INT32_MAX widened by 10 stays INT32_MAX.
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return {clamp(std::int64_t(std::min(a.X, b.X)) - d), clamp(std::int64_t(std::min(a.Y, b.Y)) - d),
          clamp(std::int64_t(std::max(a.X, b.X)) + d), clamp(std::int64_t(std::max(a.Y, b.Y)) + d)};
}

// How far the dimension line may lie from its nodes: no further than the offset is long.
std::int64_t offsetReach(TPoint offset)
{
  // The sum |X| + |Y| is never less than the offset's true length, so the box still covers it. It
  // is computed in 64 bits because abs(INT32_MIN) does not fit in 32 bits.
  return std::abs(std::int64_t(offset.X)) + std::abs(std::int64_t(offset.Y));
}

} // namespace

void TSizeList::DrawAll(TViewBase& view)
{
  TCanvas& c = view.Canvas();
  // Only dimensions whose box misses the clip area are skipped. One without bounds (ModelBounds
  // false) still reaches DrawNormal, whose Draw returns early when the dimension is not correct.
  for (TSize* s : FItems) {
    TRect bounds;
    if (s->ModelBounds(bounds)) {
      // The text may stand beside the line by its width and height.
      const TTextSize text = c.TextExtent(s->ValueText(view));
      // The margin is Detail(12) plus the text's width and height, because the text can stand that
      // far outside the box.
      if (!ReachesClip(view, bounds, view.Detail(12) + text.cx + text.cy)) continue;
    }
    s->DrawNormal(view);
  }
}

bool TLinearSize::ModelBounds(TRect& r) const
{
  if (!IsCorrect()) return false;
  r = widenedBox(FNode->FPoint, FNode2->FPoint, offsetReach(FOffset));
  return true;
}

bool TCircleSize::ModelBounds(TRect& r) const
{
  if (!IsCorrect()) return false;
  // A circle dimension may reach the rim or the text point, so the box around the centre uses the
  // larger of the radius and the offset reach.
  r = widenedBox(FNode->FPoint, FNode->FPoint, std::max<std::int64_t>(std::abs(std::int64_t(FCircle->FRadius)), offsetReach(FOffset)));
  return true;
}

// Unlike DrawNormal, this leaves Pen.Mode as it is.
void TSize::DrawSelected(TViewBase& view)
{
  TCanvas& c = view.Canvas();
  c.Pen.Color = clRed;
  c.Font.Color = clRed;
  c.Brush.Color = clWhite;
  c.Brush.Style = TBrushStyle::Solid;
  Draw(view, true);
}

// With NotXor, drawing the same figure twice erases it. TPenModeRestorer puts the pen mode back on
// return, and the text is left out because it cannot be erased this way.
void TSize::DrawXor(TViewBase& view)
{
  TCanvas& c = view.Canvas();
  TPenModeRestorer restore(c);
  c.Pen.Color = clRed;
  c.Pen.Mode = TPenMode::NotXor;
  c.Font.Color = clRed;
  c.Brush.Color = clWhite;
  c.Brush.Style = TBrushStyle::Solid;
  Draw(view, false);
}

// Picking measures to the text point, not to the lines.
double TSize::DistanceTo(TPoint p) const
{
  return Distance(p, GetTextPoint());
}

// ---- TLinearSize ----

void TLinearSize::SaveToStream(TBinaryWriter& w) const
{
  // The field order after the common part is the kind byte, then the second node index;
  // LoadFromStream reads them in this order.
  TSize::SaveToStream(w);
  w.WriteByte(FKind);
  w.WriteInt32(FConstruction ? FConstruction->FNodes.IndexOf(FNode2) : -1);
}

void TLinearSize::LoadFromStream(TBinaryReader& r)
{
  // Everything is checked before anything is assigned, so a failed read (or an undo entry
  // taken back in another section) leaves the dimension as it was.
  const TCommon common = ReadCommon(r);
  const std::size_t kindAt = r.Offset();
  const std::uint8_t kind = r.ReadByte();
  // Any kind byte above skAligned is rejected before anything is assigned.
  if (kind > skAligned) r.FailAt(strings::ErrUnknownSizeKind + std::to_string(kind), kindAt);
  const std::size_t at = r.Offset();
  TNode* node2 = ResolveNode(r, at, r.ReadInt32());
  FNode = common.Node;
  FOffset = common.Offset;
  FKind = kind;
  FNode2 = node2;
}

// Keeps only the part of the offset across the node line. With (c, s) the unit vector along the
// line, d is the offset's projection on (s, -c), and the shift is d·(s, -c). For example, nodes on
// the X axis give c = 1 and s = 0, so the shift is (0, Offset.Y).
TPoint TLinearSize::AlignedShift() const
{
  double c, s;
  UnitVector(FNode->FPoint, FNode2->FPoint, c, s);
  const double d = FOffset.X * s - FOffset.Y * c;
  return {roundToInt(s * d), roundToInt(-c * d)};
}

void TLinearSize::Draw(TViewBase& view, bool withText)
{
  if (!IsCorrect()) return;
  TCanvas& c = view.Canvas();
  const TPoint n1 = FNode->FPoint, n2 = FNode2->FPoint;
  const TPoint s1 = view.PointToPixel(n1), s2 = view.PointToPixel(n2);
  TPoint e1, e2, shift;
  switch (FKind) {
  // The dimension line runs at n1.Y + Offset.Y across both nodes' X positions; the vertical case
  // mirrors this in X.
  case skHorizontal: {
    const int y = view.YToPixel(checkedAdd(n1.Y, FOffset.Y));
    e1 = {s1.X, y};
    e2 = {s2.X, y};
    break;
  }
  case skVertical: {
    const int x = view.XToPixel(checkedAdd(n1.X, FOffset.X));
    e1 = {x, s1.Y};
    e2 = {x, s2.Y};
    break;
  }
  default:
    shift = AlignedShift();
    e1 = view.PointToPixel(AddPoints(n1, shift));
    e2 = view.PointToPixel(AddPoints(n2, shift));
    break;
  }
  c.Pen.Style = TPenStyle::Solid;
  c.Pen.Width = 1;
  c.Line(s1, e1);
  c.Line(s2, e2);
  c.Line(e2, e1);
  // Arrow size and text gap scale with the view's detail, so both grow and shrink with zoom.
  const double barb = 8 * view.DetailScale();
  const int gap = view.Detail(2);
  DrawArrow(c, e1, e2, barb);
  // The second arrow is drawn only when the section asks for double arrows, or when there is no
  // section.
  if (!FConstruction || FConstruction->FDoubleArrows) DrawArrow(c, e2, e1, barb);
  if (!withText) return;
  const std::string text = ValueText(view);
  const TTextSize size = c.TextExtent(text);
  const int w = size.cx, h = size.cy;
  switch (FKind) {
  case skHorizontal:
    // The text is centred on the line and sits above it by gap.
    c.TextOut(static_cast<int>((std::int64_t(e1.X) + e2.X - w) / 2), e1.Y - gap - h, text);
    break;
  case skVertical:
    c.TextOut(e1.X + gap, static_cast<int>((std::int64_t(e1.Y) + e2.Y - h) / 2), text);
    break;
  default: {
    const int x = pixelMid(e1.X, e2.X) + gap;
    // When the shift components differ in sign, the text goes below the midpoint; otherwise it
    // goes above it.
    const bool oneNegative = (shift.X < 0) != (shift.Y < 0);
    const int y = oneNegative ? pixelMid(e1.Y, e2.Y) + gap : pixelMid(e1.Y, e2.Y) - h - gap;
    c.TextOut(x, y, text);
    break;
  }
  }
}

TPoint TLinearSize::GetTextPoint() const
{
  SONVELA_ASSERT(IsCorrect());
  const TPoint n1 = FNode->FPoint, n2 = FNode2->FPoint;
  switch (FKind) {
  case skHorizontal: return {midpoint(n1.X, n2.X), checkedAdd(n1.Y, FOffset.Y)};
  case skVertical: return {checkedAdd(n1.X, FOffset.X), midpoint(n1.Y, n2.Y)};
  default: {
    const TPoint shift = AlignedShift();
    return {checkedAdd(midpoint(n1.X, n2.X), shift.X), checkedAdd(midpoint(n1.Y, n2.Y), shift.Y)};
  }
  }
}

double TLinearSize::LineDistanceTo(TPoint p) const
{
  SONVELA_ASSERT(IsCorrect());
  const TPoint n1 = FNode->FPoint, n2 = FNode2->FPoint;
  // The ends of the dimension line, as Draw places them, in model units.
  TPoint e1, e2;
  switch (FKind) {
  case skHorizontal: {
    const std::int32_t y = checkedAdd(n1.Y, FOffset.Y);
    e1 = {n1.X, y};
    e2 = {n2.X, y};
    break;
  }
  case skVertical: {
    const std::int32_t x = checkedAdd(n1.X, FOffset.X);
    e1 = {x, n1.Y};
    e2 = {x, n2.Y};
    break;
  }
  default: {
    const TPoint shift = AlignedShift();
    e1 = AddPoints(n1, shift);
    e2 = AddPoints(n2, shift);
    break;
  }
  }
  return DistanceToSegment(p, e1, e2);
}

std::int32_t TLinearSize::GetValue() const
{
  SONVELA_ASSERT(IsCorrect());
  const TPoint n1 = FNode->FPoint, n2 = FNode2->FPoint;
  switch (FKind) {
  // Axis differences are taken in 64 bits and checked on narrowing; the aligned kind rounds the
  // straight distance.
  case skHorizontal: return fitInt32(std::llabs(std::int64_t(n2.X) - n1.X));
  case skVertical: return fitInt32(std::llabs(std::int64_t(n2.Y) - n1.Y));
  default: return roundToInt(Distance(n1, n2));
  }
}

// When both nodes share neither coordinate, the kind is left unchanged. When they share both,
// horizontal wins because it is tested last.
void TLinearSize::AdjustKind()
{
  if (!IsCorrect()) return;
  if (FNode->FPoint.X == FNode2->FPoint.X) FKind = skVertical;
  if (FNode->FPoint.Y == FNode2->FPoint.Y) FKind = skHorizontal;
}

// Moves FNode2 so the dimension measures value, while FNode stays where it is (it is marked
// moved). Nodes on the old X or Y line of a moved node follow it, unless fixed or already moved.
// Linear dimensions that start at a moved node carry their second node by the same shift.
void TLinearSize::SetValue(std::int32_t value)
{
  SONVELA_ASSERT(IsCorrect() && FConstruction != nullptr);
  TConstruction& section = *FConstruction;
  section.PrepareNodeMarks();
  FNode->FMoved = true;

  const TPoint n1 = FNode->FPoint, n2 = FNode2->FPoint;
  std::int64_t v = value;
  TPoint target;
  switch (FKind) {
  case skHorizontal:
    // The sign of the old difference is kept. For example, n1.X = 0, n2.X = -500 and value 300
    // give target X = -300.
    if (std::int64_t(n2.X) - n1.X < 0) v = -v;
    target = {fitInt32(n1.X + v), n2.Y};
    break;
  case skVertical:
    if (std::int64_t(n2.Y) - n1.Y < 0) v = -v;
    target = {n2.X, fitInt32(n1.Y + v)};
    break;
  default: {
    double c, s;
    UnitVector(n1, n2, c, s);
    target = {checkedAdd(n1.X, roundToInt(value * c)), checkedAdd(n1.Y, roundToInt(value * s))};
    break;
  }
  }

  // Every node is pushed at most once (pushing marks it moved), so the stack needs no more
  // room than the section has nodes.
  struct TMove {
    TNode* Node;
    TPoint Target;
  };
  std::vector<TMove> stack;
  stack.reserve(static_cast<std::size_t>(section.FNodes.Count()));
  auto push = [&](TNode* node, TPoint t) {
    node->FMoved = true;
    stack.push_back({node, t});
  };
  // When both ends are the same node, it is already marked, so nothing moves.
  if (!FNode2->FMoved) push(FNode2, target);

  while (!stack.empty()) {
    const TMove move = stack.back();
    stack.pop_back();
    TNode* n = move.Node;
    const TPoint from = n->FPoint, t = move.Target;
    const bool dx = from.X != t.X;
    const bool dy = from.Y != t.Y;
    for (TNode* m : section.FNodes.Items()) {
      TPoint candidate = m->FPoint;
      bool follows = false;
      // X and Y are matched separately against the old position, so a node sharing only one
      // coordinate follows on that axis only.
      if (dx && !m->FMoved && !m->FFixedX && m->FPoint.X == from.X) {
        candidate.X = t.X;
        follows = true;
      }
      if (dy && !m->FFixedY && !m->FMoved && m->FPoint.Y == from.Y) {
        candidate.Y = t.Y;
        follows = true;
      }
      if (follows) push(m, candidate);
    }
    // The shift is taken before n->FPoint is written, while from still holds the old position.
    const TPoint shift = SubPoints(t, from);
    for (TSize* size : section.FSizes.Items()) {
      auto* linear = dynamic_cast<TLinearSize*>(size);
      if (linear && linear->FNode == n && linear->FNode2 && !linear->FNode2->FMoved)
        push(linear->FNode2, AddPoints(linear->FNode2->FPoint, shift));
    }
    n->FPoint = t;
  }
}

// ---- TCircleSize ----

void TCircleSize::SaveToStream(TBinaryWriter& w) const
{
  TSize::SaveToStream(w);
  w.WriteBoolean(FDiameter);
  w.WriteInt32(FConstruction ? FConstruction->FElements.IndexOf(FCircle) : -1);
}

void TCircleSize::LoadFromStream(TBinaryReader& r)
{
  const TCommon common = ReadCommon(r);
  const bool diameter = r.ReadBoolean();
  const std::size_t at = r.Offset();
  const std::int32_t index = r.ReadInt32();
  // FConstruction is dereferenced here without a check, so loading needs the dimension to belong
  // to a section.
  const TElementList& elements = FConstruction->FElements;
  if (index < 0 || index >= elements.Count()) r.FailAt(strings::ErrElementIndex + std::to_string(index), at);
  auto* circle = dynamic_cast<TCircle*>(elements[index]);
  if (!circle) r.FailAt(strings::ErrNotCircle + std::to_string(index), at);
  // The dimension goes with its circle through the centre node; on another node it would
  // outlive the circle.
  if (circle->FCentre != common.Node) r.FailAt(strings::ErrCircleCentre, at);
  FNode = common.Node;
  FOffset = common.Offset;
  FDiameter = diameter;
  FCircle = circle;
}

bool TCircleSize::IsCorrect() const
{
  return FNode && FCircle && FCircle->IsCorrect();
}

void TCircleSize::Draw(TViewBase& view, bool withText)
{
  if (!IsCorrect()) return;
  TCanvas& cv = view.Canvas();
  const TPoint centre = FNode->FPoint;
  // When the offset is shorter than the radius, the text stands at the centre and no leader is
  // drawn outside the circle.
  const bool inside = FCircle->FRadius > Distance({0, 0}, FOffset);
  const TPoint c = view.PointToPixel(centre);
  TPoint t = view.PointToPixel(AddPoints(centre, FOffset));
  double cu, su;
  UnitVector(c, t, cu, su);
  const int r = view.LengthToPixels(FCircle->FRadius);
  // The radius vector in pixels points toward the text point; a is the rim point on that side and
  // b the opposite one.
  const TPoint v{roundToInt(r * cu), roundToInt(r * su)};
  const TPoint a{c.X + v.X, c.Y + v.Y};
  const TPoint b{c.X - v.X, c.Y - v.Y};
  cv.Pen.Style = TPenStyle::Solid;
  cv.Pen.Width = 1;
  const double barb = 8 * view.DetailScale();
  if (!FDiameter) {
    cv.Line(c, inside ? a : t);
    DrawArrow(cv, c, a, barb);
  } else {
    cv.Line(b, inside ? a : t);
    DrawArrow(cv, c, a, barb);
    DrawArrow(cv, c, b, barb);
  }
  const std::string text = ValueText(view);
  const TTextSize size = cv.TextExtent(text);
  const int w = size.cx, h = size.cy;
  if (inside) t = c;
  const int ty = t.Y - h - view.Detail(2);
  // A shelf as wide as the text runs away from the centre, and the text sits above it by
  // Detail(2).
  if (t.X >= c.X) {
    if (!inside) cv.Line(t, {t.X + w, t.Y});
    if (withText) cv.TextOut(t.X, ty, text);
  } else {
    if (!inside) cv.Line(t, {t.X - w, t.Y});
    if (withText) cv.TextOut(t.X - w, ty, text);
  }
}

TPoint TCircleSize::GetTextPoint() const
{
  SONVELA_ASSERT(FNode != nullptr);
  return AddPoints(FNode->FPoint, FOffset);
}

std::int32_t TCircleSize::GetValue() const
{
  SONVELA_ASSERT(FCircle != nullptr);
  // The diameter is doubled in 64 bits and checked when it is narrowed back.
  return FDiameter ? fitInt32(2 * std::int64_t(FCircle->FRadius)) : FCircle->FRadius;
}

void TCircleSize::SetValue(std::int32_t value)
{
  SONVELA_ASSERT(FCircle != nullptr);
  // A diameter is halved with truncation, so 301 gives a radius of 150. A resulting radius below
  // 100 is ignored and the circle keeps its size.
  if (FDiameter) value /= 2;
  if (value >= 100) FCircle->FRadius = value;
}

// ---- factory ----

bool IsSizeTag(std::uint8_t tag)
{
  // Tags 0 and 1 are the two kinds CreateSize can build.
  return tag <= 1;
}

// Returns a new object made with new: tag 0 gives a linear dimension, tag 1 a circle dimension.
TSize* CreateSize(std::uint8_t tag)
{
  switch (tag) {
  case 0: return new TLinearSize;
  case 1: return new TCircleSize;
  }
  SONVELA_ASSERT(false);
  return nullptr;
}

} // namespace sonvela
