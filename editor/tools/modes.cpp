// The mode contexts: set-up and clean-up of each mode and the turn loop over its tools.
#include "editor/tools/modes.h"

#include "core/errors.h"
#include "editor/tools/actions.h"
#include "editor/tools/const_tools.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/field_tools.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/live_tools.h"
#include "editor/tools/result_tools.h"
#include "editor/tools/selection.h"
#include "editor/tools/size_tools.h"
#include "editor/tools/pointing.h"
#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
#include "editor/tools/tilt_tool.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"

namespace sonvela {

namespace {

// Grid and snapping go on and off together.
void setGrid(bool On)
{
  if (ConstView == nullptr) return;
  ConstView->FGridVisible = On;
  ConstView->FSnapToGrid = On;
}

// What every mode sets up on entry and takes down on every way out: the section painter
// directly below the mode, the mode's tool bar, the grid.
class TModeScope {
public:
  TModeScope(TCNTX* Mode, TToolBar Bar, bool Grid) : FBar(Bar)
  {
    if (ConstView != nullptr) ConstView->Invalidate();
    FPainter.InsertBelow(Mode);
    setGrid(Grid);
    shell().ShowToolBar(FBar, true);
    // A mode started again (after an undo, a redo, another section) shows its snaps at once,
    // not only once the pointer moves.
    if (Grid) ShowSnapSwitches();
  }
  ~TModeScope()
  {
    shell().ShowToolBar(FBar, false);
    // The snaps go with the grid: their panel does not keep what this mode showed.
    shell().SetPanelText(TPanel::SnapPanel, "");
    setGrid(false);
    if (ConstView != nullptr) ConstView->Invalidate();
  }
  TModeScope(const TModeScope&) = delete;
  TModeScope& operator=(const TModeScope&) = delete;

private:
  TToolBar FBar;
  TDrawConstCNTX FPainter;
};

} // namespace

namespace {

// One tool of a mode: the action that chooses it, its context, the hot-help topic shown as
// its turn starts (none: the tool shows its own) and whether its button is held down while
// it runs. A new tool is its class
// and one row.
struct TModeTool {
  TAction Action;
  TExecuteCNTXClass Context;
  const char* HotHelp;
  bool Button;
};

const TModeTool ConstTools[] = {
    {TAction::AcNone, CNTXClass<TEmptyCNTX>(), strings::HotHelpChooseEditConstRezim, false},
    {TAction::AcInputSound, CNTXClass<TInputSoundCNTX>(), strings::HotHelpSoundSrc, true},
    {TAction::AcInputPolyline, CNTXClass<TInputPolylineCNTX>(), strings::HotHelpBuilding, true},
    {TAction::AcInputPoglot, CNTXClass<TInputPoglotWallCNTX>(), strings::HotHelpPoglot, true},
    {TAction::AcInputSpectatorLine, CNTXClass<TInputSpectatorLine>(), strings::HotHelpChear, true},
    {TAction::AcDelElem, CNTXClass<TDelElementCNTX>(), strings::HotHelpDelElem, true},
    {TAction::AcNewNode, CNTXClass<TNewNodeCNTX>(), strings::HotHelpInsVertex, true},
    {TAction::AcMoveNode, CNTXClass<TMoveNodeCNTX>(), strings::HotHelpMovVertex, true},
    {TAction::AcRemoveNode, CNTXClass<TRemoveNodeCNTX>(), strings::HotHelpDelVertex, true},
    {TAction::AcSelect, CNTXClass<TSelectCNTX>(), strings::HotHelpSelection, true},
    {TAction::AcMoveSelection, CNTXClass<TMoveSelectionCNTX>(), strings::HotHelpSelection, true},
    {TAction::AcCopySelection, CNTXClass<TCopySelectionCNTX>(), strings::HotHelpSelection, true},
    {TAction::AcMirrorSelection, CNTXClass<TMirrorSelectionCNTX>(), strings::HotHelpSelection, true},
};

// The dimension mode's tools; each shows its own topic once it runs.
const TModeTool SizeTools[] = {
    {TAction::AcNone, CNTXClass<TEmptyCNTX>(), strings::HotHelpChooseEditSizeRezim, false},
    {TAction::AcInputLinearSize, CNTXClass<TInputSizeCNTX>(), nullptr, true},
    {TAction::AcDelSize, CNTXClass<TDelSizeCNTX>(), nullptr, true},
    {TAction::AcDragSize, CNTXClass<TDragSizeCNTX>(), nullptr, true},
    {TAction::AcValueSize, CNTXClass<TValueSizeCNTX>(), nullptr, true},
};

// The calculation mode's marker tools; each shows its own topic once it runs. Deleting all
// markers is a question, not a tool (the mode loop asks it).
const TModeTool FieldTools[] = {
    {TAction::AcNone, CNTXClass<TResultHoverCNTX>(), strings::HotHelpResult, false},
    {TAction::AcInputMarker, CNTXClass<TInputMarkerCNTX>(), strings::HotHelpResult, true},
    {TAction::AcDelMarker, CNTXClass<TDelMarkerCNTX>(), strings::HotHelpResult, true},
    {TAction::AcTiltReflector, CNTXClass<TTiltReflectorCNTX>(), strings::HotHelpTiltReflector, true},
};

template <std::size_t N>
const TModeTool& modeTool(const TModeTool (&Tools)[N], TAction Action)
{
  for (const TModeTool& t : Tools)
    if (t.Action == Action) return t;
  SONVELA_ASSERT(false && "tool without a context");
  return Tools[0];
}

// A tool's button is down exactly while the tool runs (a tool that ends by itself, or that is
// left for another, leaves it up).
class TToolButton {
public:
  explicit TToolButton(const TModeTool& Tool) : FTool(Tool)
  {
    if (FTool.Button) shell().SetActionChecked(FTool.Action, true);
  }
  ~TToolButton()
  {
    if (!FTool.Button || EditorShell == nullptr) return;
    try {
      // Another tool chosen meanwhile keeps its own button down.
      EditorShell->SetActionChecked(FTool.Action, false);
    } catch (...) {
    }
  }
  TToolButton(const TToolButton&) = delete;
  TToolButton& operator=(const TToolButton&) = delete;

private:
  const TModeTool& FTool;
};

} // namespace

void TEditConstCNTX::Execute()
{
  // With no tool chosen, a double click on the source edits its type and radius (a tool's
  // own pick takes double clicks before they reach here): the source tool runs, which on a
  // section with a source edits it and leaves no tool chosen again.
  SetEvent(TCNTXEvent::DblClick, [] {
    if (EditConstAction != TAction::AcNone || !PointerOnSource(EventPoint)) return;
    AcEditConstExecute(TAction::AcInputSound);
  });
  TModeScope scope(this, TToolBar::EditConstBar, true);
  TLiveFieldsCNTX live;
  live.InsertBelow(this);
  // The mode's selection: it lives as long as the mode runs, so a change of section, an undo
  // or a redo (each ends the mode) leaves none behind.
  TSelection selection;
  selection.InsertBelow(this);
  // Above every tool's contexts: the nodes of the element under the pointer, whatever tool runs.
  THilight<THilightElementNodesCNTX> nodes(this);
  for (;;) {
    try {
      SetPrompt("");
      shell().LayoutPanels();
      const TModeTool& tool = modeTool(ConstTools, EditConstAction);
      // Only the selection tools work on it; any other tool starts with none.
      if (!KeepsSelection(tool.Action)) selection.Clear();
      if (tool.HotHelp != nullptr) shell().ShowHotHelp(tool.HotHelp);
      TToolButton button(tool);
      RunCNTX(tool.Context);
    } catch (const EEditConst&) {
    }
  }
}

void TEditSizeCNTX::Execute()
{
  TModeScope scope(this, TToolBar::EditSizeBar, true);
  TLiveFieldsCNTX live;
  live.InsertBelow(this);
  struct TSizeMode {
    TSizeMode()
    {
      shell().ShowSizeMenu(true);
      if (CurrentConstruction != nullptr) CurrentConstruction->FDoubleArrows = false;
    }
    ~TSizeMode()
    {
      if (CurrentConstruction != nullptr) CurrentConstruction->FDoubleArrows = true;
      shell().ShowSizeMenu(false);
    }
  } sizeMode;
  for (;;) {
    try {
      SetPrompt("");
      const TModeTool& tool = modeTool(SizeTools, EditSizeAction);
      if (tool.HotHelp != nullptr) shell().ShowHotHelp(tool.HotHelp);
      TToolButton button(tool);
      RunCNTX(tool.Context);
    } catch (const EEditSize&) {
    }
  }
}

void TCalcConstCNTX::Execute()
{
  if (ConstView != nullptr) ConstView->Invalidate();
  if (CurrentConstruction != nullptr) {
    try {
      CalculateForCalcMode();
    } catch (const EError& e) {
      // Coordinates too far apart for the calculation: the message names the element and the
      // section; the editor stays open, without a mode, for the drawing to be mended.
      RezimAction = TAction::AcNone;
      shell().ShowError(e.what());
      return;
    }
  }
  TModeScope scope(this, TToolBar::EditFieldBar, false);
  // The reflectors under 2 m that were used: drawn apart, counted in their status panel.
  TShortReflectorsCNTX shortReflectors;
  shortReflectors.InsertBelow(this);
  struct TReflectorNote {
    TReflectorNote() { UpdateReflectorNote(); }
    ~TReflectorNote()
    {
      try {
        if (ShowReflectorNote) ShowReflectorNote("");
      } catch (...) {
      }
    }
  } note;
  shell().ShowToolBar(TToolBar::EditConstBar, false);
  // The results shown belong to the section chosen; the list stays as it is meanwhile.
  struct TListLock {
    TListLock() { shell().EnableSectionList(false); }
    ~TListLock()
    {
      try {
        if (EditorShell != nullptr) EditorShell->EnableSectionList(true);
      } catch (...) {
      }
    }
  } lock;
  for (;;) {
    try {
      SetPrompt("");
      shell().LayoutPanels();
      shell().ShowHotHelp(strings::HotHelpResult);
      if (FieldAction == TAction::AcDelAllMarker) {
        const bool yes = shell().AskYesNo(strings::AskDelAllMarkers);
        FieldAction = TAction::AcNone;
        // No ends the mode's run; the mode loop starts it again at once.
        if (!yes) return;
        if (CurrentConstruction != nullptr && CurrentConstruction->FMarkers.Count() > 0) {
          TEditStep step(std::make_unique<TUndoMarkers>());
          CurrentConstruction->FMarkers.Clear();
          step.Commit();
        }
        if (ConstView != nullptr) ConstView->Invalidate();
        continue;
      }
      const TModeTool& tool = modeTool(FieldTools, FieldAction);
      TToolButton button(tool);
      RunCNTX(tool.Context);
    } catch (const EEditConst&) {
    } catch (const EField&) {
    }
  }
}

} // namespace sonvela
