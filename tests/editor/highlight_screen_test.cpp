// What the window shows while a highlight follows the pointer: the picture the drawing area
// has painted on the screen equals its back buffer after every move, for every tool that
// highlights. A highlight drawn into the buffer without asking for the screen to be painted
// would leave the old highlight on the screen on an element the pointer has left.
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/start_editor.h"
#include "editor/tools/actions.h"
#include "editor/tools/selection.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/section_generator.h"
#include "ui/help.h"
#include "ui/scripted_ui.h"
#include "view/qt_pump.h"
#include "view/section_view.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include "editor_steps.h"

namespace sonvela {
namespace {

// The editor window as a reference; the dynamic_cast throws std::bad_cast if EditorShell is not a
// TMainForm, so a missing window fails the step instead of crashing later.
TMainForm& window()
{
  return dynamic_cast<TMainForm&>(*EditorShell);
}

// The view maps the model point to a pixel of the whole drawing, and subtracting the scroll
// positions turns it into viewport coordinates; with no button down the tool only highlights.
void moveTo(TPoint P)
{
  TSectionView* v = window().ConstScroll();
  const TPoint px = ConstView->PointToPixel(P);
  testing::sendMouse(v->viewport(), QEvent::MouseMove, QPointF(px.X - v->HorzPosition(), px.Y - v->VertPosition()),
                     Qt::NoButton);
}

// The drawing area as the window system holds it (what the widget painted), not the buffer.
QImage screenOfView()
{
  // Up to five rounds of event processing let the paint a move asked for reach the window before
  // the grab, since the grab reads what the window system holds, not the widget's buffer.
  QWidget* port = window().ConstScroll()->viewport();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // The grab takes the window and a rectangle within it, so the viewport's origin is mapped into
  // window coordinates first.
  const QPoint at = port->mapTo(port->window(), QPoint(0, 0));
  const QPixmap shot = port->window()->windowHandle()->screen()->grabWindow(port->window()->winId(), at.x(), at.y(),
                                                                             port->width(), port->height());
  // Converted to RGB32 so each pixel compares in the same format as the back buffer.
  return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels where the screen and the buffer differ.
int differences(const QImage& Screen, const QImage& Buffer)
{
  // -1 for unequal sizes, so a test expecting 0 fails instead of reading pixels out of range.
  if (Screen.size() != Buffer.size()) return -1;
  int n = 0;
  // Only the RGB bits are compared: the alpha byte is masked off in both images.
  for (int y = 0; y < Screen.height(); ++y)
    for (int x = 0; x < Screen.width(); ++x) n += (Screen.pixel(x, y) & 0xFFFFFF) != (Buffer.pixel(x, y) & 0xFFFFFF);
  return n;
}

// One tool's run: Mode is the action that chooses the editing mode, Tool the tool within it, and
// Name labels the test and its printout.
struct TToolCase {
  const char* Name;
  TAction Mode;
  TAction Tool;
  // Where the pointer goes, one highlight after another.
  std::vector<TPoint> Path;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const TToolCase& c, std::ostream* os)
{
  *os << c.Name;
}

// Each tool case is a separate instance of this fixture, so every run starts with reset actions
// and fresh help.
class HighlightScreenTest : public ::testing::TestWithParam<TToolCase> {
protected:
  HighlightScreenTest()
  {
    useGraphicSections();
    ResetActions();
    SetupHelp(QString(SONVELA_SOURCE_DIR) + "/resources/");
  }
  ~HighlightScreenTest() override
  {
    // The room is local to the test, so clearing this keeps no pointer to its section past the
    // test.
    CloseHelp();
    CurrentConstruction = nullptr;
  }

  TQtPump Pump;
  // Declared after Pump, so the scope is built after the pump and ends before it.
  TMessagePumpScope PumpScope{Pump};
  test::TScriptedUi Ui;
  testing::TSteps Steps;
};

// The hall holds something for every tool to highlight: a wall, a floor, seats, a source, a
// dimension and markers.
TEST_P(HighlightScreenTest, TheScreenShowsTheBufferAfterEveryMove)
{
  const TToolCase& c = GetParam();
  TRoom room;
  auto& list = dynamic_cast<TConstructionList&>(*room.FSections);
  TConstruction* hall = list.AddSection("Зал");
  testing::TSectionBuilder b(*hall);
  b.Wall({{-20000, -8000}, {-20000, 8000}, {0, 10000}, {20000, 8000}});
  b.Floor({{-18000, -9000}, {18000, -9000}});
  TSpectatorLine* seats = b.Spectators({-15000, -7000}, {15000, -5000});
  b.Source({-17000, 0});
  auto* size = new TLinearSize;
  // A linear dimension between the wall's first and last node, drawn 3000 below them.
  size->FNode = hall->FNodes[0];
  size->FNode2 = hall->FNodes[3];
  size->FOffset = {0, -3000};
  hall->FSizes.Add(size);
  // Two markers on the seats' line, at its points 40 and 150.
  for (int i : {40, 150}) {
    auto* m = new TMarker;
    m->FLine = seats;
    m->FIndex = i;
    hall->FMarkers.Add(m);
  }
  hall->FParametrs.SetRegionSize(50000, 24000);

  std::vector<int> differing;
  Steps.Add([] {
    // A normal, sized window so the view is really on the screen to be grabbed.
    window().showNormal();
    window().resize(1100, 760);
  });
  Steps.Add([] { window().AutoClick(); });
  Steps.Add([&] { window().Action(c.Mode)->trigger(); });
  Steps.Add([&] { window().Action(c.Tool)->trigger(); });
  for (TPoint p : c.Path) {
    // p is copied because the steps run later, inside StartEditor, after the loop's variable is
    // gone.
    Steps.Add([p] { moveTo(p); });
    // A separate step, so the move's events are handled before the screen is grabbed.
    Steps.Add([&] { differing.push_back(differences(screenOfView(), window().ConstScroll()->Buffer())); });
  }
  Steps.Add([] { window().close(); });
  Steps.Start();
  // Runs the event loop that plays the steps; it returns once the last step closes the window.
  StartEditor(room, [] { return true; });
  EXPECT_TRUE(Steps.Done());
  // One count per point of the path, so a step that never ran also fails.
  ASSERT_EQ(differing.size(), c.Path.size());
  for (std::size_t i = 0; i < differing.size(); ++i)
    EXPECT_EQ(differing[i], 0) << "pixels off the screen after move " << i << " of " << c.Name;
}

// Moves first, then presses and releases at the same point, as a real click would.
void clickAt(TPoint P, Qt::MouseButton Button = Qt::LeftButton)
{
  TSectionView* v = window().ConstScroll();
  const TPoint px = ConstView->PointToPixel(P);
  const QPointF at(px.X - v->HorzPosition(), px.Y - v->VertPosition());
  testing::sendMouse(v->viewport(), QEvent::MouseMove, at, Qt::NoButton);
  testing::sendMouse(v->viewport(), QEvent::MouseButtonPress, at, Button);
  testing::sendMouse(v->viewport(), QEvent::MouseButtonRelease, at, Button);
}

// The preview of a move: a selected wall's outline following the pointer, on the screen as in
// the buffer after every move, and nothing of it left after the right button.
TEST_F(HighlightScreenTest, TheMovePreviewReachesTheScreenAndLeavesIt)
{
  TRoom room;
  auto& list = dynamic_cast<TConstructionList&>(*room.FSections);
  TConstruction* hall = list.AddSection("Зал");
  testing::TSectionBuilder b(*hall);
  b.Wall({{-20000, -8000}, {-20000, 8000}, {0, 10000}, {20000, 8000}});
  b.Spectators({-15000, -7000}, {15000, -5000});
  hall->FParametrs.SetRegionSize(50000, 24000);

  const std::vector<TPoint> path{{0, 0}, {3000, -2000}, {-4000, 1000}, {500, 500}};
  std::vector<int> differing;
  // -1 until its step runs, so a step that never ran fails the check against 0.
  int afterwards = -1;
  bool previewShown = false;
  Steps.Add([] {
    window().showNormal();
    window().resize(1100, 760);
  });
  Steps.Add([] { window().AutoClick(); });
  Steps.Add([] { window().Action(TAction::AcEditConst)->trigger(); });
  Steps.Add([] { window().Action(TAction::AcSelect)->trigger(); });
  // At x 0 the seats' line runs through y -6000, so this click selects it; the same point after
  // the move command is the move's base.
  Steps.Add([] { clickAt({0, -6000}); });
  Steps.Add([] { window().Action(TAction::AcMoveSelection)->trigger(); });
  Steps.Add([] { clickAt({0, -6000}); });
  for (TPoint p : path) {
    Steps.Add([p] { moveTo(p); });
    Steps.Add([&] { differing.push_back(differences(screenOfView(), window().ConstScroll()->Buffer())); });
  }
  Steps.Add([&] {
    // Checked while the move is still under way, before the right button ends it.
    for (TCNTX* c : CNTXList.Items()) previewShown |= dynamic_cast<THilightTransformCNTX*>(c) != nullptr;
  });
  // The right button ends the move, after which the preview must be gone from the screen too.
  Steps.Add([] { clickAt({500, 500}, Qt::RightButton); });
  Steps.Add([&] { afterwards = differences(screenOfView(), window().ConstScroll()->Buffer()); });
  Steps.Add([] { window().close(); });
  Steps.Start();
  StartEditor(room, [] { return true; });
  EXPECT_TRUE(Steps.Done());
  ASSERT_EQ(differing.size(), path.size());
  for (std::size_t i = 0; i < differing.size(); ++i) EXPECT_EQ(differing[i], 0) << "pixels off the screen after move " << i;
  EXPECT_EQ(afterwards, 0);
  EXPECT_TRUE(previewShown) << "the wall was selected and the move showed its preview";
}

// Each path moves from one object to another and back, so that a highlight is drawn, erased
// and drawn elsewhere.
const TToolCase ToolCases[] = {
    {"delete element", TAction::AcEditConst, TAction::AcDelElem, {{-19900, 0}, {0, -9000}, {0, -6100}, {-19900, 0}}},
    {"insert vertex", TAction::AcEditConst, TAction::AcNewNode, {{-19900, 0}, {-10000, 9100}, {0, -9000}, {-19900, 0}}},
    {"move vertex", TAction::AcEditConst, TAction::AcMoveNode, {{-19900, 7900}, {0, 9900}, {18000, -9000}}},
    {"wall input", TAction::AcEditConst, TAction::AcInputPolyline, {{-5000, 2000}, {5000, -3000}}},
    {"select", TAction::AcEditConst, TAction::AcSelect, {{-19900, 0}, {0, -9000}, {0, -6100}, {-19900, 0}}},
    {"new dimension", TAction::AcEditSize, TAction::AcInputLinearSize, {{-19900, 7900}, {0, 9900}}},
    {"delete dimension", TAction::AcEditSize, TAction::AcDelSize, {{0, -11000}, {0, 0}, {0, -11000}}},
    {"marker input", TAction::AcCalc, TAction::AcInputMarker, {{-10000, -6000}, {10000, -5500}}},
    {"delete marker", TAction::AcCalc, TAction::AcDelMarker, {{-9000, -6600}, {7500, -5600}, {-9000, -6600}}},
};

// Test names take only letters, digits and underscores, so the spaces of each case's name become
// underscores.
INSTANTIATE_TEST_SUITE_P(Tools, HighlightScreenTest, ::testing::ValuesIn(ToolCases),
                         [](const ::testing::TestParamInfo<TToolCase>& i) {
                           std::string n = i.param.Name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

} // namespace
} // namespace sonvela
