// Opening the graphical editor from the start window.
#include "editor/start_editor.h"

#include "core/errors.h"
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/seat_choice.h"
#include "editor/tools/main_cntx.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "ui/numreaders.h"
#include "view/section_view.h"

namespace sonvela {

void StartEditor(TRoom& Room, std::function<bool()> Save)
{
  auto* sections = dynamic_cast<TConstructionList*>(Room.FSections.get());
  SONVELA_ASSERT(sections != nullptr);
  const QString fileName = QString::fromStdString(Room.FFileName);
  // A save from the editor writes everything it changed so far.
  auto save = [&Room, Save] {
    const bool saved = Save();
    if (saved && Room.FSaved) ProjectChanged = false;
    return saved;
  };
  // What the editor changed and did not save makes the start window ask before it is lost.
  auto keepChanges = [&Room, sections] {
    bool changed = ProjectChanged;
    for (int i = 0; i < sections->Count(); ++i)
      changed = changed || (*sections)[i]->FParametrs.FModified || (*sections)[i]->FParametrs.FSizesModified;
    if (changed) Room.FSaved = false;
  };
  ProjectChanged = false;
  try {
    StartEditor(*sections, [&] {
      auto window = std::make_unique<TMainForm>(fileName, save);
      window->SetRoom(&Room);
      SetSeatHall(*window, Room);
      auto view = std::make_unique<TConstView>(*window->ConstScroll());
      view->SetDecimalSeparator(std::string(1, decimalSeparator()));
      return TEditorParts{std::move(window), std::move(view)};
    });
  } catch (...) {
    keepChanges();
    throw;
  }
  keepChanges();
}

void EndEditorRun()
{
  if (MainCNTX != nullptr) RequestQuit();
}

} // namespace sonvela
