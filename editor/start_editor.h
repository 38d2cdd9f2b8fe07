// Opening the graphical editor from the start window.
#pragma once
#include <functional>

class QWidget;

namespace sonvela {

class TRoom;

// Runs the editor on the project's sections (a project without sections gets one) and
// returns when the user leaves it. Save is the start window's "Сохранить". Errors that end
// the editor reach the caller after the window is gone.
void StartEditor(TRoom& Room, std::function<bool()> Save);

// The program is told to end (a termination signal): a running editor ends as its quit
// command ends it, without a question, and its window goes. Nothing when no editor runs.
void EndEditorRun();

} // namespace sonvela
