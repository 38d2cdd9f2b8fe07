// Hall sections: lists, drawing parameters, the section record and the list of sections.
#include "graphic/construction.h"

#include "graphic/underlay.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/geometry.h"
#include "graphic/source_settings.h"
#include "graphic/strings.h"
#include "graphic/underlay.h"
#include "graphic/undo.h"
#include "graphic/view_base.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>

namespace sonvela {

// The section that writes and reads consult when none is passed. Both ~TConstruction and
// TCurrentConstructionGuard reset it, so it never outlives its section through those paths.
TConstruction* CurrentConstruction = nullptr;
// Starts at the current format and is overwritten by each ReadRecord, so element and dimension
// loaders can tell which layout they are reading.
int FormatVersion = CurrentFormatVersion;

namespace {

// Position of item in v, using and refreshing the item's remembered position.
template <class T>
int indexWithHint(const std::vector<T*>& v, const T* item)
{
  // The fast path trusts the hint only if the slot really holds item. A stale hint falls back to a
  // linear search, which rewrites the hint. Example: in [a,b,c], b with hint 1 returns 1 at once.
  // After a is erased, b's hint 1 now points at c, so the search finds 0 and stores it.
  if (!item) return -1;
  const int hint = item->FListHint;
  if (hint >= 0 && hint < static_cast<int>(v.size()) && v[static_cast<std::size_t>(hint)] == item) return hint;
  const auto it = std::find(v.begin(), v.end(), item);
  if (it == v.end()) return -1;
  item->FListHint = static_cast<int>(it - v.begin());
  return item->FListHint;
}

// Resets every hint to its true index, so the next indexWithHint for any item takes the fast path.
// WriteBody relies on this for its many IndexOf calls.
template <class T>
void renumber(const std::vector<T*>& v)
{
  for (std::size_t i = 0; i < v.size(); ++i) v[i]->FListHint = static_cast<int>(i);
}

// Erasing shifts every later item down by one, which leaves their hints one too high until
// indexWithHint repairs each one on lookup. An index outside 0..size-1 throws EError naming the
// index.
template <class T>
T* extractAt(std::vector<T*>& v, int index)
{
  if (index < 0 || index >= static_cast<int>(v.size()))
    throw EError(strings::ErrListIndex + std::to_string(index));
  T* item = v[static_cast<std::size_t>(index)];
  v.erase(v.begin() + index);
  return item;
}

// Smallest record of each counted item, for the count checks before allocation.
constexpr std::size_t MinNodeRecord = 8 + 4;       // position, then its owner entry
// These minimums let CheckCount refuse a count that the bytes left in the file could not hold,
// before anything is reserved. A node's minimum of 12 bytes adds its 8 coordinate bytes to its
// 4-byte entry in the owner table.
constexpr std::size_t MinElementRecord = 1 + 4;    // tag and one integer
// 1 + 16 + 1 = 18 bytes per dimension record.
constexpr std::size_t MinSizeRecord = 1 + 4 * 4 + 1;
// 1 + 4 + 1 + 16 + 12 + 12 = 46 bytes, the smallest section record counted by
// TConstructionList::ReadFromStream.
constexpr std::size_t MinSectionRecord = 1 + 4 + 1 + 16 + 4 * 3 + 4 * 3;

// One counter serves both sections and section lists, so no two objects of either kind share a
// serial. Pre-increment means the first serial is 1 and 0 is never issued.
std::atomic<std::uint64_t> gSectionSerial{0};

} // namespace

// ---- TNodeList ----

TNodeList::~TNodeList()
{
  // The section clears its lists before it goes; never throw from here.
  for (TNode* n : FItems) delete n;
}

// Drops the null gaps and renumbers, so hints match positions again. Example: [a,null,c] with
// FGaps 1 becomes [a,c], and c's hint becomes 1.
void TNodeList::Compact() const
{
  std::erase(FItems, nullptr);
  FGaps = 0;
  renumber(FItems);
}

// Gaps are closed first, so the returned index counts only real nodes and matches what Items and
// operator[] show.
int TNodeList::IndexOf(const TNode* node) const
{
  CloseGaps();
  return indexWithHint(FItems, node);
}

// The hint is the node's raw slot, which matches its position only while no gap lies before it.
void TNodeList::Add(TNode* node)
{
  node->FListHint = static_cast<int>(FItems.size());
  FItems.push_back(node);
}

bool TNodeList::Remove(TNode* node)
{
  if (!node) return false;
  // The hint is the node's place in FItems, gaps included, until the gaps are closed.
  std::size_t at = static_cast<std::size_t>(node->FListHint);
  // A stale hint falls back to IndexOf, which compacts first. So the index found is a gap-free
  // slot and can be nulled directly.
  if (node->FListHint < 0 || at >= FItems.size() || FItems[at] != node) {
    const int i = IndexOf(node);
    if (i < 0) return false;
    at = static_cast<std::size_t>(i);
  }
  // The slot is nulled rather than erased, so no later node shifts and each removal stays constant
  // time.
  FItems[at] = nullptr;
  ++FGaps;
  node->FListHint = -1;
  // Gaps at the end (an element destroyed from its last node) are simply dropped.
  while (!FItems.empty() && FItems.back() == nullptr) {
    FItems.pop_back();
    --FGaps;
  }
  return true;
}

void TNodeList::Clear()
{
  // Pops from the back, so the vector never shifts, and skips gaps.
  while (!FItems.empty()) {
    TNode* node = FItems.back();
    FItems.pop_back();
    if (!node) continue;
    // Every dimension using the node is destroyed before the node itself, so no dimension is left
    // pointing at freed memory. A list with no section skips this.
    if (FConstruction) FConstruction->FSizes.DeleteUsing(node);
    delete node;
  }
  FGaps = 0;
}

TNode* TNodeList::NodeNearest(TPoint p, const TPickFilter<TNode>& filter) const
{
  TNode* best = nullptr;
  double bestDistance = 0;
  for (TNode* n : FItems) {
    // Reads FItems directly without compacting, so gaps must be skipped here. Because the
    // comparison below is strict, the earliest node wins a tie.
    if (!n || (filter && !filter(n))) continue;
    const double d = Distance(n->FPoint, p);
    if (!best || d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  return best;
}

// ---- TElementList ----

int TElementList::IndexOf(const TElement* element) const
{
  return indexWithHint(FItems, static_cast<const TElement*>(element));
}

void TElementList::Add(TElement* element)
{
  // The element takes this list's section before it is stored.
  element->FConstruction = FConstruction;
  element->FListHint = static_cast<int>(FItems.size());
  FItems.push_back(element);
}

TElement* TElementList::Extract(int index)
{
  return extractAt(FItems, index);
}

void TElementList::Delete(int index)
{
  // Extract already range-checks, so a bad index throws before anything is destroyed.
  delete Extract(index);
}

void TElementList::Clear()
{
  // Taken out first, so no destructor sees a list holding destroyed elements.
  std::vector<TElement*> items;
  items.swap(FItems);
  for (TElement* e : items) delete e;
  // FSound pointed at one of the destroyed elements, so it must not survive the clear.
  FSound = nullptr;
}

void TElementList::DrawAll(TViewBase& view)
{
  // What lies wholly outside the clip is not painted at all: a crowded section repaints
  // only what the screen shows.
  const auto shows = [&view](const TElement* e) {
    TRect bounds;
    // An element reporting no bounds is always painted, because it cannot be culled.
    return !e->ModelBounds(bounds) || ReachesClip(view, bounds, e->PaintMargin(view));
  };
  // Two passes keep the paint order independent of list order: all plane elements first, then
  // point elements over them.
  for (TElement* e : FItems)
    if (dynamic_cast<TPlaneElement*>(e) && shows(e)) e->Draw(view);
  for (TElement* e : FItems)
    if (dynamic_cast<TPointElement*>(e) && shows(e)) e->Draw(view);
}

TElement* TElementList::ElementNearest(TPoint p, const TPickFilter<TElement>& filter, double maxDistance) const
{
  // Elements that cannot be measured (one-node lines, degenerate outlines) are never picked.
  auto accepted = [&](const TElement* e) { return e->IsMeasurable() && (!filter || filter(e)); };
  TElement* candidate = nullptr;
  double best = 1e20;
  // Walks from the back because later elements are drawn on top. The first containing shape found
  // is the topmost, and its score is the distance to its outline.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    auto* plane = dynamic_cast<TPlaneElement*>(*it);
    if (plane && accepted(plane) && plane->Contains(p)) {
      candidate = plane;
      best = plane->DistanceTo(p);
      break;
    }
  }
  for (TElement* e : FItems) {
    // Only point elements and polylines compete. Each must lie within maxDistance, and it replaces
    // the shape only if strictly nearer than the shape's outline.
    if (!(dynamic_cast<TPointElement*>(e) || dynamic_cast<TPolyLine*>(e)) || !accepted(e)) continue;
    const double d = e->DistanceTo(p);
    if (d > maxDistance) continue;
    if (!candidate || d < best) {
      candidate = e;
      best = d;
    }
  }
  return candidate;
}

TSpectatorLine* TElementList::SpectatorLineNearest(TPoint p) const
{
  TSpectatorLine* best = nullptr;
  double bestDistance = 0;
  for (TElement* e : FItems) {
    auto* line = dynamic_cast<TSpectatorLine*>(e);
    // Incorrect lines are skipped. There is no distance limit here, so any correct line in the
    // section can be returned.
    if (!line || !line->IsCorrect()) continue;
    const double d = line->DistanceTo(p);
    if (!best || d < bestDistance) {
      best = line;
      bestDistance = d;
    }
  }
  return best;
}

// ---- TSizeList ----

int TSizeList::IndexOf(const TSize* size) const
{
  return indexWithHint(FItems, size);
}

void TSizeList::Add(TSize* size)
{
  size->FConstruction = FConstruction;
  size->FListHint = static_cast<int>(FItems.size());
  FItems.push_back(size);
}

TSize* TSizeList::Extract(int index)
{
  return extractAt(FItems, index);
}

void TSizeList::Delete(int index)
{
  delete Extract(index);
}

void TSizeList::DeleteUsing(const TNode* node)
{
  // Every node of a section being destroyed comes here, after its dimensions are gone.
  if (FItems.empty()) return;
  std::vector<TSize*> doomed;
  // The dimensions are collected and taken out of the list first, then destroyed. No dimension's
  // destructor sees a list that still holds freed dimensions.
  std::erase_if(FItems, [&](TSize* s) {
    if (!s->UsesNode(node)) return false;
    doomed.push_back(s);
    return true;
  });
  for (TSize* s : doomed) delete s;
}

void TSizeList::Clear()
{
  std::vector<TSize*> items;
  items.swap(FItems);
  for (TSize* s : items) delete s;
}


TSize* TSizeList::SizeNearest(TPoint p, const TPickFilter<TSize>& filter, double maxDistance) const
{
  TSize* best = nullptr;
  double bestDistance = 0;
  for (TSize* s : FItems) {
    if (!s->IsMeasurable() || (filter && !filter(s))) continue;
    // The line-distance test is skipped when no limit is given. Ranking still uses DistanceTo, so
    // a dimension may pass the line test and win on its text point.
    if (maxDistance < NoPickLimit && s->LineDistanceTo(p) > maxDistance) continue;
    const double d = s->DistanceTo(p);
    if (!best || d < bestDistance) {
      best = s;
      bestDistance = d;
    }
  }
  return best;
}

// ---- TConstParametrs ----

std::string lengthToStr(std::int32_t v, std::string_view separator)
{
  // Works in 64 bits, because rounding near the top of the range passes 32 bits. Example:
  // 2147483647 / 50 rounds to 42949673, and times 50 that is 2147483650. For 12345: 246.9 rounds
  // to 247, giving 12350 and then "12.35".
  const std::int64_t rounded = std::int64_t(roundToInt(v / 50.0)) * 50;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(rounded) / 1000);
  std::string text(buf);
  // Only the first dot is replaced; %.15g yields at most one.
  if (const auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

TConstParametrs::TConstParametrs(TConstruction* owner) : FOwner(owner)
{
  // The section's lists are declared before FParametrs, so they already exist here. GetBounds
  // finds them empty and the origin is 0. The SetModified(true) inside SetRegionSize is undone at
  // once.
  SetRegionSize(50000, 20000);
  SetModified(false);
  FSizesModified = false;
}

TRect TConstParametrs::GetBounds() const
{
  // The start values make any first point replace all four sides. With no point, Right stays below
  // Left.
  TRect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  auto include = [&b](TPoint p) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  };
  if (!FOwner) return b;
  for (const TNode* n : FOwner->FNodes.Items()) include(n->FPoint);
  for (const TSize* s : FOwner->FSizes.Items())
    if (s->IsMeasurable()) include(s->GetTextPoint());
  return b;
}

void TConstParametrs::SetRegionSize(std::int32_t w, std::int32_t h, std::int32_t gridStep)
{
  FRegionWidth = w;
  FRegionHeight = h;
  const TRect b = GetBounds();
  auto origin = [&](std::int32_t lo, std::int32_t hi, std::int32_t size) -> std::int32_t {
    // hi < lo marks an empty section, which gets origin 0. Halving each bound before adding keeps
    // lo+hi from overflowing. Example: X from 0 to 10000 with w 50000 gives 5000 - 25000 = -20000,
    // so Left = -20000 and Right = 29999.
    std::int32_t v = hi >= lo ? checkedSub(lo / 2 + hi / 2, size / 2) : 0;
    if (FSnapOrigin && gridStep > 0) {
      // Example: v = -20400 with gridStep 1000 gives -20.4, which rounds to -20, so v becomes
      // -20000. A result outside 32 bits throws ERangeError.
      const std::int64_t snapped = std::int64_t(roundToInt(double(v) / gridStep)) * gridStep;
      if (snapped < INT32_MIN || snapped > INT32_MAX) throw ERangeError("Range check error");
      v = static_cast<std::int32_t>(snapped);
    }
    return v;
  };
  FRegion.Left = origin(b.Left, b.Right, w);
  // Right and Bottom are derived from the snapped origin, so the region keeps exactly w by h
  // units.
  FRegion.Right = checkedSub(checkedAdd(FRegion.Left, w), 1);
  FRegion.Top = origin(b.Top, b.Bottom, h);
  FRegion.Bottom = checkedSub(checkedAdd(FRegion.Top, h), 1);
  SetModified(true);
}

std::string TConstParametrs::UnitName() const
{
  // An out-of-range unit yields an empty name rather than failing.
  return FUnit < UnitCount ? lengthUnit(FUnit).Name : "";
}

double TConstParametrs::LengthToInches(double v) const
{
  return modelToInches(v, FUnit);
}

void TConstParametrs::SetScale(std::int32_t n)
{
  FScale = n;
  // The callback is static and shared by every section's parameters.
  if (OnScaleChanged) OnScaleChanged(*this);
}

std::string TConstParametrs::LengthToStr(std::int32_t v, std::string_view separator) const
{
  return lengthToStr(v, separator);
}

// ---- TConstruction ----

TConstruction::TConstruction() : FSerial(++gSectionSerial) {}

TConstruction::~TConstruction()
{
  // Clear runs first so elements and nodes are destroyed while the section is still whole.
  Clear();
  if (CurrentConstruction == this) CurrentConstruction = nullptr;
}

void TConstruction::Clear()
{
  // Dimensions go first, so the per-node DeleteUsing calls made when nodes are destroyed return at
  // once on an empty list.
  FSizes.Clear();
  // The markers go before their lines: each line would otherwise search the whole marker
  // list for its own.
  FMarkers.Clear();
  FElements.Clear();
  // Nodes go last, so only nodes that destroying the elements left listed are freed here.
  FNodes.Clear();
}

void TConstruction::ReadRecord(TBinaryReader& r)
{
  undoHistory().Clear();
  // A version above the current one is read as the current one.
  FormatVersion = std::min<int>(r.ReadByte(), CurrentFormatVersion);
  ReadBody(r, FormatVersion);
}

void TConstruction::ReadBody(TBinaryReader& r, int version)
{
  Clear();
  FName = r.ReadString();
  // The offset is taken before the byte, so a bad unit is reported where it lies.
  const std::size_t unitAt = r.Offset();
  const std::uint8_t unit = r.ReadByte();
  if (unit >= UnitCount) r.FailAt(strings::ErrUnknownUnit + std::to_string(unit), unitAt);
  FParametrs.FUnit = unit;
  FParametrs.FRegion.Left = r.ReadInt32();
  FParametrs.FRegion.Top = r.ReadInt32();
  FParametrs.FRegion.Right = r.ReadInt32();
  FParametrs.FRegion.Bottom = r.ReadInt32();
  FParametrs.FRegionWidth = r.ReadInt32();
  FParametrs.FRegionHeight = r.ReadInt32();
  // The scale is kept as stored, so a project read and written again comes back byte for
  // byte; the view sets its own when it shows the section.
  FParametrs.FScale = r.ReadInt32();

  SONVELA_ASSERT(FNodes.Count() == 0);
  const std::size_t nodeCount = r.CheckCount(r.ReadInt32(), MinNodeRecord, strings::WhatNodes);
  // Each list's memory is charged before it is built (the reader refuses a model far larger
  // than its file): a node, its place in the node list and in its element's outline.
  r.ChargeModel(std::uint64_t(nodeCount) * (sizeof(TNode) + 2 * sizeof(TNode*)));
  FNodes.Reserve(nodeCount);
  // Each node is listed before its coordinates are read, so a read that fails part-way leaves it
  // owned and freed by the next Clear.
  for (std::size_t i = 0; i < nodeCount; ++i) {
    auto* node = new TNode;
    FNodes.Add(node);
    node->FPoint.X = r.ReadInt32();
    node->FPoint.Y = r.ReadInt32();
  }

  const std::size_t elementCount = r.CheckCount(r.ReadInt32(), MinElementRecord, strings::WhatElements);
  r.ChargeModel(std::uint64_t(elementCount) * sizeof(TElement*));
  // The lists take their counts at once (checked against the bytes left): no growing
  // copies at the peak of a large read.
  FElements.Reserve(elementCount);
  const std::size_t soundAt = r.Offset();
  // The sound index comes before the elements in versions above 6. It is kept, with its offset,
  // until every element exists.
  const std::int32_t soundIndex = version > 6 ? r.ReadInt32() : -1;
  for (std::size_t i = 0; i < elementCount; ++i) {
    const std::size_t at = r.Offset();
    const std::uint8_t tag = r.ReadByte();
    if (!IsElementTag(tag)) r.FailAt(strings::ErrUnknownElementTag + std::to_string(tag), at);
    r.ChargeModel(ElementFootprint(tag));
    TElement* element = CreateElement(tag);
    // Listed before loading for the same reason as the nodes: an element whose record fails is
    // still freed.
    FElements.Add(element);
    element->LoadFromStream(r);
    // The record holds no radius: a source has the default 9 m in this section's unit.
    if (auto* source = dynamic_cast<TSound*>(element)) source->FRange = defaultSourceRange(unit);
  }
  if (soundIndex != -1) {
    // Checked only after every element is read, so the index may name any element in the record.
    if (soundIndex < 0 || soundIndex >= FElements.Count())
      r.FailAt(strings::ErrElementIndex + std::to_string(soundIndex), soundAt);
    auto* sound = dynamic_cast<TSound*>(FElements[soundIndex]);
    if (!sound) r.FailAt(strings::ErrNotSound + std::to_string(soundIndex), soundAt);
    FElements.FSound = sound;
  }

  // The owner table. Every node must be held by an element (which destroys it); the element
  // holding it is its owner whatever the table says.
  for (int i = 0; i < FNodes.Count(); ++i) {
    const std::size_t at = r.Offset();
    const std::int32_t owner = r.ReadInt32();
    // The stored owner is only range-checked; the element that took the node while loading stays
    // its owner.
    if (owner < 0 || owner >= FElements.Count()) r.FailAt(strings::ErrElementIndex + std::to_string(owner), at);
    // A node that no element claimed while loading fails the read here.
    if (!FNodes[i]->FOwner) r.FailAt(strings::ErrNodeOrphan + std::to_string(i), at);
  }

  const std::size_t sizeCount = r.CheckCount(r.ReadInt32(), MinSizeRecord, strings::WhatSizes);
  r.ChargeModel(std::uint64_t(sizeCount) * (std::max(sizeof(TLinearSize), sizeof(TCircleSize)) + sizeof(TSize*)));
  FSizes.Reserve(sizeCount);
  for (std::size_t i = 0; i < sizeCount; ++i) {
    const std::size_t at = r.Offset();
    const std::uint8_t tag = r.ReadByte();
    if (!IsSizeTag(tag)) r.FailAt(strings::ErrUnknownSizeTag + std::to_string(tag), at);
    // Until its record loads, the dimension is held only by the unique_ptr, so a failed load frees
    // it without listing a partial dimension.
    std::unique_ptr<TSize> size(CreateSize(tag));
    size->FConstruction = this;
    size->LoadFromStream(r);
    FSizes.Add(size.release());
  }

  // Markers are resolved against the elements just read.
  if (version > 7) FMarkers.ReadFromStream(r, FElements);
  // A freshly read section counts as unchanged, whatever the building steps set.
  FParametrs.SetModified(false);
  FParametrs.FSizesModified = false;
}

void TConstruction::WriteRecord(TBinaryWriter& w)
{
  // Always the current version, so WriteBody's layout must match it.
  w.WriteByte(CurrentFormatVersion);
  WriteBody(w);
}

void TConstruction::WriteBody(TBinaryWriter& w)
{
  w.WriteString(FName);
  // Element and dimension writers see this section as current. The guard restores the previous one
  // even if a write throws.
  TCurrentConstructionGuard current(this);
  const TConstParametrs& p = FParametrs;
  w.WriteByte(p.FUnit);
  w.WriteInt32(p.FRegion.Left);
  w.WriteInt32(p.FRegion.Top);
  w.WriteInt32(p.FRegion.Right);
  w.WriteInt32(p.FRegion.Bottom);
  w.WriteInt32(p.FRegionWidth);
  w.WriteInt32(p.FRegionHeight);
  w.WriteInt32(p.FScale);

  // After renumbering, each IndexOf below takes the fast path instead of a linear search.
  renumber(FNodes.Items());
  renumber(FElements.Items());
  w.WriteInt32(FNodes.Count());
  for (const TNode* n : FNodes.Items()) {
    w.WriteInt32(n->FPoint.X);
    w.WriteInt32(n->FPoint.Y);
  }
  w.WriteInt32(FElements.Count());
  // With no sound, IndexOf(nullptr) gives -1, the value ReadBody treats as no source.
  w.WriteInt32(FElements.IndexOf(FElements.FSound));
  for (const TElement* e : FElements.Items()) {
    w.WriteByte(e->GetKind());
    e->SaveToStream(w);
  }
  // One owner index per node, in the same node order as the coordinates above.
  for (const TNode* n : FNodes.Items()) w.WriteInt32(FElements.IndexOf(n->FOwner));
  w.WriteInt32(FSizes.Count());
  for (const TSize* s : FSizes.Items()) {
    w.WriteByte(s->GetKind());
    s->SaveToStream(w);
  }
  // Markers are always written, since the current version is above 7.
  FMarkers.WriteToStream(w, FElements);
  FParametrs.SetModified(false);
  FParametrs.FSizesModified = false;
}

void TConstruction::PrepareNodeMarks()
{
  // Every node's marks are cleared first, so only the dimensions below set any.
  for (TNode* n : FNodes.Items()) n->FMoved = n->FFixedX = n->FFixedY = false;
  for (TSize* s : FSizes.Items()) {
    auto* linear = dynamic_cast<TLinearSize*>(s);
    if (!linear || !linear->IsCorrect()) continue;
    const TPoint n1 = linear->FNode->FPoint, n2 = linear->FNode2->FPoint;
    switch (linear->FKind) {
    case skHorizontal: linear->FNode2->FFixedX = true; break;
    case skVertical: linear->FNode2->FFixedY = true; break;
    default:
      // Example: a dimension from (0,0) to (100,0) differs only in X, so only its second node gets
      // FFixedX.
      if (n1.X != n2.X) linear->FNode2->FFixedX = true;
      if (n1.Y != n2.Y) linear->FNode2->FFixedY = true;
      break;
    }
  }
}

void TConstruction::ChangeUnit(std::uint8_t unit)
{
  if (unit >= UnitCount) throw EError(strings::ErrUnknownUnit + std::to_string(unit));
  TConstParametrs& p = FParametrs;
  if (unit == p.FUnit) return;
  const std::uint8_t from = p.FUnit;
  bool fits = true;
  // The !(…) form also rejects a NaN. A value that fails records the failure and yields 0, so
  // conversion goes on and everything is checked before anything is taken.
  auto convert = [from, unit, &fits](std::int64_t v) -> std::int32_t {
    const double c = std::nearbyint(convertLength(double(v), from, unit));
    if (!(c >= INT32_MIN && c <= INT32_MAX)) {
      fits = false;
      return 0;
    }
    return static_cast<std::int32_t>(c);
  };
  auto convertPoint = [&convert](TPoint q) { return TPoint{convert(q.X), convert(q.Y)}; };

  // Everything is converted into new values first; only when all fit are they taken.
  std::vector<TPoint> nodes, offsets, markers;
  std::vector<std::int32_t> radii;
  // Each vector follows its list's order, so the write-back loops below can pair entries by
  // position.
  for (const TNode* n : FNodes.Items()) nodes.push_back(convertPoint(n->FPoint));
  for (const TSize* s : FSizes.Items()) offsets.push_back(convertPoint(s->FOffset));
  for (const TMarker* m : FMarkers.Items()) markers.push_back(convertPoint(m->FPos));
  for (const TElement* e : FElements.Items())
    if (auto* circle = dynamic_cast<const TCircle*>(e)) radii.push_back(convert(circle->FRadius));
  const std::int32_t width = convert(p.FRegionWidth), height = convert(p.FRegionHeight);
  // The region keeps its corner and its size; its far edges follow from them.
  TRect region{convert(p.FRegion.Left), convert(p.FRegion.Top), 0, 0};
  // In 64 bits, Left + width - 1 can pass INT32_MAX without overflowing while it is checked.
  const std::int64_t right = std::int64_t(region.Left) + width - 1, bottom = std::int64_t(region.Top) + height - 1;
  if (right > INT32_MAX || bottom > INT32_MAX) fits = false;
  // After clamping, the casts are defined even when fits is already false.
  region.Right = static_cast<std::int32_t>(std::clamp<std::int64_t>(right, INT32_MIN, INT32_MAX));
  region.Bottom = static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, INT32_MIN, INT32_MAX));
  // A positive width can round to 0 in a larger unit, which would leave an empty region. That case
  // refuses the change too.
  if (!fits || width <= 0 || height <= 0)
    throw EError(std::string(strings::ErrUnitOutOfRangeStart) + FName + strings::ErrUnitOutOfRangeEnd + "«" +
                 lengthUnit(unit).Name + "»");

  std::size_t i = 0;
  for (TNode* n : FNodes.Items()) n->FPoint = nodes[i++];
  i = 0;
  for (TSize* s : FSizes.Items()) s->FOffset = offsets[i++];
  i = 0;
  for (TMarker* m : FMarkers.Items()) m->FPos = markers[i++];
  i = 0;
  for (TElement* e : FElements.Items()) {
    // i counts only circles, matching the order in which radii was filled.
    if (auto* circle = dynamic_cast<TCircle*>(e)) circle->FRadius = radii[i++];
    // Every source: a record of an old version may hold one its section does not name.
    if (auto* source = dynamic_cast<TSound*>(e)) source->FRange = convertLength(source->FRange, from, unit);
    // Results computed in the old unit no longer fit the drawing.
    if (auto* line = dynamic_cast<TSpectatorLine*>(e)) line->FCalculated = false;
  }
  if (FUnderlay) FUnderlay->ConvertUnit(from, unit);
  p.FRegion = region;
  p.FRegionWidth = width;
  p.FRegionHeight = height;
  p.FUnit = unit;
  p.SetModified(true);
  p.FSizesModified = true;
}

// ---- TConstructionList ----

int TConstructionList::IndexOf(const TConstruction* section) const
{
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == section) return static_cast<int>(i);
  return -1;
}

TConstruction* TConstructionList::AddSection(const std::string& name)
{
  auto section = std::make_unique<TConstruction>();
  // The new section becomes current even though it is only appended afterwards.
  CurrentConstruction = section.get();
  section->FName = name;
  FItems.push_back(std::move(section));
  return FItems.back().get();
}

TConstructionList::TConstructionList() : FSerial(++gSectionSerial) {}

void TConstructionList::DeleteSection(int index)
{
  // The extracted section is discarded, so its destructor clears it and drops it from
  // CurrentConstruction if it was current.
  ExtractSection(index);
}

std::unique_ptr<TConstruction> TConstructionList::ExtractSection(int index)
{
  // The valid range is 0..Count-1; InsertSection alone also accepts Count.
  if (index < 0 || index >= Count()) throw EError(strings::ErrListIndex + std::to_string(index));
  std::unique_ptr<TConstruction> section = std::move(FItems[static_cast<std::size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  return section;
}

void TConstructionList::InsertSection(int index, std::unique_ptr<TConstruction> section)
{
  if (index < 0 || index > Count()) throw EError(strings::ErrListIndex + std::to_string(index));
  FItems.insert(FItems.begin() + index, std::move(section));
}

void TConstructionList::DeleteAll()
{
  // Deleting from the back means the erase never shifts later sections.
  for (int i = Count() - 1; i >= 0; --i) DeleteSection(i);
}

void TConstructionList::EnsureSection()
{
  // An existing first section is only made current; nothing is added.
  if (!FItems.empty())
    CurrentConstruction = FItems.front().get();
  else
    AddSection(strings::UntitledSection);
}

void TConstructionList::ReadFromStream(TBinaryReader& r)
{
  // The old sections are destroyed before the count is read, so a failing read leaves an empty or
  // partial list.
  DeleteAll();
  const std::size_t count = r.CheckCount(r.ReadInt32(), MinSectionRecord, strings::WhatSections);
  for (std::size_t i = 0; i < count; ++i) {
    // Appended before it is read, so a section that fails half-way is still owned and freed.
    r.ChargeModel(sizeof(TConstruction) + sizeof(std::unique_ptr<TConstruction>));
    FItems.push_back(std::make_unique<TConstruction>());
    // After the loop, the last section read stays current.
    CurrentConstruction = FItems.back().get();
    CurrentConstruction->ReadRecord(r);
  }
}

void TConstructionList::WriteToStream(TBinaryWriter& w) const
{
  w.WriteInt32(Count());
  // Each WriteRecord brings its own guard, so the current section is restored after each one.
  for (const auto& section : FItems) section->WriteRecord(w);
}

void useGraphicSections()
{
  // Registration comes before the factory is installed, so sections from the factory can use
  // source settings and underlays.
  registerSourceSettings();
  registerUnderlays();
  setSectionListFactory([]() -> std::unique_ptr<TSectionListBase> { return std::make_unique<TConstructionList>(); });
}

} // namespace sonvela
