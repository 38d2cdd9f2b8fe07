// The calculation mode driven by scripts: markers placed on computed points with their paths,
// deleted one by one or all at once, the section list locked while results are shown, and
// sections without a source or a seat line.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/field_tools.h"
#include "editor/tools/modes.h"
#include "graphic/geometry.h"
#include "graphic/reflections.h"
#include "graphic/section_generator.h"
#include "graphic/undo.h"

#include <gmock/gmock.h>

#include <functional>

namespace sonvela::testing {
namespace {

// A hall laid out so that one seat line shows every result: its first points lie within the
// direct sound's radius, a low screen hides the source from a stretch of it, and a back wall
// that starts at the seats' height reflects only to its far part, late near the front and
// early at the back.
class FieldToolsTest : public EditorTest {
protected:
  FieldToolsTest()
  {
    S = &AddSection("Разрез");
    TSectionBuilder b(*S);
    Source = b.Source({-20000, 0}, 5000);
    Seats = b.Spectators({-18000, -2000}, {20000, 2000});
    b.Wall({{-10000, -1500}, {-10000, 0}});
    BackWall = b.Wall({{24000, 0}, {24000, 10000}});
    S->FParametrs.SetRegionSize(50000, 25000);
    S->FParametrs.SetModified(false);
    // The results the mode will compute on entry, known while the script is written.
    S->FElements.CalcReflections();
  }

  void Enter() { Pump.Command([] { AcRezimExecute(TAction::AcCalc); }); }
  void Tool(TAction A)
  {
    Pump.Command([A] { AcFieldExecute(A); });
  }
  // The first computed point (0..199) of the seat line that passes the test.
  int PointWhere(const std::function<bool(const TSpectatorPoint&)>& Test) const
  {
    for (int i = 0; i < SpectatorPointCount - 1; ++i)
      if (Test(Seats->FPoints[static_cast<std::size_t>(i)])) return i;
    ADD_FAILURE() << "the hall has no such point";
    return 0;
  }
  TPoint At(int Index) const { return RealToPoint(Seats->FPoints[static_cast<std::size_t>(Index)].Pos); }
  static bool IsClass(const TSpectatorPoint& p, TFieldClass c) { return ClassifyFieldPoint(p) == c; }
  // The NOT-XOR segments the highlight drew since the recorder was last cleared, each as a
  // line of its own.
  static std::vector<TRecordedOp> XorLines()
  {
    std::vector<TRecordedOp> out;
    for (const TRecordedOp& op : recorder().Ops) {
      if (op.Pen.Mode != TPenMode::NotXor || (op.Kind != "Line" && op.Kind != "Polyline")) continue;
      for (std::size_t i = 0; i + 1 < op.Points.size(); ++i) {
        out.push_back(op);
        out.back().Points = {op.Points[i], op.Points[i + 1]};
      }
    }
    return out;
  }
  void QuitAndRun()
  {
    Quit();
    RunEditor();
    EXPECT_TRUE(Log.Errors.empty()) << Log.Errors.front();
  }

  TConstruction* S;
  TSound* Source;
  TSpectatorLine* Seats;
  TWallPolyLine* BackWall;
};

TEST_F(FieldToolsTest, MarkersSnapToTheNearestComputedPointNeverTheFarEnd)
{
  Enter();
  Tool(TAction::AcInputMarker);
  Check([this] {
    EXPECT_TRUE(Seats->FCalculated);
    EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "Укажите точку устанавливаемого маркера");
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpInputMarker");
    EXPECT_TRUE(Log.Checked[TAction::AcInputMarker]);
    EXPECT_FALSE(S->FParametrs.FModified);
  });
  // Beyond the far end, near the start, and between points 100 and 101 (nearer 100).
  Pump.ClickAt({23000, 2500}).ClickAt({-19000, -2600});
  Pump.ClickAt({(At(100).X * 3 + At(101).X) / 4, (At(100).Y * 3 + At(101).Y) / 4});
  Check([this] {
    ASSERT_EQ(S->FMarkers.Count(), 3);
    EXPECT_EQ(S->FMarkers[0]->FIndex, 199);
    EXPECT_EQ(S->FMarkers[1]->FIndex, 0);
    EXPECT_EQ(S->FMarkers[2]->FIndex, 100);
    for (const TMarker* m : S->FMarkers.Items()) EXPECT_EQ(m->FLine, Seats);
    EXPECT_TRUE(S->FParametrs.FModified) << "a new marker is a change of the section";
    EXPECT_EQ(undoHistory().Count(), 3) << "each new marker is a step";
  });
  // The highlight stood on the point of the last click.
  Check([] { recorder().Ops.clear(); });
  Pump.MoveTo({-19000, -2600});
  Check([this] {
    const auto pixels = recorder().OfKind("Rectangle");
    ASSERT_FALSE(pixels.empty());
    const TPoint mark = constView().PointToPixel(At(0));
    EXPECT_EQ(pixels.back().Points[0], (TPoint{mark.X - 5, mark.Y - 5})) << "the mark jumps onto point 0";
  });
  // The right button ends the tool; the mode runs on without one.
  Pump.RightRelease();
  Check([this] {
    EXPECT_EQ(FieldAction, TAction::AcNone);
    EXPECT_FALSE(Log.Checked[TAction::AcInputMarker]);
    // The mode's own pointer (the result under it) takes over from the tool's.
    EXPECT_THAT(stackTypes(), ::testing::Not(::testing::Contains("THilightNodeOnSpectatorLineCNTX")));
    EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "Выберите режим работы");
  });
  QuitAndRun();
}

// What the marker tool's highlight draws from the source to a point of each kind.
struct TPathCase {
  const char* Name;
  TFieldClass Class;
  int Lines;         // NOT-XOR lines beside the mark's square: 1 direct, 3 the triangle
  TColor Color;
  const char* Label;  // the marker's label there; empty: the delay
};

void PrintTo(const TPathCase& c, std::ostream* os)
{
  *os << c.Name;
}

class FieldPathTest : public FieldToolsTest, public ::testing::WithParamInterface<TPathCase> {};

TEST_P(FieldPathTest, HighlightAndMarkerShowThePointsResult)
{
  const TPathCase c = GetParam();
  const int index = PointWhere([&](const TSpectatorPoint& p) { return IsClass(p, c.Class); });
  Enter();
  // The tool's pointer starts where the pointer is.
  Pump.MoveTo(At(index));
  Check([] { recorder().Ops.clear(); });
  Tool(TAction::AcInputMarker);
  Check([&] {
    // With no tool the mode's own pointer showed the same point's paths; taking them away
    // comes first, the tool's picture last.
    const auto all = XorLines();
    ASSERT_GE(static_cast<int>(all.size()), c.Lines);
    const std::vector<TRecordedOp> lines(all.end() - c.Lines, all.end());
    for (const TRecordedOp& l : lines) EXPECT_EQ(l.Pen.Color, c.Color);
    if (c.Lines > 0) { EXPECT_EQ(lines[0].Points[0], constView().PointToPixel(Source->FNode->FPoint)); }
  });
  Pump.Click().Paint();
  Check([&] {
    ASSERT_EQ(S->FMarkers.Count(), 1);
    const TMarker& m = *S->FMarkers[0];
    EXPECT_EQ(m.FIndex, index);
    EXPECT_EQ(m.FColor, c.Color);
    const TSpectatorPoint& p = Seats->FPoints[static_cast<std::size_t>(index)];
    if (*c.Label != 0) {
      EXPECT_EQ(m.FText, c.Label);
    } else {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", p.Delay);
      EXPECT_EQ(m.FText, text);
    }
  });
  QuitAndRun();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldPathTest,
    ::testing::Values(TPathCase{"DirectZone", TFieldClass::DirectZone, 1, clBlue, "ЗПЗ"},
                      TPathCase{"Obstructed", TFieldClass::Obstructed, 1, clFuchsia, "ОПЗ"},
                      TPathCase{"NoReflection", TFieldClass::NoReflection, 0, clRed, "НО"},
                      TPathCase{"Good", TFieldClass::Good, 3, clGreen, ""},
                      TPathCase{"Fair", TFieldClass::Fair, 3, clYellow, ""},
                      TPathCase{"Late", TFieldClass::Late, 3, clRed, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FieldToolsTest, DeletionShowsTheNearestMarkerInRedAndLeavesTheModificationMark)
{
  Enter();
  Tool(TAction::AcInputMarker);
  Pump.ClickAt(At(20)).ClickAt(At(120)).ClickAt(At(180));
  Check([this] { S->FParametrs.SetModified(false); });
  Tool(TAction::AcDelMarker);
  Check([this] {
    EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "Укажите удаляемый маркер");
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpDelMarker");
    EXPECT_TRUE(Log.Checked[TAction::AcDelMarker]);
    EXPECT_FALSE(Log.Checked[TAction::AcInputMarker]);
    recorder().Ops.clear();
  });
  // Between the markers: the nearest one.
  Pump.MoveTo(At(118));
  Check([this] {
    auto red = [](const TRecordedOp& op) { return op.Kind == "TextOut" && op.Font.Color == clRed; };
    const auto& ops = recorder().Ops;
    ASSERT_EQ(std::count_if(ops.begin(), ops.end(), red), 1);
    EXPECT_EQ(std::find_if(ops.begin(), ops.end(), red)->Text, S->FMarkers[1]->FText);
  });
  // The right button deletes nothing and the tool goes on; a click deletes the red one.
  Pump.RightRelease().MoveTo(At(119)).Click();
  Check([this] {
    ASSERT_EQ(S->FMarkers.Count(), 2);
    EXPECT_EQ(S->FMarkers[0]->FIndex, 20);
    EXPECT_EQ(S->FMarkers[1]->FIndex, 180);
    EXPECT_TRUE(S->FParametrs.FModified) << "markers are saved: deleting one is a change";
    EXPECT_TRUE(onStack<TDelMarkerCNTX>());
  });
  // Clicks after the last marker went do nothing; the tool waits for another.
  Pump.MoveTo(At(20)).Click().MoveTo(At(180)).Click().Click();
  Check([this] {
    EXPECT_EQ(S->FMarkers.Count(), 0);
    EXPECT_TRUE(onStack<TDelMarkerCNTX>());
    EXPECT_EQ(FieldAction, TAction::AcDelMarker);
  });
  QuitAndRun();
  EXPECT_EQ(FieldAction, TAction::AcDelMarker) << "the next entry resumes the last marker tool";
}

TEST_F(FieldToolsTest, DeleteAllMarkersAsksAndNoDeletesNothing)
{
  Log.Answers = {false, true};
  Enter();
  Tool(TAction::AcInputMarker);
  Pump.ClickAt(At(50)).ClickAt(At(150));
  Check([this] { Seats->FCalculated = false; });  // shows whether the mode computes again
  Tool(TAction::AcDelAllMarker);
  Check([this] {
    ASSERT_EQ(Log.Questions.size(), 1u);
    EXPECT_EQ(Log.Questions[0], "Удалить все маркеры ?");
    EXPECT_EQ(S->FMarkers.Count(), 2);
    EXPECT_TRUE(Seats->FCalculated) << "No ends the run; the mode starts again and computes";
    EXPECT_EQ(FieldAction, TAction::AcNone);
    EXPECT_TRUE(onStack<TCalcConstCNTX>());
    EXPECT_FALSE(Log.ListEnabled);
  });
  Check([this] { S->FParametrs.SetModified(false); });
  Tool(TAction::AcDelAllMarker);
  Check([this] {
    EXPECT_EQ(Log.Questions.size(), 2u);
    EXPECT_EQ(S->FMarkers.Count(), 0);
    EXPECT_EQ(FieldAction, TAction::AcNone);
    EXPECT_TRUE(onStack<TEmptyCNTX>());
    EXPECT_TRUE(S->FParametrs.FModified);
  });
  // One step takes all of them back, on their points.
  Pump.Command(AcUndoExecute);
  Check([this] {
    ASSERT_EQ(S->FMarkers.Count(), 2);
    EXPECT_EQ(S->FMarkers[0]->FLine, Seats);
    EXPECT_EQ(S->FMarkers[1]->FIndex, 150);
  });
  QuitAndRun();
}

TEST_F(FieldToolsTest, UndoTakesBackTheNewestMarkerStepAndNoMore)
{
  // M1 and M2 placed, M1 deleted, M3 placed: "Откат" takes back M3 alone, the next one
  // brings M1 back, "Повтор" places M3 again.
  Enter();
  Tool(TAction::AcInputMarker);
  Pump.ClickAt(At(20)).ClickAt(At(120));
  Tool(TAction::AcDelMarker);
  Pump.MoveTo(At(20)).Click();
  Tool(TAction::AcInputMarker);
  Pump.ClickAt(At(180));
  auto indexes = [this] {
    std::vector<int> out;
    for (const TMarker* m : S->FMarkers.Items()) out.push_back(m->FIndex);
    return out;
  };
  Check([&] { EXPECT_THAT(indexes(), ::testing::ElementsAre(120, 180)); });
  Pump.Command(AcUndoExecute);
  Check([&] { EXPECT_THAT(indexes(), ::testing::ElementsAre(120)) << "M3 taken back, M1 still deleted"; });
  Pump.Command(AcUndoExecute);
  Check([&] { EXPECT_THAT(indexes(), ::testing::ElementsAre(20, 120)); });
  Pump.Command(AcRedoExecute).Command(AcRedoExecute);
  Check([&] {
    EXPECT_THAT(indexes(), ::testing::ElementsAre(120, 180));
    for (const TMarker* m : S->FMarkers.Items()) EXPECT_EQ(m->FLine, S->FElements[1]);
  });
  QuitAndRun();
}

// However the calculation mode is left, the section list is usable again.
struct TExitCase {
  const char* Name;
  std::function<void(TScriptedPump&)> Leave;  // none: quit the editor from the mode
};

void PrintTo(const TExitCase& c, std::ostream* os)
{
  *os << c.Name;
}

class CalcModeExitTest : public FieldToolsTest, public ::testing::WithParamInterface<TExitCase> {};

TEST_P(CalcModeExitTest, UnlocksTheSectionList)
{
  Enter();
  Tool(TAction::AcInputMarker);
  Check([this] {
    EXPECT_FALSE(Log.ListEnabled);
    EXPECT_TRUE(Log.BarVisible[TToolBar::EditFieldBar]);
    EXPECT_FALSE(constView().FGridVisible);
  });
  if (GetParam().Leave) GetParam().Leave(Pump);
  if (GetParam().Leave) Check([this] {
    EXPECT_TRUE(Log.ListEnabled);
    EXPECT_FALSE(Log.BarVisible[TToolBar::EditFieldBar]);
    EXPECT_FALSE(onStack<THilightNodeOnSpectatorLineCNTX>());
  });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.ListEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CalcModeExitTest,
    ::testing::Values(TExitCase{"OtherMode", [](TScriptedPump& p) { p.Command([] { AcRezimExecute(TAction::AcEditConst); }); }},
                      TExitCase{"SameModeAgain", [](TScriptedPump& p) { p.Command([] { AcRezimExecute(TAction::AcCalc); }); }},
                      TExitCase{"Undo", [](TScriptedPump& p) {
                                  p.Command(AcUndoExecute).Command([] { AcRezimExecute(TAction::AcEditSize); });
                                }},
                      TExitCase{"Quit", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FieldToolsTest, ClicksAreIgnoredWithoutASourceOrASeatLine)
{
  TConstruction& bare = AddSection("Без зрителей");
  TSectionBuilder(bare).Source({0, 0});
  CurrentConstruction = &bare;
  Enter();
  Tool(TAction::AcInputMarker);
  Pump.ClickAt({1000, 1000}).ClickAt({2000, 0});
  Check([&] {
    EXPECT_EQ(bare.FMarkers.Count(), 0);
    EXPECT_FALSE(bare.FParametrs.FModified);
  });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty());
}

TEST_F(FieldToolsTest, MarkerFollowsItsPointAfterAVertexMoveAndGoesWithItsLine)
{
  TSpectatorLine* second = TSectionBuilder(*S).Spectators({-15000, -4000}, {15000, -3000});
  S->FElements.CalcReflections();
  Enter();
  Tool(TAction::AcInputMarker);
  Pump.ClickAt(At(100)).ClickAt(RealToPoint(second->FPoints[40].Pos));
  // The element mode: the seat line's far end moves 3 m up.
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([] { constView().FSnapToGrid = false; });
  Pump.Command([] { AcEditConstExecute(TAction::AcMoveNode); });
  Pump.ClickAt({20000, 2000}).ClickAt({20000, 5000});
  Pump.Command([] { EditConstAction = TAction::AcNone; });
  Enter();
  Pump.Paint();
  Check([this] {
    ASSERT_EQ(S->FMarkers.Count(), 2);
    const TMarker& m = *S->FMarkers[0];
    EXPECT_EQ(m.FIndex, 100);
    EXPECT_EQ(m.FPos, At(100));
    EXPECT_EQ(At(100), (TPoint{1000, 1500})) << "the middle of (-18000,-2000)-(20000,5000)";
  });
  // The moved line deleted in the element mode takes its marker; the other keeps working.
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Pump.Command([] { AcEditConstExecute(TAction::AcDelElem); });
  Pump.ClickAt({19000, 4800});
  Check([this, second] {
    ASSERT_EQ(S->FMarkers.Count(), 1);
    EXPECT_EQ(S->FMarkers[0]->FLine, second);
    EXPECT_EQ(S->FElements.IndexOf(Seats), -1);
  });
  Pump.Command([] { EditConstAction = TAction::AcNone; });
  Enter();
  Pump.Paint();
  Check([this, second] {
    const TMarker& m = *S->FMarkers[0];
    EXPECT_EQ(m.FPos, RealToPoint(second->FPoints[40].Pos));
    EXPECT_FALSE(m.FText.empty());
  });
  QuitAndRun();
}

TEST_F(FieldToolsTest, WithTheSourceDeletedMarkersAndHighlightShowNoPaths)
{
  Enter();
  Tool(TAction::AcInputMarker);
  Pump.ClickAt(At(PointWhere([](const TSpectatorPoint& p) { return IsClass(p, TFieldClass::Good); })));
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Pump.Command([] { AcEditConstExecute(TAction::AcDelElem); });
  Pump.ClickAt({-20000, 0});
  Pump.Command([] {
    EditConstAction = TAction::AcNone;
    FieldAction = TAction::AcInputMarker;
  });
  Enter();
  Check([this] {
    EXPECT_EQ(CalculationSource(*S), nullptr);
    EXPECT_EQ(S->FMarkers.Count(), 1);
    recorder().Ops.clear();
  });
  Pump.Paint().MoveTo(At(60)).Click();
  Check([this] {
    EXPECT_TRUE(XorLines().empty()) << "no path without a source";
    const TPoint source = constView().PointToPixel({-20000, 0});
    for (const TRecordedOp& op : recorder().OfKind("Line"))
      EXPECT_THAT(op.Points, ::testing::Not(::testing::Contains(source))) << "a path from where the source was";
    EXPECT_EQ(S->FMarkers.Count(), 1) << "no new marker without a source";
  });
  QuitAndRun();
}

} // namespace
} // namespace sonvela::testing
