// The editor's root context, its mode loop, the window commands and the section list commands.
#pragma once
#include "editor/tools/actions.h"
#include "editor/tools/shell.h"
#include "graphic/context.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sonvela {

class TConstView;
class TConstructionList;

// What one run of the editor creates: the window and the view that paints into it. The view
// goes before the window.
struct TEditorParts {
  std::unique_ptr<TEditorShell> Window;
  std::unique_ptr<TConstView> View;
};
using TEditorFactory = std::function<TEditorParts()>;

// The root of the editor's stack: clears the background on Paint, runs the mode loop and
// answers what the mode loop does not.
class TMainCNTX : public TCNTX {
public:
  TMainCNTX();
  // The editor's whole life: window and view, observers, the mode loop until EQuit.
  void Run(const TEditorFactory& Factory);

private:
  void PaintBackground();
};

// The mode loop: runs the context of the chosen mode until the editor ends.
class TEditComplexCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// The root context while the editor runs.
extern TMainCNTX* MainCNTX;

// Opens the editor on the project's sections and returns when the user leaves it. A project
// without sections gets one. Errors other than the editor's events go on to the caller after
// the editor has been taken down.
void StartEditor(TConstructionList& Sections, const TEditorFactory& Factory);

// ---- window commands: each stores its event through the hook and returns ----

// A mode button: the running mode again means no mode.
void AcRezimExecute(TAction Action);
void AcEditConstExecute(TAction Action);
void AcEditSizeExecute(TAction Action);
void AcFieldExecute(TAction Action);
void AcUndoExecute();
void AcRedoExecute();
void AcRegionSizeExecute();
void AcQuitExecute();
// RezimAction := AcNone and every mode button up.
void ResetRezim();
// EditSizeAction := AcNone and every dimension button up.
void ResetSizeTool();

// One step of the undo history taken back and the view repainted; a step that cannot be
// taken back is reported and the editor goes on.
void UndoStep();
// "Повтор": the newest step taken back in the current section, made again.
void RedoStep();

// ---- section list ----
// Changing the current section ends the running tool first: the command is queued, the mode
// restarts, and the mode loop carries the command out in between, so no tool or highlight
// ever holds an object of a section that has gone away.

// Runs Command between two runs of the mode: the running tool ends first (an unfinished line
// goes with its nodes), then the mode loop runs it and starts the same mode again. Saving
// goes this way too, so a file never holds half of an element being entered.
void QueueBetweenModes(std::function<void()> Command);
void SectionSelectCommand(int Index);
void SectionAddCommand(const std::string& Name);
// The name "Добавить" proposes for a new section: one no section of the list has.
std::string ProposedSectionName();
void SectionDeleteCommand(int Index);
// Renaming changes nothing a tool holds: done at once.
void SectionRenameCommand(int Index, const std::string& Name);
// Carries out the commands queued between modes; the mode loop calls it on every pass.
void ApplyQueuedCommands();
// Shows the current section at its own scale (or the automatic one when it has none).
void ShowCurrentSection();

// ---- scale and region ----

// AutoScale of the view; a region too large for the table is reported, the scale stays.
void AutoScaleReported();
// The region dialog's "Авто": 1.1 times the drawing's bounds, or 1500000 x 1000000 model
// units along an axis where the drawing has no extent. Set on the current section at once,
// as one undoable step; the view keeps its scale.
void RegionAutoSize();
constexpr std::int32_t EmptyRegionWidth = 1500000;
constexpr std::int32_t EmptyRegionHeight = 1000000;
// The region dialog accepted: unit (converting the drawing, which keeps its real size), region
// size (model units of the new unit), then AutoScale; one undoable step. A unit whose
// coordinates would not fit is refused with EError and nothing changes; a region that fits
// no scale of the table is refused with its message (false) and nothing changes.
bool ApplyRegionSize(std::uint8_t Unit, std::int32_t Width, std::int32_t Height);
// Whether a region of Width x Height model units in Unit fits a scale of the table in the
// view; true with no view.
bool RegionFitsView(std::uint8_t Unit, double Width, double Height);

} // namespace sonvela
