// Pointing contexts in the running editor: grid snapping, node snapping in the panels, the
// point waiter, highlights that draw and erase in pairs.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/modes.h"
#include "editor/tools/pointing.h"
#include "graphic/section_generator.h"

#include <gmock/gmock.h>

namespace sonvela::testing {
namespace {

// A tool for the tests: places highlight H, waits for one pick and keeps what it saw.
template <class H>
struct TPickTool : TExecuteCNTX {
  static inline TCNTXEvent Ended{};
  static inline TNode* Node = nullptr;
  static inline TElement* Element = nullptr;
  static inline TPoint Point{};
  void Execute() override
  {
    THilight<H> h(this);
    Ended = WaitPoint(this);
    if constexpr (requires { h->FNode; }) Node = h->FNode;
    if constexpr (requires { h->FElement; }) Element = h->FElement;
    Point = h->FPoint;
  }
};

// Runs a pick tool above the running mode, as a tool of the mode would be run.
template <class Tool>
void runTool()
{
  for (TCNTX* c : CNTXList.Items())
    if (auto* mode = dynamic_cast<TExecuteCNTX*>(c);
        mode != nullptr && (dynamic_cast<TEmptyCNTX*>(c) != nullptr || dynamic_cast<TEditEmptyCNTX*>(c) != nullptr)) {
      mode->RunCNTX<Tool>();
      return;
    }
  FAIL() << "no idle mode on the stack";
}

class PointingTest : public EditorTest {
protected:
  PointingTest()
  {
    Section = &AddSection("Разрез");
    Section->FParametrs.SetRegionSize(50000, 20000);
  }
  TConstruction* Section;
};

TEST_F(PointingTest, GridSnapRoundsHalfStepsToTheEvenMultipleFromTheRegionCorner)
{
  // 1:500 at 96 ppi: 8 pixels are 1058 model units, so the grid step is 1000.
  std::vector<std::pair<std::string, std::string>> seen;
  std::int32_t step = 0;
  TRect region;
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([&] {
    step = constView().FGridStep;
    region = CurrentConstruction->FParametrs.FRegion;
  });
  auto moveAndLook = [&](std::int32_t dx, std::int32_t dy) {
    Check([&, dx, dy] { EventPoint = {region.Left + dx, region.Top + dy}; });
    Pump.Command([] { deliverEvent(TCNTXEvent::PointMove); });
    Check([&] { seen.push_back({Log.Panels[TPanel::XPanel], Log.Panels[TPanel::YPanel]}); });
  };
  moveAndLook(500, 1500);   // halves: 0 and 2 steps
  moveAndLook(2500, -500);  // halves: 2 and 0 (towards even, not away from zero)
  moveAndLook(499, 1501);   // nearest: 0 and 2
  Quit();
  RunEditor();
  ASSERT_EQ(step, 1000);
  auto text = [&](std::int32_t v) { return lengthToStr(v); };
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, "X=" + text(region.Left));
  EXPECT_EQ(seen[0].second, "Y=" + text(region.Top + 2000));
  EXPECT_EQ(seen[1].first, "X=" + text(region.Left + 2000));
  EXPECT_EQ(seen[1].second, "Y=" + text(region.Top));
  EXPECT_EQ(seen[2].first, "X=" + text(region.Left));
  EXPECT_EQ(seen[2].second, "Y=" + text(region.Top + 2000));
}

TEST_F(PointingTest, WithoutAModeThePointerIsNotSnapped)
{
  Pump.MoveTo({1234, 5678});
  Quit();
  RunEditor();
  EXPECT_EQ(Log.Panels[TPanel::XPanel], "X=1.25");
  EXPECT_EQ(Log.Panels[TPanel::YPanel], "Y=5.7");
}

TEST_F(PointingTest, NodeHighlightSnapsThePointerShownInThePanelsAtAnyDistance)
{
  TSectionBuilder b(*Section);
  TWallPolyLine* wall = b.Wall({{1000, 2000}, {7000, 2000}});
  using Tool = TPickTool<THilightNearestNodeCNTX>;
  Check([] { runTool<Tool>(); });
  // This step runs inside the tool's wait; the far corner of the region.
  const TRect region = Section->FParametrs.FRegion;
  Pump.MoveTo({region.Right, region.Bottom});
  Check([&] {
    EXPECT_EQ(Log.Panels[TPanel::XPanel], "X=7");
    EXPECT_EQ(Log.Panels[TPanel::YPanel], "Y=2");
  });
  Pump.MoveTo({1200, 2100}).Click();
  Quit();
  RunEditor();
  EXPECT_EQ(Tool::Ended, TCNTXEvent::Click);
  EXPECT_EQ(Tool::Node, wall->FNodes[0]);
}

TEST_F(PointingTest, NodeHighlightOnAnEmptySectionPicksNothing)
{
  using Tool = TPickTool<THilightNearestNodeCNTX>;
  Tool::Node = reinterpret_cast<TNode*>(1);
  Check([] { runTool<Tool>(); });
  Pump.MoveTo({100, 100}).Click();
  Quit();
  RunEditor();
  EXPECT_EQ(Tool::Node, nullptr);
}

TEST_F(PointingTest, RightButtonAndClickEndAWaitAndSayWhichADoubleClickDoesNot)
{
  using Tool = TPickTool<THilightPointCNTX>;
  std::vector<TCNTXEvent> ended;
  TPoint picked;
  bool waiting = false;
  Check([] { runTool<Tool>(); });
  Pump.MoveTo({3000, 4000}).RightRelease();
  Check([&] {
    ended.push_back(Tool::Ended);
    picked = Tool::Point;
  });
  Check([] { runTool<Tool>(); });
  // The second half of a double click: its click has already been taken.
  Pump.DblClick();
  Check([&] { waiting = onStack<TInputPointCNTX>(); });
  Pump.Click();
  Check([&] { ended.push_back(Tool::Ended); });
  Quit();
  RunEditor();
  EXPECT_TRUE(waiting);
  EXPECT_THAT(ended, ::testing::ElementsAre(TCNTXEvent::Finish, TCNTXEvent::Click));
  // The pick is where the pointer last moved: the events themselves carry no position.
  EXPECT_EQ(picked, (TPoint{3000, 4000}));
}

// Beyond the drawing region (the grey desk around it) no point is taken: the pointer shows no
// mark there, a click does nothing and the prompt panel says why until the pointer comes back.
struct TOffRegionCase {
  const char* Name;
  TAction Tool;
  // What a click taken would have added.
  std::function<int(TConstruction&)> Count;
};

void PrintTo(const TOffRegionCase& c, std::ostream* os)
{
  *os << c.Name;
}

class OffRegionTest : public PointingTest, public ::testing::WithParamInterface<TOffRegionCase> {};

TEST_P(OffRegionTest, AClickOutsideTheRegionTakesNoPoint)
{
  const TOffRegionCase& c = GetParam();
  const TRect region = Section->FParametrs.FRegion;
  const std::int32_t y = region.Top + 5000;
  TSectionBuilder(*Section).Wall({{region.Right - 5000, y}, {region.Right - 1000, y}});
  int before = 0, afterOutside = 0, afterInside = 0;
  int marks = 0;
  std::string prompt, promptBack;
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Pump.Command([&c] { AcEditConstExecute(c.Tool); });
  Check([&] {
    before = c.Count(*Section);
    recorder().Ops.clear();
  });
  // Just beyond the region's right edge, a grid step from the wall's end.
  Pump.MoveTo({region.Right + 600, y + 100});
  Check([&] {
    for (const TRecordedOp& op : recorder().OfKind("Rectangle")) marks += op.Points[0].X + 5 >= constView().FPixelWidth;
  });
  Pump.Click();
  Check([&] {
    afterOutside = c.Count(*Section);
    prompt = Log.Panels[TPanel::PromptPanel];
  });
  Pump.MoveTo({region.Right - 2000, y + 100});
  Check([&] { promptBack = Log.Panels[TPanel::PromptPanel]; });
  Pump.Click();
  Check([&] { afterInside = c.Count(*Section); });
  Quit();
  RunEditor();
  EXPECT_EQ(afterOutside, before);
  EXPECT_EQ(marks, 0) << "no mark beyond the region";
  EXPECT_EQ(prompt, "Точка вне области чертежа: укажите точку внутри области");
  EXPECT_NE(promptBack, prompt);
  EXPECT_NE(afterInside, before);
}

const TOffRegionCase OffRegionCases[] = {
    {"wall", TAction::AcInputPolyline, [](TConstruction& s) { return s.FNodes.Count(); }},
    {"source", TAction::AcInputSound, [](TConstruction& s) { return s.FElements.Count(); }},
};

INSTANTIATE_TEST_SUITE_P(Tools, OffRegionTest, ::testing::ValuesIn(OffRegionCases),
                         [](const ::testing::TestParamInfo<TOffRegionCase>& i) { return std::string(i.param.Name); });

// In the calculation mode a computed seat line shows as its coloured results only: its own thin
// line drawn under them would peek out beside the thick one.
TEST_F(PointingTest, ACalculatedSeatLineIsPaintedAsItsResultsOnly)
{
  TSectionBuilder b(*Section);
  b.Source({10000, 8000});
  TSpectatorLine* seats = b.Spectators({5000, 2000}, {40000, 6000});
  std::vector<int> thin;
  auto count = [&] {
    const std::vector<TPoint> line = {constView().PointToPixel(seats->NodePoint(0)),
                                      constView().PointToPixel(seats->NodePoint(1))};
    int n = 0;
    for (const TRecordedOp& op : recorder().OfKind("Polyline")) n += op.Points == line;
    thin.push_back(n);
  };
  for (TAction mode : {TAction::AcCalc, TAction::AcEditConst}) {
    Pump.Command([mode] { AcRezimExecute(mode); });
    Check([] { recorder().Ops.clear(); });
    Pump.Paint();
    Check(count);
  }
  Quit();
  RunEditor();
  EXPECT_EQ(thin, (std::vector<int>{0, 1}));
}

TEST_F(PointingTest, ElementAndEdgeHighlightsPickByTheirFilters)
{
  TSectionBuilder b(*Section);
  TSpectatorLine* seats = b.Spectators({0, 0}, {10000, 0});
  TWallPolyLine* wall = b.Wall({{0, 3000}, {10000, 3000}, {10000, 9000}});
  using Elements = TPickTool<THilightNearestElementCNTX>;
  using Ribbon = TPickTool<THilightRibbonCNTX>;
  TNode* edge = nullptr;
  Check([] { runTool<Elements>(); });
  Pump.MoveTo({5000, 100}).Click();
  // The ribbon offers no edge of a spectator line: the wall's nearer edge is picked.
  Check([] { runTool<Ribbon>(); });
  Pump.MoveTo({9900, 6000});
  Check([&] {
    for (TCNTX* c : CNTXList.Items())
      if (auto* h = dynamic_cast<THilightRibbonCNTX*>(c)) edge = h->FEdgeNode;
  });
  Pump.Click();
  Quit();
  RunEditor();
  EXPECT_EQ(Elements::Element, seats);
  EXPECT_EQ(Ribbon::Element, wall);
  EXPECT_EQ(edge, wall->FNodes[1]);
}

TEST_F(PointingTest, RubberBandShowsTheDistanceToItsAnchorAndClearsItWhenDone)
{
  struct TBandTool : TExecuteCNTX {
    void Execute() override
    {
      THilight<THilightTwoLinesCNTX> h(this, TPoint{0, 0}, TPoint{1000, 1000});
      WaitPoint(this);
    }
  };
  std::string dx, dy;
  Check([] { runTool<TBandTool>(); });
  Pump.MoveTo({4000, 3000});
  Check([&] {
    dx = Log.Panels[TPanel::DXPanel];
    dy = Log.Panels[TPanel::DYPanel];
  });
  Pump.Click();
  Quit();
  RunEditor();
  EXPECT_EQ(dx, "DX=3");
  EXPECT_EQ(dy, "DY=2");
  EXPECT_EQ(Log.Panels[TPanel::DXPanel], "");
}

// Every NOT-XOR figure a highlight draws is drawn a second time before it goes, also when a
// mode change ends the pick: the recorded NOT-XOR primitives pair up.
TEST_F(PointingTest, HighlightsLeaveNoTraceWhateverEndsThePick)
{
  TSectionBuilder b(*Section);
  b.Wall({{0, 3000}, {10000, 3000}, {10000, 9000}});
  b.Spectators({0, 0}, {10000, 0});
  std::vector<TRecordedOp> xorOps;
  auto keepXor = [&] {
    for (const TRecordedOp& op : recorder().Ops)
      if (op.Pen.Mode == TPenMode::NotXor && op.Pen.Style != TPenStyle::Dot) xorOps.push_back(op);
    recorder().Ops.clear();
  };
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([&] { recorder().Ops.clear(); });
  Check([] { runTool<TPickTool<THilightSourceCNTX>>(); });
  Pump.MoveTo({9900, 6000}).MoveTo({100, 3100}).MoveTo({5000, 100});
  Pump.Command([] { AcRezimExecute(TAction::AcEditSize); });  // ends the pick mid-way
  Check([&] { keepXor(); });
  Check([] { runTool<TPickTool<THilightNearestNodeCNTX>>(); });
  Pump.MoveTo({9900, 6000}).MoveTo({0, 0}).Click();
  Check([&] { keepXor(); });
  Quit();
  RunEditor();
  ASSERT_FALSE(xorOps.empty());
  // Each figure occurs an even number of times.
  std::map<std::string, int> count;
  for (const TRecordedOp& op : xorOps) {
    std::string key = op.Kind;
    for (TPoint p : op.Points) key += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    ++count[key];
  }
  for (const auto& [key, n] : count) EXPECT_EQ(n % 2, 0) << key;
}

} // namespace
} // namespace sonvela::testing
