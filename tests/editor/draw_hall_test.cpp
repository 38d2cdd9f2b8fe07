// A hall drawn by hand in the real editor window (offscreen, real mouse events): two walls, a
// floor, two seat lines and a source, saved and opened again unchanged; and the sound dialog.
#include "app/mainform.h"
#include "core/materials.h"
#include "core/project.h"
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/sound_form.h"
#include "editor/start_editor.h"
#include "editor/tools/actions.h"
#include "editor/tools/main_cntx.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/undo.h"
#include "ui/help.h"
#include "ui/scripted_ui.h"
#include "view/qt_pump.h"
#include "view/section_view.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "editor_steps.h"

namespace sonvela {
namespace {

using testing::TSteps;

// Reads the editor window through the global shell; it is valid only while the editor is open, so
// it is called only from steps that run inside the editor's loop. The reference cast throws if the
// shell is some other window.
TMainForm& window()
{
  return dynamic_cast<TMainForm&>(*EditorShell);
}

// Events go to the drawing area's viewport, which is why at() gives viewport coordinates rather
// than window ones.
void send(QEvent::Type Type, QPoint At, Qt::MouseButton Button)
{
  testing::sendMouse(window().ConstScroll()->viewport(), Type, QPointF(At), Button);
}

// Where a model point is in the drawing area now.
QPoint at(TPoint P)
{
  // The model point becomes a pixel of the whole drawing, and the scroll positions are then taken
  // off. For example, pixel 900 with the view scrolled 300 to the right lands at 600 in the
  // viewport.
  const TPoint px = ConstView->PointToPixel(P);
  TSectionView* v = window().ConstScroll();
  return {px.X - v->HorzPosition(), px.Y - v->VertPosition()};
}

// The move comes first, so the pointer is over the point before the press, as with a real mouse.
void clickAt(TPoint P)
{
  const QPoint q = at(P);
  send(QEvent::MouseMove, q, Qt::NoButton);
  send(QEvent::MouseButtonPress, q, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, q, Qt::LeftButton);
}

// The position does not matter for the right click. The test uses it only to end a wall or floor
// line after its last point.
void rightClick()
{
  const QPoint q(5, 5);
  send(QEvent::MouseButtonPress, q, Qt::RightButton);
  send(QEvent::MouseButtonRelease, q, Qt::RightButton);
}

// Only a section's body is written, so two sections can be compared byte for byte whatever holds
// them.
Bytes record(TConstruction& s)
{
  TBinaryWriter w;
  s.WriteBody(w);
  return w.Data();
}

class DrawHallTest : public ::testing::Test {
protected:
  // Actions, undo history and help are shared state that an earlier test may have left behind, so
  // each test starts from a known state.
  DrawHallTest()
  {
    useGraphicSections();
    ResetActions();
    undoHistory().Clear();
    SetupHelp(QString(SONVELA_SOURCE_DIR) + "/resources/");
  }
  // The room belongs to a test-local start window that is already gone here. Clearing the pointer
  // keeps later tests from meeting a dangling section.
  ~DrawHallTest() override
  {
    CloseHelp();
    CurrentConstruction = nullptr;
    undoHistory().Clear();
  }

  TQtPump Pump;
  // This member is declared after Pump, so it is built after it and destroyed before it.
  TMessagePumpScope PumpScope{Pump};
  // The scripted UI records the messages shown and answers modal dialogs from its queue of
  // scripts.
  test::TScriptedUi Ui;
  TSteps Steps;
};

TEST_F(DrawHallTest, HallDrawnByHandIsSavedAndOpensUnchanged)
{
  TMainF start;
  auto& list = dynamic_cast<TConstructionList&>(*start.Room().FSections);
  TConstruction* hall = list.AddSection("Зал");
  // The region is 50000 by 24000 model units, so p(0, 0) is its middle at (25000, 12000). For
  // example, p(-20000, -8000) is (5000, 4000).
  hall->FParametrs.SetRegionSize(50000, 24000);

  // An empty section's region starts at the origin: the hall sits in its middle.
  auto p = [](std::int32_t x, std::int32_t y) { return TPoint{25000 + x, 12000 + y}; };
  // The two walls share p(0, 10000), but each is drawn as its own line.
  const std::vector<std::vector<TPoint>> walls = {{p(-20000, -8000), p(-20000, 8000), p(0, 10000)},
                                                  {p(0, 10000), p(20000, 8000), p(20000, -8000)}};
  const std::vector<TPoint> floor = {p(-20000, -9000), p(20000, -9000)};
  const std::vector<std::vector<TPoint>> seats = {{p(-10000, -7000), p(5000, -6000)}, {p(7000, -6000), p(18000, -4000)}};
  const TPoint source = p(-17000, 2000);
  std::int32_t grid = 0;

  // This triggers the action, as a toolbar button would.
  auto tool = [](TAction A) { window().Action(A)->trigger(); };
  // One window message per step, as the user gives them.
  auto line = [this](const std::vector<TPoint>& pts, bool rightEnds) {
    // Each click is its own step, so the editor's loop handles that click's events before the next
    // one is sent.
    for (TPoint p : pts) Steps.Add([p] { clickAt(p); });
    if (rightEnds) Steps.Add(rightClick);
  };
  Steps.Add([] {
    window().showNormal();
    window().resize(1200, 800);
  });
  Steps.Add([] { window().AutoClick(); });
  Steps.Add([] { window().Action(TAction::AcEditConst)->trigger(); });
  // The grid step is read before drawing because the drawn points are checked to within half of
  // it. Snapping must be on for that check to hold.
  Steps.Add([&] {
    grid = ConstView->FGridStep;
    EXPECT_TRUE(ConstView->FSnapToGrid);
    tool(TAction::AcInputPolyline);
  });
  Steps.Add([&] { EXPECT_TRUE(window().Action(TAction::AcInputPolyline)->isChecked()); });
  line(walls[0], true);
  line(walls[1], true);
  Steps.Add([&] { tool(TAction::AcInputPoglot); });
  line(floor, true);
  Steps.Add([&] { tool(TAction::AcInputSpectatorLine); });
  line(seats[0], false);
  line(seats[1], false);
  Steps.Add([&] { tool(TAction::AcInputSound); });
  // InDialog is set before the click that opens the sound dialog, so the remaining steps wait
  // until the dialog's script has run.
  Steps.Add([&] {
    Steps.InDialog = true;
    clickAt(source);
  });
  Ui.modals.push_back([&](QDialog& d) {
    // The guard clears InDialog however the script ends, including an early return from a failed
    // check, so the steps never stay paused.
    struct TLeave {
      TSteps& S;
      ~TLeave() { S.InDialog = false; }
    } leave{Steps};
    auto& form = dynamic_cast<TSoundForm&>(d);
    // Button1 is the "ОК" button: the default speech type is accepted.
    form.Button1()->click();
    return form.result();
  });
  Steps.Add([&] {
    // The sound tool ends by itself: no tool button stays down.
    EXPECT_EQ(EditConstAction, TAction::AcNone);
    EXPECT_FALSE(window().Action(TAction::AcInputSound)->isChecked());
    window().close();
  });
  Steps.Start();
  // The call returns only when the window is closed; every step runs inside it.
  StartEditor(start.Room(), [] { return true; });
  // If the window closed early, the steps still queued would be left here.
  ASSERT_TRUE(Steps.Done());
  EXPECT_TRUE(Ui.messages.isEmpty()) << Ui.messages.join("; ").toStdString();
  EXPECT_FALSE(start.Room().FSaved);

  // What was drawn is what was meant, on the grid.
  ASSERT_GT(grid, 0);
  // For example, with a grid of 500, a point counts as meant if it is within 250 on each axis.
  auto near = [grid](TPoint got, TPoint meant) {
    return std::abs(got.X - meant.X) <= grid / 2 && std::abs(got.Y - meant.Y) <= grid / 2;
  };
  // Each pair gives an element's kind and its points, in the order they were drawn.
  const std::vector<std::pair<int, std::vector<TPoint>>> meant = {
      {3, walls[0]}, {3, walls[1]}, {6, floor}, {5, seats[0]}, {5, seats[1]}, {2, {source}}};
  ASSERT_EQ(hall->FElements.Count(), static_cast<int>(meant.size()));
  for (std::size_t i = 0; i < meant.size(); ++i) {
    TElement* e = hall->FElements[static_cast<int>(i)];
    EXPECT_EQ(e->GetKind(), meant[i].first) << i;
    std::vector<TPoint> got;
    if (auto* p = dynamic_cast<TPolygon*>(e))
      for (TNode* n : p->FNodes) got.push_back(n->FPoint);
    if (auto* s = dynamic_cast<TSound*>(e)) got.push_back(s->FNode->FPoint);
    ASSERT_EQ(got.size(), meant[i].second.size()) << i;
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_TRUE(near(got[k], meant[i].second[k])) << i << "/" << k << ": " << got[k].X << "," << got[k].Y;
  }
  // The source is also held as the list's own sound.
  EXPECT_EQ(hall->FElements.FSound, hall->FElements[5]);
  // The shared wall point is counted once per wall, so 3+3+2+2+2+1 = 13 nodes.
  EXPECT_EQ(hall->FNodes.Count(), 3 + 3 + 2 + 2 + 2 + 1);

  // Saved and opened again: the same section, byte for byte.
  const Bytes saved = saveProjectToBytes(start.Room());
  TMaterialBase base;
  std::unique_ptr<TRoom> reopened = loadProjectFromBytes(saved, base);
  auto& again = dynamic_cast<TConstructionList&>(*reopened->FSections);
  ASSERT_EQ(again.Count(), 1);
  // The reopened section's body must match the drawn one exactly.
  EXPECT_EQ(record(*again[0]), record(*hall));
  // Saving the reopened room again gives the same bytes as the first save.
  EXPECT_EQ(saveProjectToBytes(*reopened), saved);
}

// The dialog's texts, the radius for each type, and a radius out of bounds refused.
TEST_F(DrawHallTest, SoundDialogTextsAndBounds)
{
  TSound source;
  TSoundForm form(source);
  EXPECT_EQ(form.windowTitle(), "Выбор типа источника звука");
  EXPECT_EQ(form.RadioGroup1()->title(), "Тип источника звука:");
  EXPECT_EQ(form.SpeechButton()->text(), "Речь");
  EXPECT_EQ(form.MusicButton()->text(), "Музыка");
  EXPECT_EQ(form.Button1()->text(), "ОК");
  EXPECT_TRUE(form.SpeechButton()->isChecked());
  // Speech shows 8 and music 13. Switching the type rewrites the radius field each time.
  EXPECT_EQ(form.LabeledEdit1()->text(), "8");

  form.MusicButton()->click();
  EXPECT_EQ(form.LabeledEdit1()->text(), "13");
  form.SpeechButton()->click();
  EXPECT_EQ(form.LabeledEdit1()->text(), "8");
  form.MusicButton()->click();

  form.show();
  // 1001 is out of bounds: a message is shown, the dialog stays open and its result stays
  // Rejected.
  form.LabeledEdit1()->setText("1001");
  form.Button1()->click();
  ASSERT_EQ(Ui.messages.size(), 1);
  EXPECT_TRUE(Ui.messages[0].contains("Радиус действия прямого звука:")) << Ui.messages[0].toStdString();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(source.FMusic);  // the type is taken before the radius is read
  // A refused radius leaves the source's range at its starting 9000.
  EXPECT_EQ(source.FRange, 9000.0);

  form.LabeledEdit1()->setText("13");
  form.Button1()->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // In a metre section, 13 entered becomes 13000 model units.
  EXPECT_EQ(source.FRange, 13000.0);
  EXPECT_TRUE(source.FMusic);
}

TEST_F(DrawHallTest, SoundDialogClosedKeepsANewSourceSpeechAt9000)
{
  TSound source;
  TSoundForm form(source);
  form.MusicButton()->click();
  form.show();
  form.close();
  // Closing without "ОК" drops the music choice made in the dialog.
  EXPECT_FALSE(source.FMusic);
  EXPECT_EQ(source.FRange, 9000.0);
}

TEST_F(DrawHallTest, SoundDialogOnAnExistingSourceShowsItsTypeAndRadius)
{
  TSound source;
  source.FMusic = true;
  source.FRange = 12500;
  TSoundForm form(source, nullptr, true);
  EXPECT_TRUE(form.MusicButton()->isChecked());
  // 12500 shows as 12,5, with a comma as the decimal separator.
  EXPECT_EQ(form.LabeledEdit1()->text(), "12,5");
}


// The radius is shown and read in metres whatever the section's unit: 13 m in "см" is 13, and
// "ОК" takes it; a new source closed without "ОК" has 9 m.
TEST_F(DrawHallTest, SoundDialogTakesMetresInEveryUnit)
{
  TConstruction section;
  section.FParametrs.FUnit = luCentimetre;
  auto* source = new TSound;
  section.FElements.Add(source);
  source->FMusic = true;
  // In a centimetre section, 13 m is 1300000 model units, where a metre section would hold 13000.
  source->FRange = 1300000;
  {
    TSoundForm form(*source, nullptr, true);
    EXPECT_EQ(form.LabeledEdit1()->text(), "13");
    form.show();
    form.Button1()->click();
    EXPECT_TRUE(Ui.messages.empty()) << Ui.messages.front().toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(source->FRange, 1300000.0);
  }
  auto* fresh = new TSound;
  section.FElements.Add(fresh);
  {
    TSoundForm form(*fresh);
    form.show();
    form.close();
  }
  // A new source closed without "ОК" gets 9 m, which is 900000 in centimetre units.
  EXPECT_EQ(fresh->FRange, 900000.0);
}

} // namespace
} // namespace sonvela
