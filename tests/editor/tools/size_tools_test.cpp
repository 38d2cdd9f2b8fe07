// The dimension mode's tools driven by scripts: new dimensions with their orientation, lines
// placed and put back, deletion of linear dimensions, values that reshape the drawing; every
// script taken back step by step leaves the section record as it started.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/size_tools.h"
#include "graphic/dimensions.h"
#include "graphic/section_generator.h"
#include "graphic/undo.h"

#include <gmock/gmock.h>

namespace sonvela::testing {
namespace {

Bytes record(TConstruction& s)
{
  TBinaryWriter w;
  s.WriteBody(w);
  return w.Data();
}

constexpr std::uint16_t Space = 32;

// A hall outline with a column (nodes sharing X) and a circle with its diameter dimension.
class SizeToolsTest : public EditorTest {
protected:
  SizeToolsTest()
  {
    S = &AddSection("Разрез");
    TSectionBuilder b(*S);
    b.Wall({{-20000, -8000}, {-20000, 8000}, {20000, 8000}, {20000, -8000}});
    Column = b.Wall({{5000, -6000}, {5000, 2000}});
    Round = b.Circle({-5000, 0}, 1000);
    auto* diameter = new TCircleSize;
    diameter->FCircle = Round;
    diameter->FNode = Round->FCentre;
    diameter->FOffset = {1500, 1500};
    S->FSizes.Add(diameter);
    // Room around the outline for the dimension lines: points are taken only within the region.
    S->FParametrs.SetRegionSize(50000, 30000);
    S->FParametrs.SetModified(false);
  }

  void Enter()
  {
    Pump.Command([] { AcRezimExecute(TAction::AcEditSize); });
    Check([this] {
      constView().FSnapToGrid = false;
      Start = record(*S);
      Depth = undoHistory().Count();
    });
  }
  void Tool(TAction A)
  {
    Pump.Command([A] { AcEditSizeExecute(A); });
  }
  std::string Prompt() { return Log.Panels[TPanel::PromptPanel]; }
  int Steps() const { return undoHistory().Count() - Depth; }
  TLinearSize* Linear(int i) const { return dynamic_cast<TLinearSize*>(S->FSizes[i]); }
  // Read through the section: undo of a snapshot makes every element anew.
  TPoint OutlinePoint(int i) const { return static_cast<TPolygon*>(S->FElements[0])->NodePoint(i); }
  void UndoAllAndQuit()
  {
    Pump.Command([] {
      EditSizeAction = TAction::AcNone;
      CNTXExceptionHook(ERezim());
    });
    Check([this] {
      while (undoHistory().Count() > Depth && undoHistory().CanUndo()) UndoStep();
      EXPECT_TRUE(record(*S) == Start) << "the steps taken back leave another section";
    });
    Quit();
    RunEditor();
    EXPECT_TRUE(Log.Errors.empty()) << Log.Errors.front();
  }

  TConstruction* S;
  TWallPolyLine* Column;
  TCircle* Round;
  Bytes Start;
  int Depth = 0;
};

TEST_F(SizeToolsTest, NewDimensionBetweenTwoNodesPlacedAndRecorded)
{
  Enter();
  Tool(TAction::AcInputLinearSize);
  Check([this] {
    EXPECT_EQ(Prompt(), "Укажите начальную точку размера");
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpInputSize");
    EXPECT_TRUE(Log.Checked[TAction::AcInputLinearSize]);
  });
  Pump.ClickAt({-19800, 7900});  // snaps onto the outline's corner
  Check([this] { EXPECT_EQ(Prompt(), "Укажите конечную точку размера"); });
  Pump.MoveTo({19000, 7000});
  Check([this] {
    EXPECT_EQ(Log.Panels[TPanel::DXPanel], "DX=40");
    EXPECT_EQ(Log.Panels[TPanel::DYPanel], "DY=0");
  });
  Pump.Click();
  Check([this] {
    EXPECT_EQ(Prompt(), "Укажите положение размера");
    EXPECT_EQ(Log.Panels[TPanel::DXPanel], "") << "the distance goes with the second-node highlight";
    EXPECT_TRUE(S->FParametrs.FSizesModified);
  });
  Pump.MoveTo({0, 10000}).Click();
  Check([this] {
    ASSERT_EQ(S->FSizes.Count(), 2);
    TLinearSize* d = Linear(1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FNode->FPoint, (TPoint{-20000, 8000}));
    EXPECT_EQ(d->FNode2->FPoint, (TPoint{20000, 8000}));
    EXPECT_EQ(d->FOffset, (TPoint{20000, 2000}));
    EXPECT_EQ(d->FKind, skHorizontal);
    EXPECT_EQ(d->GetValue(), 40000);
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(S->FParametrs.FModified) << "a dimension does not change the drawing";
    EXPECT_EQ(Prompt(), "Укажите начальную точку размера") << "the tool goes on";
  });
  UndoAllAndQuit();
}

// The dimension line goes through a typed point, or by a typed offset from the first node.
TEST_F(SizeToolsTest, ATypedPointPlacesTheDimensionLine)
{
  Enter();
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({-19800, 7900}).ClickAt({19000, 7000});
  Pump.MoveTo({0, 12000}).Type("3;10.5", true);
  Pump.ClickAt({-19800, -7900}).ClickAt({-19800, 7800});
  Pump.MoveTo({-30000, 0}).Type("@-2.5;0", true);
  Check([this] {
    ASSERT_EQ(S->FSizes.Count(), 3);
    EXPECT_EQ(Linear(1)->FOffset, (TPoint{23000, 2500})) << "through (3, 10.5) from the node at (-20, 8)";
    EXPECT_EQ(Linear(2)->FOffset, (TPoint{-2500, 0}));
    EXPECT_EQ(Steps(), 2);
  });
  UndoAllAndQuit();
}

TEST_F(SizeToolsTest, SpaceCyclesTheOrientationAndTheNextDimensionStartsWithIt)
{
  Enter();
  Tool(TAction::AcInputLinearSize);
  // From the outline's lower left to its upper right: neither X nor Y shared.
  Pump.ClickAt({-20000, -8000}).MoveTo({20000, 8000});
  Pump.Key(Space);                             // vertical
  Pump.Click().Key(Space).MoveTo({0, 12000});  // aligned while placing
  Pump.Click();
  Check([this] { EXPECT_EQ(Linear(1)->FKind, skAligned); });
  // The next one starts aligned; space goes on to horizontal.
  Pump.ClickAt({-20000, 8000}).MoveTo({20000, -8000}).Key(Space).Click().MoveTo({0, -12000}).Click();
  Check([this] {
    ASSERT_EQ(S->FSizes.Count(), 3);
    EXPECT_EQ(Linear(2)->FKind, skHorizontal);
    EXPECT_EQ(Steps(), 2);
  });
  UndoAllAndQuit();
}

TEST_F(SizeToolsTest, NodesSharingXMakeItVerticalWhateverSpaceChose)
{
  Enter();
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({5000, -6000}).MoveTo({5000, 2000}).Key(Space).Key(Space);  // aligned
  Pump.Click().MoveTo({7000, 0}).Click();
  Check([this] {
    EXPECT_EQ(Linear(1)->FKind, skVertical);
    EXPECT_EQ(Linear(1)->GetValue(), 8000);
  });
  UndoAllAndQuit();
}

// While a dimension between nodes that share X is placed, the preview shows it vertical, as
// the click will leave it, not as a horizontal arrow of no length.
TEST_F(SizeToolsTest, ThePreviewShowsTheOrientationTheClickWillGive)
{
  int dimensionLines = -1;
  Enter();
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({5000, -6000}).ClickAt({5000, 2000});
  Check([] { recorder().Ops.clear(); });
  Pump.MoveTo({7000, 0});
  Check([&] {
    // The vertical dimension line at the pointer's X, from one node's height to the other's.
    const int x = constView().XToPixel(7000), y1 = constView().YToPixel(-6000), y2 = constView().YToPixel(2000);
    dimensionLines = 0;
    for (const TRecordedOp& op : recorder().OfKind("Line"))
      dimensionLines += op.Pen.Mode == TPenMode::NotXor && op.Pen.Color == clRed && op.Points[0].X == x &&
                        op.Points[1].X == x && std::abs(op.Points[0].Y - op.Points[1].Y) == std::abs(y1 - y2);
  });
  Pump.Click();
  UndoAllAndQuit();
  EXPECT_EQ(dimensionLines, 1);
}

TEST_F(SizeToolsTest, RightButtonEndsEachPhaseWithoutADimension)
{
  Enter();
  Tool(TAction::AcInputLinearSize);
  Pump.RightRelease().ClickAt({-20000, -8000}).MoveTo({20000, -8000}).RightRelease();
  Check([this] {
    EXPECT_EQ(S->FSizes.Count(), 1);
    EXPECT_EQ(Prompt(), "Укажите начальную точку размера");
    EXPECT_EQ(Log.Panels[TPanel::DXPanel], "");
  });
  // Right button while placing: the new line goes back to the segment and is still added.
  Pump.ClickAt({-20000, -8000}).ClickAt({20000, -8000}).MoveTo({0, -11000}).RightRelease();
  Check([this] {
    ASSERT_EQ(S->FSizes.Count(), 2);
    EXPECT_EQ(Linear(1)->FOffset, (TPoint{0, 0}));
    EXPECT_EQ(Steps(), 1);
  });
  UndoAllAndQuit();
}

// Esc means cancel: while the second node is chosen or the line placed it ends the tool with
// nothing added. The right button keeps the dimension, turned as its nodes impose (a vertical
// pair never leaves a horizontal dimension measuring nothing).
TEST_F(SizeToolsTest, EscCancelsTheNewDimensionAndTheRightButtonKeepsItTurnedAsItsNodesImpose)
{
  Enter();
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({-20000, -8000}).ClickAt({20000, -8000}).MoveTo({0, -11000}).KeyDown(KeyEscape, 0, "\x1b");
  Check([this] {
    EXPECT_EQ(S->FSizes.Count(), 1);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(EditSizeAction, TAction::AcNone) << "the tool ends";
    EXPECT_FALSE(onStack<TInputSizeCNTX>());
  });
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({-20000, -8000}).MoveTo({20000, -8000}).KeyDown(KeyEscape, 0, "\x1b");
  Check([this] {
    EXPECT_EQ(S->FSizes.Count(), 1);
    EXPECT_EQ(EditSizeAction, TAction::AcNone);
  });
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({5000, -6000}).ClickAt({5000, 2000}).MoveTo({8000, 0}).RightRelease();
  Check([this] {
    ASSERT_EQ(S->FSizes.Count(), 2);
    EXPECT_EQ(Linear(1)->FKind, skVertical);
    EXPECT_EQ(Linear(1)->GetValue(), 8000);
    EXPECT_EQ(Steps(), 1);
  });
  // Esc while a line is moved puts it back and ends the tool with no step.
  Tool(TAction::AcDragSize);
  Pump.MoveTo({5000, -2000}).Click().MoveTo({9000, -2000}).KeyDown(KeyEscape, 0, "\x1b");
  Check([this] {
    EXPECT_EQ(Linear(1)->FOffset, (TPoint{0, 0}));
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(EditSizeAction, TAction::AcNone);
  });
  UndoAllAndQuit();
}

TEST_F(SizeToolsTest, WithOneNodeTheSecondNodeShowsNothingAndAClickIsIgnored)
{
  TConstruction& lone = AddSection("Точка");
  TSectionBuilder(lone).Source({0, 0});
  lone.FParametrs.SetRegionSize(50000, 20000);
  Pump.Command([] { SectionSelectCommand(1); });
  Pump.Command([] { AcRezimExecute(TAction::AcEditSize); });
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({100, 100}).MoveTo({3000, 3000});
  Check([this] {
    EXPECT_EQ(Log.Panels[TPanel::DXPanel], "");
    EXPECT_EQ(Prompt(), "Укажите конечную точку размера");
  });
  Pump.Click();
  Check([&] {
    EXPECT_EQ(lone.FSizes.Count(), 0);
    EXPECT_EQ(Prompt(), "Укажите начальную точку размера");
  });
  Quit();
  RunEditor();
}

TEST_F(SizeToolsTest, MovingALineThatIsPutBackKeepsItsEntryAndMark)
{
  Enter();
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({-20000, -8000}).ClickAt({20000, -8000}).MoveTo({0, -10000}).Click();
  Check([this] { S->FParametrs.FSizesModified = false; });
  Tool(TAction::AcDragSize);
  Pump.MoveTo({0, -10000}).Click();
  Check([this] { EXPECT_EQ(Prompt(), "Укажите положение размера"); });
  Pump.MoveTo({0, -13000}).RightRelease();
  Check([this] {
    EXPECT_EQ(Linear(1)->FOffset, (TPoint{20000, -2000})) << "put back";
    EXPECT_EQ(Steps(), 2);
    EXPECT_TRUE(S->FParametrs.FSizesModified);
  });
  Pump.MoveTo({0, -10000}).Click().MoveTo({0, -14000}).Click();
  Check([this] {
    EXPECT_EQ(Linear(1)->FOffset, (TPoint{20000, -6000}));
    EXPECT_EQ(Steps(), 3);
  });
  UndoAllAndQuit();
}

TEST_F(SizeToolsTest, DeletionOffersOnlyLinearDimensionsAndEndsOnTheLast)
{
  Enter();
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({-20000, -8000}).ClickAt({20000, -8000}).MoveTo({0, -10000}).Click();
  Pump.ClickAt({5000, -6000}).ClickAt({5000, 2000}).MoveTo({7000, 0}).Click();
  Check([this] { S->FParametrs.FSizesModified = false; });
  Tool(TAction::AcDelSize);
  // Right on the circle's dimension: it is not offered, and no linear one is near.
  Pump.MoveTo(S->FSizes[0]->GetTextPoint()).Click();
  Check([this] {
    EXPECT_EQ(S->FSizes.Count(), 3);
    EXPECT_FALSE(S->FParametrs.FSizesModified);
  });
  Pump.MoveTo({3000, -10000}).Click();
  Check([this] {
    EXPECT_EQ(Prompt(), "Укажите удалямый размер");
    ASSERT_EQ(S->FSizes.Count(), 2);
    EXPECT_NE(dynamic_cast<TCircleSize*>(S->FSizes[0]), nullptr);
    EXPECT_TRUE(S->FParametrs.FSizesModified);
    EXPECT_FALSE(S->FParametrs.FModified);
  });
  // With the circle's dimension gone meanwhile, deleting the last dimension ends the tool.
  Check([this] { S->FSizes.Delete(0); });
  Pump.MoveTo({7000, -2000}).Click();
  Check([this] {
    EXPECT_EQ(S->FSizes.Count(), 0);
    EXPECT_EQ(EditSizeAction, TAction::AcNone) << "no dimension left: the tool ended";
    EXPECT_FALSE(Log.Checked[TAction::AcDelSize]);
    EXPECT_EQ(Prompt(), "Выберите режим работы");
  });
  UndoAllAndQuit();
}

TEST_F(SizeToolsTest, ValueReshapesTheDrawingInOneStep)
{
  Log.ValueDialog = [](std::int32_t& v) {
    v = 30000;
    return true;
  };
  Enter();
  Tool(TAction::AcInputLinearSize);
  Pump.ClickAt({-20000, 8000}).ClickAt({20000, 8000}).MoveTo({0, 10000}).Click();
  Tool(TAction::AcValueSize);
  Pump.MoveTo({0, 10000}).Click();
  Check([this] {
    EXPECT_THAT(Log.ValuesShown, ::testing::ElementsAre(40000));
    EXPECT_EQ(Linear(1)->GetValue(), 30000);
    EXPECT_EQ(OutlinePoint(2), (TPoint{10000, 8000}));
    EXPECT_TRUE(S->FParametrs.FModified);
    EXPECT_EQ(Steps(), 2);
  });
  Pump.Command(AcUndoExecute);
  Check([this] {
    EXPECT_EQ(Linear(1)->GetValue(), 40000);
    EXPECT_EQ(OutlinePoint(2), (TPoint{20000, 8000}));
  });
  // A cancelled dialog changes nothing.
  Check([this] {
    Log.ValueDialog = nullptr;
    EXPECT_EQ(EditSizeAction, TAction::AcValueSize) << "undo keeps the tool";
  });
  Pump.MoveTo({0, 10000}).Click();
  Check([this] { EXPECT_EQ(Steps(), 1); });
  UndoAllAndQuit();
}

} // namespace
} // namespace sonvela::testing
