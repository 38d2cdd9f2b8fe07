// The editor window offscreen, opened from the start window: real mouse, key and close events
// reach the contexts, sections switch, the region dialog reads its numbers, and leaving brings
// the start window back with nothing left behind.
#include "app/mainform.h"
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/region_form.h"
#include "editor/start_editor.h"
#include "editor/tools/actions.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/modes.h"
#include "editor/tools/pointing.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/section_generator.h"
#include "graphic/undo.h"
#include "ui/help.h"
#include "ui/scripted_ui.h"
#include "view/qt_pump.h"
#include "view/section_view.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <deque>

#include "editor_steps.h"

namespace sonvela {
namespace {

using testing::TSteps;
using testing::sendMouse;

TMainForm* editorWindow()
{
  return dynamic_cast<TMainForm*>(EditorShell);
}

void key(QWidget* Target, int Key)
{
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
  QApplication::sendEvent(Target, &press);
  QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier);
  QApplication::sendEvent(Target, &release);
}

// A key as a keyboard gives it: its Qt code and the text it types.
void typeKey(int Key, const QString& Text)
{
  QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : editorWindow();
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(target, &release);
}

void typeText(const QString& Text)
{
  for (QChar c : Text) {
    int code = c.unicode();
    if (c == '.') code = Qt::Key_Period;
    typeKey(code, QString(c));
  }
}

class EditorWindowTest : public ::testing::Test {
protected:
  EditorWindowTest()
  {
    useGraphicSections();
    ResetActions();
    SetupHelp(QString(SONVELA_SOURCE_DIR) + "/resources/");
  }
  ~EditorWindowTest() override
  {
    CloseHelp();
    CurrentConstruction = nullptr;
  }

  TConstructionList& sections(TMainF& start) { return dynamic_cast<TConstructionList&>(*start.Room().FSections); }

  TQtPump Pump;
  TMessagePumpScope PumpScope{Pump};
  test::TScriptedUi Ui;
  TSteps Steps;
};

TEST_F(EditorWindowTest, OpensFromTheStartWindowTakesRealEventsSwitchesSectionsAndLeaves)
{
  TMainF start;
  TConstructionList& list = sections(start);
  TConstruction* first = list.AddSection("Продольный разрез");
  first->FParametrs.SetRegionSize(50000, 20000);
  testing::TSectionBuilder(*first).Wall({{-20000, -8000}, {-20000, 8000}, {20000, 9000}});
  TConstruction* second = list.AddSection("Поперечный разрез");
  second->FParametrs.SetRegionSize(30000, 20000);
  for (TConstruction* s : {first, second}) {
    s->FParametrs.FModified = false;
    s->FParametrs.FSizesModified = false;
  }

  std::string xText, escapeShift;
  std::uint16_t lastKey = 0;
  Steps.Add([&] {
    TMainForm* w = editorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowTitle().contains(" - Графический редактор - "));
    EXPECT_EQ(w->ConstrListBox()->count(), 2);
    EXPECT_EQ(w->Panel(TPanel::PromptPanel)->text(), "Выберите режим работы");
    EXPECT_GE(w->CbxScale()->currentIndex(), 0);
    EXPECT_TRUE(w->Bar(TToolBar::RezimBar)->isVisible());
    EXPECT_TRUE(w->Bar(TToolBar::EditComplexBar)->isVisible());
    EXPECT_EQ(CurrentConstruction, first);
    sendMouse(w->ConstScroll()->viewport(), QEvent::MouseMove, {60, 40}, Qt::NoButton);
    xText = w->Panel(TPanel::XPanel)->text().toStdString();
    w->Action(TAction::AcEditConst)->trigger();
  });
  Steps.Add([&] {
    TMainForm* w = editorWindow();
    EXPECT_TRUE(w->Bar(TToolBar::EditConstBar)->isVisible());
    EXPECT_TRUE(w->Action(TAction::AcEditConst)->isChecked());
    // Buttons released over the drawing, the left one with a click: nothing picks, nothing breaks.
    QWidget* paint = w->ConstScroll()->viewport();
    sendMouse(paint, QEvent::MouseButtonPress, {70, 50}, Qt::LeftButton);
    sendMouse(paint, QEvent::MouseButtonRelease, {70, 50}, Qt::LeftButton);
    sendMouse(paint, QEvent::MouseButtonPress, {70, 50}, Qt::RightButton);
    sendMouse(paint, QEvent::MouseButtonRelease, {70, 50}, Qt::RightButton);
    // A key pressed while the section list has the focus still reaches the contexts.
    QApplication::setActiveWindow(w);
    w->ConstrListBox()->setFocus();
    QApplication::processEvents();
    key(w->ConstrListBox(), Qt::Key_Escape);
    lastKey = EventKey;
  });
  Steps.Add([&] {
    TMainForm* w = editorWindow();
    w->ConstrListBox()->setCurrentRow(1);
  });
  Steps.Add([&] {
    TMainForm* w = editorWindow();
    EXPECT_EQ(CurrentConstruction, second);
    EXPECT_TRUE(w->Bar(TToolBar::EditConstBar)->isVisible());
    EXPECT_GT(second->FParametrs.FScale, 0);
    w->close();
  });
  Steps.Start();
  start.GraphicButton()->click();
  auto* frame = dynamic_cast<TGraphicStartFrame*>(start.ModeFrame());
  ASSERT_NE(frame, nullptr);
  frame->StartButton->click();  // returns when the editor has been left

  EXPECT_TRUE(Steps.Done());
  EXPECT_EQ(EditorShell, nullptr);
  EXPECT_EQ(ConstView, nullptr);
  EXPECT_EQ(CNTXList.Count(), 0u);
  EXPECT_EQ(PendingEvent, nullptr);
  EXPECT_EQ(xText.rfind("X=", 0), 0u) << xText;
  EXPECT_EQ(lastKey, 0x1B);
  EXPECT_TRUE(Ui.messages.isEmpty()) << Ui.messages.join("; ").toStdString();
  // The editor changed nothing worth a question: the project stays saved.
  EXPECT_TRUE(start.Room().FSaved);
  EXPECT_EQ(HotHelpTarget(), start.HelpFrame());
}

TEST_F(EditorWindowTest, RegionDialogRefusesTooSmallAWidthAndAcceptsTheBound)
{
  TMainF start;
  TConstruction* s = sections(start).AddSection("Разрез");
  s->FParametrs.SetRegionSize(50000, 20000);
  Ui.modals.push_back([&](QDialog& d) {
    struct TLeave {
      TSteps& S;
      ~TLeave() { S.InDialog = false; }
    } leave{Steps};
    auto& form = dynamic_cast<TRegionSizeForm&>(d);
    EXPECT_EQ(form.EdIzmBox()->currentText(), "м");
    EXPECT_EQ(form.EdWidth()->text(), "50,0000");
    form.EdWidth()->setText("4,9");
    form.AcceptButton()->click();
    EXPECT_EQ(s->FParametrs.FRegionWidth, 50000);  // refused: nothing changed, still open
    form.EdWidth()->setText("5");
    form.EdHeight()->setText("4");
    form.AcceptButton()->click();
    EXPECT_EQ(s->FParametrs.FRegionWidth, 50000);
    form.EdHeight()->setText("5");
    form.AcceptButton()->click();
    return form.result();
  });
  Steps.Add([this] {
    Steps.InDialog = true;  // from here until the dialog's script has run
    editorWindow()->Action(TAction::AcRegionSize)->trigger();
  });
  Steps.Add([] { editorWindow()->close(); });
  Steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_EQ(s->FParametrs.FRegionWidth, 5000);
  EXPECT_EQ(s->FParametrs.FRegionHeight, 5000);
  ASSERT_EQ(Ui.messages.size(), 2);
  EXPECT_TRUE(Ui.messages[0].contains("Ширина области")) << Ui.messages[0].toStdString();
  EXPECT_TRUE(Ui.messages[1].contains("Толщина области")) << Ui.messages[1].toStdString();
  // Region changes are changes of the project.
  EXPECT_FALSE(start.Room().FSaved);
}

TEST_F(EditorWindowTest, RegionDialogRefusesWhatThirtyTwoBitsOrNoScaleCanHold)
{
  TMainF start;
  TConstruction* s = sections(start).AddSection("Разрез");
  s->FParametrs.SetRegionSize(50000, 20000);
  std::int32_t scale = 0;
  int steps = 0;
  Ui.modals.push_back([&](QDialog& d) {
    struct TLeave {
      TSteps& S;
      ~TLeave() { S.InDialog = false; }
    } leave{Steps};
    auto& form = dynamic_cast<TRegionSizeForm&>(d);
    // 9 999 999 cm are 99 999 990 000 model units: refused by the reader, before any change.
    form.EdIzmBox()->setCurrentIndex(1);
    form.EdWidth()->setText("9999999");
    form.AcceptButton()->click();
    EXPECT_EQ(s->FParametrs.FUnit, luMetre);
    EXPECT_EQ(s->FParametrs.FRegionWidth, 50000);
    // 1 999 999 m fit 32 bits but no scale of the table: refused with the view's message.
    form.EdIzmBox()->setCurrentIndex(2);
    form.EdWidth()->setText("1999999");
    form.AcceptButton()->click();
    EXPECT_EQ(s->FParametrs.FRegionWidth, 50000);
    EXPECT_TRUE(form.isVisible()) << "still open";
    return int(QDialog::Rejected);
  });
  Steps.Add([&] {
    scale = s->FParametrs.FScale;
    steps = undoHistory().Count();
    Steps.InDialog = true;
    editorWindow()->Action(TAction::AcRegionSize)->trigger();
  });
  Steps.Add([&] {
    // The editor goes on as it was: the same scale, the paint box the region's.
    EXPECT_EQ(s->FParametrs.FScale, scale);
    EXPECT_EQ(ConstView->XToPixel(s->FParametrs.FRegion.Left + 50000), ConstView->FPixelWidth);
    EXPECT_GT(ConstView->FPixelWidth, 0);
    EXPECT_EQ(undoHistory().Count(), steps) << "no step was made";
    editorWindow()->close();
  });
  Steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(Steps.Done());
  ASSERT_EQ(Ui.messages.size(), 2) << Ui.messages.join("|").toStdString();
  EXPECT_TRUE(Ui.messages[0].contains("Ширина области")) << Ui.messages[0].toStdString();
  EXPECT_TRUE(Ui.messages[0].contains("2000000")) << Ui.messages[0].toStdString();
  EXPECT_TRUE(Ui.messages[1].contains("Область конструкции слишком велика")) << Ui.messages[1].toStdString();
  EXPECT_EQ(s->FParametrs.FRegionWidth, 50000);
}

TEST_F(EditorWindowTest, SectionsAddedAndTheLastDeletedThroughTheWindow)
{
  TMainF start;
  sections(start).AddSection("Единственный");
  Ui.inputs.push_back(QString("Второй"));
  Ui.answers.push_back(TAnswer::Yes);
  Steps.Add([] {
    TMainForm* w = editorWindow();
    w->ConstrListBox()->setCurrentRow(0);
    EXPECT_FALSE(w->Action(TAction::AcUndo)->isEnabled()) << "nothing to take back";
  });
  Steps.Add([] { editorWindow()->DelButton()->click(); });
  Steps.Add([this] {
    TMainForm* w = editorWindow();
    ASSERT_EQ(Ui.questions.size(), 1);
    EXPECT_EQ(Ui.questions[0].toStdString(), "Удалить разрез «Единственный»?");
    // The deletion can be taken back, also with no section left.
    EXPECT_TRUE(w->Action(TAction::AcUndo)->isEnabled());
    undoHistory().Clear();
    EXPECT_EQ(w->ConstrListBox()->count(), 0);
    EXPECT_FALSE(w->Action(TAction::AcEditConst)->isEnabled()) << "no mode without a section";
    EXPECT_EQ(CurrentConstruction, nullptr);
    // Pointing at and repainting an empty drawing is harmless.
    sendMouse(w->ConstScroll()->viewport(), QEvent::MouseMove, {30, 30}, Qt::NoButton);
    w->ConstScroll()->Invalidate();
    w->AddButton()->click();
  });
  Steps.Add([] {
    TMainForm* w = editorWindow();
    EXPECT_EQ(w->ConstrListBox()->count(), 1);
    EXPECT_TRUE(w->Action(TAction::AcEditConst)->isEnabled());
    EXPECT_EQ(w->ConstrListBox()->currentRow(), 0);
    w->close();
  });
  Steps.Start();
  StartEditor(start.Room(), [] { return true; });
  ASSERT_EQ(sections(start).Count(), 1);
  EXPECT_EQ(sections(start)[0]->FName, "Второй");
  EXPECT_FALSE(start.Room().FSaved);
}

} // namespace
} // namespace sonvela

namespace sonvela {
namespace {

// The section list switches only on a deliberate choice of a row: focus given to it (Qt then
// makes its first row current when none is) switches nothing, the current section stays
// selected after a rename, and a click on the selected row makes its section current.
TEST_F(EditorWindowTest, TheSectionListSwitchesOnlyOnADeliberateChoice)
{
  TMainF start;
  TConstructionList& list = sections(start);
  list.AddSection("Первый");
  TConstruction* second = list.AddSection("Второй");
  CurrentConstruction = nullptr;
  Ui.inputs.push_back(QString("Второй разрез"));
  Ui.inputs.push_back(QString("Первый"));
  TConstruction* afterFocus = nullptr;
  int selectedAfterRename = -1;
  Steps.Add([] { editorWindow()->ConstrListBox()->setCurrentRow(1); });
  Steps.Add([] { editorWindow()->ChangeButton()->click(); });
  Steps.Add([&] {
    selectedAfterRename = editorWindow()->ConstrListBox()->currentRow();
    QApplication::setActiveWindow(editorWindow());
    editorWindow()->ConstrListBox()->setFocus(Qt::TabFocusReason);
  });
  int selectedAfterAdd = -1;
  Steps.Add([&] {
    afterFocus = CurrentConstruction;
    // A second section named like the first: the list marks the new one, which is shown.
    editorWindow()->AddButton()->click();
  });
  Steps.Add([&] { selectedAfterAdd = editorWindow()->ConstrListBox()->currentRow(); });
  Steps.Add([] {
    QListWidget* box = editorWindow()->ConstrListBox();
    const QRect row = box->visualItemRect(box->item(box->currentRow()));
    sendMouse(box->viewport(), QEvent::MouseButtonPress, row.center(), Qt::LeftButton);
    sendMouse(box->viewport(), QEvent::MouseButtonRelease, row.center(), Qt::LeftButton);
  });
  TConstruction* afterClick = nullptr;
  Steps.Add([&] {
    afterClick = CurrentConstruction;
    editorWindow()->close();
  });
  Steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_EQ(selectedAfterRename, 1);
  EXPECT_EQ(afterFocus, second);
  EXPECT_EQ(selectedAfterAdd, 2);
  EXPECT_EQ(afterClick, list[2]) << "a click on the marked row keeps the section shown";
}

// The floor tool's button is down while the tool runs, like every other tool's; the caption
// follows the project's file when a save gives it one; long section names show whole in a tool
// tip; the hint of a hovered button leaves the coordinates in the status line.
TEST_F(EditorWindowTest, ButtonsCaptionNamesAndStatusLine)
{
  TMainF start;
  const std::string longName = "Поперечный разрез по оси 5 между рядами";
  sections(start).AddSection(longName);
  bool floorDown = false, wallDown = false, xShown = false;
  QString caption, tip, xText;
  Steps.Add([] { editorWindow()->Action(TAction::AcEditConst)->trigger(); });
  Steps.Add([] { editorWindow()->Action(TAction::AcInputPoglot)->trigger(); });
  Steps.Add([&] {
    floorDown = editorWindow()->Action(TAction::AcInputPoglot)->isChecked();
    editorWindow()->Action(TAction::AcInputPolyline)->trigger();
  });
  Steps.Add([&] {
    wallDown = editorWindow()->Action(TAction::AcInputPolyline)->isChecked() &&
               !editorWindow()->Action(TAction::AcInputPoglot)->isChecked();
    tip = editorWindow()->ConstrListBox()->item(0)->toolTip();
    sendMouse(editorWindow()->ConstScroll()->viewport(), QEvent::MouseMove, {60, 40}, Qt::NoButton);
    xText = editorWindow()->Panel(TPanel::XPanel)->text();
    // What hovering a tool button sends the window.
    QStatusTipEvent hint(editorWindow()->Action(TAction::AcInputPolyline)->statusTip() + "x");
    QApplication::sendEvent(editorWindow(), &hint);
    xShown = editorWindow()->Panel(TPanel::XPanel)->isVisible() && editorWindow()->Panel(TPanel::XPanel)->text() == xText;
    CurrentConstruction->FParametrs.SetModified(true);
    editorWindow()->AcSaveUpdate();
    editorWindow()->Action(TAction::AcSave)->trigger();
  });
  Steps.Add([&] {
    caption = editorWindow()->windowTitle();
    editorWindow()->close();
  });
  Steps.Start();
  TRoom& room = start.Room();
  StartEditor(room, [&room] {
    room.FFileName = "/tmp/проекты/Зал на 600 мест.snv";
    return true;
  });
  EXPECT_TRUE(floorDown);
  EXPECT_TRUE(wallDown);
  EXPECT_TRUE(caption.endsWith(" - Графический редактор - Зал на 600 мест.snv")) << caption.toStdString();
  EXPECT_EQ(tip.toStdString(), longName);
  EXPECT_FALSE(xText.isEmpty());
  EXPECT_TRUE(xShown);
}

// Typed points through the window: the keys' texts (a point, a comma, ';', '@') reach the
// contexts, the text shows whole in the status line as it is typed, Enter places the point.
TEST_F(EditorWindowTest, TypedPointsComeFromTheKeysAndShowWholeInTheStatusLine)
{
  TMainF start;
  TConstruction* s = sections(start).AddSection("Разрез");
  s->FParametrs.SetRegionSize(40000, 20000);
  QString typing, refused, afterEsc;
  int elementsAfterEsc = -1;
  bool typingFits = false, refusedFits = false, snapFits = false;
  QString snapTip;
  std::vector<TPoint> nodes;
  Steps.Add([] {
    editorWindow()->showNormal();
    editorWindow()->resize(1000, 700);
    editorWindow()->Action(TAction::AcEditConst)->trigger();
  });
  Steps.Add([] { editorWindow()->Action(TAction::AcInputPolyline)->trigger(); });
  Steps.Add([] {
    QWidget* paint = editorWindow()->ConstScroll()->viewport();
    sendMouse(paint, QEvent::MouseMove, {80, 60}, Qt::NoButton);
    sendMouse(paint, QEvent::MouseButtonPress, {80, 60}, Qt::LeftButton);
    sendMouse(paint, QEvent::MouseButtonRelease, {80, 60}, Qt::LeftButton);
  });
  Steps.Add([&] {
    typeText("@1.5;-0,5");
    QLabel* prompt = editorWindow()->Panel(TPanel::PromptPanel);
    typing = prompt->text();
    typingFits = prompt->fontMetrics().horizontalAdvance(typing) <= prompt->contentsRect().width();
    typeKey(Qt::Key_Return, "\r");
  });
  // A wider window shows the snap panel's longest text whole (both switches off, the longest
  // snap name) and its text always in the tool tip.
  Steps.Add([&] {
    editorWindow()->resize(1400, 700);
    QApplication::processEvents();
    editorWindow()->LayoutPanels();
    QLabel* snap = editorWindow()->Panel(TPanel::SnapPanel);
    snapTip = snap->toolTip();
    snapFits = snap->fontMetrics().horizontalAdvance("Ближайшая  F9 сетка: выкл  F3 объекты: выкл") <=
               snap->contentsRect().width();
    editorWindow()->resize(1000, 700);
    QApplication::processEvents();
    editorWindow()->LayoutPanels();
  });
  Steps.Add([&] {
    typeText("5..2");
    typeKey(Qt::Key_Return, "\r");
    QLabel* prompt = editorWindow()->Panel(TPanel::PromptPanel);
    refused = prompt->text();
    refusedFits = prompt->fontMetrics().horizontalAdvance(refused) <= prompt->contentsRect().width();
    typeKey(Qt::Key_Escape, "\x1b");
    afterEsc = prompt->text();
    elementsAfterEsc = CurrentConstruction->FElements.Count();
    for (int i = 0; i < CurrentConstruction->FNodes.Count(); ++i) nodes.push_back(CurrentConstruction->FNodes[i]->FPoint);
  });
  Steps.Add([] { editorWindow()->close(); });
  Steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(Steps.Done());
  EXPECT_EQ(typing.toStdString(), "Ввод: @1.5;-0,5");
  EXPECT_TRUE(typingFits);
  EXPECT_TRUE(snapTip.contains("F9")) << snapTip.toStdString();
  EXPECT_TRUE(snapFits) << "the snap panel is cut off";
  EXPECT_EQ(refused.toStdString(), "Ввод: 5..2  \u2014 Число \"Длина\" записано неверно");
  EXPECT_TRUE(refusedFits) << "the message is cut off";
  EXPECT_EQ(afterEsc.toStdString(), "Введите вторую точку линии") << "the Esc took only the text";
  EXPECT_EQ(elementsAfterEsc, 0) << "the line is still being input";
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1].X - nodes[0].X, 1500);
  EXPECT_EQ(nodes[1].Y - nodes[0].Y, -500);
}

// While a tool waits for a point, the keys that make a typed point go to it whatever control
// holds the focus: a scale box picked with the mouse keeps its scale, and Home shows the
// drawing without the box taking it for its first scale. The X and Y panels follow a new
// scale at once, not at the pointer's next move; the help pane keeps the split the user made
// through mode changes.
TEST_F(EditorWindowTest, TypedKeysAndHomeGoToTheToolNotTheFocusedScaleBox)
{
  TMainF start;
  TConstruction* s = sections(start).AddSection("Разрез");
  s->FParametrs.SetRegionSize(40000, 20000);
  std::int32_t scaleBefore = 0, scaleAfterTyping = 0, scaleAfterHome = 0;
  QString boxAfterHome, xAfterHome, xExpected;
  std::vector<TPoint> nodes;
  QList<int> splitBefore, splitAfter;
  Steps.Add([] {
    editorWindow()->showNormal();
    editorWindow()->resize(1000, 700);
    editorWindow()->Action(TAction::AcEditConst)->trigger();
  });
  Steps.Add([] { editorWindow()->Action(TAction::AcInputPolyline)->trigger(); });
  Steps.Add([] {
    QApplication::setActiveWindow(editorWindow());
    QComboBox* box = editorWindow()->CbxScale();
    box->setFocus(Qt::MouseFocusReason);
    box->setCurrentIndex(15);  // 1:100, picked with the mouse
    emit box->activated(15);
  });
  Steps.Add([&] {
    scaleBefore = CurrentConstruction->FParametrs.FScale;
    typeKey(Qt::Key_F9, QString());  // the grid snap off: X shows the pointer itself
    sendMouse(editorWindow()->ConstScroll()->viewport(), QEvent::MouseMove, {80, 60}, Qt::NoButton);
    typeText("2;1");
    typeKey(Qt::Key_Return, "\r");
  });
  Steps.Add([&] {
    scaleAfterTyping = CurrentConstruction->FParametrs.FScale;
    for (int i = 0; i < CurrentConstruction->FNodes.Count(); ++i) nodes.push_back(CurrentConstruction->FNodes[i]->FPoint);
    typeKey(Qt::Key_Home, QString());
  });
  Steps.Add([&] {
    scaleAfterHome = CurrentConstruction->FParametrs.FScale;
    boxAfterHome = editorWindow()->CbxScale()->currentText();
    xAfterHome = editorWindow()->Panel(TPanel::XPanel)->text();
    xExpected = QString::fromStdString(
        ConstView->XText(ConstView->PixelToX(editorWindow()->ConstScroll()->HorzPosition() + 80)));
    typeKey(Qt::Key_F9, QString());
    QSplitter* split = editorWindow()->findChild<QSplitter*>();
    split->setSizes({split->height() - 60, 60});
    splitBefore = split->sizes();
    editorWindow()->Action(TAction::AcEditSize)->trigger();
  });
  Steps.Add([&] {
    splitAfter = editorWindow()->findChild<QSplitter*>()->sizes();
    editorWindow()->close();
  });
  Steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(Steps.Done());
  EXPECT_EQ(scaleBefore, 100);
  EXPECT_EQ(scaleAfterTyping, 100) << "the typed text reached the scale box";
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0], (TPoint{2000, 1000}));
  EXPECT_NE(scaleAfterHome, 100000) << "Home reached the scale box";
  EXPECT_EQ(boxAfterHome, QString::number(scaleAfterHome));
  EXPECT_EQ(xAfterHome, xExpected) << "the X panel still shows where the pointer was before";
  EXPECT_EQ(splitAfter, splitBefore) << "the help pane's split is laid out anew";
}

// Keys reach the contexts with the codes they read; punctuation never passes for a navigation
// key (Qt's code of a point is that of Delete, of '(' that of the down arrow).
TEST(VirtualKeyTest, PunctuationDoesNotPassForNavigationKeys)
{
  EXPECT_EQ(virtualKey(Qt::Key_Delete), 0x2E);
  EXPECT_EQ(virtualKey(Qt::Key_Down), 0x28);
  EXPECT_EQ(virtualKey(Qt::Key_5), 0x35);
  EXPECT_EQ(virtualKey(Qt::Key_A), 0x41);
  EXPECT_EQ(virtualKey(Qt::Key_F9), 0x78);
  EXPECT_EQ(virtualKey(Qt::Key_Period), 0xBE);
  EXPECT_EQ(virtualKey(Qt::Key_Comma), 0xBC);
  EXPECT_EQ(virtualKey(Qt::Key_Semicolon), 0xBA);
  for (int key : {Qt::Key_ParenLeft, Qt::Key_Exclam, Qt::Key_Dollar, Qt::Key_At, Qt::Key_Apostrophe,
                  Qt::Key_Percent, Qt::Key_Ampersand})
    EXPECT_EQ(virtualKey(key), 0) << std::hex << key;
}

} // namespace
} // namespace sonvela
