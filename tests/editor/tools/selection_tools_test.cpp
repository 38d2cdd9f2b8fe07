// The selection of the element mode driven by scripts: selecting by click, Shift+click and
// both windows, Delete and Esc; moving, copying and mirroring with exact coordinates, one
// undo step each, redo; what is refused and why.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/pointing.h"
#include "editor/tools/selection.h"
#include "editor/tools/strings.h"
#include "graphic/element_transform.h"
#include "graphic/section_generator.h"
#include "graphic/undo.h"

#include <gmock/gmock.h>

#include <map>

namespace sonvela::testing {
namespace {

using ::testing::ElementsAre;

constexpr std::uint16_t KeyDelete = 0x2E;
constexpr std::uint16_t KeyEscape = 0x1B;

std::vector<TPoint> points(const TElement* e)
{
  std::vector<TPoint> out;
  for (const TNode* n : ElementNodes(*e)) out.push_back(n->FPoint);
  return out;
}

class SelectionToolsTest : public ElementModeTest {
protected:
  // Refusals are shown as errors here.
  SelectionToolsTest() { ExpectNoErrors = false; }

  void Shift(bool On)
  {
    Check([On] { EventShift = On ? ssShift : 0; });
  }
  // What the running selection holds, as positions in the element list.
  std::vector<int> Selected() const
  {
    std::vector<int> out;
    if (RunningSelection() == nullptr) return out;
    for (const TElement* e : RunningSelection()->Elements()) out.push_back(S->FElements.IndexOf(e));
    return out;
  }
};

// ---- selecting ----

TEST_F(SelectionToolsTest, ClickShiftClickEscAndTheLookThatStaysAfterARepaint)
{
  TSectionBuilder b(*S);
  b.Wall({{0, 0}, {4000, 0}});
  b.Wall({{0, 3000}, {4000, 3000}});
  b.Wall({{0, 6000}, {4000, 6000}});
  Enter();
  Tool(TAction::AcSelect);
  Check([this] {
    EXPECT_EQ(Prompt(), strings::PromptSelect);
    EXPECT_TRUE(Log.Checked[TAction::AcSelect]);
  });
  Pump.ClickAt({2000, 300});  // within the pick radius of the first wall
  Check([this] { EXPECT_EQ(Selected(), std::vector<int>{0}); });
  Pump.ClickAt({2000, 3300});
  Check([this] { EXPECT_EQ(Selected(), std::vector<int>{1}) << "a click selects the element alone"; });
  Shift(true);
  Pump.ClickAt({2000, 100});
  Check([this] { EXPECT_EQ(Selected(), (std::vector<int>{0, 1})); });
  Pump.ClickAt({2000, 3000});
  Check([this] { EXPECT_EQ(Selected(), std::vector<int>{0}) << "Shift+click takes a selected element out"; });
  Shift(false);
  // A repaint draws the selected wall in its own look: a blue dashed outline over the section.
  Check([] { recorder().Ops.clear(); });
  Pump.Paint();
  Check([] {
    std::vector<TRecordedOp> looks;
    for (const TRecordedOp& op : recorder().OfKind("Polyline"))
      if (op.Pen.Color == clBlue && op.Pen.Style == TPenStyle::Dash && op.Pen.Mode == TPenMode::Copy) looks.push_back(op);
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].Points, (std::vector<TPoint>{constView().PointToPixel({0, 0}), constView().PointToPixel({4000, 0})}));
  });
  // Esc (the window sends it as a key and the right button) clears the selection.
  Pump.Key(KeyEscape).RightRelease();
  Check([this] {
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(onStack<TSelectCNTX>());
  });
  UndoAllAndQuit();
}

// A window of two clicks on empty space: rightwards it takes what lies wholly inside,
// leftwards what it touches; with Shift it adds; the right button drops it.
TEST_F(SelectionToolsTest, WindowsRightwardsInsideLeftwardsTouching)
{
  TSectionBuilder b(*S);
  b.Wall({{0, 0}, {4000, 0}});
  b.Wall({{0, 3000}, {4000, 3000}});
  b.Wall({{0, 6000}, {4000, 6000}});
  b.Source({8000, 6000});
  Enter();
  Tool(TAction::AcSelect);
  Pump.ClickAt({-2000, -2000});
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptWindowCorner); });
  Pump.ClickAt({4500, 4500});
  Check([this] {
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Prompt(), strings::PromptSelect);
  });
  Pump.ClickAt({3000, 7500}).ClickAt({1000, 2500});
  Check([this] { EXPECT_EQ(Selected(), (std::vector<int>{1, 2})) << "leftwards: the walls it crosses"; });
  Shift(true);
  Pump.ClickAt({7000, 5000}).ClickAt({9000, 7000});
  Shift(false);
  Check([this] { EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3})) << "Shift adds the source"; });
  Pump.ClickAt({-2000, -2000}).MoveTo({20000, 9000}).RightRelease();
  Check([this] { EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3})) << "a dropped window changes nothing"; });
  Pump.ClickAt({-2000, -2000}).ClickAt({-1000, -1000});
  Check([this] { EXPECT_TRUE(Selected().empty()) << "an empty window selects nothing"; });
  UndoAllAndQuit();
}

// A drag of the left button from empty space is the same window at once, from where the
// button went down to where it came up; a drag from an element takes the element.
TEST_F(SelectionToolsTest, APressDragReleaseIsAWindowAtOnce)
{
  TSectionBuilder b(*S);
  b.Wall({{0, 0}, {4000, 0}});
  b.Wall({{0, 3000}, {4000, 3000}});
  b.Wall({{0, 6000}, {4000, 6000}});
  b.Source({8000, 6000});
  Enter();
  Tool(TAction::AcSelect);
  Pump.Drag({-2000, -2000}, {4500, 4500});
  Check([this] {
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1})) << "rightwards: what lies inside";
    EXPECT_EQ(Prompt(), strings::PromptSelect) << "no second corner is asked for";
  });
  Pump.Drag({3000, 7500}, {1000, 2500});
  Check([this] { EXPECT_EQ(Selected(), (std::vector<int>{1, 2})) << "leftwards: the walls it crosses"; });
  Shift(true);
  Pump.Drag({7000, 5000}, {9000, 7000});
  Shift(false);
  Check([this] { EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3})) << "Shift adds the source"; });
  Pump.Drag({2000, 100}, {6000, -1500});
  Check([this] { EXPECT_EQ(Selected(), std::vector<int>{0}) << "a drag from a wall takes that wall"; });
  // Two clicks still make a window after a drag.
  Pump.ClickAt({-2000, 2000}).ClickAt({4500, 7000});
  Check([this] { EXPECT_EQ(Selected(), (std::vector<int>{1, 2})); });
  UndoAllAndQuit();
}

// Delete deletes the selection as one step; the step taken back (and made again) leaves no
// selection behind, and another tool starts with none.
TEST_F(SelectionToolsTest, DeleteIsOneStepAndUndoRedoAndOtherToolsClearTheSelection)
{
  TSectionBuilder b(*S);
  b.Wall({{0, 0}, {4000, 0}});
  b.Wall({{0, 3000}, {4000, 3000}});
  TSpectatorLine* seats = b.Spectators({0, -3000}, {4000, -3000});
  auto* marker = new TMarker;
  marker->FLine = seats;
  marker->FIndex = 20;
  S->FMarkers.Add(marker);
  Enter();
  Tool(TAction::AcSelect);
  Pump.Key(KeyDelete);
  Check([this] { EXPECT_EQ(Steps(), 0) << "nothing selected, nothing deleted"; });
  Pump.ClickAt({-1000, -4000}).ClickAt({4500, 1000});
  Pump.Key(KeyDelete);
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 1);
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{0, 3000}, TPoint{4000, 3000}));
    EXPECT_EQ(S->FMarkers.Count(), 0) << "the seat line's markers go with it";
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(S->FParametrs.FModified);
  });
  Pump.Command(AcUndoExecute);
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 3);
    EXPECT_EQ(S->FMarkers.Count(), 1);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(onStack<TSelectCNTX>()) << "the tool runs on";
  });
  Pump.ClickAt({2000, 3100});
  Pump.Command(AcRedoExecute);
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 1);
    EXPECT_TRUE(Selected().empty());
  });
  Pump.ClickAt({2000, 3100});
  Check([this] { EXPECT_EQ(Selected(), std::vector<int>{0}); });
  Tool(TAction::AcInputPolyline);
  Check([this] { EXPECT_TRUE(Selected().empty()) << "another tool starts without a selection"; });
  UndoAllAndQuit();
}

// A snap mark goes with the node it marked when Delete takes it; the snap panel shows its
// switches at once after undo and redo, which start the mode again.
TEST_F(SelectionToolsTest, TheSnapMarkGoesWithADeletedNodeAndTheSnapPanelStaysThroughUndo)
{
  TSectionBuilder(*S).Wall({{0, 0}, {4000, 0}});
  Enter();
  Tool(TAction::AcSelect);
  Pump.Key(0x72);  // F3: object snaps on
  Pump.ClickAt({4000, 0});
  Check([this] {
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(Log.Panels[TPanel::SnapPanel].rfind("Узел", 0), 0u);
  });
  Pump.Key(KeyDelete);
  Check([] { recorder().Ops.clear(); });
  Pump.Paint();
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 0);
    for (const TRecordedOp& op : recorder().OfKind("Rectangle"))
      EXPECT_NE(op.Pen.Color, clGreen) << "the node's snap mark outlives the node";
  });
  Pump.Command(AcUndoExecute);
  Check([this] { EXPECT_NE(Log.Panels[TPanel::SnapPanel].find("F3 объекты: вкл"), std::string::npos); });
  Pump.Command(AcRedoExecute);
  Check([this] { EXPECT_NE(Log.Panels[TPanel::SnapPanel].find("F9"), std::string::npos); });
  Pump.Key(0x72);  // F3: object snaps off again
  UndoAllAndQuit();
}

// ---- moving, copying, mirroring ----

// The move follows the pointer as a NOT-XOR preview, lands exactly, is one step, and redo
// makes it again; the tool asks for the next base point until the right button.
TEST_F(SelectionToolsTest, MoveIsOneExactStepAndItsPreviewIsErasedInPairs)
{
  TSectionBuilder b(*S);
  b.Wall({{0, 0}, {4000, 0}, {4000, 2000}});
  b.Wall({{0, 6000}, {4000, 6000}});
  Enter();
  Tool(TAction::AcSelect);
  Pump.ClickAt({2000, 100});
  Tool(TAction::AcMoveSelection);
  Check([this] {
    EXPECT_EQ(Prompt(), strings::PromptBasePoint);
    EXPECT_TRUE(Log.Checked[TAction::AcMoveSelection]);
    recorder().Ops.clear();
  });
  Pump.ClickAt({4000, 0});
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptTargetPoint); });
  Pump.MoveTo({5000, 1000}).MoveTo({6000, 1500}).MoveTo({7001, -2999});
  Check([this] { EXPECT_EQ(S->FElements[0]->GetKind(), 3); });
  Pump.Click();
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{3001, -2999}, TPoint{7001, -2999}, TPoint{7001, -999}));
    EXPECT_THAT(points(S->FElements[1]), ElementsAre(TPoint{0, 6000}, TPoint{4000, 6000}));
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Selected(), std::vector<int>{0}) << "the moved wall stays selected";
    EXPECT_EQ(Prompt(), strings::PromptBasePoint);
    // Every outline the preview drew was drawn again to erase it.
    std::map<std::vector<std::int32_t>, int> drawn;
    for (const TRecordedOp& op : recorder().OfKind("Polyline"))
      if (op.Pen.Mode == TPenMode::NotXor && op.Pen.Color == clBlue && op.Points.size() == 3) {
        std::vector<std::int32_t> key;
        for (TPoint p : op.Points) key.insert(key.end(), {p.X, p.Y});
        ++drawn[key];
      }
    EXPECT_EQ(drawn.size(), 4u) << "the start and three pointer moves";
    for (const auto& [key, count] : drawn) EXPECT_EQ(count % 2, 0);
  });
  Pump.RightRelease();
  Check([this] {
    EXPECT_EQ(EditConstAction, TAction::AcSelect);
    EXPECT_TRUE(onStack<TSelectCNTX>());
    EXPECT_EQ(Selected(), std::vector<int>{0});
  });
  Pump.Command(AcUndoExecute);
  Check([this] { EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{0, 0}, TPoint{4000, 0}, TPoint{4000, 2000})); });
  Pump.Command(AcRedoExecute);
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{3001, -2999}, TPoint{7001, -2999}, TPoint{7001, -999}));
    EXPECT_EQ(Steps(), 1);
  });
  UndoAllAndQuit();
}

// A tool started with nothing selected lets the user select first and confirm with the right
// button; a move beyond the drawing region is refused before anything changes.
TEST_F(SelectionToolsTest, SelectFirstAndAMoveOutOfTheRegionIsRefused)
{
  TSectionBuilder(*S).Wall({{0, 0}, {4000, 0}});
  Enter();
  Tool(TAction::AcMoveSelection);
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptSelectFirst); });
  Pump.ClickAt({2000, 100});
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptSelectFirst); });
  Pump.RightRelease();
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptBasePoint); });
  // The far end of the wall would leave the region (Right 24999).
  Pump.ClickAt({0, 0}).ClickAt({21000, 0});
  Check([this] {
    ASSERT_EQ(Log.Errors.size(), 1u);
    EXPECT_EQ(Log.Errors[0], strings::ErrTransformRegion);
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{0, 0}, TPoint{4000, 0}));
    EXPECT_EQ(Steps(), 0);
  });
  Pump.ClickAt({0, 0}).ClickAt({20999, 9999});
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{20999, 9999}, TPoint{24999, 9999}));
    EXPECT_EQ(Steps(), 1);
  });
  // The right button for a base point: back to selecting, the selection kept for the next tool.
  Pump.RightRelease();
  Check([this] { EXPECT_EQ(EditConstAction, TAction::AcSelect); });
  Tool(TAction::AcCopySelection);
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptBasePoint) << "the selection is kept by the selection tools"; });
  Pump.RightRelease();
  Check([this] { EXPECT_EQ(EditConstAction, TAction::AcSelect); });
  Pump.RightRelease();  // Esc in the selecting tool: nothing selected
  // With nothing selected, the right button ends the tool.
  Tool(TAction::AcMirrorSelection);
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptSelectFirst); });
  Pump.RightRelease();
  Check([this] {
    EXPECT_EQ(EditConstAction, TAction::AcNone);
    EXPECT_TRUE(onStack<TEmptyCNTX>());
  });
  UndoAllAndQuit();
}

// Copies at each target point until the right button, the copies of one run one step; the
// source is never copied.
TEST_F(SelectionToolsTest, CopyRepeatsUntilTheRightButtonAndRefusesTheSource)
{
  TSectionBuilder b(*S);
  b.Spectators({-6000, -3000}, {6000, -2000});
  b.Source({0, 5000});
  Enter();
  Tool(TAction::AcSelect);
  Pump.ClickAt({0, -2500});
  Tool(TAction::AcCopySelection);
  Pump.ClickAt({-6000, -3000});
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptCopyTarget); });
  Pump.ClickAt({-6000, -4000});
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 3);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Prompt(), strings::PromptCopyTarget);
  });
  Pump.ClickAt({-5500, -5000});
  Pump.RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 4);
    EXPECT_EQ(S->FElements[2]->GetKind(), 5);
    EXPECT_THAT(points(S->FElements[2]), ElementsAre(TPoint{-6000, -4000}, TPoint{6000, -3000}));
    EXPECT_THAT(points(S->FElements[3]), ElementsAre(TPoint{-5500, -5000}, TPoint{6500, -4000}));
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{-6000, -3000}, TPoint{6000, -2000}));
    EXPECT_EQ(Steps(), 1) << "the copies of one run are one step";
    EXPECT_EQ(EditConstAction, TAction::AcSelect);
    EXPECT_EQ(Selected(), std::vector<int>{0}) << "the original stays selected";
  });
  Pump.Command(AcUndoExecute);
  Check([this] { EXPECT_EQ(S->FElements.Count(), 2) << "one step takes back every copy of the run"; });
  // The source in the selection: refused at once, nothing copied.
  Shift(true);
  Pump.ClickAt({-6000, -3000}).ClickAt({100, 5000});
  Shift(false);
  Check([this] { EXPECT_EQ(Selected(), (std::vector<int>{0, 1})); });
  Tool(TAction::AcCopySelection);
  Check([this] {
    ASSERT_EQ(Log.Errors.size(), 1u);
    EXPECT_EQ(Log.Errors[0], strings::ErrCopySource);
    EXPECT_EQ(S->FElements.Count(), 2);
    EXPECT_EQ(EditConstAction, TAction::AcSelect);
    EXPECT_EQ(Steps(), 0);
  });
  UndoAllAndQuit();
}

// Mirrored exactly, the images rounded once; keeping the originals copies them (never the
// source), not keeping them mirrors them in place (the source too). One step each.
TEST_F(SelectionToolsTest, MirrorKeepingOrNotTheOriginals)
{
  TSectionBuilder b(*S);
  b.Wall({{1, 0}, {3000, 0}});
  b.Source({3000, 3000});
  Log.Answers = {true, true, false};
  Enter();
  Tool(TAction::AcSelect);
  Pump.ClickAt({1500, 100});
  Tool(TAction::AcMirrorSelection);
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptMirrorFirst); });
  Pump.ClickAt({0, 0});
  Check([this] { EXPECT_EQ(Prompt(), strings::PromptMirrorSecond); });
  Pump.ClickAt({2000, 1000});
  Check([this] {
    ASSERT_EQ(Log.Questions.size(), 1u);
    EXPECT_EQ(Log.Questions[0], strings::AskKeepOriginals);
    ASSERT_EQ(S->FElements.Count(), 3);
    // (1, 0) mirrors to (0.6, 0.8), (3000, 0) to (1800, 2400) exactly.
    EXPECT_THAT(points(S->FElements[2]), ElementsAre(TPoint{1, 1}, TPoint{1800, 2400}));
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{1, 0}, TPoint{3000, 0}));
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Selected(), std::vector<int>{2}) << "the mirrored copy is selected";
    EXPECT_EQ(EditConstAction, TAction::AcSelect);
  });
  // The source with the wall, kept: refused; not kept: both mirrored about x = 5000.
  Pump.ClickAt({1500, 100});
  Shift(true);
  Pump.ClickAt({3000, 3100});
  Shift(false);
  Tool(TAction::AcMirrorSelection);
  Pump.ClickAt({5000, 0}).ClickAt({5000, 5000});
  Check([this] {
    ASSERT_EQ(Log.Errors.size(), 1u);
    EXPECT_EQ(Log.Errors[0], strings::ErrMirrorKeepSource);
    EXPECT_EQ(S->FElements.Count(), 3);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Prompt(), strings::PromptMirrorFirst);
  });
  Pump.ClickAt({5000, 0}).ClickAt({5000, 5000});
  Check([this] {
    EXPECT_EQ(S->FElements.Count(), 3);
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{9999, 0}, TPoint{7000, 0}));
    EXPECT_EQ(S->FElements.FSound->FNode->FPoint, (TPoint{7000, 3000}));
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
  });
  Pump.Command(AcUndoExecute);
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{1, 0}, TPoint{3000, 0}));
    EXPECT_EQ(S->FElements.FSound->FNode->FPoint, (TPoint{3000, 3000}));
  });
  Pump.Command(AcRedoExecute);
  Check([this] { EXPECT_EQ(S->FElements.FSound->FNode->FPoint, (TPoint{7000, 3000})); });
  UndoAllAndQuit();
}

// Every point the three tools ask for may be typed: the base point and the first point of the
// axis as coordinates, the target and the second point of the axis also as an offset or a
// length. After a typed base point the preview runs to the pointer at once.
TEST_F(SelectionToolsTest, MoveCopyAndMirrorTakeTypedPoints)
{
  TSectionBuilder b(*S);
  b.Wall({{0, 0}, {3000, 0}});
  Log.Answers = {false};
  Enter();
  Tool(TAction::AcSelect);
  Pump.ClickAt({1500, 100});
  Tool(TAction::AcMoveSelection);
  Pump.MoveTo({6000, 4000}).Type("3;0", true);
  Check([this] {
    EXPECT_EQ(Prompt(), strings::PromptTargetPoint);
    EXPECT_EQ(Log.Panels[TPanel::LengthPanel], "L=5 A=53.1\u00B0") << "from the typed base point to the pointer";
  });
  Pump.Type("@1;-3", true).RightRelease();
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{1000, -3000}, TPoint{4000, -3000}));
    EXPECT_EQ(Steps(), 1);
  });
  Tool(TAction::AcCopySelection);
  Pump.Type("1;-3", true).Type("@0;2", true).RightRelease();
  Check([this] {
    ASSERT_EQ(S->FElements.Count(), 2);
    EXPECT_THAT(points(S->FElements[1]), ElementsAre(TPoint{1000, -1000}, TPoint{4000, -1000}));
    EXPECT_EQ(Steps(), 2);
  });
  Tool(TAction::AcMirrorSelection);
  Pump.Type("5;0", true).Type("@0;1", true);
  Check([this] {
    EXPECT_THAT(points(S->FElements[0]), ElementsAre(TPoint{9000, -3000}, TPoint{6000, -3000}));
    EXPECT_EQ(Steps(), 3);
  });
  UndoAllAndQuit();
}

// Another section shown: the selection of the first is gone, there and back again.
TEST_F(SelectionToolsTest, AnotherSectionLeavesNoSelection)
{
  TSectionBuilder(*S).Wall({{0, 0}, {4000, 0}});
  TConstruction& other = AddSection("Второй");
  other.FParametrs.SetRegionSize(50000, 20000);
  other.FParametrs.FRegion = {-25000, -10000, 24999, 9999};
  TSectionBuilder(other).Wall({{0, 0}, {4000, 0}});
  Enter();
  Tool(TAction::AcSelect);
  Pump.ClickAt({2000, 100});
  Check([this] { EXPECT_EQ(Selected(), std::vector<int>{0}); });
  Pump.Command([] { SectionSelectCommand(1); });
  Check([&other] {
    EXPECT_EQ(CurrentConstruction, &other);
    EXPECT_TRUE(RunningSelection()->Empty());
    EXPECT_TRUE(onStack<TSelectCNTX>()) << "the tool runs on in the other section";
  });
  Pump.Command([] { SectionSelectCommand(0); });
  Check([this] {
    EXPECT_EQ(CurrentConstruction, S);
    EXPECT_TRUE(Selected().empty());
  });
  UndoAllAndQuit();
}

} // namespace
} // namespace sonvela::testing
