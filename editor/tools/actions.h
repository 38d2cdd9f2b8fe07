// The editor's actions, tool bars and choice variables.
#pragma once
#include <array>
#include <cstdint>

namespace sonvela {

// Every command of the editor window. The choice variables hold one of them.
enum class TAction : std::uint8_t {
  AcNone,
  AcUndo,
  AcRegionSize,
  AcEditConst,
  AcEditSize,
  AcCalc,
  AcInputSound,
  AcInputPolyline,
  AcInputPoglot,
  AcInputSpectatorLine,
  AcDelElem,
  AcNewNode,
  AcMoveNode,
  AcRemoveNode,
  AcInputLinearSize,
  AcDelSize,
  AcDragSize,
  AcValueSize,
  AcInputMarker,
  AcDelMarker,
  AcDelAllMarker,
  AcPrintField,
  AcSave,
  AcQuit,
  AcHotHelp,
  AcHelpContent,
  AcAdd,
  AcDel,
  AcChange,
  // Designing tools beyond the original set.
  AcTiltReflector,
  AcLiveReflections,
  AcRedo,
  // The selection of the element mode and the whole-element edits on it.
  AcSelect,
  AcMoveSelection,
  AcCopySelection,
  AcMirrorSelection,
};
constexpr std::size_t ActionCount = static_cast<std::size_t>(TAction::AcMirrorSelection) + 1;

// Caption, hint and image of an action as the window shows them; image -1 for none.
struct TActionInfo {
  TAction Action;
  const char* Name;     // the action's own name, "AcUndo"
  const char* Caption;
  const char* Hint;
  int Image;
};

// In the order of TAction.
extern const std::array<TActionInfo, ActionCount> ActionTable;
const TActionInfo& actionInfo(TAction A);

// The tool bars of the editor window.
enum class TToolBar : std::uint8_t { RezimBar, EditComplexBar, EditConstBar, EditSizeBar, EditFieldBar };

// The status-line panels.
// SnapPanel: the snap the pointer took and whether the grid and object snaps are on;
// LengthPanel: the rubber band's length and angle.
enum class TPanel : std::uint8_t {
  PromptPanel = 0,
  XPanel = 1,
  YPanel = 2,
  DXPanel = 3,
  DYPanel = 4,
  SnapPanel = 5,
  LengthPanel = 6
};

// The choice variables: what the user has chosen, read by the loops that run the choice.
extern TAction RezimAction;
extern TAction EditConstAction;
extern TAction EditSizeAction;
extern TAction FieldAction;

// Every choice variable := AcNone.
void ResetActions();

} // namespace sonvela
