// The tilt finder's dialog: the current, best and chosen angles with their counts, choosing
// on the chart (never an unusable angle), "Применить" answering the chosen angle, and the
// whole finder run on a section.
#include "editor/tilt_form.h"

#include "editor/tools/tilt_tool.h"
#include "graphic/construction.h"
#include "graphic/section_generator.h"
#include "ui/scripted_ui.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace sonvela {
namespace {

// Delivers only a left-button press, with no release, at column x of the widget.
void click(QWidget* w, int x)
{
  // The press lands halfway down the widget, so only the horizontal position picks the angle.
  const QPointF at(x, w->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

void key(QWidget* w, int k)
{
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

TTiltAngle angle(double a, int green, int yellow, int red, bool usable)
{
  TTiltAngle t;
  t.Angle = a;
  // The green, yellow and red counts go in order, and the last two counts stay zero.
  t.Counts = {green, yellow, red, 0, 0};
  t.Usable = usable;
  return t;
}

TTiltSweep sweep()
{
  TTiltSweep s;
  // The usable angles sit at indices 1, 2 and 4, and the unusable ones at 0 and 3, so each
  // choosing step below has a gap to skip.
  s.Angles = {angle(-1, 50, 0, 0, false), angle(-0.5, 12, 3, 5, true), angle(0, 10, 4, 6, true),
              angle(0.5, 11, 4, 5, false), angle(1, 9, 1, 10, true)};
  s.Best = bestTiltAngle(s.Angles);
  return s;
}

TEST(TiltForm, ShowsCurrentBestAndChosenAndAnswersTheChosenAngle)
{
  const TTiltSweep s = sweep();
  // The unusable -1 has the most green points, but the best is expected at index 1 (-0.5), not
  // index 0.
  ASSERT_EQ(s.Best, 1u);
  TTiltForm form(s, "Поворот");
  EXPECT_EQ(form.windowTitle(), "Подбор наклона отражателя");
  // The current label shows angle 0 (index 2), and the chosen angle starts as the best.
  EXPECT_EQ(form.CurrentLabel()->text(), "Текущий угол 0°: зеленых точек 10, желтых 4, красных 6");
  EXPECT_EQ(form.BestLabel()->text(), "Лучший угол -0,5°: зеленых точек 12, желтых 3, красных 5");
  EXPECT_EQ(form.ChosenLabel()->text(), "Выбранный угол -0,5°: зеленых точек 12, желтых 3, красных 5");
  form.show();
  TTiltChart* chart = form.Chart();
  // A click on the unusable -1 takes the nearest usable angle, -0.5.
  click(chart, chart->ColumnOf(-1));
  EXPECT_EQ(chart->Chosen(), 1u);
  click(chart, chart->ColumnOf(1));
  EXPECT_EQ(chart->Chosen(), 4u);
  EXPECT_EQ(form.ChosenLabel()->text(), "Выбранный угол 1°: зеленых точек 9, желтых 1, красных 10");
  // The arrow keys skip the unusable angles.
  key(chart, Qt::Key_Left);
  // Moving left from index 4 skips the unusable 0.5 at index 3 and lands on index 2.
  EXPECT_EQ(chart->Chosen(), 2u);
  key(chart, Qt::Key_Left);
  EXPECT_EQ(chart->Chosen(), 1u);
  key(chart, Qt::Key_Left);
  // There is no usable angle left of index 1, so the choice stays there.
  EXPECT_EQ(chart->Chosen(), 1u);
  chart->Choose(0);
  EXPECT_EQ(chart->Chosen(), 1u) << "an unusable angle cannot be chosen";
  // Moving right from index 1 selects index 2, angle 0, which Apply then answers.
  key(chart, Qt::Key_Right);
  form.ApplyButton()->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.Answer(), 0.0);
}

TEST(TiltForm, WithoutAUsableAngleNothingCanBeApplied)
{
  TTiltSweep s;
  s.Angles = {angle(-1, 50, 0, 0, false), angle(1, 9, 1, 10, false)};
  TTiltForm form(s, "Поворот");
  EXPECT_EQ(form.BestLabel()->text(), "Нет допустимых углов: отражатель выходит из области или пересекает стены");
  EXPECT_FALSE(form.ApplyButton()->isEnabled());
  // When there is no usable angle, the answer is empty rather than a number.
  EXPECT_FALSE(form.Answer());
}

TEST(TiltForm, TheFinderSweepsTheSectionAndAnswersWhatTheDialogChose)
{
  TConstruction section;
  TCurrentConstructionGuard current(&section);
  testing::TSectionBuilder b(section);
  b.Source({0, 0}, 25000);
  b.Spectators({20000, 0}, {40000, 0});
  TWallPolyLine* panel = b.Wall({{13000, 5000}, {17000, 5000}});
  section.FParametrs.SetRegionSize(60000, 25000);
  // Only the panel moves, about the pivot given by {true, 0}; the first dialog label below expects
  // the chord-middle wording for it.
  const TTiltRequest request{&section, section.FElements.IndexOf(panel), {true, 0}};

  std::string refusal;
  // From -30 to 30 in steps of 0.5 there are (30 - (-30)) / 0.5 + 1 = 121 angles.
  const TTiltSweep expected = sweepTilt(section, request.Element, request.Pivot, tiltAngles(-30, 30, 0.5, refusal));
  ASSERT_TRUE(expected.Best);
  test::TScriptedUi ui;
  QString about;
  // Each pushed handler stands in for one modal dialog, in order, and its return value is the
  // dialog's result.
  ui.modals.push_back([&](QDialog& d) {
    auto& form = dynamic_cast<TTiltForm&>(d);
    about = form.findChildren<QLabel*>().front()->text();
    EXPECT_EQ(form.Chart()->Chosen(), expected.Best) << "the best of the 121 angles";
    // Index 59 in that list is -30 + 59 × 0.5 = -0.5, which is the answer expected from the
    // finder.
    form.Chart()->Choose(59);
    form.ApplyButton()->click();
    return form.result();
  });
  EXPECT_EQ(RunTiltFinder(request, nullptr), -0.5);
  EXPECT_EQ(about, "Поворот элемента 2 вокруг середины его хорды");
  EXPECT_EQ(panel->NodePoint(0), (TPoint{13000, 5000})) << "the finder changes nothing itself";

  // A rejected dialog makes the finder answer nothing.
  ui.modals.push_back([](QDialog& d) {
    d.reject();
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(RunTiltFinder(request, nullptr));
}


// A pivot typed in the dialog (in the section's unit, a comma or a point) sweeps again about
// it; the answer comes with that pivot. A text that is no point is told and changes nothing.
TEST(TiltForm, ATypedPivotSweepsAgainAboutIt)
{
  TConstruction section;
  TCurrentConstructionGuard current(&section);
  testing::TSectionBuilder b(section);
  b.Source({0, 0}, 2500000);
  b.Spectators({2000000, 0}, {4000000, 0});
  TWallPolyLine* panel = b.Wall({{1300000, 500000}, {1700000, 500000}});
  section.FParametrs.SetRegionSize(6000000, 2500000);
  // Coordinates are 1000 per centimetre here, so the node at 1300000 reads "1300" in the pivot
  // edit.
  section.FParametrs.FUnit = luCentimetre;
  const TTiltRequest request{&section, section.FElements.IndexOf(panel), {false, 0}};

  test::TScriptedUi ui;
  QString first, second;
  ui.modals.push_back([&](QDialog& d) {
    auto& form = dynamic_cast<TTiltForm&>(d);
    first = form.findChildren<QLabel*>().front()->text();
    EXPECT_EQ(form.PivotEdit()->text(), "1300;500") << "node 0, in centimetres";
    form.PivotEdit()->setText("1500");
    form.PivotButton()->click();
    // A single number is not a point, so one message is shown and no new pivot is taken.
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_FALSE(form.NewPivot());
    // A comma and a point are both accepted as the decimal mark, and spaces after the separator
    // are allowed.
    form.PivotEdit()->setText("1500,5; 512.5");
    form.PivotButton()->click();
    return form.result();
  });
  ui.modals.push_back([&](QDialog& d) {
    auto& form = dynamic_cast<TTiltForm&>(d);
    second = form.findChildren<QLabel*>().front()->text();
    form.ApplyButton()->click();
    return form.result();
  });
  TTiltPivot pivot;
  EXPECT_TRUE(RunTiltFinder(request, nullptr, &pivot));
  EXPECT_EQ(first, "Поворот элемента 2 вокруг его узла 0");
  // The second dialog is the sweep repeated about the typed point, shown in centimetres with comma
  // decimals.
  EXPECT_EQ(second, "Поворот элемента 2 вокруг точки 1500,5;512,5 см");
  ASSERT_TRUE(pivot.At);
  EXPECT_EQ(*pivot.At, (TTiltPoint{1500500, 512500}));
  // Both scripted dialogs are used up, so the finder opened exactly two.
  EXPECT_TRUE(ui.modals.empty());
}

} // namespace
} // namespace sonvela
