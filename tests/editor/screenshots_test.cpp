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

#include "editor_steps.h"

namespace sonvela {
namespace {

// Runs only when SONVELA_SCREENSHOTS names a folder; each picture is a grab of a widget saved
// there as PNG.
class EditorScreenshots : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder = qEnvironmentVariable("SONVELA_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "SONVELA_SCREENSHOTS is not set";
    QDir().mkpath(folder);
    // A fixed font, so the pictures do not depend on the system's default one.
    QApplication::setFont(QFont("Liberation Sans", 9));
    useGraphicSections();
    ResetActions();
    SetupHelp(QString(SONVELA_SOURCE_DIR) + "/resources/");
  }
  void TearDown() override { CloseHelp(); }

  // grab renders the widget itself, not the screen; a failed save is reported but does not stop
  // the steps.
  void save(QWidget& w, const char* name) { EXPECT_TRUE(w.grab().save(folder + "/" + name + ".png")); }

  TQtPump pump;
  TMessagePumpScope pumpScope{pump};
  QString folder;
  testing::TSteps steps;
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
  // Held across steps so the highlight is still there when the next step takes the picture, and
  // reset right after.
  std::unique_ptr<THilight<THilightNearestElementCNTX>> highlight;

  steps.Add([] {
    window().showNormal();
    window().resize(1280, 800);
    window().ConstrListBox()->setCurrentRow(0);
  });
  steps.Add([] { window().AutoClick(); });
  steps.Add([this] { save(window(), "editor-start"); });
  // One entry further in the scale box, but never past index 16.
  steps.Add([] { window().CbxScaleChange(std::min(window().CbxScale()->currentIndex() + 1, 16)); });
  steps.Add([this] { save(window(), "editor-fine-scale"); });
  steps.Add([] { window().AutoClick(); });
  steps.Add([] { window().Action(TAction::AcEditConst)->trigger(); });
  steps.Add([this] { save(window(), "editor-grid"); });
  steps.Add([&] {
    // The empty context is wrapped in a nearest-element highlight, and the pointer moved over the
    // view to show it.
    for (TCNTX* c : CNTXList.Items())
      if (dynamic_cast<TEmptyCNTX*>(c) != nullptr) highlight = std::make_unique<THilight<THilightNearestElementCNTX>>(c);
    QWidget* paint = window().ConstScroll()->viewport();
    testing::sendMouse(paint, QEvent::MouseMove, QPointF(330, 200), Qt::NoButton);
  });
  steps.Add([this] { save(window(), "editor-highlight"); });
  steps.Add([&] { highlight.reset(); });
  steps.Add([] { window().Action(TAction::AcCalc)->trigger(); });
  steps.Add([this] { save(window(), "editor-calculation"); });
  steps.Add([this] {
    // The step loop waits while InDialog is set, so closing the window waits until the dialog's
    // script clears it.
    steps.InDialog = true;  // the next step waits for the dialog's script
    window().Action(TAction::AcRegionSize)->trigger();
  });
  ui.modals.push_back([this](QDialog& d) {
    steps.InDialog = false;
    save(d, "editor-region-dialog");
    // Rejected, so the region stays as it was.
    return int(QDialog::Rejected);
  });
  steps.Add([] { window().close(); });
  steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(steps.Done());
}

} // namespace
} // namespace sonvela
