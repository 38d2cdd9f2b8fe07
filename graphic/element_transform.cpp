// Whole-element edits: exact images of nodes, copies of elements, window tests, previews.
#include "graphic/element_transform.h"

#include "core/errors.h"
#include "graphic/construction.h"
#include "graphic/elements.h"
#include "graphic/strings.h"
#include "graphic/view_base.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace sonvela {

namespace {

bool fits32(TInt128 v)
{
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

bool inRect(TPoint p, const TRect& r)
{
  return r.Left <= p.X && p.X <= r.Right && r.Top <= p.Y && p.Y <= r.Bottom;
}

// Sign of the cross product (b - a) x (c - a), exact.
int orientation(TPoint a, TPoint b, TPoint c)
{
  // The factors are differences of 32-bit coordinates, 33 bits each, so their products need 66
  // bits and are formed in 128 bits. For example a=(0,0), b=(1,0), c=(0,1) gives 1*1 - 0*0 = 1, so
  // the result is +1.
  const TInt128 v = TInt128(std::int64_t(b.X) - a.X) * (std::int64_t(c.Y) - a.Y) -
                    TInt128(std::int64_t(b.Y) - a.Y) * (std::int64_t(c.X) - a.X);
  // Yields -1, 0 or +1 from the two comparisons, with no branch.
  return (v > 0) - (v < 0);
}

// c lies within the bounding box of a and b (for collinear points: on the segment).
bool onSegment(TPoint a, TPoint b, TPoint c)
{
  return std::min(a.X, b.X) <= c.X && c.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= c.Y &&
         c.Y <= std::max(a.Y, b.Y);
}

// Closed segments ab and cd share a point, exactly.
bool segmentsMeet(TPoint a, TPoint b, TPoint c, TPoint d)
{
  const int o1 = orientation(a, b, c), o2 = orientation(a, b, d);
  const int o3 = orientation(c, d, a), o4 = orientation(c, d, b);
  // The general case: each segment's ends lie on different sides of the other's line, one of them
  // possibly on it. If only one end is on the line, it still lies on the other segment, because
  // the other test puts that segment's ends on opposite sides.
  if (o1 != o2 && o3 != o4) return true;
  // Only a collinear touch remains: an end of one segment lying on the other segment. This also
  // covers four collinear points whose segments overlap.
  return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a)) ||
         (o4 == 0 && onSegment(c, d, b));
}

bool segmentTouchesRect(TPoint a, TPoint b, const TRect& r)
{
  // An end inside settles it. A segment with both ends outside can only meet the window by meeting
  // one of its four edges, and those are tested next.
  if (inRect(a, r) || inRect(b, r)) return true;
  const TPoint lt{r.Left, r.Top}, rt{r.Right, r.Top}, rb{r.Right, r.Bottom}, lb{r.Left, r.Bottom};
  return segmentsMeet(a, b, lt, rt) || segmentsMeet(a, b, rt, rb) || segmentsMeet(a, b, rb, lb) ||
         segmentsMeet(a, b, lb, lt);
}

// The image of every point, or none when one of them leaves 32 bits.
std::optional<std::vector<TPoint>> images(const std::vector<TNode*>& nodes, const TElementTransform& t)
{
  std::vector<TPoint> out;
  out.reserve(nodes.size());
  for (const TNode* n : nodes) {
    // Stops at the first node whose image does not fit, so the caller gets all the images or none.
    const std::optional<TPoint> p = t.Apply(n->FPoint);
    if (!p) return std::nullopt;
    out.push_back(*p);
  }
  return out;
}

TPoint imageOrThrow(const TElementTransform& t, TPoint p)
{
  const std::optional<TPoint> q = t.Apply(p);
  // A missing image becomes the same range error that CopyElement throws.
  if (!q) throw ERangeError(strings::ErrRangeCoordinate);
  return *q;
}

} // namespace

TInt128 RoundQuotient(TInt128 N, TInt128 D)
{
  SONVELA_ASSERT(D > 0);
  // C++ division truncates towards zero. A negative remainder is moved into [0, D), which makes q
  // the floor. For example N=-7, D=2 gives q=-3, r=-1, which becomes q=-4, r=1.
  TInt128 q = N / D, r = N % D;
  if (r < 0) {
    q -= 1;
    r += D;
  }
  // Above the half it rounds up. At exactly the half it rounds up only from an odd floor. For -7/2
  // the floor is -4, which is even, so -3.5 gives -4. For 7/2 the floor is 3, which is odd, so 3.5
  // gives 4.
  if (2 * r > D || (2 * r == D && q % 2 != 0)) q += 1;
  return q;
}

std::optional<TPoint> TElementTransform::Apply(TPoint P) const
{
  TInt128 x = 0, y = 0;
  if (Kind == TKind::Shift) {
    // The shift adds B - A. The sum is kept in 128 bits, so an image past the 32-bit range stays
    // visible to the check below instead of wrapping.
    x = TInt128(P.X) + (std::int64_t(B.X) - A.X);
    y = TInt128(P.Y) + (std::int64_t(B.Y) - A.Y);
  } else {
    // Coincident axis points give dd = 0, which RoundQuotient does not accept, so this case has no
    // image.
    if (A == B) return std::nullopt;
    // P' = 2A - P + 2 (v.d / d.d) d with d = B - A, v = P - A, over the common denominator d.d.
    const TInt128 dx = std::int64_t(B.X) - A.X, dy = std::int64_t(B.Y) - A.Y;
    const TInt128 vx = std::int64_t(P.X) - A.X, vy = std::int64_t(P.Y) - A.Y;
    const TInt128 dd = dx * dx + dy * dy, vd = vx * dx + vy * dy;
    // For example A=(0,0), B=(1,1), P=(2,0): d=(1,1), v=(2,0), dd=2, vd=2. Then x = ((0-2)*2 +
    // 2*2*1)/2 = 0 and y = (0*2 + 2*2*1)/2 = 2, giving (0,2), the reflection in y=x. Only axes
    // that are not exactly horizontal, vertical or diagonal yield fractions to round.
    x = RoundQuotient((2 * TInt128(A.X) - P.X) * dd + 2 * vd * dx, dd);
    y = RoundQuotient((2 * TInt128(A.Y) - P.Y) * dd + 2 * vd * dy, dd);
  }
  // The range is tested after rounding, so an image that rounds to a 32-bit value is kept.
  if (!fits32(x) || !fits32(y)) return std::nullopt;
  return TPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

std::vector<TNode*> ElementNodes(const TElement& E)
{
  // Nodes are returned in outline order. A circle or point element without its node gives an empty
  // list, and so does any other element kind.
  if (const auto* p = dynamic_cast<const TPolygon*>(&E)) return {p->FNodes.begin(), p->FNodes.end()};
  if (const auto* c = dynamic_cast<const TCircle*>(&E)) return c->FCentre ? std::vector<TNode*>{c->FCentre} : std::vector<TNode*>{};
  if (const auto* q = dynamic_cast<const TPointElement*>(&E)) return q->FNode ? std::vector<TNode*>{q->FNode} : std::vector<TNode*>{};
  return {};
}

TTransformCheck CheckTransform(const std::vector<TElement*>& Elements, const TElementTransform& T, const TRect& Region)
{
  bool outside = false;
  for (const TElement* e : Elements)
    for (const TNode* n : ElementNodes(*e)) {
      const std::optional<TPoint> p = T.Apply(n->FPoint);
      // An image beyond 32 bits returns at once and wins over the region test. An image outside
      // the region only marks the result, and the scan goes on.
      if (!p) return TTransformCheck::OutOf32Bits;
      if (!inRect(*p, Region)) outside = true;
    }
  return outside ? TTransformCheck::OutOfRegion : TTransformCheck::Ok;
}

void TransformElements(const std::vector<TElement*>& Elements, const TElementTransform& T)
{
  // Every image first: a failure leaves every node where it was.
  std::vector<std::pair<TNode*, TPoint>> moves;
  for (const TElement* e : Elements)
    for (TNode* n : ElementNodes(*e)) moves.emplace_back(n, imageOrThrow(T, n->FPoint));
  for (auto& [node, point] : moves) node->FPoint = point;
}

TElement* CopyElement(const TElement& Original, TConstruction& Section, const TElementTransform& T)
{
  // Every image is computed before the new element exists, so an out-of-range copy throws without
  // adding anything to Section.
  const std::optional<std::vector<TPoint>> points = images(ElementNodes(Original), T);
  if (!points) throw ERangeError(strings::ErrRangeCoordinate);
  // The unique_ptr frees the copy if anything throws before the list takes it.
  std::unique_ptr<TElement> owned(CreateElement(Original.GetKind()));
  TElement* copy = owned.get();
  copy->FOpaque = Original.FOpaque;
  if (const auto* plane = dynamic_cast<const TPlaneElement*>(&Original)) {
    auto* p = static_cast<TPlaneElement*>(copy);
    p->FStyle = plane->FStyle;
    p->FWidth = plane->FWidth;
    p->FColor = plane->FColor;
  }
  Section.FElements.Add(owned.release());
  if (auto* polygon = dynamic_cast<TPolygon*>(copy)) {
    for (TPoint p : *points) polygon->AddNode(p);
  } else if (auto* circle = dynamic_cast<TCircle*>(copy)) {
    // The radius is a length, not a point, so it stays unchanged under both a shift and a mirror.
    circle->FRadius = static_cast<const TCircle&>(Original).FRadius;
    if (!points->empty()) circle->CreateCentre(points->front());
  } else if (auto* point = dynamic_cast<TPointElement*>(copy)) {
    if (!points->empty()) point->CreateNode(points->front());
    // A sound element also carries its range and music settings.
    if (auto* sound = dynamic_cast<TSound*>(copy)) {
      const auto& from = static_cast<const TSound&>(Original);
      sound->FRange = from.FRange;
      sound->FMusic = from.FMusic;
    }
  }
  return copy;
}

bool InsideWindow(const TElement& E, const TRect& Window)
{
  TRect r;
  // An element without bounds, such as one with no node, is never inside the window.
  if (!E.ModelBounds(r)) return false;
  return Window.Left <= r.Left && r.Right <= Window.Right && Window.Top <= r.Top && r.Bottom <= Window.Bottom;
}

bool TouchesWindow(const TElement& E, const TRect& Window)
{
  if (const auto* c = dynamic_cast<const TCircle*>(&E)) {
    if (c->FCentre == nullptr) return false;
    // The disc reaches the window: the window's point nearest to the centre lies within the radius.
    const TPoint m = c->FCentre->FPoint;
    // Clamping the centre into the window gives the window's nearest point. For example, a window
    // spanning 0..10, a centre (15,5) and radius 6 give nearest point (10,5); 25 <= 36, so the
    // circle touches. A window wholly within the disc also counts.
    const double dx = double(std::clamp(m.X, Window.Left, Window.Right)) - m.X;
    const double dy = double(std::clamp(m.Y, Window.Top, Window.Bottom)) - m.Y;
    return dx * dx + dy * dy <= double(c->FRadius) * c->FRadius;
  }
  const std::vector<TNode*> nodes = ElementNodes(E);
  // A node inside settles it. Beyond that only an edge crossing the window is left, which needs a
  // polygon or polyline with two nodes.
  for (const TNode* n : nodes)
    if (inRect(n->FPoint, Window)) return true;
  const auto* polygon = dynamic_cast<const TPolygon*>(&E);
  if (polygon == nullptr || nodes.size() < 2) return false;
  // Every polygon kind except the polyline is closed, and the modulo index joins its last node
  // back to the first.
  const bool closed = dynamic_cast<const TPolyLine*>(&E) == nullptr;
  const std::size_t edges = closed ? nodes.size() : nodes.size() - 1;
  for (std::size_t i = 0; i < edges; ++i)
    if (segmentTouchesRect(nodes[i]->FPoint, nodes[(i + 1) % nodes.size()]->FPoint, Window)) return true;
  return false;
}

void DrawTransformedOutline(TViewBase& View, const TElement& E, const TElementTransform& T)
{
  // An image beyond 32 bits draws nothing. The erasing pass computes the same images, so it also
  // draws nothing.
  const std::optional<std::vector<TPoint>> points = images(ElementNodes(E), T);
  if (!points || points->empty()) return;
  std::vector<TPoint> pixels;
  pixels.reserve(points->size() + 1);
  int radius = 0;
  try {
    // Every point is converted before any drawing, so a conversion that throws leaves the canvas
    // untouched.
    for (TPoint p : *points) pixels.push_back(View.PointToPixel(p));
    if (const auto* c = dynamic_cast<const TCircle*>(&E)) radius = View.LengthToPixels(c->FRadius);
  } catch (const ERangeError&) {
    // Beyond the pixel range: nothing of it is drawn, now or when it is erased.
    return;
  }
  TCanvas& canvas = View.Canvas();
  // The brush style is saved so the outline is drawn unfilled and later painting gets the old
  // style back.
  const TBrushStyle brush = canvas.Brush.Style;
  canvas.Brush.Style = TBrushStyle::Clear;
  if (dynamic_cast<const TPolyLine*>(&E) != nullptr) {
    if (pixels.size() >= 2) canvas.Polyline(pixels);
  } else if (dynamic_cast<const TPolygon*>(&E) != nullptr) {
    // The outline as a closed polyline: every pixel once, so NOT-XOR erases it exactly, and
    // canvases draw polylines faster than unfilled polygons.
    if (pixels.size() >= 3) pixels.push_back(pixels.front());
    if (pixels.size() >= 2) canvas.Polyline(pixels);
  } else if (dynamic_cast<const TCircle*>(&E) != nullptr) {
    // The front pixel is the centre, and the box reaches radius pixels each way.
    const TPoint s = pixels.front();
    canvas.Ellipse({s.X - radius, s.Y - radius, s.X + radius, s.Y + radius});
  } else {
    const TPoint s = pixels.front();
    const int d = View.Detail(5);
    canvas.Rectangle({s.X - d, s.Y - d, s.X + d + 1, s.Y + d + 1});
  }
  canvas.Brush.Style = brush;
}

} // namespace sonvela
