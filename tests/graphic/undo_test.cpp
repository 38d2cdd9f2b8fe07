// The undo history: its bound, the five entry kinds, and entries that no longer fit.
#include "graphic/undo.h"

#include "core/errors.h"
#include "graphic/construction.h"
#include "graphic/strings.h"

#include <gtest/gtest.h>

namespace sonvela {
namespace {

class UndoTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    history.Clear();
    history.SetBudgetFloor(TUndoList::DefaultBudgetFloor);
  }
  void TearDown() override { history.Clear(); }

  TConstruction section;
  TCurrentConstructionGuard current{&section};
  TUndoList& history = undoHistory();

  // What an input tool does: append the element, then record it.
  TWallPolyLine* drawWall(TPoint a, TPoint b)
  {
    auto* w = new TWallPolyLine;
    section.FElements.Add(w);
    w->AddNode(a);
    w->AddNode(b);
    history.Add(std::make_unique<TUndoInputElem>(section.FElements.IndexOf(w)));
    return w;
  }

  TLinearSize* putSize(TNode* a, TNode* b)
  {
    auto* s = new TLinearSize;
    s->FNode = a;
    s->FNode2 = b;
    section.FSizes.Add(s);
    history.Add(std::make_unique<TUndoInputSize>(section.FSizes.IndexOf(s)));
    return s;
  }

  Bytes body()
  {
    TBinaryWriter w;
    section.WriteBody(w);
    return w.Data();
  }
};

TEST_F(UndoTest, HoldsTheNewestFifty)
{
  EXPECT_TRUE(history.IsEmpty());
  history.Undo();  // nothing to take back
  for (int i = 0; i < 51; ++i) drawWall({i * 100, 0}, {i * 100, 1000});
  EXPECT_EQ(history.Count(), TUndoList::MaxEntries);
  for (int i = 0; i < 50; ++i) history.Undo();
  EXPECT_TRUE(history.IsEmpty());
  ASSERT_EQ(section.FElements.Count(), 1) << "the first step can no longer be taken back";
  EXPECT_EQ(dynamic_cast<TPolygon*>(section.FElements[0])->FNodes[0]->FPoint, (TPoint{0, 0}));
  history.Undo();
  EXPECT_EQ(section.FElements.Count(), 1);
}

TEST_F(UndoTest, NewElementsAndDimensionsAreTakenBackInOrder)
{
  auto* first = drawWall({0, 0}, {1000, 0});
  putSize(first->FNodes[0], first->FNodes[1]);
  drawWall({0, 500}, {1000, 500});
  history.Undo();
  EXPECT_EQ(section.FElements.Count(), 1);
  EXPECT_EQ(section.FNodes.Count(), 2);
  EXPECT_EQ(section.FSizes.Count(), 1);
  history.Undo();
  EXPECT_EQ(section.FSizes.Count(), 0);
  history.Undo();
  EXPECT_EQ(section.FElements.Count(), 0);
  EXPECT_EQ(section.FNodes.Count(), 0);
}

TEST_F(UndoTest, DeletingAnElementIsTakenBackWhole)
{
  drawWall({0, 0}, {1000, 0});
  auto* line = new TSpectatorLine;
  section.FElements.Add(line);
  line->AddNode({0, 2000});
  line->AddNode({4000, 2000});
  putSize(line->FNodes[0], line->FNodes[1]);
  auto* marker = new TMarker;
  marker->FLine = line;
  marker->FIndex = 7;
  marker->FText = "НО";
  section.FMarkers.Add(marker);
  section.FParametrs.FScale = 200;
  auto* source = new TSound;
  section.FElements.Add(source);
  source->CreateNode({500, 500});
  section.FElements.FSound = source;
  source->FMusic = true;
  source->FRange = 13000;
  history.Clear();

  const Bytes before = body();
  history.Add(std::make_unique<TUndoAll>());
  section.FElements.Delete(1);
  section.FParametrs.SetModified(true);
  section.FParametrs.FScale = 500;  // the view changed its scale meanwhile
  ASSERT_EQ(section.FMarkers.Count(), 0);
  ASSERT_EQ(section.FSizes.Count(), 0);

  section.FElements.Delete(section.FElements.IndexOf(source));  // the source too
  history.Undo();
  EXPECT_TRUE(history.IsEmpty());
  EXPECT_EQ(section.FElements.Count(), 3);
  ASSERT_NE(section.FElements.FSound, nullptr);
  EXPECT_TRUE(section.FElements.FSound->FMusic) << "the source's type is no part of the record";
  EXPECT_EQ(section.FElements.FSound->FRange, 13000.0);
  ASSERT_EQ(section.FMarkers.Count(), 1);
  EXPECT_EQ(section.FMarkers[0]->FLine, section.FElements[1]);
  EXPECT_EQ(section.FMarkers[0]->FText, "НО");
  EXPECT_EQ(section.FSizes.Count(), 1);
  EXPECT_FALSE(section.FParametrs.FModified);
  EXPECT_EQ(section.FParametrs.FScale, 500) << "the scale stays the view's";
  section.FParametrs.FScale = 200;
  EXPECT_EQ(body(), before);
}

TEST_F(UndoTest, MovedNodeAndDraggedDimension)
{
  auto* wall = drawWall({0, 0}, {1000, 0});
  auto* size = putSize(wall->FNodes[0], wall->FNodes[1]);
  size->FOffset = {0, 300};
  history.Clear();

  history.Add(std::make_unique<TUndoSizePosition>(0));
  size->FOffset = {0, -900};
  size->FKind = skAligned;
  history.Add(std::make_unique<TUndoNodePosition>(1));
  wall->FNodes[1]->FPoint = {5000, 5000};

  history.Undo();
  EXPECT_EQ(wall->FNodes[1]->FPoint, (TPoint{1000, 0}));
  EXPECT_EQ(wall->FNodes[1]->FOwner, wall);
  history.Undo();
  EXPECT_EQ(size->FOffset, (TPoint{0, 300}));
  EXPECT_EQ(size->FKind, skHorizontal);
  EXPECT_EQ(size->FNode2, wall->FNodes[1]);
}

TEST_F(UndoTest, AnInvalidMoveIsTakenBackAtOnce)
{
  auto* polygon = new TPolygon;
  section.FElements.Add(polygon);
  for (TPoint p : {TPoint{0, 0}, TPoint{1000, 0}, TPoint{0, 1000}}) polygon->AddNode(p);
  history.Add(std::make_unique<TUndoInputElem>(0));

  // The move tool: record, move, check, take back.
  history.Add(std::make_unique<TUndoNodePosition>(1));
  polygon->FNodes[1]->FPoint = {10, 0};
  ASSERT_FALSE(polygon->IsCorrect());
  history.Undo();
  EXPECT_EQ(polygon->FNodes[1]->FPoint, (TPoint{1000, 0}));
  EXPECT_EQ(history.Count(), 1);
}

TEST_F(UndoTest, EntriesThatNoLongerFitAreRefused)
{
  drawWall({0, 0}, {1000, 0});
  section.FElements.Delete(0);  // deleted behind the history's back
  try {
    history.Undo();
    FAIL() << "no error";
  } catch (const EError& e) {
    EXPECT_NE(std::string(e.what()).find(strings::ErrListIndex), std::string::npos);
  }
  EXPECT_TRUE(history.IsEmpty()) << "the entry is gone all the same";

}

TEST_F(UndoTest, EachSectionTakesBackItsOwnStepsAndKeepsTheOthers)
{
  // The newest step of the history is the other section's; this section's older one is
  // still taken back here, and the other's waits for its section.
  drawWall({0, 0}, {1000, 0});
  TConstruction other;
  {
    TCurrentConstructionGuard switched(&other);
    auto* w = new TWallPolyLine;
    other.FElements.Add(w);
    w->AddNode({0, 0});
    w->AddNode({5, 5});
    history.Add(std::make_unique<TUndoInputElem>(0));
  }
  ASSERT_TRUE(history.CanUndo());
  history.Undo();
  EXPECT_EQ(section.FElements.Count(), 0);
  EXPECT_EQ(other.FElements.Count(), 1);
  EXPECT_FALSE(history.CanUndo()) << "nothing left of this section";
  history.Undo();  // does nothing
  EXPECT_EQ(history.Count(), 1);
  {
    TCurrentConstructionGuard none(nullptr);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_NO_THROW(history.Undo()) << "no section: nothing to do, no assertion";
    EXPECT_EQ(history.Count(), 1);
  }
  {
    TCurrentConstructionGuard switched(&other);
    EXPECT_TRUE(history.CanUndo());
    history.Undo();
    EXPECT_EQ(other.FElements.Count(), 0);
  }
  EXPECT_TRUE(history.IsEmpty());
}

TEST_F(UndoTest, TheHistoryKeepsWithinItsByteBudgetOldestFirst)
{
  // A section whose snapshot takes some kilobytes, and a small budget floor.
  auto* wall = new TWallPolyLine;
  section.FElements.Add(wall);
  for (int i = 0; i < 500; ++i) wall->AddNode({i * 100, (i % 2) * 100});
  history.SetBudgetFloor(0);
  history.Add(std::make_unique<TUndoAll>());
  const std::size_t snapshot = history.ByteSize();
  EXPECT_GE(snapshot, 500u * 8 * 2) << "nodes and owners";
  EXPECT_LT(snapshot, 500u * 8 * 2 + 1000) << "held at its size, without growth slack";
  for (int i = 0; i < 20; ++i) history.Add(std::make_unique<TUndoAll>());
  // Eight times the largest entry: eight snapshots stay.
  EXPECT_EQ(history.Count(), 8);
  EXPECT_LE(history.ByteSize(), 8 * snapshot);
  // Small entries fill the rest, the 50-step bound stays.
  history.SetBudgetFloor(TUndoList::DefaultBudgetFloor);
  for (int i = 0; i < 60; ++i) history.Add(std::make_unique<TUndoNodePosition>(0));
  EXPECT_EQ(history.Count(), TUndoList::MaxEntries);
  history.Clear();
  EXPECT_EQ(history.ByteSize(), 0u);
}

TEST_F(UndoTest, StepsToRedoCountAgainstTheSameBudget)
{
  // Small steps on a section whose snapshot takes some kilobytes: each step taken back keeps
  // the whole section to make it again.
  auto* wall = new TWallPolyLine;
  section.FElements.Add(wall);
  for (int i = 0; i < 500; ++i) wall->AddNode({i * 100, (i % 2) * 100});
  history.Add(std::make_unique<TUndoAll>());
  const std::size_t snapshot = history.ByteSize();
  history.Clear();
  for (int i = 0; i < 40; ++i) history.Add(std::make_unique<TUndoNodePosition>(i));
  const std::size_t steps = history.ByteSize();
  history.Undo();
  EXPECT_GE(history.ByteSize(), steps + snapshot - sizeof(TUndoNodePosition)) << "the step to redo is counted";

  // With a small floor the bound is eight snapshots, whatever is undone.
  history.SetBudgetFloor(0);
  for (int i = 0; i < 30; ++i) {
    history.Undo();
    ASSERT_LE(history.ByteSize(), TUndoList::LargestEntryFactor * snapshot) << "after " << i + 2 << " undos";
  }
  // Seven snapshots and the nine small steps left fill the budget; the farthest steps to redo
  // gave way, the steps still to take back stay.
  EXPECT_EQ(history.RedoCount(), 7);
  EXPECT_EQ(history.Count(), 9);
  // The nearest steps are made again; the history as a whole stays within the bound.
  for (int i = 0; i < 7; ++i) history.Redo();
  EXPECT_EQ(history.RedoCount(), 0);
  EXPECT_EQ(history.Count(), 16);
  EXPECT_LE(history.ByteSize(), TUndoList::LargestEntryFactor * snapshot);
  // A new step leaves nothing to redo, and its memory goes with it.
  history.Undo();
  history.Add(std::make_unique<TUndoNodePosition>(0));
  EXPECT_EQ(history.RedoCount(), 0);
  while (history.Count() > 0) history.Rollback();
  EXPECT_EQ(history.ByteSize(), 0u) << "every entry gone, nothing left counted";
}

TEST_F(UndoTest, ReadingASectionEmptiesTheHistory)
{
  drawWall({0, 0}, {1000, 0});
  TBinaryWriter w;
  section.WriteRecord(w);
  TBinaryReader r(w.Data());
  section.ReadRecord(r);
  EXPECT_TRUE(history.IsEmpty());
}

} // namespace
} // namespace sonvela
