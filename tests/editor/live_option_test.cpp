// The live reflections option in the editor window: a checkable action with F5 in "Вид" and on
// the mode bar, which the mode loop's release of the mode buttons leaves as it is.
#include "editor/mainform.h"
#include "editor/tools/actions.h"
#include "editor/tools/live_tools.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace sonvela {
namespace {

TEST(LiveOption, ActionTogglesTheOptionAndReleasingTheModeButtonsKeepsIt)
{
  SetLiveReflections(false);
  TMainForm form("зал.snv", [] { return true; });
  QAction* live = form.Action(TAction::AcLiveReflections);
  EXPECT_EQ(live->text().remove(QLatin1Char('&')), "Отражения при редактировании");
  EXPECT_TRUE(live->isCheckable());
  EXPECT_FALSE(live->isChecked());
  EXPECT_EQ(live->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_TRUE(form.Bar(TToolBar::EditComplexBar)->actions().contains(live));
  bool inViewMenu = false;
  for (QAction* menu : form.menuBar()->actions())
    if (menu->menu() && menu->text().remove(QLatin1Char('&')) == "Вид") inViewMenu = menu->menu()->actions().contains(live);
  EXPECT_TRUE(inViewMenu);

  live->trigger();
  EXPECT_TRUE(LiveReflections);
  form.ReleaseButtons(TToolBar::EditComplexBar);
  EXPECT_TRUE(live->isChecked()) << "the option is not a mode button";
  EXPECT_TRUE(LiveReflections);
  live->trigger();
  EXPECT_FALSE(LiveReflections);
}

} // namespace
} // namespace sonvela
