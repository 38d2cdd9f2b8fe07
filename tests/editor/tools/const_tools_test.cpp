// The element mode's tools driven by scripts: what each step leaves in the section, the undo
// history, the panels and the tool bar; and every script, taken back step by step, leaves the
// section record exactly as it started.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/const_tools.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/snap.h"
#include "editor/tools/modes.h"
#include "editor/tools/pointing.h"
#include "editor/tools/strings.h"
#include "graphic/section_generator.h"
#include "graphic/undo.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace sonvela::testing {
namespace {

std::vector<TPoint> points(const TElement* e)
{
  std::vector<TPoint> out;
  if (auto* p = dynamic_cast<const TPolygon*>(e))
    for (const TNode* n : p->FNodes) out.push_back(n->FPoint);
  return out;
}

using ConstToolsTest = ElementModeTest;

// ---- line input ----

TEST_F(ConstToolsTest, WallIgnoresAClickCloserThan25UnitsAndJoinsOnTheRightButton)
{
  Enter();
  Tool(TAction::AcInputPolyline);
  Check([this] {
    EXPECT_EQ(Prompt(), "Введите первую точку линии");
    EXPECT_TRUE(Log.Checked[TAction::AcInputPolyline]);
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpBuilding");
  });
  Pump.ClickAt({1000, 1000});
  Check([this] { EXPECT_EQ(Prompt(), "Введите вторую точку линии"); });
  Pump.ClickAt({1010, 1010});  // 20 units: a shaky hand
  Pump.ClickAt({1015, 1015});  // 30 units: a point
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 0) << "the line is the tool's until it is finished";
    EXPECT_EQ(S->FNodes.Count(), 2);
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(S->FParametrs.FModified);
  });
  Pump.RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    EXPECT_EQ(S->FElements[0]->GetKind(), 3);
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{1000, 1000}, TPoint{1015, 1015}));
    EXPECT_EQ(Steps(), 1);
    // The tool starts over for the next line.
    EXPECT_EQ(Prompt(), "Введите первую точку линии");
    EXPECT_TRUE(Log.Checked[TAction::AcInputPolyline]);
  });
  UndoAllAndQuit();
}

TEST_F(ConstToolsTest, UndoTakesBackThePointsOfALineThenThePreviousStep)
{
  Enter();
  Tool(TAction::AcInputPoglot);
  Pump.ClickAt({0, 0}).ClickAt({3000, 0}).ClickAt({6000, 1000});
  Pump.Command(AcUndoExecute);
  Check([this] {
    EXPECT_EQ(S->FNodes.Count(), 2);
    EXPECT_EQ(Prompt(), "Введите вторую точку линии");
  });
  Pump.RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    EXPECT_EQ(S->FElements[0]->GetKind(), 6);
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{0, 0}, TPoint{3000, 0}));
  });
  // No point of a new line yet: undo takes back the floor.
  Pump.Command(AcUndoExecute);
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 0);
    EXPECT_EQ(S->FNodes.Count(), 0);
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(onStack<TInputPoglotWallCNTX>());
  });
  UndoAllAndQuit();
}

// "Повтор" makes again what "Откат" took back, newest first, until a new step is made.
TEST_F(ConstToolsTest, RedoMakesAgainWhatWasTakenBackUntilANewStep)
{
  Enter();
  Tool(TAction::AcInputPolyline);
  Pump.ClickAt({0, 0}).ClickAt({3000, 0}).RightRelease();
  Pump.ClickAt({0, 5000}).ClickAt({4000, 5000}).ClickAt({4000, 8000}).RightRelease();
  Check([this] { EXPECT_FALSE(CanRedoNow()) << "nothing taken back yet"; });
  Pump.Command(AcRedoExecute);
  Check([this] { EXPECT_EQ(S->FElements.Count(), 2) << "redo with nothing to redo changes nothing"; });
  Pump.Command(AcUndoExecute).Command(AcUndoExecute);
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 0);
    EXPECT_TRUE(CanRedoNow());
  });
  Pump.Command(AcRedoExecute);
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{0, 0}, TPoint{3000, 0}));
    EXPECT_EQ(Steps(), 1) << "a redone step is taken back again by Откат";
  });
  Pump.Command(AcRedoExecute);
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 2);
    EXPECT_THAT(points(S->FElements[1]), ::testing::ElementsAre(TPoint{0, 5000}, TPoint{4000, 5000}, TPoint{4000, 8000}));
    EXPECT_FALSE(CanRedoNow());
  });
  // Taken back once more, then a new line: the step taken back is lost for good.
  Pump.Command(AcUndoExecute);
  Check([this] { EXPECT_TRUE(CanRedoNow()); });
  Pump.ClickAt({10000, 0});
  Check([this] { EXPECT_FALSE(CanRedoNow()) << "redo waits while a line is entered"; });
  Pump.ClickAt({12000, 0}).RightRelease();
  Check([this] {
    EXPECT_FALSE(CanRedoNow());
    EXPECT_FALSE(undoHistory().CanRedo());
  });
  Pump.Command(AcRedoExecute);
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 2);
    EXPECT_THAT(points(S->FElements[1]), ::testing::ElementsAre(TPoint{10000, 0}, TPoint{12000, 0}));
  });
  UndoAllAndQuit();
}

// With F3 the pointer takes a node, else a segment's middle, else the nearest point on a
// segment, within 8 pixels (1058 units at 1:500), before the grid that F9 switches; the status
// line names the snap.
TEST_F(ConstToolsTest, ObjectSnapsTakeNodeMiddleNearestBeforeTheGrid)
{
  Enter();
  TSectionBuilder(*S).Wall({{0, 0}, {10000, 0}});
  Tool(TAction::AcInputPolyline);
  Check([this] { EXPECT_EQ(S->FParametrs.FScale, 500); });
  Pump.ClickAt({10300, 400});
  Check([this] { EXPECT_EQ(S->FNodes[2]->FPoint, (TPoint{10300, 400})) << "object snaps are off until F3"; });
  Pump.Command(AcUndoExecute);
  Pump.Key(0x72);  // F3
  Pump.MoveTo({10300, 400});
  Check([this] { EXPECT_EQ(Log.Panels[TPanel::SnapPanel], "Узел  F9 сетка: выкл  F3 объекты: вкл"); });
  Pump.Click();
  Pump.MoveTo({5200, 300});
  Check([this] { EXPECT_EQ(Log.Panels[TPanel::SnapPanel].rfind("Середина", 0), 0u); });
  Pump.Click();
  Pump.ClickAt({2000, 500});   // nearest on the wall
  Pump.Key(0x78);              // F9: the grid of 1000
  Pump.ClickAt({2300, 3400});  // nothing near: the grid
  Pump.Key(0x72);              // F3 again: objects off
  Pump.ClickAt({10300, 600});  // the grid only, though the node is near
  Pump.RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 2);
    EXPECT_THAT(points(S->FElements[1]), ::testing::ElementsAre(TPoint{10000, 0}, TPoint{5000, 0}, TPoint{2000, 0},
                                                                 TPoint{2000, 3000}, TPoint{10000, 1000}));
    EXPECT_FALSE(ObjectSnapsOn);
    EXPECT_TRUE(constView().FSnapToGrid);
  });
  UndoAllAndQuit();
}

// Shift held turns the rubber band to a multiple of 15 degrees, the pointer projected onto it; the status
// line shows the band's exact length (to the model unit, not rounded as X and Y are) and its
// angle as it runs.
TEST_F(ConstToolsTest, ShiftLocksTheBandsAngleAndTheStatusLineShowsLengthAndAngle)
{
  Enter();
  Tool(TAction::AcInputPolyline);
  Pump.ClickAt({0, 0});
  Pump.MoveTo({1000, 300});
  Check([this] { EXPECT_EQ(Log.Panels[TPanel::LengthPanel], "L=1.044 A=16.7\u00B0"); });
  Check([] { EventShift = ssShift; });
  Pump.MoveTo({1000, 300});
  Check([this] { EXPECT_EQ(Log.Panels[TPanel::LengthPanel], "L=1.044 A=15\u00B0"); });
  Pump.Click();
  Pump.MoveTo({1008 - 175, 270 + 2000});  // 95 degrees from the last point: straight up
  Pump.Click();
  Check([] { EventShift = 0; });
  Pump.RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    // Projected onto the locked direction: as high as the pointer, not as long as the band was.
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{0, 0}, TPoint{1008, 270}, TPoint{1008, 270 + 2000}));
    EXPECT_EQ(Log.Panels[TPanel::LengthPanel], "") << "no band, no length";
  });
  UndoAllAndQuit();
}

// Whatever ends a line before its last point, nothing of it stays: no node, no element, no entry.
struct TAbandonCase {
  const char* Name;
  TAction Tool;
  std::function<void(TScriptedPump&)> End;
  bool ToolStays;
};

void PrintTo(const TAbandonCase& c, std::ostream* os)
{
  *os << c.Name;
}

class AbandonedLineTest : public ConstToolsTest, public ::testing::WithParamInterface<TAbandonCase> {};

TEST_P(AbandonedLineTest, LeavesNothing)
{
  const TAbandonCase c = GetParam();
  TSectionBuilder(*S).Wall({{-9000, -9000}, {-9000, 9000}});
  Enter();
  Tool(c.Tool);
  Pump.ClickAt({1000, 1000});
  c.End(Pump);
  Check([this, c] {
    EXPECT_EQ(S->FElements.Count(), 1);
    EXPECT_EQ(S->FNodes.Count(), 2);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(onStack<TLineInputCNTX>(), c.ToolStays);
    if (c.ToolStays) { EXPECT_EQ(Prompt(), "Введите первую точку линии"); }
  });
  UndoAllAndQuit();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, AbandonedLineTest,
    ::testing::Values(
        TAbandonCase{"SeatLineRightButtonBeforeSecondPoint", TAction::AcInputSpectatorLine,
                     [](TScriptedPump& p) { p.RightRelease(); }, true},
        TAbandonCase{"WallRightButtonAfterOnePoint", TAction::AcInputPolyline,
                     [](TScriptedPump& p) { p.MoveTo({1005, 1005}).Click().RightRelease(); }, true},
        TAbandonCase{"WallOtherTool", TAction::AcInputPolyline,
                     [](TScriptedPump& p) { p.ClickAt({5000, 1000}).Command([] { AcEditConstExecute(TAction::AcMoveNode); }); },
                     false},
        TAbandonCase{"FloorOtherMode", TAction::AcInputPoglot,
                     [](TScriptedPump& p) { p.ClickAt({5000, 1000}).Command([] { AcRezimExecute(TAction::AcEditSize); }); },
                     false},
        TAbandonCase{"SeatLineSameToolAgain", TAction::AcInputSpectatorLine,
                     [](TScriptedPump& p) { p.Command([] { AcEditConstExecute(TAction::AcInputSpectatorLine); }); },
                     false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ConstToolsTest, SeatLineEndsAtItsSecondPoint)
{
  Enter();
  Tool(TAction::AcInputSpectatorLine);
  Pump.ClickAt({-5000, -3000}).ClickAt({5000, -1000});
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    EXPECT_EQ(S->FElements[0]->GetKind(), 5);
    EXPECT_EQ(points(S->FElements[0]).size(), 2u);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpChear");
  });
  UndoAllAndQuit();
}

// ---- the first mark ----

// A point tool shows its mark under the pointer from the start, not at the model's origin.
TEST_F(ConstToolsTest, PointToolsShowTheirFirstMarkUnderThePointer)
{
  const TAction tools[] = {TAction::AcInputPolyline, TAction::AcInputPoglot, TAction::AcInputSpectatorLine,
                           TAction::AcInputSound};
  std::vector<TPoint> firstMarks;
  TPoint expected;
  Enter();
  Pump.MoveTo({7000, -3000});
  Check([&] { expected = constView().PointToPixel({7000, -3000}); });
  for (TAction t : tools) {
    Check([] { recorder().Ops.clear(); });
    Tool(t);
    Check([&] {
      const auto marks = recorder().OfKind("Rectangle");
      firstMarks.push_back(marks.empty() ? TPoint{-1, -1} : TPoint{marks[0].Points[0].X + 5, marks[0].Points[0].Y + 5});
    });
  }
  UndoAllAndQuit();
  EXPECT_EQ(firstMarks, std::vector<TPoint>(std::size(tools), expected));
}

// ---- the sound source ----

TEST_F(ConstToolsTest, SoundToolPlacesOneSourceAsksItsTypeAndEnds)
{
  Log.SoundDialog = [](TSound& s) {
    s.FMusic = true;
    s.FRange = 13000;
  };
  Enter();
  Tool(TAction::AcInputSound);
  Check([this] {
    EXPECT_EQ(Prompt(), "Укажите положение источника звука");
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpSoundSrc");
    EXPECT_TRUE(Log.Checked[TAction::AcInputSound]);
  });
  // The right button (and Esc, which the window sends as the same) ends the tool, no source placed.
  Pump.MoveTo({2000, 3000}).RightRelease();
  Check([this] {
    EXPECT_EQ(S->FElements.FSound, nullptr);
    EXPECT_EQ(EditConstAction, TAction::AcNone);
    EXPECT_FALSE(Log.Checked[TAction::AcInputSound]);
    EXPECT_TRUE(onStack<TEmptyCNTX>());
  });
  Tool(TAction::AcInputSound);
  Pump.ClickAt({2000, 3000});
  Check([this] {
    TSound* s = S->FElements.FSound;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FNode->FPoint, (TPoint{2000, 3000}));
    EXPECT_EQ(s->FNode->FOwner, s);
    EXPECT_TRUE(s->FMusic);
    EXPECT_EQ(s->FRange, 13000);
    EXPECT_EQ(Log.SoundDialogs, 1);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(EditConstAction, TAction::AcNone);
    EXPECT_FALSE(Log.Checked[TAction::AcInputSound]);
    EXPECT_TRUE(onStack<TEmptyCNTX>());
    EXPECT_EQ(Prompt(), "Выберите режим работы");
  });
  UndoAllAndQuit();
  EXPECT_EQ(S->FElements.FSound, nullptr);
}

TEST_F(ConstToolsTest, TheSourcesTypeAndRadiusAreEditedByTheToolOrADoubleClickAsOneStep)
{
  TSectionBuilder(*S).Source({0, 0});
  // First answer: music at 13 m, accepted; then cancelled after a change; then accepted
  // without a change.
  int answer = 0;
  Log.SoundEdit = [&answer](TSound& s) {
    ++answer;
    s.FMusic = answer != 3;
    s.FRange = answer == 3 ? s.FRange : 13000;
    return answer != 2;
  };
  Enter();
  Tool(TAction::AcInputSound);
  Check([this] {
    EXPECT_EQ(EditConstAction, TAction::AcNone);
    EXPECT_TRUE(onStack<TEmptyCNTX>());
    EXPECT_FALSE(Log.Checked[TAction::AcInputSound]);
    EXPECT_EQ(Log.SoundDialogs, 0);
    EXPECT_EQ(Log.SoundEdits, 1);
    EXPECT_EQ(S->FElements.Count(), 1);
    EXPECT_TRUE(S->FElements.FSound->FMusic);
    EXPECT_EQ(S->FElements.FSound->FRange, 13000.0);
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(S->FParametrs.FModified);
  });
  Pump.Command(AcUndoExecute);
  Check([this] {
    EXPECT_FALSE(S->FElements.FSound->FMusic);
    EXPECT_EQ(S->FElements.FSound->FRange, TSound::DefaultRange);
    EXPECT_EQ(Steps(), 0);
  });
  // A double click far from the source does nothing; on it, with no tool, the dialog.
  Pump.MoveTo({20000, 5000}).Click().DblClick();
  Check([this] { EXPECT_EQ(Log.SoundEdits, 1); });
  Pump.MoveTo({0, 0}).Click().DblClick();
  Check([this] {
    EXPECT_EQ(Log.SoundEdits, 2);  // cancelled: the change it made is taken back
    EXPECT_FALSE(S->FElements.FSound->FMusic);
    EXPECT_EQ(S->FElements.FSound->FRange, TSound::DefaultRange);
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(onStack<TEmptyCNTX>());
  });
  Pump.MoveTo({0, 0}).Click().DblClick();
  Check([this] {
    EXPECT_EQ(Log.SoundEdits, 3);
    EXPECT_EQ(Steps(), 0) << "accepted without a change: no step";
  });
  UndoAllAndQuit();
}

// ---- deleting elements ----

TEST_F(ConstToolsTest, DeletingASeatLineTakesItsMarkersAndTheLastElementEndsTheTool)
{
  TSectionBuilder b(*S);
  TSpectatorLine* seats = b.Spectators({-5000, -5000}, {5000, -5000});
  for (int i : {10, 120}) {
    auto* m = new TMarker;
    m->FLine = seats;
    m->FIndex = i;
    m->FText = "M" + std::to_string(i);
    S->FMarkers.Add(m);
  }
  b.Wall({{-9000, 5000}, {9000, 5000}});
  Enter();
  Tool(TAction::AcDelElem);
  Check([this] {
    EXPECT_EQ(Prompt(), "Укажите удаляемый элемент конструкции");
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpDelElem");
  });
  Pump.MoveTo({0, -4800}).RightRelease();  // nothing deleted
  Pump.ClickAt({0, -4800});
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 1);
    EXPECT_EQ(S->FMarkers.Count(), 0);
    EXPECT_EQ(S->FNodes.Count(), 2);
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(S->FParametrs.FModified);
    EXPECT_TRUE(onStack<TDelElementCNTX>());
  });
  Pump.ClickAt({0, 4000});
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 0);
    EXPECT_EQ(S->FNodes.Count(), 0);
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(EditConstAction, TAction::AcNone);
    EXPECT_FALSE(Log.Checked[TAction::AcDelElem]);
    EXPECT_TRUE(onStack<TEmptyCNTX>());
  });
  // One step back brings the wall; the next the seat line with its markers.
  Pump.Command(AcUndoExecute);
  Check([this] { EXPECT_EQ(S->FElements.Count(), 1); });
  Pump.Command(AcUndoExecute);
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 2);
    EXPECT_EQ(S->FMarkers.Count(), 2);
  });
  UndoAllAndQuit();
}

// ---- removing a vertex ----

TEST_F(ConstToolsTest, RemovingAVertexOfATwoNodeWallTakesTheWallAndTheSourceNodeStays)
{
  TSectionBuilder b(*S);
  b.Wall({{0, 0}, {4000, 0}});
  b.Wall({{0, 5000}, {4000, 5000}, {8000, 6000}});
  b.Source({-6000, 0});
  Enter();
  Tool(TAction::AcRemoveNode);
  Check([this] {
    EXPECT_EQ(Prompt(), "Укажите точку для удаления");
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpDelVertex");
  });
  Pump.ClickAt({3900, 100});
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 2);
    EXPECT_EQ(S->FNodes.Count(), 4);
    EXPECT_EQ(Steps(), 1);
  });
  Pump.ClickAt({4100, 5100});
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 2);
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{0, 5000}, TPoint{8000, 6000}));
  });
  Pump.ClickAt({-6000, 100});  // the source's node: nothing removed, the step is recorded
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 2);
    EXPECT_NE(S->FElements.FSound, nullptr);
    EXPECT_EQ(S->FNodes.Count(), 3);
    EXPECT_EQ(Steps(), 3);
    EXPECT_TRUE(onStack<TRemoveNodeCNTX>());
  });
  UndoAllAndQuit();
}

TEST_F(ConstToolsTest, RemovingTheLastVertexEndsTheTool)
{
  TSectionBuilder(*S).Wall({{0, 0}, {4000, 0}});
  Enter();
  Tool(TAction::AcRemoveNode);
  Pump.ClickAt({0, 0});
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 0);
    EXPECT_EQ(S->FNodes.Count(), 0);
    EXPECT_EQ(EditConstAction, TAction::AcNone);
    EXPECT_TRUE(onStack<TEmptyCNTX>());
    // The drawing differs from its file: the section says so although the snapshot cleared it.
    EXPECT_TRUE(S->FParametrs.FModified);
  });
  UndoAllAndQuit();
}

// ---- inserting a vertex ----

TEST_F(ConstToolsTest, InsertingIntoAnEdgeAndTheRightButtonLeavesTheMiddle)
{
  TSectionBuilder(*S).Wall({{0, 0}, {4000, 0}, {4000, 4000}});
  Enter();
  Tool(TAction::AcNewNode);
  Check([this] {
    EXPECT_EQ(Prompt(), "Выберите ребро для вставки новой вершины");
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpInsVertex");
  });
  Pump.ClickAt({3800, 3000});
  Check([this] {
    EXPECT_EQ(Prompt(), "Введите новое положение точки");
    EXPECT_EQ(S->FNodes.Count(), 4);
  });
  Pump.MoveTo({-3000, 7000}).RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    EXPECT_THAT(points(S->FElements[0]),
                ::testing::ElementsAre(TPoint{0, 0}, TPoint{4000, 0}, TPoint{4000, 2000}, TPoint{4000, 4000}));
    EXPECT_EQ(Steps(), 1);
  });
  // Into the first edge, placed with a click; the middle rounds down, also below zero.
  Pump.ClickAt({2000, -300}).ClickAt({2000, -1000});
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{0, 0}, TPoint{2000, -1000}, TPoint{4000, 0},
                                                                TPoint{4000, 2000}, TPoint{4000, 4000}));
    EXPECT_EQ(Steps(), 2);
  });
  UndoAllAndQuit();
}

// An open line has no edge from its last node back to its first; an edge too short to halve
// correctly still takes a vertex when the vertex ends up where its outline is correct.
TEST_F(ConstToolsTest, AnOpenLineOffersOnlyItsSegmentsAndAShortEdgeTakesAVertex)
{
  TSectionBuilder b(*S);
  b.Wall({{0, 0}, {4000, 0}, {4000, 4000}});
  b.Polygon({{-9000, 0}, {-8960, 0}, {-8960, 3000}});
  b.Polygon({{9000, 0}, {9040, 0}, {9040, 3000}});
  Enter();
  Tool(TAction::AcNewNode);
  // Nearer to the chord from the last node back to the first than to the first segment.
  Pump.ClickAt({100, 50}).ClickAt({2000, -1000});
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]),
                ::testing::ElementsAre(TPoint{0, 0}, TPoint{2000, -1000}, TPoint{4000, 0}, TPoint{4000, 4000}));
  });
  // The 40-unit edge of the triangle: its middle would be too near its ends, its final place is not.
  Pump.ClickAt({-8980, 10}).ClickAt({-8980, -1000});
  Check([this] {
    EXPECT_THAT(points(S->FElements[1]), ::testing::ElementsAre(TPoint{-9000, 0}, TPoint{-8980, -1000},
                                                                TPoint{-8960, 0}, TPoint{-8960, 3000}));
    EXPECT_EQ(Steps(), 2);
  });
  // Left at the middle of that edge by the right button, the vertex is taken back: no
  // incorrect outline stays.
  Pump.ClickAt({9020, 10}).RightRelease();
  Check([this] {
    EXPECT_EQ(points(S->FElements[2]).size(), 3u);
    EXPECT_TRUE(S->FElements[2]->IsCorrect());
    EXPECT_EQ(Steps(), 2);
  });
  UndoAllAndQuit();
}

TEST_F(ConstToolsTest, MidpointRoundsDownAndAnInterruptedPlacementKeepsTheVertex)
{
  TSectionBuilder(*S).Wall({{-3, -1001}, {0, 0}});
  Enter();
  Tool(TAction::AcNewNode);
  Pump.ClickAt({-1, -500});
  Pump.Command([] { AcEditConstExecute(TAction::AcDelElem); });
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{-3, -1001}, TPoint{-2, -501}, TPoint{0, 0}));
    EXPECT_EQ(Steps(), 1);
  });
  // Undo during a placement takes back the insertion only.
  Pump.Command([] { AcEditConstExecute(TAction::AcNewNode); });
  Pump.ClickAt({-1, -250}).Command(AcUndoExecute);
  Check([this] {
    EXPECT_EQ(points(S->FElements[0]).size(), 3u);
    EXPECT_EQ(Steps(), 1);
  });
  UndoAllAndQuit();
}

// ---- moving a vertex ----

TEST_F(ConstToolsTest, MovingANodeSoItsOutlineBecomesIncorrectLeavesItAndTheHistory)
{
  TSectionBuilder(*S).Polygon({{0, 0}, {4000, 0}, {4000, 4000}});
  Enter();
  Tool(TAction::AcMoveNode);
  Check([this] {
    EXPECT_EQ(Prompt(), "Укажите перемещаемую точку");
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpMovVertex");
  });
  Pump.ClickAt({3900, 3900});
  Check([this] { EXPECT_EQ(Prompt(), "Введите новое положение точки"); });
  Pump.ClickAt({4010, 10});  // 20 units from its neighbour
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{0, 0}, TPoint{4000, 0}, TPoint{4000, 4000}));
    EXPECT_EQ(Steps(), 0);
  });
  Pump.ClickAt({3900, 3900}).RightRelease();  // nothing moves
  Pump.ClickAt({3900, 3900}).ClickAt({5000, 6000});
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{0, 0}, TPoint{4000, 0}, TPoint{5000, 6000}));
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(S->FParametrs.FModified);
  });
  UndoAllAndQuit();
}

TEST_F(ConstToolsTest, MovingTheSourceMovesItsNode)
{
  TSectionBuilder(*S).Source({1000, 1000});
  Enter();
  Tool(TAction::AcMoveNode);
  Pump.ClickAt({0, 0}).ClickAt({-7000, 2000});
  Check([this] {
    EXPECT_EQ(S->FElements.FSound->FNode->FPoint, (TPoint{-7000, 2000}));
    EXPECT_EQ(Steps(), 1);
  });
  UndoAllAndQuit();
}

// A save in the middle of a line comes between two runs of the mode: the unfinished line
// goes first, so the record written holds no node without its element and reads back.
TEST_F(ConstToolsTest, SavingInTheMiddleOfALineWritesARecordThatReadsBack)
{
  Enter();
  Tool(TAction::AcInputPolyline);
  Pump.MoveTo({1000, 1000}).Click().MoveTo({5000, 1000}).Click();
  Bytes saved;
  int nodesWhenSaved = -1;
  Pump.Command([&] {
    QueueBetweenModes([&] {
      nodesWhenSaved = S->FNodes.Count();
      TBinaryWriter w;
      S->WriteRecord(w);
      saved = w.Data();
    });
  });
  Check([&] {
    // The tool starts again, ready for a new line.
    EXPECT_EQ(EditConstAction, TAction::AcInputPolyline);
    EXPECT_TRUE(onStack<TInputPolylineCNTX>());
  });
  UndoAllAndQuit();
  EXPECT_EQ(nodesWhenSaved, 0);
  TConstruction copy;
  TCurrentConstructionGuard current(&copy);
  TBinaryReader r(saved);
  EXPECT_NO_THROW(copy.ReadRecord(r));
}

// ---- typed points ----

// While a point is input, a typed length goes along the pointer's direction from the previous
// point (turned as the band is while Shift is held), "X;Y" to the coordinates and "@dx;dy" by
// the offset; typed points are not snapped. The text shows in the prompt panel as it is typed.
TEST_F(ConstToolsTest, TypedLengthsCoordinatesAndOffsetsPlaceThePointsOfALine)
{
  Enter();
  Tool(TAction::AcInputPolyline);
  Pump.Key(0x78);  // F9: the grid snap on
  Pump.MoveTo({0, 0}).Type("-1.999;1.501");
  Check([this] { EXPECT_EQ(Prompt(), "Ввод: -1.999;1.501"); });
  Pump.KeyDown(KeyEnter, 0, "\r");
  Check([this] {
    ASSERT_EQ(S->FNodes.Count(), 1);
    EXPECT_EQ(S->FNodes[0]->FPoint, (TPoint{-1999, 1501})) << "the typed point is not snapped to the grid";
    EXPECT_EQ(Prompt(), "Введите вторую точку линии");
  });
  Pump.Key(0x78);  // the grid off again: the pointer goes where the script puts it
  Pump.MoveTo({5000, 1501}).Type("3", true);  // along the pointer: to the right
  Check([] { EventShift = ssShift; });
  Pump.MoveTo({3001 + 2000, 1501 + 600});  // 16.7 degrees, locked to 15
  Check([] { EventShift = 0; });
  Pump.Type("2", true);  // Enter without Shift: the band's lock holds
  Pump.Type("@0;-1", true);
  Pump.RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    // 2000 * (cos 15, sin 15) = (1931.85, 517.64).
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{-1999, 1501}, TPoint{1001, 1501},
                                                                 TPoint{2933, 2019}, TPoint{2933, 1019}));
    EXPECT_EQ(Steps(), 1);
  });
  UndoAllAndQuit();
}

// In a locale that writes a comma both the comma and the point are read; halves of a model
// unit go to the even one, of the coordinate.
TEST_F(ConstToolsTest, TypedPointsReadTheLocalesCommaAndThePointAndRoundHalvesToEven)
{
  Enter();
  Check([] { constView().SetDecimalSeparator(","); });
  Tool(TAction::AcInputPolyline);
  Pump.Type("0,0005;-0.0025", true);  // (0.5, -2.5): (0, -2)
  Pump.Type("@1,0005;0", true);       // 1000.5: 1000
  Pump.MoveTo({1000, 9000}).Type("1.5", true);
  Pump.RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    EXPECT_THAT(points(S->FElements[0]),
                ::testing::ElementsAre(TPoint{0, -2}, TPoint{1000, -2}, TPoint{1000, 1498}));
  });
  UndoAllAndQuit();
}

// A text that does not give a point places nothing and says why in the prompt panel, its text
// kept for mending; Esc clears the text and only the text; the next Esc ends the line as ever.
TEST_F(ConstToolsTest, ARefusedTextPlacesNothingAndEscClearsOnlyTheText)
{
  Enter();
  Tool(TAction::AcInputPolyline);
  Pump.MoveTo({0, 0}).Type("5", true);
  Check([this] {
    EXPECT_EQ(Prompt(), "Ввод: 5  \u2014 Нет предыдущей точки: введите координаты X;Y");
    EXPECT_EQ(S->FNodes.Count(), 0);
  });
  Pump.KeyDown(KeyEscape, 0, "\x1b");
  Check([this] {
    EXPECT_EQ(Prompt(), "Введите первую точку линии");
    EXPECT_TRUE(onStack<TLineInputCNTX>());
  });
  Pump.Type("100;0", true);  // beyond the region
  Check([this] {
    EXPECT_EQ(Prompt(), "Ввод: 100;0  \u2014 Точка вне области чертежа: укажите точку внутри области");
    EXPECT_EQ(S->FNodes.Count(), 0);
  });
  Pump.KeyDown(KeyEscape).Type("1;1", true).Type("5..2", true);
  Check([this] {
    EXPECT_EQ(Prompt(), "Ввод: 5..2  \u2014 Число \"Длина\" записано неверно");
    EXPECT_EQ(S->FNodes.Count(), 1);
  });
  Pump.KeyDown(KeyBackspace).KeyDown(KeyBackspace).KeyDown(KeyBackspace);
  Check([this] { EXPECT_EQ(Prompt(), "Ввод: 5"); });
  Pump.KeyDown(KeyBackspace);
  Check([this] { EXPECT_EQ(Prompt(), "Введите вторую точку линии") << "no text, the prompt again"; });
  Pump.Type("7").KeyDown(KeyEscape);
  Check([this] {
    EXPECT_EQ(Prompt(), "Введите вторую точку линии");
    EXPECT_EQ(S->FNodes.Count(), 1) << "the first Esc took only the text";
  });
  Pump.KeyDown(KeyEscape);
  Check([this] {
    EXPECT_EQ(S->FNodes.Count(), 0) << "Esc with no text ends the line as the right button does";
    EXPECT_EQ(S->FElements.Count(), 0);
    EXPECT_EQ(Prompt(), "Введите первую точку линии");
  });
  UndoAllAndQuit();
}

// A text with a letter is refused whole, never read without the letter; the refused text
// gives way to the next one typed; a length must be above zero; an offset with no previous
// point says so whatever follows the '@'.
TEST_F(ConstToolsTest, LettersAreRefusedWholeAndARefusedTextGivesWayToTheNext)
{
  Enter();
  Tool(TAction::AcInputPolyline);
  Pump.MoveTo({0, 0}).Type("@5", true);
  Check([this] { EXPECT_EQ(Prompt(), "Ввод: @5  \u2014 Нет предыдущей точки: введите координаты X;Y"); });
  Pump.Type("1x;5", true);
  Check([this] {
    EXPECT_EQ(Prompt(), "Ввод: 1x;5  \u2014 Число \"X\" записано неверно");
    EXPECT_EQ(S->FNodes.Count(), 0);
  });
  Pump.Type("1e0;5", true);  // typed afresh, not after the refused text; the exponent is read
  Check([this] {
    ASSERT_EQ(S->FNodes.Count(), 1);
    EXPECT_EQ(S->FNodes[0]->FPoint, (TPoint{1000, 5000}));
  });
  Pump.MoveTo({5000, 5000}).Type("-2", true);
  Check([this] {
    EXPECT_EQ(Prompt(), "Ввод: -2  \u2014 Длина должна быть больше нуля");
    EXPECT_EQ(S->FNodes.Count(), 1);
  });
  Pump.Type("2", true);
  Check([this] {
    ASSERT_EQ(S->FNodes.Count(), 2);
    EXPECT_EQ(S->FNodes[1]->FPoint, (TPoint{3000, 5000}));
  });
  // Ctrl and Alt make commands, never text.
  Pump.Key(0x41, ssCtrl, "a").Key(0x41, ssAlt, "a");
  Check([this] { EXPECT_EQ(Prompt(), "Введите вторую точку линии"); });
  Pump.RightRelease();
  UndoAllAndQuit();
}

// Every tool that waits for a point with the rubber band or the mark takes typed points: a
// moved vertex goes by an offset from where it was, the source to its coordinates.
TEST_F(ConstToolsTest, AMovedVertexAndTheSourceTakeTypedPoints)
{
  TSectionBuilder(*S).Polygon({{0, 0}, {4000, 0}, {4000, 4000}});
  Enter();
  Tool(TAction::AcMoveNode);
  Pump.ClickAt({3900, 3900}).MoveTo({-9000, 9000}).Type("@1;-1.5", true);
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{0, 0}, TPoint{4000, 0}, TPoint{5000, 2500}));
    EXPECT_EQ(Steps(), 1);
  });
  Tool(TAction::AcInputSound);
  Pump.Type("-3;2", true);
  Check([this] {
    ASSERT_NE(S->FElements.FSound, nullptr);
    EXPECT_EQ(S->FElements.FSound->FNode->FPoint, (TPoint{-3000, 2000}));
  });
  UndoAllAndQuit();
}

// A typed point leaves the pointer where it was: the band from the point just placed runs to
// the pointer at once, not only after the pointer next moves.
TEST_F(ConstToolsTest, AfterATypedPointTheBandRunsToThePointerAtOnce)
{
  Enter();
  Tool(TAction::AcInputPolyline);
  Pump.MoveTo({4000, 3000}).Type("1;-1", true);
  Check([this] { EXPECT_EQ(Log.Panels[TPanel::LengthPanel], "L=5 A=53.1\u00B0"); });
  Pump.Type("@0;2", true);
  Check([this] {
    EXPECT_EQ(Log.Panels[TPanel::LengthPanel], "L=3.606 A=33.7\u00B0") << "from (1, 1) to the pointer";
    EXPECT_EQ(Log.Panels[TPanel::XPanel], constView().XText(4000));
  });
  Pump.RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    EXPECT_THAT(points(S->FElements[0]), ::testing::ElementsAre(TPoint{1000, -1000}, TPoint{1000, 1000}));
  });
  UndoAllAndQuit();
}

// ---- vertices in sight ----

// The blue NOT-XOR squares around the nodes of the element under the pointer.
std::vector<TPoint> nodeMarks()
{
  std::vector<TPoint> out;
  for (const TRecordedOp& op : recorder().OfKind("Rectangle"))
    if (op.Pen.Color == clBlue && op.Pen.Mode == TPenMode::NotXor)
      out.push_back({(op.Points[0].X + op.Points[1].X - 1) / 2, (op.Points[0].Y + op.Points[1].Y - 1) / 2});
  return out;
}

std::vector<TPoint> pixels(std::initializer_list<TPoint> Points)
{
  std::vector<TPoint> out;
  for (TPoint p : Points) out.push_back(constView().PointToPixel(p));
  return out;
}

// In every tool of the element mode the element under the pointer shows its nodes; they go
// when the pointer leaves it, drawn and erased in pairs.
TEST_F(ConstToolsTest, TheElementUnderThePointerShowsItsNodesInEveryTool)
{
  TSectionBuilder(*S).Wall({{0, 0}, {10000, 0}, {10000, 5000}});
  Enter();
  for (TAction tool : {TAction::AcNone, TAction::AcInputPolyline, TAction::AcMoveNode, TAction::AcDelElem}) {
    Tool(tool);
    Pump.MoveTo({-9000, 8000});
    Check([] { recorder().Ops.clear(); });
    Pump.MoveTo({5000, 50});
    Check([tool] {
      EXPECT_EQ(nodeMarks(), pixels({{0, 0}, {10000, 0}, {10000, 5000}})) << int(tool);
      recorder().Ops.clear();
    });
    Pump.MoveTo({5000, 8000});
    Check([tool] { EXPECT_EQ(nodeMarks(), pixels({{0, 0}, {10000, 0}, {10000, 5000}})) << "erased " << int(tool); });
  }
  UndoAllAndQuit();
}

// A vertex being moved drags the edges at it: lines from its neighbours to the pointer.
TEST_F(ConstToolsTest, AMovedVertexDragsTheEdgesAtIt)
{
  TSectionBuilder(*S).Polygon({{0, 0}, {4000, 0}, {4000, 4000}});
  Enter();
  Tool(TAction::AcMoveNode);
  Pump.ClickAt({4000, 100});  // the middle vertex
  Check([] { recorder().Ops.clear(); });
  Pump.MoveTo({6000, -3000});
  Check([] {
    std::vector<std::vector<TPoint>> red;
    for (const TRecordedOp& op : recorder().OfKind("Line"))
      if (op.Pen.Color == clRed && op.Pen.Mode == TPenMode::NotXor) red.push_back(op.Points);
    const TPoint at = constView().PointToPixel({6000, -3000});
    const TPoint from = constView().PointToPixel({4000, 0});
    // The old band erased (from the node's place), the new one drawn from both neighbours.
    EXPECT_THAT(red, ::testing::Contains(std::vector<TPoint>{pixels({{0, 0}})[0], at}));
    EXPECT_THAT(red, ::testing::Contains(std::vector<TPoint>{pixels({{4000, 4000}})[0], at}));
    EXPECT_THAT(red, ::testing::Not(::testing::Contains(std::vector<TPoint>{from, at})))
        << "no line from where the vertex was";
  });
  Pump.RightRelease();
  UndoAllAndQuit();
}

} // namespace
} // namespace sonvela::testing
