// Whatever the user does — moves, picks, mode changes in the middle of a pick, undo — the
// picture afterwards is exactly a clean repaint of the same state: highlights leave no trace.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/modes.h"
#include "editor/tools/pointing.h"
#include "editor/tools/selection.h"
#include "editor/tools/strings.h"
#include "graphic/section_generator.h"
#include "graphic/undo.h"
#include "view/qt_canvas.h"

#include <QImage>

#include <random>

namespace sonvela::testing {
namespace {

int Picks = 0;

// A pick of any highlight kind, run above the idle context of the running mode.
template <class H>
struct TPick : TExecuteCNTX {
  void Execute() override
  {
    ++Picks;
    THilight<H> h(this);
    WaitPoint(this);
  }
};

struct TBand : TExecuteCNTX {
  void Execute() override
  {
    ++Picks;
    THilight<THilightTwoLinesCNTX> h(this, TPoint{0, 0}, TPoint{2000, 3000}, TPoint{9000, 1000});
    WaitPoint(this);
  }
};

bool anyPickRunning()
{
  for (TCNTX* c : CNTXList.Items())
    if (dynamic_cast<TInputPointCNTX*>(c) != nullptr) return true;
  return false;
}

// Tools run in a mode, above its idle context and so above the section painter.
template <class Tool>
void startPick()
{
  if (anyPickRunning()) return;
  for (TCNTX* c : CNTXList.Items())
    if (dynamic_cast<TEmptyCNTX*>(c) != nullptr) {
      static_cast<TExecuteCNTX*>(c)->RunCNTX<Tool>();
      return;
    }
}

class XorTraceTest : public EditorTest {
protected:
  XorTraceTest() : Image(640, 360, QImage::Format_RGB32), Canvas(&Image)
  {
    TConstruction& s = AddSection("Зал");
    s.FParametrs.SetRegionSize(50000, 20000);
    // Centred on the hall: points are taken only within the region.
    s.FParametrs.FRegion = {-25000, -10000, 24999, 9999};
    TSectionBuilder b(s);
    b.Wall({{-20000, -8000}, {-20000, 8000}, {20000, 9000}, {22000, -6000}});
    b.Floor({{-18000, -7000}, {18000, -5000}});
    b.Spectators({-15000, -6500}, {15000, -4000});
    b.Source({-17000, 0});
    SetUpSurface = [this](TFakeSurface& s) {
      s.Target = &Canvas;
      s.ClientW = Image.width();
      s.ClientH = Image.height();
    };
  }

  // The window repaints what was invalidated before the next message, as the widget does.
  void RepaintIfAsked()
  {
    Check([this] {
      TFakeSurface& s = fakeShell().Surface;
      if (s.Invalidations == FSeen) return;
      FSeen = s.Invalidations;
      Canvas.SetOffset({s.HPos, s.VPos});
      deliverEvent(TCNTXEvent::Paint);
    });
  }

  // The picture equals a repaint from nothing of the state as it is.
  void ExpectNoTrace(const std::string& where)
  {
    Check([this, where] {
      Canvas.End();
      const QImage before = Image.copy();
      Image.fill(Qt::magenta);
      deliverEvent(TCNTXEvent::Paint);
      Canvas.End();
      ++Checks;
      std::string stack;
      for (const std::string& t : stackTypes()) stack += t + " ";
      EXPECT_TRUE(before == Image) << "trace left after " << where << "; stack: " << stack;
      if (before != Image && qEnvironmentVariableIsSet("SONVELA_TRACE_DUMP")) {
        before.save("/tmp/trace-before.png");
        Image.save("/tmp/trace-clean.png");
      }
      Image = before;
    });
  }

  QImage Image;
  TQtCanvas Canvas;
  int Checks = 0;

private:
  int FSeen = -1;
};

TEST_F(XorTraceTest, RandomSessionsLeaveNoTrace)
{
  std::mt19937 random(20261212);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const TAction modes[] = {TAction::AcEditConst, TAction::AcEditSize, TAction::AcCalc};
  RepaintIfAsked();
  for (int step = 0; step < 400; ++step) {
    std::string what;
    switch (pick(12)) {
    case 0: case 1: case 2: case 3:
      Pump.MoveTo({pick(50000) - 25000, pick(20000) - 10000});
      what = "move";
      break;
    case 4:
      Pump.Click();
      what = "click";
      break;
    case 5:
      Pump.RightRelease();
      what = "right button";
      break;
    case 6: {
      const TAction m = modes[pick(3)];
      Pump.Command([m] { AcRezimExecute(m); });
      what = "mode change";
      break;
    }
    case 7:
      Pump.Command([] {
        // Tools change the drawing after their pick, never under a highlight.
        if (!anyPickRunning() && CurrentConstruction != nullptr && CurrentConstruction->FElements.Count() > 1) {
          undoHistory().Add(std::make_unique<TUndoAll>());
          CurrentConstruction->FElements.Delete(CurrentConstruction->FElements.Count() - 1);
        }
      });
      Pump.Command(AcUndoExecute);
      what = "undo";
      break;
    default:
      switch (pick(5)) {
      case 0: Check([] { startPick<TPick<THilightNearestNodeCNTX>>(); }); break;
      case 1: Check([] { startPick<TPick<THilightNearestElementCNTX>>(); }); break;
      case 2: Check([] { startPick<TPick<THilightSourceCNTX>>(); }); break;
      case 3: Check([] { startPick<TPick<THilightRibbonCNTX>>(); }); break;
      default: Check([] { startPick<TBand>(); }); break;
      }
      what = "pick";
    }
    RepaintIfAsked();
    if (pick(4) == 0) ExpectNoTrace(what + " at step " + std::to_string(step));
  }
  ExpectNoTrace("the session");
  Quit();
  RunEditor();
  EXPECT_GT(Checks, 50);
  EXPECT_GT(Picks, 20);
}

// The element tools themselves: lines growing and abandoned, vertices inserted, moved and
// removed, elements deleted, sources placed, steps taken back, in any order.
TEST_F(XorTraceTest, ElementToolSessionsLeaveNoTrace)
{
  std::mt19937 random(20270317);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const TAction tools[] = {TAction::AcInputPolyline, TAction::AcInputPoglot, TAction::AcInputSpectatorLine,
                           TAction::AcInputSound, TAction::AcDelElem, TAction::AcNewNode,
                           TAction::AcMoveNode, TAction::AcRemoveNode};
  int toolChanges = 0;
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  RepaintIfAsked();
  // Typed points, taken, refused (no previous point, beyond the region, not a number) and cleared.
  const char* typed[] = {"@1;-0.5", "3", "-5;2", "5..2", "90;0"};
  for (int step = 0; step < 500; ++step) {
    std::string what;
    switch (pick(16)) {
    case 14: case 15: {
      const char* text = typed[pick(5)];
      Pump.Type(text, pick(4) != 0);
      if (pick(3) == 0) Pump.KeyDown(KeyEscape);
      what = std::string("typed ") + text;
      break;
    }
    case 0: case 1: case 2: case 3: case 4:
      Pump.MoveTo({pick(50000) - 25000, pick(20000) - 10000});
      what = "move";
      break;
    case 5: case 6: case 7: case 8:
      Pump.Click();
      what = "click";
      break;
    case 9:
      Pump.RightRelease();
      what = "right button";
      break;
    case 10:
      Pump.Command(AcUndoExecute);
      what = "undo";
      break;
    case 11:
      if (pick(4) == 0) {
        Pump.Command([] { AcRezimExecute(RezimAction == TAction::AcEditConst ? TAction::AcEditSize : TAction::AcEditConst); });
        what = "mode change";
        break;
      }
      [[fallthrough]];
    default: {
      const TAction t = tools[pick(8)];
      Pump.Command([t] {
        if (RezimAction != TAction::AcEditConst) AcRezimExecute(TAction::AcEditConst);
        else AcEditConstExecute(t);
      });
      ++toolChanges;
      what = std::string("tool ") + actionInfo(t).Name;
    }
    }
    RepaintIfAsked();
    if (pick(3) == 0) ExpectNoTrace(what + " at step " + std::to_string(step));
  }
  ExpectNoTrace("the session");
  Quit();
  RunEditor();
  EXPECT_GT(Checks, 100);
  EXPECT_GT(toolChanges, 50);
  EXPECT_TRUE(Log.Errors.empty()) << Log.Errors.front();
}

// The selection tools: windows, Shift+clicks, Delete, moves, copies and mirrors with their
// previews following the pointer, interrupted by other tools, undo and mode changes.
TEST_F(XorTraceTest, SelectionToolSessionsLeaveNoTrace)
{
  std::mt19937 random(20261213);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const TAction tools[] = {TAction::AcSelect, TAction::AcMoveSelection, TAction::AcCopySelection,
                           TAction::AcMirrorSelection, TAction::AcInputPolyline};
  int toolChanges = 0, previews = 0, windows = 0;
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  RepaintIfAsked();
  for (int step = 0; step < 500; ++step) {
    std::string what;
    switch (pick(18)) {
    case 0: case 1: case 2: case 3: case 4:
      Check([&] { EventShift = pick(4) == 0 ? ssShift : 0; });
      Pump.MoveTo({pick(50000) - 25000, pick(20000) - 10000});
      what = "move";
      break;
    case 5: case 6: case 7: case 8:
      Pump.Click();
      what = "click";
      break;
    case 9:
      Pump.RightRelease();
      what = "right button";
      break;
    case 10:
      Pump.Key(0x2E);
      what = "Delete";
      break;
    case 11:
      Pump.Command(pick(2) == 0 ? AcUndoExecute : AcRedoExecute);
      what = "undo or redo";
      break;
    case 12:
      // Two clicks round the hall: a window over everything, or a base and a target point.
      Pump.ClickAt({-23000, -9000}).ClickAt({pick(2) == 0 ? 23000 : -22000, 9000});
      what = "two clicks";
      break;
    case 13:
      // The same window confirmed, as a tool started without a selection asks.
      Pump.ClickAt({-23000, -9000}).ClickAt({23000, 9000}).RightRelease().ClickAt({0, 0});
      what = "window, right button and a click";
      break;
    case 14:
      if (pick(4) == 0) {
        Pump.Command([] { AcRezimExecute(RezimAction == TAction::AcEditConst ? TAction::AcEditSize : TAction::AcEditConst); });
        what = "mode change";
        break;
      }
      [[fallthrough]];
    default: {
      const TAction t = tools[pick(5)];
      Pump.Command([t] {
        if (RezimAction != TAction::AcEditConst) AcRezimExecute(TAction::AcEditConst);
        else AcEditConstExecute(t);
      });
      ++toolChanges;
      what = std::string("tool ") + actionInfo(t).Name;
    }
    }
    RepaintIfAsked();
    Check([&] {
      previews += onStack<THilightTransformCNTX>();
      windows += onStack<THilightWindowCNTX>();
    });
    if (pick(3) == 0) ExpectNoTrace(what + " at step " + std::to_string(step));
  }
  Check([] { EventShift = 0; });
  ExpectNoTrace("the session");
  Quit();
  RunEditor();
  EXPECT_GT(Checks, 100);
  EXPECT_GT(toolChanges, 50);
  EXPECT_GT(previews, 10) << "steps with a move, copy or mirror preview on the screen";
  EXPECT_GT(windows, 20) << "steps with a selection window on the screen";
  // Only the refusals of the selection tools are told.
  for (const std::string& e : Log.Errors)
    EXPECT_TRUE(e == strings::ErrCopySource || e == strings::ErrMirrorKeepSource || e == strings::ErrTransformRegion ||
                e == strings::ErrTransformRange)
        << e;
}

// The marker tools: the pointer jumping along the seat line with its paths, markers placed
// over each other, the red highlight of deletion, all markers deleted, element mode between.
TEST_F(XorTraceTest, MarkerToolSessionsLeaveNoTrace)
{
  std::mt19937 random(20261213);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int i = 0; i < 100; ++i) Log.Answers.push_back(pick(2) == 0);
  // Placing most often, so that markers crowd before they go.
  const TAction tools[] = {TAction::AcInputMarker, TAction::AcInputMarker, TAction::AcInputMarker,
                           TAction::AcDelMarker, TAction::AcDelMarker, TAction::AcDelAllMarker};
  int mostMarkers = 0;
  Pump.Command([] { AcRezimExecute(TAction::AcCalc); });
  RepaintIfAsked();
  for (int step = 0; step < 400; ++step) {
    std::string what;
    switch (pick(12)) {
    case 0: case 1: case 2: case 3:
      // Near the seat line, where markers crowd.
      Pump.MoveTo({pick(34000) - 17000, pick(4000) - 7000});
      what = "move";
      break;
    case 4: case 5: case 6:
      Pump.Click();
      what = "click";
      break;
    case 7:
      Pump.RightRelease();
      what = "right button";
      break;
    case 8:
      Pump.Command([] { AcRezimExecute(RezimAction == TAction::AcCalc ? TAction::AcEditConst : TAction::AcCalc); });
      what = "mode change";
      break;
    default: {
      const TAction t = tools[pick(6)];
      Pump.Command([t] {
        if (RezimAction != TAction::AcCalc) AcRezimExecute(TAction::AcCalc);
        else AcFieldExecute(t);
      });
      what = std::string("tool ") + actionInfo(t).Name;
    }
    }
    RepaintIfAsked();
    Check([&] { mostMarkers = std::max(mostMarkers, CurrentConstruction->FMarkers.Count()); });
    if (pick(3) == 0) ExpectNoTrace(what + " at step " + std::to_string(step));
  }
  ExpectNoTrace("the session");
  Quit();
  RunEditor();
  EXPECT_GT(Checks, 80);
  EXPECT_GT(mostMarkers, 3);
  EXPECT_GT(Log.Questions.size(), 5u);
  EXPECT_TRUE(Log.Errors.empty()) << Log.Errors.front();
}

// The dimension tools: dimensions entered, turned with space, placed, put back, moved,
// deleted and given values, with red pictures over crowded dimensions.
TEST_F(XorTraceTest, DimensionToolSessionsLeaveNoTrace)
{
  std::mt19937 random(20261214);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // Entering most often, so that dimensions crowd before they go.
  const TAction tools[] = {TAction::AcInputLinearSize, TAction::AcInputLinearSize, TAction::AcInputLinearSize,
                           TAction::AcDragSize, TAction::AcDelSize, TAction::AcValueSize};
  Log.ValueDialog = [&](std::int32_t& v) {
    v = v / 2 + 500;
    return pick(2) == 0;
  };
  int mostSizes = 0;
  Pump.Command([] { AcRezimExecute(TAction::AcEditSize); });
  RepaintIfAsked();
  for (int step = 0; step < 500; ++step) {
    std::string what;
    switch (pick(24)) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6:
      Pump.MoveTo({pick(50000) - 25000, pick(20000) - 10000});
      what = "move";
      break;
    case 7: case 8: case 9: case 10: case 11:
      // Nodes and dimensions are picked from the pointer's last move on.
      Pump.MoveTo({pick(50000) - 25000, pick(20000) - 10000}).Click();
      what = "move and click";
      break;
    case 12: case 13: case 14: case 15:
      Pump.Click();
      what = "click";
      break;
    case 16:
      Pump.RightRelease();
      what = "right button";
      break;
    case 17: case 18: case 19:
      Pump.Key(32);
      what = "space";
      break;
    case 20:
      Pump.Command(AcUndoExecute);
      what = "undo";
      break;
    default: {
      const TAction t = tools[pick(6)];
      Pump.Command([t] {
        if (RezimAction != TAction::AcEditSize) AcRezimExecute(TAction::AcEditSize);
        else AcEditSizeExecute(t);
      });
      what = std::string("tool ") + actionInfo(t).Name;
    }
    }
    RepaintIfAsked();
    Check([&] { mostSizes = std::max(mostSizes, CurrentConstruction->FSizes.Count()); });
    if (pick(3) == 0) ExpectNoTrace(what + " at step " + std::to_string(step));
  }
  ExpectNoTrace("the session");
  Quit();
  RunEditor();
  EXPECT_GT(Checks, 100);
  EXPECT_GT(mostSizes, 3);
  EXPECT_TRUE(Log.Errors.empty()) << Log.Errors.front();
}

} // namespace
} // namespace sonvela::testing
