// What the editor's contexts need of the editor window, and the editor's shared state.
#pragma once
#include "editor/tools/actions.h"
#include "graphic/types.h"

#include <cstdint>
#include <string>

namespace sonvela {

class TConstructionList;
class TConstView;
class TSound;

// The editor window as the contexts see it. The Qt window implements it; tests use a
// recording fake. No call throws an event exception: the window stores its events through
// the context stack's hook.
class TEditorShell {
public:
  virtual ~TEditorShell() = default;

  // Status-line panels (texts of the view and of the running context).
  virtual void SetPanelText(TPanel Panel, const std::string& Text) = 0;
  virtual std::string PanelText(TPanel Panel) const = 0;

  virtual void ShowToolBar(TToolBar Bar, bool Visible) = 0;
  virtual void EnableToolBar(TToolBar Bar, bool Enabled) = 0;
  // Every button of the bar up.
  virtual void ReleaseButtons(TToolBar Bar) = 0;
  // The checked state of an action's buttons and menu items.
  virtual void SetActionChecked(TAction Action, bool Checked) = 0;
  // The menu "Размеры", shown in the dimension mode.
  virtual void ShowSizeMenu(bool Visible) = 0;

  // The window shown maximized, the panels laid out.
  virtual void ShowEditor() = 0;
  virtual void LayoutPanels() = 0;
  // Refills the section list from the project (no item selected); with no section it
  // disables the element, dimension and mode tool bars, with sections it enables them.
  virtual void RefreshSectionList() = 0;
  // Selects a list item (-1: none).
  virtual void SelectSection(int Index) = 0;
  // The section list panel and its buttons; the calculation mode locks them.
  virtual void EnableSectionList(bool Enabled) = 0;

  // Hot help at a topic key; an empty key shows the contents.
  virtual void ShowHotHelp(const std::string& Key) = 0;
  // Closes every help window the editor opened.
  virtual void CloseHelpWindows() = 0;

  // The region size dialog, run modally; true when it was accepted.
  virtual bool ShowRegionSizeDialog() = 0;
  // The sound type dialog, run modally on a new source: sets its type and radius of action
  // when accepted; closed otherwise, the source keeps what it holds.
  virtual void ShowSoundDialog(TSound& Source) = 0;
  // The same dialog on an existing source, showing its type and radius: true when it was
  // accepted (the source then holds what was chosen).
  virtual bool EditSoundDialog(TSound& Source) = 0;
  // The dimension value dialog, run modally on a value in model units: true and the new value
  // when it was accepted.
  virtual bool InputSizeValue(std::int32_t& Value) = 0;
  // A message box over the editor.
  virtual void ShowError(const std::string& Text) = 0;
  // A Yes/No question with the program's title; true for Yes.
  virtual bool AskYesNo(const std::string& Text) = 0;
};

// While the editor runs: its window, its view and the project's sections; none otherwise.
extern TEditorShell* EditorShell;
extern TConstructionList* EditorSections;

// The project has changes the editor made since it was opened or last saved: editing steps,
// undo, region, the section list. The sections' own modification marks do not tell it all:
// taking a step back reads a snapshot, which clears them although the drawing still differs
// from the file.
extern bool ProjectChanged;

// The running window; it exists whenever a context of the editor runs.
TEditorShell& shell();
TConstView& constView();

// The prompt panel (0).
void SetPrompt(const std::string& Text);
// DX/DY panels with the absolute differences of two points; ClearDelta empties them.
void ShowDelta(TPoint P1, TPoint P2);
void ClearDelta();

} // namespace sonvela
