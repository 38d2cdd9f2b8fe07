// Pictures of the element tools at work for a person to look at: written only when
// SONVELA_SCREENSHOTS names a folder (SONVELA_SCREENSHOTS=/tmp/shots build/bin/editor_tool_screenshots_test).
#include "app/mainform.h"
#include "core/materials.h"
#include "core/project.h"
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/sound_form.h"
#include "editor/substrate_form.h"
#include "editor/value_form.h"
#include "editor/start_editor.h"
#include "editor/tools/actions.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/section_generator.h"
#include "graphic/underlay.h"
#include "report/preview.h"
#include "ui/help.h"
#include "ui/scripted_ui.h"
#include "view/qt_pump.h"
#include "view/section_view.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "editor_steps.h"

namespace sonvela {
namespace {

// Casts the running editor shell to the main form; the reference dynamic_cast throws std::bad_cast
// if EditorShell is not a TMainForm, so this works only inside steps run while StartEditor is up.
TMainForm& window()
{
  return dynamic_cast<TMainForm&>(*EditorShell);
}

// Sends one mouse event at a model point: ConstView turns it into a drawing pixel, then the scroll
// offsets are taken off.
void send(QEvent::Type Type, TPoint P, Qt::MouseButton Button)
{
  const TPoint px = ConstView->PointToPixel(P);
  // The drawing's pixel counts from the drawing's corner, the event from the viewport's; without
  // subtracting the scroll positions every event would land off by however far the view is
  // scrolled.
  const QPointF at(px.X - window().ConstScroll()->HorzPosition(), px.Y - window().ConstScroll()->VertPosition());
  testing::sendMouse(window().ConstScroll()->viewport(), Type, at, Button);
}

void moveTo(TPoint P)
{
  send(QEvent::MouseMove, P, Qt::NoButton);
}

// The move comes first so a tool that tracks the pointer sees the point before the press arrives
// there.
void clickAt(TPoint P)
{
  moveTo(P);
  send(QEvent::MouseButtonPress, P, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, P, Qt::LeftButton);
}

class ToolScreenshots : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder = qEnvironmentVariable("SONVELA_SCREENSHOTS");
    // Skipping here means the test body never runs, so no pictures are written and nothing is
    // asked of the editor.
    if (folder.isEmpty()) GTEST_SKIP() << "SONVELA_SCREENSHOTS is not set";
    QDir().mkpath(folder);
    // A fixed font keeps the text in the pictures from depending on the system's default font.
    QApplication::setFont(QFont("Liberation Sans", 9));
    useGraphicSections();
    ResetActions();
    SetupHelp(QString(SONVELA_SOURCE_DIR) + "/resources/");
  }
  void TearDown() override { CloseHelp(); }

  // EXPECT rather than ASSERT: a picture that fails to save is reported while the script goes on;
  // the ".png" suffix picks the format.
  void save(QWidget& w, const QString& name) { EXPECT_TRUE(w.grab().save(folder + "/" + name + ".png")); }
  void shot(const QString& name)
  {
    // Queued, not taken now: the picture is grabbed when the steps reach it, after every earlier
    // step has run inside the editor's loop.
    steps.Add([this, name] { save(window(), name); });
  }
  void step(std::function<void()> s) { steps.Add(std::move(s)); }

  TQtPump pump;
  // Declared after pump, so pump is built before the scope takes it and outlives it on
  // destruction.
  TMessagePumpScope pumpScope{pump};
  QString folder;
  // Holds the queued steps; Start arms them, the editor's loop runs them in order and Done tells
  // whether all ran.
  testing::TSteps steps;
};

TEST_F(ToolScreenshots, EachToolAtWork)
{
  test::TScriptedUi ui;
  TMainF start;
  // A reference dynamic_cast: it throws if the room's section list is of another type.
  auto& list = dynamic_cast<TConstructionList&>(*start.Room().FSections);
  TConstruction* hall = list.AddSection("Зал");
  testing::TSectionBuilder b(*hall);
  // Five nodes, the middle one the peak at (0, 10000); the later clicks and moves aim at these
  // nodes and edges.
  b.Wall({{-20000, -8000}, {-20000, 8000}, {0, 10000}, {20000, 8000}, {20000, -8000}});
  b.Floor({{-20000, -9000}, {20000, -9000}});
  b.Spectators({-10000, -7000}, {15000, -5000});
  hall->FParametrs.SetRegionSize(50000, 24000);
  auto tool = [](TAction A) { window().Action(A)->trigger(); };

  // A normal window of fixed size gives every picture the same 1280 by 800 frame.
  step([] {
    window().showNormal();
    window().resize(1280, 800);
  });
  step([] { window().AutoClick(); });
  // The element mode is entered first; the element tools below belong to it.
  step([] { window().Action(TAction::AcEditConst)->trigger(); });
  step([&] { tool(TAction::AcInputPolyline); });
  step([] { clickAt({-15000, 3000}); });
  step([] { clickAt({-5000, 5000}); });
  // A move without a click leaves the rubber band running from the second point to the pointer for
  // the picture.
  step([] { moveTo({2000, -1000}); });
  shot("tool-wall-input");
  step([&] { tool(TAction::AcInputSpectatorLine); });
  step([] { clickAt({-12000, -3000}); });
  step([] { moveTo({10000, -2000}); });
  shot("tool-seat-line-input");
  step([&] { tool(TAction::AcDelElem); });
  // 300 units above the floor at -9000 and 700 below the wall's lower ends at -8000.
  step([] { moveTo({0, -8700}); });
  shot("tool-delete-element");
  step([&] { tool(TAction::AcNewNode); });
  // (-10000, 9000) is exactly the middle of the edge from (-20000, 8000) to (0, 10000).
  step([] { clickAt({-10000, 9000}); });
  step([] { moveTo({-12000, 12000}); });
  shot("tool-insert-vertex");
  step([&] { tool(TAction::AcMoveNode); });
  // The wall's last node, picked before being dragged towards (22000, -4000).
  step([] { clickAt({20000, -8000}); });
  step([] { moveTo({22000, -4000}); });
  shot("tool-move-vertex");
  step([&] { tool(TAction::AcRemoveNode); });
  // 500 units below the peak node (0, 10000).
  step([] { moveTo({0, 9500}); });
  shot("tool-remove-vertex");
  step([&] { tool(TAction::AcInputSound); });
  step([] { moveTo({-17000, 2000}); });
  shot("tool-sound");
  step([this] {
    // Set before the click because this click opens the sound dialog; the handler queued in
    // ui.modals answers it and clears the flag.
    steps.InDialog = true;
    clickAt({-17000, 2000});
  });
  // Pushed before Start, so it is waiting when the dialog opens; the picture is saved while the
  // dialog is still up.
  ui.modals.push_back([this](QDialog& d) {
    steps.InDialog = false;
    auto& form = dynamic_cast<TSoundForm&>(d);
    form.MusicButton()->click();
    save(d, "tool-sound-dialog");
    return int(QDialog::Rejected);
  });
  shot("tool-sound-placed");
  // Closing the window ends StartEditor's loop, so the checks after it run.
  step([] { window().close(); });
  steps.Start();
  StartEditor(start.Room(), [] { return true; });
  // False when the window closed before every queued step had run.
  EXPECT_TRUE(steps.Done());
}

// The calculation mode on the example hall: the coloured seat lines with their markers, the
// marker tool's pointer with its sound paths, the deletion's red marker.
TEST_F(ToolScreenshots, CalculationModeOnTheExampleHall)
{
  test::TScriptedUi ui;
  TMaterialBase base;
  auto room = loadProject(std::string(SONVELA_SOURCE_DIR) + "/resources/examples/hall.snv", base);
  auto tool = [](TAction A) { window().Action(A)->trigger(); };

  step([] {
    window().showNormal();
    window().resize(1280, 800);
    // Selects the first section of the loaded project before the mode changes.
    window().ConstrListBox()->setCurrentRow(0);
  });
  step([] { window().AutoClick(); });
  step([&] { tool(TAction::AcCalc); });
  shot("calc-mode");
  step([&] { tool(TAction::AcInputMarker); });
  step([] { moveTo({14500, 1900}); });
  shot("calc-marker-input");
  step([] { clickAt({14500, 1900}); });
  step([] { moveTo({20000, 7700}); });
  shot("calc-marker-balcony");
  step([&] { tool(TAction::AcDelMarker); });
  step([] { moveTo({19000, 4500}); });
  shot("calc-marker-delete");
  // "Печать": the sheet in the preview, drawn from the results on the screen.
  bool previewed = false;
  // Exec is replaced so the preview is shown, laid out by processEvents and grabbed instead of
  // blocking in exec.
  report::TReportPreview::Exec = [&](report::TReportPreview& preview) {
    previewed = true;
    preview.resize(1100, 800);
    preview.show();
    QApplication::processEvents();
    save(preview, "calc-print-preview");
  };
  step([&] { tool(TAction::AcPrintField); });
  step([] { window().close(); });
  steps.Start();
  StartEditor(*room, [] { return true; });
  // Exec is shared beyond this test, so the modal behaviour is put back once the editor has
  // returned.
  report::TReportPreview::Exec = [](report::TReportPreview& preview) { preview.exec(); };
  EXPECT_TRUE(steps.Done());
  // Shows the print action really reached the preview and so the picture was taken.
  EXPECT_TRUE(previewed);
}

// The dimension tools: the second node with the distance, the line being placed, the value
// dialog and the drawing it reshaped.
TEST_F(ToolScreenshots, DimensionTools)
{
  test::TScriptedUi ui;
  TMainF start;
  auto& list = dynamic_cast<TConstructionList&>(*start.Room().FSections);
  TConstruction* hall = list.AddSection("Зал");
  testing::TSectionBuilder b(*hall);
  b.Wall({{-20000, -8000}, {-20000, 8000}, {0, 10000}, {20000, 8000}, {20000, -8000}});
  b.Floor({{-20000, -9000}, {20000, -9000}});
  hall->FParametrs.SetRegionSize(50000, 24000);
  auto tool = [](TAction A) { window().Action(A)->trigger(); };

  step([] {
    window().showNormal();
    window().resize(1280, 800);
  });
  step([] { window().AutoClick(); });
  step([&] { tool(TAction::AcEditSize); });
  step([&] { tool(TAction::AcInputLinearSize); });
  // The wall's upper left node; the second click at (20000, 8000) is its upper right one, 40000
  // units away.
  step([] { clickAt({-20000, 8000}); });
  step([] { moveTo({19000, 7800}); });
  shot("size-second-node");
  step([] { clickAt({20000, 8000}); });
  // 1200 units above the peak at (0, 10000), where the dimension line is placed.
  step([] { moveTo({0, 11200}); });
  shot("size-placing");
  step([] { clickAt({0, 11200}); });
  step([&] { tool(TAction::AcValueSize); });
  step([this] {
    steps.InDialog = true;
    // Clicking the placed dimension line with the value tool opens the value dialog handled below.
    clickAt({0, 11200});
  });
  ui.modals.push_back([this](QDialog& d) {
    steps.InDialog = false;
    auto& form = dynamic_cast<TInputValueForm&>(d);
    save(d, "size-value-dialog");
    form.VEdit()->setText("36");
    form.AcceptButton()->click();
    // The dialog's own result is passed on rather than a fixed value, so the caller sees what
    // AcceptButton left in it.
    return d.result();
  });
  // The pointer is moved away from the dimension so the picture shows the reshaped drawing.
  step([] { moveTo({0, 0}); });
  shot("size-after-value");
  step([] { window().close(); });
  steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(steps.Done());
}

// Tracing over a drawing: a hall plan written by a CAD program's library opened as the
// underlay at its real size, and the walls traced over it.
TEST_F(ToolScreenshots, TracingOverADxfPlan)
{
  test::TScriptedUi ui;
  TMainF start;
  auto& list = dynamic_cast<TConstructionList&>(*start.Room().FSections);
  list.AddSection("План");
  auto tool = [](TAction A) { window().Action(A)->trigger(); };
  // A point of the drawing (millimetres) where the section has it: the underlay's placement
  // carries the drawing's extents into the model at one scale.
  auto at = [](double x, double y) {
    // Reads CurrentConstruction at each call, so at works only in steps run after the underlay
    // dialog has loaded the drawing; a point at the drawing's minimum lands exactly on FPlacement,
    // and lround rounds halves away from zero.
    const TUnderlay& u = *CurrentConstruction->FUnderlay;
    const TDxf& d = u.FDxf;
    return TPoint{int(std::lround(u.FPlacement.X + (x - d.Min().X) * u.FPlacement.Scale)),
                  int(std::lround(u.FPlacement.Y + (y - d.Min().Y) * u.FPlacement.Scale))};
  };

  step([] {
    window().showNormal();
    window().resize(1280, 800);
  });
  step([] { window().AutoClick(); });
  step([this] {
    steps.InDialog = true;
    // Found by object name; findChild returns null when no button has that name.
    window().findChild<QToolButton*>("AcBase")->click();
  });
  ui.modals.push_back([this, &ui](QDialog& d) {
    steps.InDialog = false;
    auto& form = dynamic_cast<TSubstrateForm&>(d);
    // Queued before Open is clicked so the file chooser that Open asks for gets this file.
    ui.files.push_back(QString(SONVELA_SOURCE_DIR) + "/tests/graphic/fixtures/hall_plan.dxf");
    form.Open()->click();
    // The drawing is in millimetres: its real size is a hundredth of the proposal.
    form.txtSubstrateWidth()->setText("24");
    form.txtSubstrateHeight()->setText("30,97");
    save(d, "underlay-dialog");
    form.okBtn()->click();
    return d.result();
  });
  shot("underlay-dxf");
  step([&] { tool(TAction::AcEditConst); });
  step([&] { tool(TAction::AcInputPolyline); });
  // The left wall, the bowed rear wall in three straight pieces, the right wall.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 15000.0}, {6000.0, 18500.0}, {12000.0, 19970.0},
                      {18000.0, 18500.0}, {24000.0, 15000.0}})
    step([=] { clickAt(at(x, y)); });
  // The last point of the traced line, at the right wall's foot.
  step([=] { clickAt(at(24000, 0)); });
  step([=] {
    // A right press and release ends the line, joining the points clicked so far into one element.
    send(QEvent::MouseButtonPress, at(24000, 0), Qt::RightButton);
    send(QEvent::MouseButtonRelease, at(24000, 0), Qt::RightButton);
  });
  step([=] { moveTo(at(12000, -8000)); });
  shot("underlay-dxf-traced");
  step([] { window().close(); });
  steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(steps.Done());
  // Any message box shown during import or tracing fails the test, its texts joined by "|" in the
  // report.
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

} // namespace
} // namespace sonvela
