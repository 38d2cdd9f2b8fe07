// The mode contexts: set-up and clean-up of each mode and the turn loop over its tools.
#include "editor/tools/modes.h"

#include "editor/tools/actions.h"
#include "editor/tools/pointing.h"
#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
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
  }
  ~TModeScope()
  {
    shell().ShowToolBar(FBar, false);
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

void TEditConstCNTX::Execute()
{
  TModeScope scope(this, TToolBar::EditConstBar, true);
  for (;;) {
    try {
      SetPrompt("");
      shell().LayoutPanels();
      // The element tools come with their own contexts; until a tool is chosen the mode waits.
      shell().ShowHotHelp(strings::HotHelpChooseEditConstRezim);
      RunCNTX<TEmptyCNTX>();
    } catch (const EEditConst&) {
    }
  }
}

void TEditSizeCNTX::Execute()
{
  TModeScope scope(this, TToolBar::EditSizeBar, true);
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
      shell().ShowHotHelp(strings::HotHelpChooseEditSizeRezim);
      RunCNTX<TEmptyCNTX>();
    } catch (const EEditSize&) {
    }
  }
}

void TCalcConstCNTX::Execute()
{
  if (ConstView != nullptr) ConstView->Invalidate();
  if (CurrentConstruction != nullptr) CurrentConstruction->FElements.CalcReflections(ConstView);
  TModeScope scope(this, TToolBar::EditFieldBar, false);
  shell().ShowToolBar(TToolBar::EditConstBar, false);
  struct TListLock {
    TListLock() { shell().EnableSectionList(false); }
    ~TListLock() { shell().EnableSectionList(true); }
  } lock;
  for (;;) {
    try {
      SetPrompt("");
      shell().LayoutPanels();
      shell().ShowHotHelp(strings::HotHelpResult);
      RunCNTX<TEmptyCNTX>();
    } catch (const EEditConst&) {
    } catch (const EField&) {
    }
  }
}

} // namespace sonvela
