// The one choke point of an editing step: undo entry, modification mark, repaint.
#pragma once
#include "graphic/undo.h"

#include <memory>

namespace sonvela {

// Which modification mark of the current section a step sets.
enum class TStepKind { Elements, Sizes };

// An editing step whose entry is recorded before the change (a snapshot, a position). When
// the scope ends without Commit (an exception, or a check that failed) the entry is taken
// back at once, so a change is never left half-applied. The view is repainted either way.
class TEditStep {
public:
  explicit TEditStep(std::unique_ptr<TUndoElem> Entry, TStepKind Kind = TStepKind::Elements);
  ~TEditStep();
  TEditStep(const TEditStep&) = delete;
  TEditStep& operator=(const TEditStep&) = delete;

  // The change stands: the section is marked modified.
  void Commit();

private:
  TStepKind FKind;
  bool FCommitted = false;
  int FDepth;  // history size with the entry recorded
};

// A step whose entry can only be made after the change (the position of a new element or
// dimension): records it, marks the section and repaints.
void RecordStep(std::unique_ptr<TUndoElem> Entry, TStepKind Kind = TStepKind::Elements);

// Points of a line being entered, which "Откат" takes back one by one before any step.
extern int PendingInputPoints;
// Whether "Откат" has something to take back now: a point of a line being entered, or a
// step of the current section (or of the list of sections). The window enables the
// command by it.
bool CanUndoNow();
// Whether "Повтор" has a step taken back to make again in the current section.
bool CanRedoNow();

} // namespace sonvela
