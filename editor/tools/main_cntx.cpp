// The editor's root context, mode loop, window commands and section list commands.
#include "editor/tools/main_cntx.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/modes.h"
#include "editor/tools/pointing.h"
#include "editor/tools/strings.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/live_results.h"
#include "graphic/strings.h"
#include "graphic/undo.h"

#include <algorithm>
#include <deque>

namespace sonvela {

TMainCNTX* MainCNTX = nullptr;

namespace {

// Commands waiting for the mode loop, oldest first.
std::deque<std::function<void()>> gBetweenModes;

void invalidateView()
{
  if (ConstView != nullptr) ConstView->Invalidate();
}

// Makes the window and the view for one run and takes them down, view first, whatever way
// the run ends.
class TEditorPartsScope {
public:
  explicit TEditorPartsScope(const TEditorFactory& Factory) : FParts(Factory())
  {
    SONVELA_ASSERT(FParts.Window && FParts.View);
    EditorShell = FParts.Window.get();
    ConstView = FParts.View.get();
  }
  ~TEditorPartsScope()
  {
    ConstView = nullptr;
    FParts.View.reset();
    EditorShell = nullptr;
    FParts.Window.reset();
  }
  TEditorPartsScope(const TEditorPartsScope&) = delete;
  TEditorPartsScope& operator=(const TEditorPartsScope&) = delete;

private:
  TEditorParts FParts;
};

// Runs Body; whatever way it ends, Cleanup runs after it.
template <class B, class C>
void protectedRun(B&& Body, C&& Cleanup)
{
  try {
    Body();
  } catch (...) {
    Cleanup();
    throw;
  }
  Cleanup();
}

} // namespace

// ---- root context ----

TMainCNTX::TMainCNTX()
{
  SetEvent(TCNTXEvent::Paint, &TMainCNTX::PaintBackground);
}

void TMainCNTX::PaintBackground()
{
  if (ConstView != nullptr) ConstView->ClearBackground();
}

void TMainCNTX::Run(const TEditorFactory& Factory)
{
  TEditorPartsScope parts(Factory);
  TDrawCoordCNTX coord;
  coord.InsertBelow(this);
  TNetProectorCNTX grid;
  grid.InsertAbove(this);
  shell().RefreshSectionList();
  // The section the editor opens on is the one the list shows chosen.
  for (int i = 0; EditorSections != nullptr && i < EditorSections->Count(); ++i)
    if ((*EditorSections)[i] == CurrentConstruction) shell().SelectSection(i);
  protectedRun(
      [this] {
        ResetRezim();
        if (CurrentConstruction != nullptr) CurrentConstruction->FParametrs.FSnapOrigin = true;
        shell().ShowEditor();
        shell().LayoutPanels();
        AutoScaleReported();
        ResetActions();
        shell().ShowToolBar(TToolBar::RezimBar, true);
        for (;;) {
          try {
            RunCNTX<TEditComplexCNTX>();
          } catch (const ERezim&) {
          } catch (const EUndo&) {
            UndoStep();
          } catch (const ERedo&) {
            RedoStep();
          } catch (const ESetRegionSize&) {
            shell().ShowRegionSizeDialog();
          } catch (const EQuit&) {
            break;
          }
        }
      },
      [] {
        try {
          shell().CloseHelpWindows();
        } catch (...) {
          // Help windows left open are no reason to keep the editor.
        }
      });
  // The observers, the view and the window go in reverse order of their making.
}

// ---- mode loop ----

void TEditComplexCNTX::Execute()
{
  shell().ShowToolBar(TToolBar::EditComplexBar, true);
  protectedRun(
      [this] {
        for (;;) {
          ApplyQueuedCommands();
          if (EditorSections == nullptr || EditorSections->Count() == 0 || CurrentConstruction == nullptr)
            RezimAction = TAction::AcNone;
          for (TAction mode : {TAction::AcEditConst, TAction::AcEditSize, TAction::AcCalc})
            shell().SetActionChecked(mode, RezimAction == mode);
          shell().LayoutPanels();
          try {
            switch (RezimAction) {
            case TAction::AcNone: RunCNTX<TEditEmptyCNTX>(); break;
            case TAction::AcEditConst: RunCNTX<TEditConstCNTX>(); break;
            case TAction::AcEditSize: RunCNTX<TEditSizeCNTX>(); break;
            case TAction::AcCalc: RunCNTX<TCalcConstCNTX>(); break;
            default: SONVELA_ASSERT(false && "unknown mode");
            }
          } catch (const ERezim&) {
          } catch (const EUndo&) {
            UndoStep();
          } catch (const ERedo&) {
            RedoStep();
          }
        }
      },
      [] { shell().ShowToolBar(TToolBar::EditComplexBar, false); });
}

void StartEditor(TConstructionList& Sections, const TEditorFactory& Factory)
{
  Sections.EnsureSection();
  gBetweenModes.clear();
  WithdrawQuit();
  EditorSections = &Sections;
  auto root = std::make_unique<TMainCNTX>();
  root->InsertBelow(nullptr);
  MainCNTX = root.get();
  protectedRun([&] { root->Run(Factory); },
               [&] {
                 MainCNTX = nullptr;
                 root.reset();
                 EditorSections = nullptr;
                 gBetweenModes.clear();
                 // An event stored but never raised belongs to the editor that has ended.
                 PendingEvent.reset();
                 WithdrawQuit();
               });
}

// ---- window commands ----

namespace {

void toggleChoice(TAction& Choice, TAction Action)
{
  Choice = Choice == Action ? TAction::AcNone : Action;
}

} // namespace

void AcRezimExecute(TAction Action)
{
  toggleChoice(RezimAction, Action);
  // The mode loop shows the choice on its buttons when it starts the mode.
  CNTXExceptionHook(ERezim());
}

void AcEditConstExecute(TAction Action)
{
  toggleChoice(EditConstAction, Action);
  CNTXExceptionHook(EEditConst());
}

void AcEditSizeExecute(TAction Action)
{
  toggleChoice(EditSizeAction, Action);
  CNTXExceptionHook(EEditSize());
}

void AcFieldExecute(TAction Action)
{
  toggleChoice(FieldAction, Action);
  CNTXExceptionHook(EField());
}

void AcUndoExecute()
{
  CNTXExceptionHook(EUndo());
}

void AcRedoExecute()
{
  // Nothing to redo, or a line half entered: the running tool goes on undisturbed.
  if (!CanRedoNow()) return;
  CNTXExceptionHook(ERedo());
}

void AcRegionSizeExecute()
{
  CNTXExceptionHook(ESetRegionSize());
}

void AcQuitExecute()
{
  CNTXExceptionHook(EQuit());
}

void ResetRezim()
{
  RezimAction = TAction::AcNone;
  shell().ReleaseButtons(TToolBar::EditComplexBar);
}

void ResetSizeTool()
{
  EditSizeAction = TAction::AcNone;
  shell().ReleaseButtons(TToolBar::EditSizeBar);
}

namespace {

// What the view's pixel size follows: a step that changes it (a region or unit taken back or
// made again) needs the view's mapping worked out anew, or the drawing is shown stretched.
struct TRegionShown {
  std::uint8_t Unit = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend bool operator==(const TRegionShown&, const TRegionShown&) = default;
};

TRegionShown regionShown()
{
  if (CurrentConstruction == nullptr) return {};
  const TConstParametrs& p = CurrentConstruction->FParametrs;
  return {p.FUnit, p.FRegionWidth, p.FRegionHeight};
}

} // namespace

void UndoStep()
{
  // Nothing of the current section (or no section at all): nothing happens. Entries of
  // other sections wait for their own.
  if (!undoHistory().CanUndo()) return;
  resultsCache().MarkStale();
  ProjectChanged = true;
  const TConstruction* section = CurrentConstruction;
  const TRegionShown shown = regionShown();
  try {
    undoHistory().Undo();
  } catch (const EError& e) {
    // An entry that no longer fits its section: it is gone from the history, the drawing is
    // as it was, and the user is told.
    shell().ShowError(std::string(strings::ErrUndoFailed) + e.what());
  }
  // A step on the list of sections (or a unit taken back) changes what the view shows.
  if (EditorSections != nullptr) {
    shell().RefreshSectionList();
    for (int i = 0; i < EditorSections->Count(); ++i)
      if ((*EditorSections)[i] == CurrentConstruction) shell().SelectSection(i);
  }
  if (CurrentConstruction != section || regionShown() != shown) ShowCurrentSection();
  invalidateView();
}

void RedoStep()
{
  if (!undoHistory().CanRedo()) return;
  resultsCache().MarkStale();
  ProjectChanged = true;
  const TRegionShown shown = regionShown();
  try {
    undoHistory().Redo();
    if (CurrentConstruction != nullptr) CurrentConstruction->FParametrs.SetModified(true);
  } catch (const EError& e) {
    shell().ShowError(std::string(strings::ErrUndoFailed) + e.what());
  }
  if (regionShown() != shown) ShowCurrentSection();
  invalidateView();
}

// ---- section list ----

void QueueBetweenModes(std::function<void()> Command)
{
  gBetweenModes.push_back(std::move(Command));
  // Ends the running mode (and every tool inside it); RezimAction stays, so the same mode
  // starts again after the command.
  CNTXExceptionHook(ERezim());
}

void SectionSelectCommand(int Index)
{
  QueueBetweenModes([Index] {
    if (EditorSections == nullptr || Index < 0 || Index >= EditorSections->Count()) return;
    CurrentConstruction = (*EditorSections)[Index];
    shell().SelectSection(Index);
    ShowCurrentSection();
  });
}

void SectionAddCommand(const std::string& Name)
{
  if (Name.empty()) return;
  QueueBetweenModes([Name] {
    if (EditorSections == nullptr) return;
    ProjectChanged = true;
    EditorSections->AddSection(Name);
    shell().RefreshSectionList();
    // The list marks the section shown, the new one, whatever other section shares its name.
    for (int i = 0; i < EditorSections->Count(); ++i)
      if ((*EditorSections)[i] == CurrentConstruction) shell().SelectSection(i);
    ShowCurrentSection();
  });
}

namespace {

// A deleted section, kept whole (its own undo steps stay valid with it) until it is put back.
class TUndoDeleteSection : public TUndoElem {
public:
  TUndoDeleteSection(int Index, std::unique_ptr<TConstruction> Section)
    : TUndoElem(TListStep{}), FListSerial(EditorSections->FSerial), FIndex(Index), FSection(std::move(Section))
  {
  }
  bool AppliesTo(const TConstruction*) const override
  {
    return EditorSections != nullptr && EditorSections->FSerial == FListSerial;
  }
  std::size_t ByteSize() const override
  {
    // What the section's objects take, roughly: its record is not written for the estimate.
    const TConstruction& c = *FSection;
    return sizeof(*this) + sizeof(TConstruction) + std::size_t(c.FNodes.Count()) * 48 +
           std::size_t(c.FElements.Count()) * 96 + std::size_t(c.FSizes.Count()) * 96 +
           std::size_t(c.FMarkers.Count()) * 64;
  }

protected:
  void DoUndo() override
  {
    const int at = std::min(FIndex, EditorSections->Count());
    TConstruction* section = FSection.get();
    EditorSections->InsertSection(at, std::move(FSection));
    CurrentConstruction = section;
  }

private:
  std::uint64_t FListSerial;
  int FIndex;
  std::unique_ptr<TConstruction> FSection;
};

} // namespace

void SectionDeleteCommand(int Index)
{
  if (EditorSections == nullptr || Index < 0 || Index >= EditorSections->Count()) return;
  if (!shell().AskYesNo(std::string(strings::AskDelSectionStart) + (*EditorSections)[Index]->FName + strings::AskDelSectionEnd))
    return;
  QueueBetweenModes([Index] {
    if (EditorSections == nullptr || Index < 0 || Index >= EditorSections->Count()) return;
    ProjectChanged = true;
    const bool wasCurrent = (*EditorSections)[Index] == CurrentConstruction;
    if (wasCurrent) CurrentConstruction = nullptr;
    // "Откат" puts it back, in any section.
    undoHistory().Add(std::make_unique<TUndoDeleteSection>(Index, EditorSections->ExtractSection(Index)));
    const int n = EditorSections->Count();
    if (n == 0) {
      // The editor stays open on an empty list: no mode, no tool, a white drawing.
      CurrentConstruction = nullptr;
      EditConstAction = TAction::AcNone;
      RezimAction = TAction::AcNone;
      shell().RefreshSectionList();
      ShowCurrentSection();
      return;
    }
    const int next = std::min(Index, n - 1);
    CurrentConstruction = (*EditorSections)[next];
    shell().RefreshSectionList();
    shell().SelectSection(next);
    ShowCurrentSection();
  });
}

void SectionRenameCommand(int Index, const std::string& Name)
{
  if (EditorSections == nullptr || Index < 0 || Index >= EditorSections->Count()) return;
  if ((*EditorSections)[Index]->FName != Name) ProjectChanged = true;
  (*EditorSections)[Index]->FName = Name;
  shell().RefreshSectionList();
  // The current section stays shown selected: a list without a selected row would make its
  // first row current as soon as it gets the focus.
  for (int i = 0; i < EditorSections->Count(); ++i)
    if ((*EditorSections)[i] == CurrentConstruction) shell().SelectSection(i);
}

std::string ProposedSectionName()
{
  // "Разрез 1", "Разрез 2", ...: the first that no section has.
  for (int n = 1;; ++n) {
    const std::string name = std::string(strings::SectionNameProposed) + " " + std::to_string(n);
    bool taken = false;
    for (int i = 0; EditorSections != nullptr && i < EditorSections->Count() && !taken; ++i)
      taken = (*EditorSections)[i]->FName == name;
    if (!taken) return name;
  }
}

void ApplyQueuedCommands()
{
  while (!gBetweenModes.empty()) {
    auto command = std::move(gBetweenModes.front());
    gBetweenModes.pop_front();
    command();
  }
}

void ShowCurrentSection()
{
  if (ConstView == nullptr) return;
  if (CurrentConstruction == nullptr) {
    ConstView->UpdateScale();
    ConstView->Invalidate();
    return;
  }
  TConstParametrs& p = CurrentConstruction->FParametrs;
  p.FSnapOrigin = true;
  const auto* found = std::find(ScaleDenominators.begin(), ScaleDenominators.end(), p.FScale);
  if (found != ScaleDenominators.end()) {
    ConstView->SetScaleIndex(static_cast<int>(found - ScaleDenominators.begin()));
  } else {
    AutoScaleReported();
  }
  ConstView->Invalidate();
}

// ---- scale and region ----

void AutoScaleReported()
{
  try {
    constView().AutoScale();
  } catch (const EAutoScale& e) {
    shell().ShowError(e.what());
  }
}

void RegionAutoSize()
{
  if (CurrentConstruction == nullptr) return;
  TConstParametrs& p = CurrentConstruction->FParametrs;
  const TRect b = p.GetBounds();
  const std::int32_t w =
      b.Left < b.Right ? roundToInt((double(b.Right) - double(b.Left)) * 1.1) : EmptyRegionWidth;
  const std::int32_t h =
      b.Top < b.Bottom ? roundToInt((double(b.Bottom) - double(b.Top)) * 1.1) : EmptyRegionHeight;
  TEditStep step(std::make_unique<TUndoAll>());
  p.SetRegionSize(w, h, ConstView != nullptr ? ConstView->FGridStep : 0);
  // The paint box follows the region at once, the scale stays: the drawing is never shown
  // stretched (even when the dialog is then cancelled).
  if (ConstView != nullptr) ConstView->UpdateScale();
  step.Commit();
}

bool RegionFitsView(std::uint8_t Unit, double Width, double Height)
{
  if (ConstView == nullptr) return true;
  const double inches = unitMillimetres(Unit) / 1000 / 25.4;
  return ConstView->AutoScaleIndex(Width * inches, Height * inches) >= 0;
}

bool ApplyRegionSize(std::uint8_t Unit, std::int32_t Width, std::int32_t Height)
{
  if (CurrentConstruction == nullptr) return false;
  TConstruction& c = *CurrentConstruction;
  const std::int32_t grid = ConstView != nullptr ? ConstView->FGridStep : 0;
  if (Unit == c.FParametrs.FUnit) {
    // The same unit and a region that comes out as it is: no step, and the redo stays.
    TConstParametrs& p = c.FParametrs;
    const TConstParametrs before = p;
    auto restore = [&p, &before] {
      p.FRegion = before.FRegion;
      p.FRegionWidth = before.FRegionWidth;
      p.FRegionHeight = before.FRegionHeight;
      p.FModified = before.FModified;
    };
    bool same = false;
    try {
      p.SetRegionSize(Width, Height, grid);
      same = p.FRegion == before.FRegion && p.FRegionWidth == before.FRegionWidth &&
             p.FRegionHeight == before.FRegionHeight;
    } catch (...) {
      restore();
      throw;
    }
    restore();
    if (same) return true;
  }
  if (!RegionFitsView(Unit, Width, Height)) {
    shell().ShowError(strings::AutoScaleRegionTooLarge);
    return false;
  }
  {
    // Another unit keeps the drawing's real size (its coordinates are converted); unit and
    // region are one step. A conversion that does not fit is refused before any change.
    TEditStep step(std::make_unique<TUndoAll>());
    c.ChangeUnit(Unit);
    c.FParametrs.SetRegionSize(Width, Height, grid);
    step.Commit();
  }
  ProjectChanged = true;
  AutoScaleReported();
  invalidateView();
  return true;
}

} // namespace sonvela
