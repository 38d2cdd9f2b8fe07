// Drawing elements of a hall section: painting, hit tests, outline editing and records.
#include "graphic/elements.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/strings.h"
#include "graphic/view_base.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <sys/mman.h>

namespace sonvela {

// ---- the section object pool ----

namespace sectionpool {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every size goes to the global heap, so the sanitizer tracks each object
// on its own.
constexpr bool Bypass = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Bypass = true;
#else
constexpr bool Bypass = false;
#endif
#else
constexpr bool Bypass = false;
#endif

// Slabs are 64 KiB, and sizes up to 128 bytes are pooled in 8-byte classes, which makes 16 lists.
// For example a 40-byte slot gives (65536 - 64) / 40 = 1636 slots per slab.
constexpr std::size_t SlabBytes = 64 * 1024;
constexpr std::size_t Step = 8;
constexpr std::size_t LargestSlot = 128;
// Where the first slot starts. A slot then starts at a multiple of its size past a 64-byte
// boundary, so it is aligned as its class: an object's size is a multiple of its alignment.
constexpr std::size_t FirstSlot = 64;

// The header sits at the start of its own slab, and the slots follow from FirstSlot on. Free,
// Fresh and Live together tell which slots are in use.
struct TSlab {
  // The neighbours in the list of slabs of the same slot size that have a free slot.
  TSlab* Prev = nullptr;
  TSlab* Next = nullptr;
  // Slots given back, each holding the next.
  void* Free = nullptr;
  std::uint32_t SlotSize = 0;
  std::uint32_t Capacity = 0;
  // Slots handed out and not yet given back. At Capacity the slab leaves its open list; at zero it
  // becomes a spare.
  std::uint32_t Live = 0;
  // Slots from here on were never handed out.
  std::uint32_t Fresh = 0;

  void* Slot(std::size_t i) { return reinterpret_cast<std::byte*>(this) + FirstSlot + i * SlotSize; }
};
// The header must fit in the bytes before the first slot.
static_assert(sizeof(TSlab) <= FirstSlot);

// Per slot size, the slabs with a free slot; the first is allocated from.
TSlab* gOpen[LargestSlot / Step] = {};
// Empty slabs kept for any slot size, linked by Next.
TSlab* gSpare = nullptr;
// Bytes of all mapped slabs, spare ones included. Only mapSlab and Trim change it.
std::size_t gHeld = 0;

bool pooled(std::size_t size)
{
  // Size zero and sizes above LargestSlot go to the global heap.
  return !Bypass && size > 0 && size <= LargestSlot;
}

TSlab* slabOf(void* p)
{
  // Masking is valid only because every slab starts at a multiple of SlabBytes, so any slot
  // address masks down to its slab's header.
  return reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(SlabBytes - 1));
}

void link(TSlab*& open, TSlab* s)
{
  // The slab is pushed at the head, so the slab most recently opened is the one allocated from
  // next.
  s->Prev = nullptr;
  s->Next = open;
  if (open) open->Prev = s;
  open = s;
}

void unlink(TSlab*& open, TSlab* s)
{
  (s->Prev ? s->Prev->Next : open) = s->Next;
  if (s->Next) s->Next->Prev = s->Prev;
  s->Prev = s->Next = nullptr;
}

TSlab* mapSlab(std::size_t slotSize)
{
  if (TSlab* s = gSpare) {
    gSpare = s->Next;
    *s = TSlab{};
    s->SlotSize = static_cast<std::uint32_t>(slotSize);
    s->Capacity = static_cast<std::uint32_t>((SlabBytes - FirstSlot) / slotSize);
    return s;
  }
  // Twice the size mapped and both ends trimmed leave a slab aligned to its size: an object
  // finds its slab by masking its own address, with no header of its own.
  void* raw = ::mmap(nullptr, 2 * SlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  // The start is rounded up to the next 64 KiB boundary. For example start 0x13000 gives 0x20000;
  // 0xD000 bytes are unmapped in front and 0x3000 after 0x30000, which leaves exactly one aligned
  // slab.
  const std::uintptr_t at = (start + SlabBytes - 1) & ~std::uintptr_t(SlabBytes - 1);
  if (at > start) ::munmap(raw, at - start);
  if (const std::uintptr_t end = start + 2 * SlabBytes; end > at + SlabBytes)
    ::munmap(reinterpret_cast<void*>(at + SlabBytes), end - at - SlabBytes);
  // The header is built in place. The slots are untouched until they are handed out.
  auto* s = new (reinterpret_cast<void*>(at)) TSlab;
  s->SlotSize = static_cast<std::uint32_t>(slotSize);
  s->Capacity = static_cast<std::uint32_t>((SlabBytes - FirstSlot) / slotSize);
  // Only a newly mapped slab adds to gHeld, because a reused spare is already counted.
  gHeld += SlabBytes;
  return s;
}

// An empty slab is kept, mapped, for the next objects of any size: closing a project and
// opening another would otherwise fault every page in afresh (the heap keeps its small
// blocks the same way), and making and destroying one object at a time would map and unmap
// a slab each time. Trim gives the spare slabs back.
void spareSlab(TSlab* s)
{
  s->Next = gSpare;
  gSpare = s;
}

} // namespace

void* Allocate(std::size_t size)
{
  if (!pooled(size)) return ::operator new(size);
  // The list index is (size-1)/8: sizes 1 to 8 use list 0, and 121 to 128 use list 15.
  TSlab*& open = gOpen[(size - 1) / Step];
  TSlab* s = open;
  if (!s) {
    // The slot size is the size rounded up to a multiple of 8. For example 41 becomes 48, and 48/8
    // - 1 = 5 in Release names the same list as (41-1)/8.
    s = mapSlab((size + Step - 1) / Step * Step);
    link(open, s);
  }
  // Slots that were given back are reused first, and the first word of each holds the next. Fresh
  // slots are taken only when there are none.
  void* p = s->Free;
  if (p)
    s->Free = *static_cast<void**>(p);
  else
    p = s->Slot(s->Fresh++);
  // A full slab leaves its open list, so the next Allocate of this class uses another slab or maps
  // one.
  if (++s->Live == s->Capacity) unlink(open, s);
  return p;
}

void Release(void* p, std::size_t size) noexcept
{
  if (!p) return;
  // The size passed in alone decides between heap and pool, exactly as in Allocate.
  if (!pooled(size)) {
    ::operator delete(p);
    return;
  }
  TSlab* s = slabOf(p);
  // The list comes from the slab's own slot size, which is a multiple of 8, and matches the index
  // Allocate used.
  TSlab*& open = gOpen[s->SlotSize / Step - 1];
  *static_cast<void**>(p) = s->Free;
  s->Free = p;
  // The post-decrement compares Live as it was before. A slab that was full goes back on its open
  // list.
  if (s->Live-- == s->Capacity) link(open, s);
  // An emptied slab leaves its open list and is kept as a spare for any size. Its slots are not
  // cleared.
  if (s->Live == 0) {
    unlink(open, s);
    spareSlab(s);
  }
}

void Trim() noexcept
{
  // Only spare slabs are unmapped. Slabs that hold live objects stay mapped.
  while (TSlab* s = gSpare) {
    gSpare = s->Next;
    ::munmap(s, SlabBytes);
    gHeld -= SlabBytes;
  }
}

std::size_t HeldBytes()
{
  return gHeld;
}

} // namespace sectionpool

// ---- TNode, TStoredObject, TElement ----

void TNode::DrawSelected(TViewBase& view) const
{
  view.DrawMark(FPoint);
}

// The construction is the one current when the object is made.
TStoredObject::TStoredObject() : FConstruction(CurrentConstruction) {}

void TStoredObject::SaveToStream(TBinaryWriter&) const {}

void TStoredObject::LoadFromStream(TBinaryReader&) {}

TNode* TElement::ClaimNode(TBinaryReader& r, std::size_t at, std::int32_t index)
{
  SONVELA_ASSERT(FConstruction != nullptr);
  const TNodeList& nodes = FConstruction->FNodes;
  // The index comes from the file. An index outside the section's node list fails the read at the
  // offset where that index was read.
  if (index < 0 || index >= nodes.Count()) r.FailAt(strings::ErrNodeIndex + std::to_string(index), at);
  TNode* node = nodes[index];
  // Each element destroys its own nodes: a node held twice would be destroyed twice.
  if (node->FOwner) r.FailAt(strings::ErrNodeShared + std::to_string(index), at);
  node->FOwner = this;
  return node;
}

std::int32_t TElement::NodeIndex(const TNode* node) const
{
  // An element without a construction gives -1.
  return FConstruction ? FConstruction->FNodes.IndexOf(node) : -1;
}

void TElement::DestroyNode(TNode* node)
{
  if (FConstruction) {
    // The node leaves the section's node list, and the sizes using it are deleted, before the node
    // is freed.
    FConstruction->FNodes.Remove(node);
    FConstruction->FSizes.DeleteUsing(node);
  }
  delete node;
}

// ---- TPlaneElement ----

void TPlaneElement::SetPen(TCanvas& c) const
{
  c.Pen.Color = FColor;
  c.Pen.Style = FStyle;
  c.Pen.Width = FWidth;
}

namespace {

void setSelectionPen(TCanvas& c)
{
  c.Pen.Color = clRed;
  c.Pen.Width = 5;
  c.Pen.Style = TPenStyle::Solid;
  // With NotXor, a second drawing with this pen erases the first exactly.
  c.Pen.Mode = TPenMode::NotXor;
}

} // namespace

int TElement::PaintMargin(const TViewBase& view) const
{
  return view.Detail(8);
}

int TPlaneElement::PaintMargin(const TViewBase& view) const
{
  // A wider pen paints further beyond the outline, so the margin grows by the width, at least 1.
  return view.Detail(8) + std::max(FWidth, 1);
}

// ---- TPolygon ----

TPolygon::~TPolygon()
{
  while (!FNodes.empty()) {
    TNode* node = FNodes.back();
    // Each node is popped before it is destroyed, so FNodes never holds a freed node.
    FNodes.pop_back();
    DestroyNode(node);
  }
}

void TPolygon::SaveToStream(TBinaryWriter& w) const
{
  // Nodes are written as indexes into the section's node list, and LoadFromStream resolves them
  // through ClaimNode.
  w.WriteInt32(NodeCount());
  for (const TNode* n : FNodes) w.WriteInt32(NodeIndex(n));
}

void TPolygon::LoadFromStream(TBinaryReader& r)
{
  // The count read from the file passes CheckCount before reserve uses it.
  const std::size_t n = r.CheckCount(r.ReadInt32(), 4, strings::WhatElementNodes);
  FNodes.reserve(FNodes.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    // The offset is taken before the index is read, so a failure points at the index itself.
    const std::size_t at = r.Offset();
    FNodes.push_back(ClaimNode(r, at, r.ReadInt32()));
  }
}

std::vector<TPoint> TPolygon::ScreenPoints(TViewBase& view) const
{
  std::vector<TPoint> pts;
  // The extra slot leaves room for the closing point that DrawSelected appends.
  pts.reserve(FNodes.size() + 1);
  for (const TNode* n : FNodes) pts.push_back(view.PointToPixel(n->FPoint));
  return pts;
}

void TPolygon::Draw(TViewBase& view)
{
  if (!IsCorrect()) return;
  TCanvas& c = view.Canvas();
  SetPen(c);
  c.Polygon(ScreenPoints(view));
}

bool TPolygon::ModelBounds(TRect& r) const
{
  if (FNodes.empty()) return false;
  r = {FNodes[0]->FPoint.X, FNodes[0]->FPoint.Y, FNodes[0]->FPoint.X, FNodes[0]->FPoint.Y};
  for (const TNode* n : FNodes) {
    r.Left = std::min(r.Left, n->FPoint.X);
    r.Right = std::max(r.Right, n->FPoint.X);
    r.Top = std::min(r.Top, n->FPoint.Y);
    r.Bottom = std::max(r.Bottom, n->FPoint.Y);
  }
  return true;
}

void TPolygon::DrawSelected(TViewBase& view)
{
  if (!IsCorrect()) return;
  TCanvas& c = view.Canvas();
  TPenModeRestorer restore(c);
  setSelectionPen(c);
  std::vector<TPoint> pts = ScreenPoints(view);
  // The first point is repeated, so the closed outline is drawn as one polyline.
  pts.push_back(pts.front());
  c.Polyline(pts);
}

double TPolygon::DistanceTo(TPoint p) const
{
  SONVELA_ASSERT(IsCorrect());
  // The closing edge from the last node to the first is measured first, then each consecutive
  // pair.
  double best = DistanceToSegment(p, FNodes.back()->FPoint, FNodes.front()->FPoint);
  for (std::size_t i = 0; i + 1 < FNodes.size(); ++i)
    best = std::min(best, DistanceToSegment(p, FNodes[i]->FPoint, FNodes[i + 1]->FPoint));
  return best;
}

bool TPolygon::IsCorrect() const
{
  if (FNodes.size() < 3) return false;
  for (std::size_t i = 0; i < FNodes.size(); ++i) {
    const TNode* next = FNodes[(i + 1) % FNodes.size()];
    // Neighbours closer than NearTolerance, measured in Manhattan distance, make the polygon
    // incorrect; the closing edge is tested too.
    if (ManhattanDistance(FNodes[i]->FPoint, next->FPoint) < NearTolerance) return false;
  }
  return true;
}

TNode* TPolygon::NearestEdgeNode(TPoint p) const
{
  TNode* best = nullptr;
  double bestDistance = 0;
  for (std::size_t i = 0; i < FNodes.size(); ++i) {
    const TNode* next = FNodes[(i + 1) % FNodes.size()];
    const double d = DistanceToSegment(p, FNodes[i]->FPoint, next->FPoint);
    // Ties keep the earlier edge. The result is the node where the nearest edge starts, and the
    // closing edge belongs to the last node.
    if (!best || d < bestDistance) {
      best = FNodes[i];
      bestDistance = d;
    }
  }
  return best;
}

void TPolygon::DrawSelectedEdge(TViewBase& view, TNode* node)
{
  SONVELA_ASSERT(IsCorrect());
  const auto it = std::find(FNodes.begin(), FNodes.end(), node);
  SONVELA_ASSERT(it != FNodes.end());
  TCanvas& c = view.Canvas();
  TPenModeRestorer restore(c);
  setSelectionPen(c);
  // DrawEdge takes the node's index, so the edge drawn is the one starting at node.
  DrawEdge(view, static_cast<std::int32_t>(it - FNodes.begin()));
}

bool TPolygon::Contains(TPoint p) const
{
  // Crossings of a vertical ray through p.
  bool inside = false;
  for (std::size_t i = 0; i < FNodes.size(); ++i) {
    const TPoint a = FNodes[i]->FPoint;
    const TPoint b = FNodes[(i + 1) % FNodes.size()]->FPoint;
    // A vertical edge runs along the ray, not across it, so it is skipped.
    if (a.X == b.X) continue;
    // Only edges whose x span includes p.X, ends included, can cross the ray.
    if (b.X > a.X ? !(a.X <= p.X && p.X <= b.X) : !(b.X <= p.X && p.X <= a.X)) continue;
    // Differences of 32-bit coordinates take 33 bits, their products up to 66.
    const __int128 t1 = static_cast<__int128>(std::int64_t(b.Y) - a.Y) * (std::int64_t(p.X) - a.X);
    const __int128 t2 = static_cast<__int128>(std::int64_t(b.X) - a.X) * (std::int64_t(p.Y) - a.Y);
    // For a left-to-right edge, t1 >= t2 means the edge at p.X lies at or beyond p.Y. Dividing by
    // a negative b.X - a.X would reverse the inequality, so the test is inverted for right-to-left
    // edges. Each edge crossing the ray towards larger Y flips inside.
    if ((t1 >= t2) != (b.X < a.X)) inside = !inside;
  }
  return inside;
}

bool TPolygon::Crosses(TPoint p1, TPoint p2, std::int32_t skipEdge) const
{
  if (FNodes.size() < 2) return false;
  TPoint r;
  for (std::size_t i = 0; i < FNodes.size(); ++i) {
    // skipEdge names the edge starting at that node index. An index that matches no edge skips
    // nothing.
    if (static_cast<std::int32_t>(i) == skipEdge) continue;
    if (SegmentsIntersect(p1, p2, FNodes[i]->FPoint, FNodes[(i + 1) % FNodes.size()]->FPoint, r)) return true;
  }
  return false;
}

TNode* TPolygon::AddNode(TPoint p)
{
  auto* node = new TNode(this);
  node->FPoint = p;
  // The node joins the node list of the element's own construction, when it has one.
  if (FConstruction) FConstruction->FNodes.Add(node);
  FNodes.push_back(node);
  return node;
}

void TPolygon::DeleteNode(TNode* node)
{
  const auto it = std::find(FNodes.begin(), FNodes.end(), node);
  SONVELA_ASSERT(it != FNodes.end());
  FNodes.erase(it);
  DestroyNode(node);
}

void TPolygon::DeleteLastNode()
{
  if (!FNodes.empty()) DeleteNode(FNodes.back());
}

void TPolygon::DrawEdge(TViewBase& view, std::int32_t index)
{
  const std::int32_t n = NodeCount();
  SONVELA_ASSERT(index >= 0 && index < n);
  // The last node's edge wraps to the first node.
  const std::int32_t next = index == n - 1 ? 0 : index + 1;
  view.Canvas().Line(view.PointToPixel(NodePoint(index)), view.PointToPixel(NodePoint(next)));
}

// ---- TPolyLine ----

void TPolyLine::Draw(TViewBase& view)
{
  if (!IsCorrect()) return;
  TCanvas& c = view.Canvas();
  SetPen(c);
  c.Polyline(ScreenPoints(view));
}

void TPolyLine::DrawSelected(TViewBase& view)
{
  if (!IsCorrect()) return;
  TCanvas& c = view.Canvas();
  TPenModeRestorer restore(c);
  setSelectionPen(c);
  c.Polyline(ScreenPoints(view));
}

double TPolyLine::DistanceTo(TPoint p) const
{
  SONVELA_ASSERT(IsCorrect());
  // Only consecutive pairs are measured; an open line has no closing edge.
  double best = DistanceToSegment(p, FNodes[0]->FPoint, FNodes[1]->FPoint);
  for (std::size_t i = 1; i + 1 < FNodes.size(); ++i)
    best = std::min(best, DistanceToSegment(p, FNodes[i]->FPoint, FNodes[i + 1]->FPoint));
  return best;
}

TNode* TPolyLine::NearestEdgeNode(TPoint p) const
{
  TNode* best = nullptr;
  double bestDistance = 0;
  for (std::size_t i = 0; i + 1 < FNodes.size(); ++i) {
    const double d = DistanceToSegment(p, FNodes[i]->FPoint, FNodes[i + 1]->FPoint);
    if (!best || d < bestDistance) {
      best = FNodes[i];
      bestDistance = d;
    }
  }
  return best;
}

bool TPolyLine::IsCorrect() const
{
  // Two nodes are enough. Unlike a polygon, no spacing between nodes is checked.
  return FNodes.size() >= 2;
}

bool TPolyLine::Crosses(TPoint p1, TPoint p2, std::int32_t skipEdge) const
{
  TPoint r;
  for (std::size_t i = 0; i + 1 < FNodes.size(); ++i) {
    if (static_cast<std::int32_t>(i) == skipEdge) continue;
    if (SegmentsIntersect(p1, p2, FNodes[i]->FPoint, FNodes[i + 1]->FPoint, r)) return true;
  }
  return false;
}

void TPolyLine::DrawEdge(TViewBase& view, std::int32_t index)
{
  const std::int32_t n = NodeCount();
  SONVELA_ASSERT(index >= 0 && index < n && n >= 2);
  // The last node starts no edge, so the edge drawn is the one back to the node before it.
  const std::int32_t other = index == n - 1 ? index - 1 : index + 1;
  view.Canvas().Line(view.PointToPixel(NodePoint(index)), view.PointToPixel(NodePoint(other)));
}

// ---- walls, floor, spectator line ----

TWallPolyLine::TWallPolyLine()
{
  FOpaque = true;
  FWidth = 2;
}

TPoglotWall::TPoglotWall()
{
  FColor = clTeal;
}

const TSpectatorPoints::TArray& TSpectatorPoints::Readable() const
{
  static const TArray none{};
  // With no points an empty static array is returned, so callers always get a valid reference.
  return FPoints ? *FPoints : none;
}

TSpectatorLine::TSpectatorLine()
{
  FWidth = 2;
  FColor = clGray;
}

TSpectatorLine::~TSpectatorLine()
{
  if (FConstruction) FConstruction->FMarkers.DeleteForLine(this);
}

// ---- TCircle ----

TCircle::~TCircle()
{
  if (FCentre) {
    TNode* centre = FCentre;
    // FCentre is null before the node is freed.
    FCentre = nullptr;
    DestroyNode(centre);
  }
}

void TCircle::SaveToStream(TBinaryWriter& w) const
{
  w.WriteInt32(NodeIndex(FCentre));
  w.WriteInt32(FRadius);
}

void TCircle::LoadFromStream(TBinaryReader& r)
{
  SONVELA_ASSERT(FCentre == nullptr);
  const std::size_t at = r.Offset();
  FCentre = ClaimNode(r, at, r.ReadInt32());
  FRadius = r.ReadInt32();
}

void TCircle::Draw(TViewBase& view)
{
  if (!IsCorrect()) return;
  const TPoint c = view.PointToPixel(FCentre->FPoint);
  const int r = view.LengthToPixels(FRadius);
  view.Canvas().Ellipse({c.X - r, c.Y - r, c.X + r, c.Y + r});
}

void TCircle::DrawSelected(TViewBase& view)
{
  if (!FCentre) return;
  TCanvas& cv = view.Canvas();
  TPenModeRestorer restore(cv);
  setSelectionPen(cv);
  const TPoint c = view.PointToPixel(FCentre->FPoint);
  const int r = view.LengthToPixels(FRadius);
  // The start and end points are equal, so the arc runs all the way round.
  cv.Arc({c.X - r, c.Y - r, c.X + r, c.Y + r}, {c.X + r, c.Y}, {c.X + r, c.Y});
}

bool TCircle::ModelBounds(TRect& r) const
{
  if (!FCentre) return false;
  const TPoint c = FCentre->FPoint;
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  // The absolute value is taken in 64 bits, and the sums are clamped back to 32 bits. A circle
  // near the edge of the range gets bounds cut at that edge.
  const std::int64_t radius = std::abs(std::int64_t(FRadius));
  r = {clamp(c.X - radius), clamp(c.Y - radius), clamp(c.X + radius), clamp(c.Y + radius)};
  return true;
}

double TCircle::DistanceTo(TPoint p) const
{
  // 1e20 exceeds any distance between 32-bit points, so a nearest-element search passes over an
  // element without a centre.
  return FCentre ? Distance(p, FCentre->FPoint) : 1e20;
}

bool TCircle::IsCorrect() const
{
  return FCentre != nullptr && FRadius > 100;
}

void TCircle::DrawSelectedEdge(TViewBase& view, TNode* node)
{
  SONVELA_ASSERT(node == FCentre);
  DrawSelected(view);
}

bool TCircle::Contains(TPoint p) const
{
  if (!FCentre) return false;
  const std::int64_t dx = std::int64_t(p.X) - FCentre->FPoint.X;
  const std::int64_t dy = std::int64_t(p.Y) - FCentre->FPoint.Y;
  const __int128 r = FRadius;
  // In 128 bits: the squares of 33-bit differences overflow 64 bits.
  const __int128 d2 = static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy;
  // Points exactly on the circle count as inside.
  return d2 <= r * r;
}

bool TCircle::Crosses(TPoint p1, TPoint p2, std::int32_t) const
{
  // The segment needs only to come within the radius of the centre, so a segment wholly inside the
  // disc also counts. skipEdge is ignored.
  return FCentre && DistanceToSegment(FCentre->FPoint, p1, p2) <= FRadius;
}

TNode* TCircle::CreateCentre(TPoint p)
{
  SONVELA_ASSERT(FCentre == nullptr);
  FCentre = new TNode(this);
  FCentre->FPoint = p;
  if (FConstruction) FConstruction->FNodes.Add(FCentre);
  return FCentre;
}

// ---- point elements ----

TPointElement::~TPointElement()
{
  if (FNode) {
    TNode* node = FNode;
    FNode = nullptr;
    DestroyNode(node);
  }
}

void TPointElement::SaveToStream(TBinaryWriter& w) const
{
  w.WriteInt32(NodeIndex(FNode));
}

void TPointElement::LoadFromStream(TBinaryReader& r)
{
  SONVELA_ASSERT(FNode == nullptr);
  const std::size_t at = r.Offset();
  FNode = ClaimNode(r, at, r.ReadInt32());
}

double TPointElement::DistanceTo(TPoint p) const
{
  return FNode ? Distance(p, FNode->FPoint) : 1e20;
}

bool TPointElement::ModelBounds(TRect& r) const
{
  if (!FNode) return false;
  r = {FNode->FPoint.X, FNode->FPoint.Y, FNode->FPoint.X, FNode->FPoint.Y};
  return true;
}

TNode* TPointElement::CreateNode(TPoint p)
{
  SONVELA_ASSERT(FNode == nullptr);
  FNode = new TNode(this);
  FNode->FPoint = p;
  if (FConstruction) FConstruction->FNodes.Add(FNode);
  return FNode;
}

void TPointElement::DrawSquare(TViewBase& view, TColor fill, bool selected)
{
  if (!FNode) return;
  TCanvas& c = view.Canvas();
  // The highlight leaves the pen in copy mode, whatever way painting ends.
  std::optional<TPenModeRestorer> restore;
  if (selected) restore.emplace(c);
  c.Brush.Color = fill;
  c.Brush.Style = TBrushStyle::Solid;
  c.Pen.Color = selected ? clRed : clBlack;
  c.Pen.Style = TPenStyle::Solid;
  c.Pen.Width = selected ? 4 : 1;
  // The highlight is drawn in NotXor, so drawing it again erases it.
  if (selected) c.Pen.Mode = TPenMode::NotXor;
  const TPoint s = view.PointToPixel(FNode->FPoint);
  const int r = view.Detail(3);
  c.Rectangle({s.X - r, s.Y - r, s.X + r, s.Y + r});
}

TSound::~TSound()
{
  // Only the section's own source reference names this element.
  if (FConstruction && FConstruction->FElements.FSound == this) FConstruction->FElements.FSound = nullptr;
}

void TSound::Draw(TViewBase& view)
{
  DrawSquare(view, clYellow, false);
}

void TSound::DrawSelected(TViewBase& view)
{
  DrawSquare(view, clYellow, true);
}

void TSpectatorPlace::Draw(TViewBase& view)
{
  DrawSquare(view, clRed, false);
}

void TSpectatorPlace::DrawSelected(TViewBase& view)
{
  DrawSquare(view, clYellow, true);
}

// ---- factory ----

bool IsElementTag(std::uint8_t tag)
{
  return tag <= 6;
}

std::size_t ElementFootprint(std::uint8_t tag)
{
  switch (tag) {
  case 0: return sizeof(TPolygon);
  case 1: return sizeof(TCircle);
  case 2: return sizeof(TSound);
  case 3: return sizeof(TWallPolyLine);
  case 4: return sizeof(TSpectatorPlace);
  case 5: return sizeof(TSpectatorLine);
  case 6: return sizeof(TPoglotWall);
  }
  // Any other tag gets the size of TSpectatorLine.
  return sizeof(TSpectatorLine);
}

TElement* CreateElement(std::uint8_t tag)
{
  switch (tag) {
  case 0: return new TPolygon;
  case 1: return new TCircle;
  case 2: return new TSound;
  case 3: return new TWallPolyLine;
  case 4: return new TSpectatorPlace;
  case 5: return new TSpectatorLine;
  case 6: return new TPoglotWall;
  }
  // An unknown tag asserts and yields null.
  SONVELA_ASSERT(false);
  return nullptr;
}

} // namespace sonvela
