// The editor's undo history.
#include "graphic/undo.h"

#include "core/errors.h"
#include "graphic/construction.h"
#include "graphic/source_settings.h"
#include "graphic/strings.h"
#include "graphic/underlay.h"

#include <algorithm>
#include <string>

namespace sonvela {

namespace {

TConstruction& current()
{
  SONVELA_ASSERT(CurrentConstruction != nullptr);
  return *CurrentConstruction;
}

void checkIndex(std::int32_t index, int count)
{
  if (index < 0 || index >= count) throw EError(strings::ErrListIndex + std::to_string(index));
}

} // namespace

TUndoElem::TUndoElem() : FSection(current().FSerial) {}

bool TUndoElem::AppliesTo(const TConstruction* section) const
{
  return FSection == 0 || (section != nullptr && section->FSerial == FSection);
}

void TUndoElem::Undo()
{
  if (!AppliesTo(CurrentConstruction)) throw EError(strings::ErrUndoOtherSection);
  DoUndo();
}

namespace {

// A snapshot held at its exact size: it is measured first, so that the buffer never grows
// by doubling (fifty snapshots of a large section would otherwise hold up to twice their
// bytes, and the copy at every growth would double the peak of making one).
template <class F>
Bytes exactRecord(F&& write)
{
  std::size_t size = 0;
  {
    TBinaryWriter counter([&size](std::span<const std::uint8_t> b) { size += b.size(); });
    write(counter);
    counter.Flush();
  }
  Bytes out;
  out.reserve(size);
  TBinaryWriter w([&out](std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); });
  write(w);
  w.Flush();
  return out;
}

} // namespace

TUndoAll::TUndoAll()
{
  TConstruction& c = current();
  FStream = exactRecord([&c](TBinaryWriter& w) {
    c.WriteBody(w);
    // The source's type and radius are no part of the section record.
    writeSectionSourceSettings(c, w);
    // Nor is the underlay, which a change of unit moves with the drawing.
    writeUnderlayPlacement(c, w);
  });
}

void TUndoAll::DoUndo()
{
  // The scale belongs to the view showing the section, not to the step taken back.
  TConstruction& c = current();
  const std::int32_t scale = c.FParametrs.FScale;
  TBinaryReader r(FStream);
  c.ReadBody(r, CurrentFormatVersion);
  readSectionSourceSettings(c, r);
  readUnderlayPlacement(c, r);
  c.FParametrs.FScale = scale;
}

void TUndoInputElem::DoUndo()
{
  current().FElements.Delete(FIndex);
}

void TUndoInputSize::DoUndo()
{
  current().FSizes.Delete(FIndex);
}

TUndoSizePosition::TUndoSizePosition(std::int32_t index) : FIndex(index)
{
  const TSizeList& sizes = current().FSizes;
  checkIndex(index, sizes.Count());
  FKind = sizes[index]->GetKind();
  TBinaryWriter w;
  sizes[index]->SaveToStream(w);
  FStream = std::move(w.Data());
}

void TUndoSizePosition::DoUndo()
{
  const TSizeList& sizes = current().FSizes;
  checkIndex(FIndex, sizes.Count());
  TSize* size = sizes[FIndex];
  if (size->GetKind() != FKind) throw EError(strings::ErrListIndex + std::to_string(FIndex));
  TBinaryReader r(FStream);
  size->LoadFromStream(r);
}

TUndoNodePosition::TUndoNodePosition(std::int32_t nodeIndex) : FNodeIndex(nodeIndex)
{
  TConstruction& c = current();
  checkIndex(nodeIndex, c.FNodes.Count());
  const TNode* node = c.FNodes[nodeIndex];
  FX = node->FPoint.X;
  FY = node->FPoint.Y;
  FOwnerIndex = c.FElements.IndexOf(node->FOwner);
}

void TUndoNodePosition::DoUndo()
{
  TConstruction& c = current();
  checkIndex(FNodeIndex, c.FNodes.Count());
  checkIndex(FOwnerIndex, c.FElements.Count());
  TNode* node = c.FNodes[FNodeIndex];
  // A node's owner never changes; an entry naming another owner belongs to other objects.
  if (node->FOwner != c.FElements[FOwnerIndex]) throw EError(strings::ErrListIndex + std::to_string(FOwnerIndex));
  node->FPoint = {FX, FY};
}

TUndoMarkers::TUndoMarkers()
{
  TConstruction& c = current();
  TBinaryWriter w;
  c.FMarkers.WriteToStream(w, c.FElements);
  FStream = std::move(w.Data());
  FStream.shrink_to_fit();
}

void TUndoMarkers::DoUndo()
{
  TConstruction& c = current();
  TBinaryReader r(FStream);
  c.FMarkers.Clear();
  c.FMarkers.ReadFromStream(r, c.FElements);
}

TUndoSoundSettings::TUndoSoundSettings()
{
  TConstruction& c = current();
  SONVELA_ASSERT(c.FElements.FSound != nullptr);
  FIndex = c.FElements.IndexOf(c.FElements.FSound);
  FMusic = c.FElements.FSound->FMusic;
  FRange = c.FElements.FSound->FRange;
}

void TUndoSoundSettings::DoUndo()
{
  TConstruction& c = current();
  checkIndex(FIndex, c.FElements.Count());
  auto* sound = dynamic_cast<TSound*>(c.FElements[FIndex]);
  if (sound == nullptr) throw EError(strings::ErrListIndex + std::to_string(FIndex));
  sound->FMusic = FMusic;
  sound->FRange = FRange;
}

void TUndoList::Add(std::unique_ptr<TUndoElem> entry)
{
  dropRedo();
  Push(std::move(entry));
}

void TUndoList::dropRedo()
{
  for (const auto& e : FRedo) FBytes -= e->ByteSize();
  FRedo.clear();
}

void TUndoList::Push(std::unique_ptr<TUndoElem> entry)
{
  FBytes += entry->ByteSize();
  FItems.push_back(std::move(entry));
  Fit(FItems, FRedo);
}

void TUndoList::Fit(std::vector<std::unique_ptr<TUndoElem>>& grown, std::vector<std::unique_ptr<TUndoElem>>& other)
{
  // Steps to take back and steps to make again share one budget. The list that just grew
  // gives up its farthest entries first (the oldest step, or the step to redo last), the
  // other one only when that one is down to its newest.
  std::size_t largest = 0;
  for (const auto* list : {&FItems, &FRedo})
    for (const auto& e : *list) largest = std::max(largest, e->ByteSize());
  const std::size_t budget = std::max(FBudgetFloor, LargestEntryFactor * largest);
  auto dropOldest = [this](std::vector<std::unique_ptr<TUndoElem>>& list) {
    FBytes -= list.front()->ByteSize();
    list.erase(list.begin());
  };
  for (auto* list : {&grown, &other})
    while (static_cast<int>(list->size()) > MaxEntries) dropOldest(*list);
  while (FBytes > budget) {
    if (grown.size() > 1)
      dropOldest(grown);
    else if (!other.empty())
      dropOldest(other);
    else
      break;
  }
}

std::unique_ptr<TUndoElem> TUndoList::TakeNewest(std::vector<std::unique_ptr<TUndoElem>>& list)
{
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (!(*it)->AppliesTo(CurrentConstruction)) continue;
    std::unique_ptr<TUndoElem> entry = std::move(*it);
    list.erase(std::next(it).base());
    return entry;
  }
  return nullptr;
}

bool TUndoList::CanUndo() const
{
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    if ((*it)->AppliesTo(CurrentConstruction)) return true;
  return false;
}

bool TUndoList::CanRedo() const
{
  for (auto it = FRedo.rbegin(); it != FRedo.rend(); ++it)
    if ((*it)->AppliesTo(CurrentConstruction)) return true;
  return false;
}

void TUndoList::Undo()
{
  TakeBack(true);
}

void TUndoList::Rollback()
{
  TakeBack(false);
}

void TUndoList::TakeBack(bool redoable)
{
  std::unique_ptr<TUndoElem> entry = TakeNewest(FItems);
  if (!entry) return;
  FBytes -= entry->ByteSize();
  // The section as the step left it, to make the step again.
  std::unique_ptr<TUndoElem> after;
  if (redoable && entry->OfSection() && CurrentConstruction != nullptr) after = std::make_unique<TUndoAll>();
  entry->Undo();
  if (after) {
    FBytes += after->ByteSize();
    FRedo.push_back(std::move(after));
    Fit(FRedo, FItems);
  } else if (redoable) {
    // A step on the list of sections cannot be made again: the steps taken back before it
    // would then be redone out of order.
    dropRedo();
  }
}

void TUndoList::Redo()
{
  std::unique_ptr<TUndoElem> after = TakeNewest(FRedo);
  if (!after) return;
  FBytes -= after->ByteSize();
  // Taken back anew by Undo, and redone again after that.
  auto before = std::make_unique<TUndoAll>();
  after->Undo();
  Push(std::move(before));
}

TUndoList& undoHistory()
{
  static TUndoList history;
  return history;
}

} // namespace sonvela
