// The editor's shared state and the status-line helpers.
#include "editor/tools/shell.h"

#include "core/errors.h"
#include "editor/tools/strings.h"
#include "graphic/const_view.h"

#include <cstdlib>

namespace sonvela {

// These are set while the editor runs; shell() asserts the window is present before any use.
TEditorShell* EditorShell = nullptr;
TConstructionList* EditorSections = nullptr;
bool ProjectChanged = false;

TEditorShell& shell()
{
  SONVELA_ASSERT(EditorShell != nullptr);
  return *EditorShell;
}

TConstView& constView()
{
  SONVELA_ASSERT(ConstView != nullptr);
  return *ConstView;
}

// Every prompt goes to the shell's prompt panel.
void SetPrompt(const std::string& Text)
{
  shell().SetPanelText(TPanel::PromptPanel, Text);
}

// The texts come from the view's formatting, so both the window and the view must exist.
void ShowDelta(TPoint P1, TPoint P2)
{
  shell().SetPanelText(TPanel::DXPanel, constView().DXText(P1, P2));
  shell().SetPanelText(TPanel::DYPanel, constView().DYText(P1, P2));
  shell().SetPanelText(TPanel::LengthPanel, constView().LengthAngleText(P1, P2));
}

// Empties the three panels ShowDelta fills.
void ClearDelta()
{
  shell().SetPanelText(TPanel::DXPanel, "");
  shell().SetPanelText(TPanel::DYPanel, "");
  shell().SetPanelText(TPanel::LengthPanel, "");
}

} // namespace sonvela
