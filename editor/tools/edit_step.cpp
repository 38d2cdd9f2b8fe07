// The editing-step helper.
#include "editor/tools/edit_step.h"

#include "graphic/const_view.h"
#include "editor/tools/shell.h"
#include "graphic/construction.h"
#include "graphic/live_results.h"

namespace sonvela {

namespace {

void markModified(TStepKind Kind)
{
  ProjectChanged = true;
  if (CurrentConstruction == nullptr) return;
  if (Kind == TStepKind::Sizes)
    CurrentConstruction->FParametrs.FSizesModified = true;
  else
    CurrentConstruction->FParametrs.SetModified(true);
}

void invalidate() noexcept
{
  // The drawing changed: live results are calculated again before the next paint.
  resultsCache().MarkStale();
  if (ConstView == nullptr) return;
  try {
    ConstView->Invalidate();
  } catch (...) {
  }
}

} // namespace

TEditStep::TEditStep(std::unique_ptr<TUndoElem> Entry, TStepKind Kind) : FKind(Kind)
{
  undoHistory().Add(std::move(Entry));
  FDepth = undoHistory().Count();
}

void TEditStep::Commit()
{
  FCommitted = true;
  markModified(FKind);
}

TEditStep::~TEditStep()
{
  if (!FCommitted && undoHistory().Count() == FDepth) {
    try {
      undoHistory().Rollback();
    } catch (...) {
      // The entry has left the history; what it could not restore stays as it is.
    }
  }
  invalidate();
}

int PendingInputPoints = 0;

bool CanUndoNow()
{
  return PendingInputPoints > 0 || undoHistory().CanUndo();
}

bool CanRedoNow()
{
  // While a line is entered its points come first; redo waits for the line to end.
  return PendingInputPoints == 0 && undoHistory().CanRedo();
}

void RecordStep(std::unique_ptr<TUndoElem> Entry, TStepKind Kind)
{
  undoHistory().Add(std::move(Entry));
  markModified(Kind);
  invalidate();
}

} // namespace sonvela
