// Live reflections driven by scripts: after every step of an editing session (vertex drags
// with their pointer moves, inserts, deletes, undo) the colours painted are those of a fresh
// calculation; a section that cannot be computed shows none and says why once; the option
// off paints nothing; the calculation mode reuses results still valid.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/live_tools.h"
#include "graphic/live_results.h"
#include "graphic/reflections.h"
#include "graphic/section_generator.h"

#include <vector>

namespace sonvela::testing {
namespace {

struct TPointResult {
  float X, Y;
  double Delay;
  bool Zone, Visible, Found;
  TPoint R;
  friend bool operator==(const TPointResult&, const TPointResult&) = default;
};

// Every computed point of every seat line of the section.
std::vector<TPointResult> results(const TConstruction& c)
{
  std::vector<TPointResult> out;
  for (const TElement* e : c.FElements.Items())
    if (const auto* line = dynamic_cast<const TSpectatorLine*>(e); line && line->FCalculated)
      for (int i = 0; i < SpectatorPointCount - 1; ++i) {
        const TSpectatorPoint& p = line->FPoints[static_cast<std::size_t>(i)];
        out.push_back({p.Pos.X, p.Pos.Y, p.Delay, p.InDirectZone, p.DirectVisible, p.Found, p.Reflection});
      }
  return out;
}

class LiveToolsTest : public EditorTest {
protected:
  LiveToolsTest()
  {
    S = &AddSection("Разрез");
    TSectionBuilder b(*S);
    b.Source({0, 0}, 3000);
    b.Spectators({20000, 0}, {40000, 0});
    b.Spectators({10000, -4000}, {30000, -2000});
    Panel = b.Wall({{13000, 5000}, {17000, 5000}});
    b.Wall({{0, 8000}, {20000, 9000}, {40000, 8000}});
    b.Floor({{0, -6000}, {40000, -6000}});
    S->FParametrs.SetRegionSize(60000, 25000);
    SetLiveReflections(true);
  }
  ~LiveToolsTest() override { SetLiveReflections(false); }

  // After a paint: what the live painter left equals a fresh calculation of the drawing as
  // it is, and the seat lines were painted in colour.
  void PaintAndCompare(const char* What)
  {
    Check([] { recorder().Ops.clear(); });
    Pump.Paint();
    Check([this, What] {
      SCOPED_TRACE(What);
      const auto live = results(*S);
      ASSERT_FALSE(live.empty());
      S->FElements.CalcReflections();
      EXPECT_TRUE(live == results(*S)) << "stale live results";
      int coloured = 0;
      for (const TRecordedOp& op : recorder().OfKind("Line")) coloured += op.Pen.Width == FieldPenWidth;
      EXPECT_EQ(coloured, 2 * (SpectatorPointCount - 1));
    });
  }

  TConstruction* S;
  TWallPolyLine* Panel;
};

TEST_F(LiveToolsTest, ResultsFollowEveryStepOfAnEditingSession)
{
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  PaintAndCompare("entry");
  // A vertex dragged: each pointer move, then the click, then the right button.
  Pump.Command([] { AcEditConstExecute(TAction::AcMoveNode); });
  Pump.ClickAt({17000, 5000});
  Pump.MoveTo({17000, 7000});
  PaintAndCompare("drag 1");
  Check([this] { EXPECT_EQ(Panel->NodePoint(1), (TPoint{17000, 7000})) << "the node follows the pointer"; });
  Pump.MoveTo({18000, 3000});
  PaintAndCompare("drag 2");
  Pump.Click();
  PaintAndCompare("moved");
  Check([this] { EXPECT_EQ(Panel->NodePoint(1), (TPoint{18000, 3000})); });
  Pump.ClickAt({13000, 5000}).MoveTo({12000, 9000}).RightRelease();
  PaintAndCompare("a drag given up");
  Check([this] { EXPECT_EQ(Panel->NodePoint(0), (TPoint{13000, 5000})) << "back where it was"; });
  // A vertex inserted into the ceiling and placed.
  Pump.Command([] { AcEditConstExecute(TAction::AcNewNode); });
  Pump.ClickAt({10000, 8500}).ClickAt({10000, 6000});
  PaintAndCompare("inserted");
  // The panel deleted.
  Pump.Command([] { AcEditConstExecute(TAction::AcDelElem); });
  Pump.ClickAt({15000, 4000});
  PaintAndCompare("deleted");
  // Undo, step by step.
  for (int i = 0; i < 3; ++i) {
    Pump.Command(AcUndoExecute);
    PaintAndCompare("undo");
  }
  Check([this] {
    const auto* panel = dynamic_cast<const TWallPolyLine*>(S->FElements[3]);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->NodePoint(1), (TPoint{17000, 5000}));
  });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty());
}

TEST_F(LiveToolsTest, WithoutASourceNoColoursAndTheReasonOnce)
{
  S->FElements.Delete(S->FElements.IndexOf(S->FElements.FSound));
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([] { recorder().Ops.clear(); });
  Pump.Paint();
  Check([this] {
    EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "Отражения не рассчитываются: в разрезе нет источника звука");
    for (const TRecordedOp& op : recorder().OfKind("Line")) EXPECT_NE(op.Pen.Width, FieldPenWidth);
    Log.Panels[TPanel::PromptPanel] = "другое";
  });
  Pump.Paint();
  Check([this] { EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "другое") << "told once"; });
  Quit();
  RunEditor();
}

TEST_F(LiveToolsTest, OptionOffPaintsNothingAndTheCalculationModeReusesValidResults)
{
  SetLiveReflections(false);
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([] { recorder().Ops.clear(); });
  Pump.Paint();
  Check([this] {
    for (const TRecordedOp& op : recorder().OfKind("Line")) EXPECT_NE(op.Pen.Width, FieldPenWidth);
    EXPECT_FALSE(resultsCache().Fresh(*S));
    SetLiveReflections(true);
  });
  Pump.Paint();
  Check([this] {
    EXPECT_TRUE(resultsCache().Fresh(*S));
    // Marks what the calculation mode's entry would overwrite: a valid cache keeps it.
    S->FReflectorsLargeEnough = false;
  });
  Pump.Command([] { AcRezimExecute(TAction::AcCalc); });
  Check([this] { EXPECT_FALSE(S->FReflectorsLargeEnough) << "no second calculation"; });
  Quit();
  RunEditor();
}

} // namespace
} // namespace sonvela::testing
