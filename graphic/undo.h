// The editor's undo history: entries that take back one editing step on the current section.
#pragma once
#include "core/binary.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sonvela {

class TConstruction;

// One editing step to take back. Entries refer to objects by their positions in the lists
// of the section that was current when they were recorded, and act on that section only:
// the history takes back, in each section, that section's own steps (an entry taken back
// while another section is current is refused with an error, since the positions would name
// unrelated objects there). Steps on the project's list of sections belong to no section
// and are taken back in any.
class TUndoElem {
public:
  TUndoElem();
  virtual ~TUndoElem() = default;
  TUndoElem(const TUndoElem&) = delete;
  TUndoElem& operator=(const TUndoElem&) = delete;

  // Takes back the step on the current section.
  void Undo();
  // Whether the entry may be taken back while `section` is current (none: no section).
  virtual bool AppliesTo(const TConstruction* section) const;
  // A step of one section (not of the list of sections): the history can redo it.
  bool OfSection() const { return FSection != 0; }
  // Memory the entry holds, for the history's budget.
  virtual std::size_t ByteSize() const { return sizeof(*this); }

protected:
  struct TListStep {};
  // A step on the list of sections, recorded whatever section is current.
  explicit TUndoElem(TListStep) : FSection(0) {}
  virtual void DoUndo() = 0;

private:
  std::uint64_t FSection;  // serial of the section; 0 for a step on the list of sections
};

// An entry that keeps a record in memory.
class TStreamUndo : public TUndoElem {
public:
  std::size_t ByteSize() const override { return sizeof(*this) + FStream.capacity(); }

protected:
  Bytes FStream;
};

// The section's markers, restored as a list (deleting one or all of them).
class TUndoMarkers : public TStreamUndo {
public:
  TUndoMarkers();

protected:
  void DoUndo() override;
};

// The source's type and radius of action before they are edited.
class TUndoSoundSettings : public TUndoElem {
public:
  TUndoSoundSettings();

protected:
  void DoUndo() override;

private:
  std::int32_t FIndex;
  bool FMusic;
  double FRange;
};

// The whole body of the current section, restored as a whole.
class TUndoAll : public TStreamUndo {
public:
  TUndoAll();

protected:
  void DoUndo() override;
};

// A just-added element at position FIndex; taking it back deletes the element.
class TUndoInputElem : public TUndoElem {
public:
  explicit TUndoInputElem(std::int32_t index) : FIndex(index) {}
  std::int32_t FIndex;

protected:
  void DoUndo() override;
};

// A just-added dimension at position FIndex; taking it back deletes the dimension.
class TUndoInputSize : public TUndoElem {
public:
  explicit TUndoInputSize(std::int32_t index) : FIndex(index) {}
  std::int32_t FIndex;

protected:
  void DoUndo() override;
};

// The record of the dimension at FIndex before it is dragged.
class TUndoSizePosition : public TStreamUndo {
public:
  explicit TUndoSizePosition(std::int32_t index);
  std::int32_t FIndex;

protected:
  void DoUndo() override;

private:
  std::uint8_t FKind;
};

// The position (and owner) of the node at FNodeIndex before it is moved.
class TUndoNodePosition : public TUndoElem {
public:
  explicit TUndoNodePosition(std::int32_t nodeIndex);
  std::int32_t FNodeIndex;
  std::int32_t FX;
  std::int32_t FY;
  std::int32_t FOwnerIndex;

protected:
  void DoUndo() override;
};

// A bounded stack of entries, the oldest first; owns them. Bounded twice: at most 50
// entries (and 50 steps to redo), and at most a byte budget of memory shared by the entries
// and the steps to redo (the larger of BudgetFloor and eight times the largest entry held,
// so that even the snapshots of a very large section leave eight steps); the farthest
// entries go first, the newest always stays.
class TUndoList {
public:
  static constexpr int MaxEntries = 50;
  static constexpr std::size_t DefaultBudgetFloor = std::size_t(512) << 20;
  static constexpr std::size_t LargestEntryFactor = 8;

  // Appends the entry, dropping the oldest while the list is too full or too large. A new
  // step: what was taken back can no longer be redone.
  void Add(std::unique_ptr<TUndoElem> entry);
  // Takes back the newest entry of the current section (or of the list of sections) and
  // destroys it; nothing when there is none, also with no section current. An entry that
  // fails when taken back (it no longer fits its section) leaves the list all the same.
  // A step of a section taken back can be redone: the section as it was after the step is
  // kept (whole) for Redo.
  void Undo();
  // Takes back the newest entry as Undo does, leaving nothing to redo: a step that did not
  // come about.
  void Rollback();
  // Whether Undo has an entry to take back in the current section.
  bool CanUndo() const;
  // Makes the newest step taken back in the current section again (and takes it back
  // anew on Undo); nothing when there is none.
  void Redo();
  bool CanRedo() const;
  int RedoCount() const { return static_cast<int>(FRedo.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear()
  {
    FItems.clear();
    FRedo.clear();
    FBytes = 0;
  }
  // Memory held by the entries and the steps to redo.
  std::size_t ByteSize() const { return FBytes; }
  void SetBudgetFloor(std::size_t bytes) { FBudgetFloor = bytes; }

private:
  // Appends without touching the steps to redo.
  void Push(std::unique_ptr<TUndoElem> entry);
  void dropRedo();
  // Brings both lists within the bounds after `grown` gained an entry.
  void Fit(std::vector<std::unique_ptr<TUndoElem>>& grown, std::vector<std::unique_ptr<TUndoElem>>& other);
  // Takes the newest entry of the current section out of list; null when there is none.
  static std::unique_ptr<TUndoElem> TakeNewest(std::vector<std::unique_ptr<TUndoElem>>& list);
  void TakeBack(bool redoable);

  std::vector<std::unique_ptr<TUndoElem>> FItems;
  // Snapshots of sections after the steps taken back, the newest last.
  std::vector<std::unique_ptr<TUndoElem>> FRedo;
  std::size_t FBytes = 0;
  std::size_t FBudgetFloor = DefaultBudgetFloor;
};

// The one history of the program run.
TUndoList& undoHistory();

} // namespace sonvela
