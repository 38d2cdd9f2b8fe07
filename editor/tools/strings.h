// Texts of the editor's contexts and actions shown to the user (UTF-8).
#pragma once

namespace sonvela::strings {

// Prompts.
inline constexpr const char* PromptChooseRezim = "Выберите режим работы";

// Status-line prefixes.
inline constexpr const char* PanelX = "X=";
inline constexpr const char* PanelY = "Y=";
inline constexpr const char* PanelDX = "DX=";
inline constexpr const char* PanelDY = "DY=";

// Hot-help topic keys.
inline constexpr const char* HotHelpChooseEditConstRezim = "HotHelpChooseEditConstRezim";
inline constexpr const char* HotHelpChooseEditSizeRezim = "HotHelpChooseEditSizeRezim";
inline constexpr const char* HotHelpResult = "HotHelpResult";
inline constexpr const char* HotHelpRegionSize = "HotHelpRegionSize";
inline constexpr const char* HotHelpConsecution = "HotHelpConsecution";

// A step that cannot be taken back.
inline constexpr const char* ErrUndoFailed = "Не удалось отменить действие: ";

} // namespace sonvela::strings
