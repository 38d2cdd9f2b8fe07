// Pictures of the editor for a person to look at: written only when SONVELA_SCREENSHOTS names a
// folder (SONVELA_SCREENSHOTS=/tmp/shots build/bin/editor_screenshots_test).
#include "app/mainform.h"
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/region_form.h"
#include "editor/start_editor.h"
#include "editor/tools/actions.h"
#include "editor/tools/pointing.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/section_generator.h"
#include "ui/help.h"
#include "ui/scripted_ui.h"
#include "view/qt_pump.h"
#include "view/section_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

namespace sonvela {
namespace {

class EditorScreenshots : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder = qEnvironmentVariable("SONVELA_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "SONVELA_SCREENSHOTS is not set";
    QDir().mkpath(folder);
    QApplication::setFont(QFont("Liberation Sans", 9));
    useGraphicSections();
    ResetActions();
    SetupHelp(QString(SONVELA_SOURCE_DIR) + "/resources/");
  }
  void TearDown() override { CloseHelp(); }

  void save(QWidget& w, const char* name) { EXPECT_TRUE(w.grab().save(folder + "/" + name + ".png")); }

  // Runs the steps inside the editor, one per timer tick.
  void play()
  {
    if (steps.empty()) return;
    QTimer::singleShot(40, &context, [this] {
      if (inDialog) return play();
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
      play();
    });
  }

  TQtPump pump;
  TMessagePumpScope pumpScope{pump};
  QString folder;
  std::deque<std::function<void()>> steps;
  QObject context;
  bool inDialog = false;
};

TMainForm& window()
{
  return dynamic_cast<TMainForm&>(*EditorShell);
}

TEST_F(EditorScreenshots, Editor)
{
  test::TScriptedUi ui;
  TMainF start;
  auto& list = dynamic_cast<TConstructionList&>(*start.Room().FSections);
  TConstruction* hall = list.AddSection("Продольный разрез");
  testing::buildHall(*hall, 8, 60);
  hall->FParametrs.SetRegionSize(46000, 24000);
  list.AddSection("Поперечный разрез");
  CurrentConstruction = hall;
  std::unique_ptr<THilight<THilightNearestElementCNTX>> highlight;

  steps.push_back([] {
    window().showNormal();
    window().resize(1280, 800);
    window().ConstrListBox()->setCurrentRow(0);
  });
  steps.push_back([] { window().AutoClick(); });
  steps.push_back([this] { save(window(), "editor-start"); });
  steps.push_back([] { window().CbxScaleChange(std::min(window().CbxScale()->currentIndex() + 1, 16)); });
  steps.push_back([this] { save(window(), "editor-fine-scale"); });
  steps.push_back([] { window().AutoClick(); });
  steps.push_back([] { window().Action(TAction::AcEditConst)->trigger(); });
  steps.push_back([this] { save(window(), "editor-grid"); });
  steps.push_back([&] {
    for (TCNTX* c : CNTXList.Items())
      if (dynamic_cast<TEmptyCNTX*>(c) != nullptr) highlight = std::make_unique<THilight<THilightNearestElementCNTX>>(c);
    QWidget* paint = window().ConstScroll()->viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(330, 200), paint->mapToGlobal(QPointF(330, 200)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(paint, &move);
  });
  steps.push_back([this] { save(window(), "editor-highlight"); });
  steps.push_back([&] { highlight.reset(); });
  steps.push_back([] { window().Action(TAction::AcCalc)->trigger(); });
  steps.push_back([this] { save(window(), "editor-calculation"); });
  steps.push_back([this] {
    inDialog = true;  // the next step waits for the dialog's script
    window().Action(TAction::AcRegionSize)->trigger();
  });
  ui.modals.push_back([this](QDialog& d) {
    inDialog = false;
    save(d, "editor-region-dialog");
    return int(QDialog::Rejected);
  });
  steps.push_back([] { window().close(); });
  play();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(steps.empty());
}

} // namespace
} // namespace sonvela
