// The editor's root context and mode loop driven end to end by a script: modes, undo, region,
// sections, leaving.
#include "support/editor_fixture.h"

#include "core/errors.h"
#include "editor/tools/actions.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/modes.h"
#include "editor/tools/pointing.h"
#include "graphic/section_generator.h"
#include "graphic/undo.h"

#include <gmock/gmock.h>

namespace sonvela::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(EditorTest, OpensWithNoModeAndLeavesNothingBehind)
{
  AddSection("Продольный");
  std::vector<std::string> types;
  Check([&] { types = stackTypes(); });
  Quit();
  RunEditor();
  EXPECT_THAT(types, ElementsAre("TDrawCoordCNTX", "TMainCNTX", "TEditComplexCNTX", "TEditEmptyCNTX",
                                 "TDrawConstCNTX", "TNetProectorCNTX"));
  EXPECT_TRUE(Log.Shown);
  EXPECT_TRUE(Log.Destroyed);
  EXPECT_EQ(Log.HelpClosed, 1);
  EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "Выберите режим работы");
  EXPECT_TRUE(Log.BarVisible[TToolBar::RezimBar]);
  EXPECT_FALSE(Log.BarVisible[TToolBar::EditComplexBar]);
  EXPECT_EQ(ConstView, nullptr);
  EXPECT_EQ(EditorShell, nullptr);
  EXPECT_EQ(MainCNTX, nullptr);
}

TEST_F(EditorTest, ProjectWithoutSectionsGetsOne)
{
  Quit();
  RunEditor();
  ASSERT_EQ(Sections.Count(), 1);
  EXPECT_EQ(Sections[0]->FName, "БезНазвания");
  EXPECT_THAT(Log.ListItems, ElementsAre("БезНазвания"));
  EXPECT_EQ(Log.Selected, 0);  // the list shows the section the editor opened on
}

TEST_F(EditorTest, EditorStartsAtTheFinestScaleThatFits)
{
  // 50 m x 20 m in a 632 x 350 client area at 96 ppi: 1:300 is too fine, 1:500 fits.
  TConstruction& s = AddSection("Разрез");
  s.FParametrs.SetRegionSize(50000, 20000);
  Quit();
  RunEditor();
  EXPECT_EQ(s.FParametrs.FScale, 500);
  EXPECT_TRUE(s.FParametrs.FSnapOrigin);
}

// Each mode: its context with the section painter directly below it, its tool bar, the grid.
struct TModeCase {
  TAction Action;
  const char* Context;
  TToolBar Bar;
  bool Grid;
};

class ModeTest : public EditorTest, public ::testing::WithParamInterface<TModeCase> {};

TEST_P(ModeTest, ChoosingAModeRunsItAndChoosingItAgainReturnsToNoMode)
{
  const TModeCase m = GetParam();
  AddSection("Разрез");
  std::vector<std::string> inMode, afterAgain;
  bool barShown = false, gridOn = false, snapOn = false, checked = false;
  Pump.Command([&] { AcRezimExecute(m.Action); });
  Check([&] {
    inMode = stackTypes();
    barShown = Log.BarVisible[m.Bar];
    gridOn = constView().FGridVisible;
    snapOn = constView().FSnapToGrid;
    checked = Log.Checked[m.Action];
  });
  // A pointer move shows the snaps of a mode with a grid.
  Pump.MoveTo({100, 100});
  Check([&] { EXPECT_EQ(Log.Panels[TPanel::SnapPanel].empty(), !m.Grid); });
  Pump.Command([&] { AcRezimExecute(m.Action); });
  Check([&] {
    afterAgain = stackTypes();
    // No snaps without the grid: the panel does not keep what the mode showed.
    EXPECT_EQ(Log.Panels[TPanel::SnapPanel], "");
    EXPECT_FALSE(Log.BarVisible[m.Bar]);
    EXPECT_FALSE(constView().FGridVisible);
    EXPECT_FALSE(constView().FSnapToGrid);
    EXPECT_FALSE(Log.Checked[m.Action]);
    EXPECT_EQ(RezimAction, TAction::AcNone);
  });
  Quit();
  RunEditor();
  if (m.Action == TAction::AcCalc)
    // Without a tool the calculation mode tells the result under the pointer, and marks the
    // short reflectors over the section.
    EXPECT_THAT(inMode, ElementsAre("TDrawCoordCNTX", "TMainCNTX", "TEditComplexCNTX", "TDrawConstCNTX",
                                    "TShortReflectorsCNTX", m.Context, "TResultHoverCNTX", "THilightResultCNTX",
                                    "TNetProectorCNTX"));
  else if (m.Action == TAction::AcEditConst)
    // The live reflections painter sits over the section painter (it paints only while the
    // option is on); the element mode's selection over both; the nodes of the element under the
    // pointer show over every tool.
    EXPECT_THAT(inMode, ElementsAre("TDrawCoordCNTX", "TMainCNTX", "TEditComplexCNTX", "TDrawConstCNTX",
                                    "TLiveFieldsCNTX", "TSelection", m.Context, "TEmptyCNTX",
                                    "THilightElementNodesCNTX", "TNetProectorCNTX"));
  else
    EXPECT_THAT(inMode, ElementsAre("TDrawCoordCNTX", "TMainCNTX", "TEditComplexCNTX", "TDrawConstCNTX",
                                    "TLiveFieldsCNTX", m.Context, "TEmptyCNTX", "TNetProectorCNTX"));
  EXPECT_TRUE(barShown);
  EXPECT_TRUE(checked);
  EXPECT_EQ(gridOn, m.Grid);
  EXPECT_EQ(snapOn, m.Grid);
  EXPECT_THAT(afterAgain, ElementsAre("TDrawCoordCNTX", "TMainCNTX", "TEditComplexCNTX", "TEditEmptyCNTX",
                                      "TDrawConstCNTX", "TNetProectorCNTX"));
  EXPECT_TRUE(Log.ListEnabled);
}

TEST_P(ModeTest, UndoTakesBackOneStepAndTheModeStays)
{
  const TModeCase m = GetParam();
  TConstruction& s = AddSection("Разрез");
  TSectionBuilder b(s);
  b.Wall({{0, 0}, {1000, 0}});
  undoHistory().Add(std::make_unique<TUndoInputElem>(0));
  b.Wall({{0, 1000}, {1000, 1000}});
  undoHistory().Add(std::make_unique<TUndoInputElem>(1));
  Pump.Command([&] { AcRezimExecute(m.Action); });
  Pump.Command(AcUndoExecute);
  Check([&] {
    EXPECT_EQ(s.FElements.Count(), 1);
    EXPECT_EQ(RezimAction, m.Action);
    EXPECT_TRUE(onStack<TEmptyCNTX>());
  });
  Pump.Command(AcUndoExecute);
  Pump.Command(AcUndoExecute);  // an empty history: nothing happens
  Check([&] {
    EXPECT_EQ(s.FElements.Count(), 0);
    EXPECT_EQ(RezimAction, m.Action);
  });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest,
                         ::testing::Values(TModeCase{TAction::AcEditConst, "TEditConstCNTX", TToolBar::EditConstBar, true},
                                           TModeCase{TAction::AcEditSize, "TEditSizeCNTX", TToolBar::EditSizeBar, true},
                                           TModeCase{TAction::AcCalc, "TCalcConstCNTX", TToolBar::EditFieldBar, false}));

TEST_F(EditorTest, ModesKeepTheirStateAcrossSwitches)
{
  TConstruction& s = AddSection("Разрез");
  Pump.Command([] { AcRezimExecute(TAction::AcEditSize); });
  Check([&] {
    EXPECT_FALSE(s.FDoubleArrows);
    EXPECT_TRUE(Log.SizeMenu);
  });
  // Another mode ends the dimension mode: arrows and menu are back.
  Pump.Command([] { AcRezimExecute(TAction::AcCalc); });
  Check([&] {
    EXPECT_TRUE(s.FDoubleArrows);
    EXPECT_FALSE(Log.SizeMenu);
    EXPECT_FALSE(Log.ListEnabled);
    EXPECT_FALSE(Log.Checked[TAction::AcEditSize]);
    EXPECT_TRUE(Log.Checked[TAction::AcCalc]);
  });
  // A tool command of another mode only starts a new turn of the calculation mode.
  Pump.Command([] { AcEditConstExecute(TAction::AcDelElem); });
  Check([] { EXPECT_TRUE(onStack<TCalcConstCNTX>()); });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.ListEnabled);
  EXPECT_EQ(EditConstAction, TAction::AcDelElem);
}

TEST_F(EditorTest, UndoInAnotherSectionDoesNothingAndTheStepWaitsForItsSection)
{
  TConstruction& first = AddSection("Первый");
  TSectionBuilder(first).Wall({{0, 0}, {1000, 0}});
  undoHistory().Add(std::make_unique<TUndoInputElem>(0));
  AddSection("Второй");
  CurrentConstruction = &first;
  Check([] { EXPECT_TRUE(CanUndoNow()); });
  Pump.Command([] { SectionSelectCommand(1); });
  Check([] { EXPECT_FALSE(CanUndoNow()) << "the command is disabled: nothing of this section"; });
  Pump.Command(AcUndoExecute);
  Check([&] {
    EXPECT_TRUE(onStack<TEditEmptyCNTX>());
    EXPECT_EQ(first.FElements.Count(), 1);
    EXPECT_EQ(undoHistory().Count(), 1) << "the step is kept";
  });
  Pump.Command([] { SectionSelectCommand(0); });
  Pump.Command(AcUndoExecute);
  Check([&] {
    EXPECT_EQ(first.FElements.Count(), 0);
    EXPECT_TRUE(undoHistory().IsEmpty());
  });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty()) << Log.Errors.front();
}

TEST_F(EditorTest, DeletingASectionAsksAndIsTakenBackWithItsOwnSteps)
{
  AddSection("А");
  TConstruction& b = AddSection("Б");
  TSectionBuilder(b).Wall({{0, 0}, {1000, 0}});
  undoHistory().Add(std::make_unique<TUndoInputElem>(0));
  AddSection("В");
  CurrentConstruction = &b;
  Log.Answers = {false, true};
  Pump.Command([] { SectionDeleteCommand(1); });  // No: nothing happens
  Check([&] {
    ASSERT_EQ(Log.Questions.size(), 1u);
    EXPECT_EQ(Log.Questions[0], "Удалить разрез «Б»?");
    EXPECT_EQ(Sections.Count(), 3);
  });
  Pump.Command([] { SectionDeleteCommand(1); });  // Yes
  Check([&] {
    EXPECT_THAT(Log.ListItems, ElementsAre("А", "В"));
    EXPECT_EQ(CurrentConstruction, Sections[1]);
    EXPECT_TRUE(CanUndoNow()) << "the deletion can be taken back in any section";
  });
  Pump.Command(AcUndoExecute);
  Check([&] {
    EXPECT_THAT(Log.ListItems, ElementsAre("А", "Б", "В"));
    EXPECT_EQ(CurrentConstruction, &b) << "the same section, back at its place";
    EXPECT_EQ(Log.Selected, 1);
  });
  // The section's own step came back with it.
  Pump.Command(AcUndoExecute);
  Check([&] {
    EXPECT_EQ(b.FElements.Count(), 0);
    EXPECT_TRUE(undoHistory().IsEmpty());
  });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty()) << Log.Errors.front();
}

TEST_F(EditorTest, AnotherUnitKeepsTheRealSizeAsOneStepOrIsRefusedWhole)
{
  // A hall of 30 x 12 m drawn in metres, with a dimension and a source of 13 m.
  TConstruction& s = AddSection("Зал");
  TSectionBuilder b(s);
  TWallPolyLine* wall = b.Wall({{0, 0}, {30000, 0}, {30000, 12000}});
  b.Source({1000, 1500}, 13000);
  auto* size = new TLinearSize;
  size->FNode = wall->FNodes[0];
  size->FNode2 = wall->FNodes[1];
  size->FOffset = {0, -2500};
  s.FSizes.Add(size);
  s.FParametrs.SetRegionSize(40000, 20000);
  const TRect region = s.FParametrs.FRegion;
  TBinaryWriter before;
  s.WriteBody(before);
  Log.RegionDialog = [] {
    // The dialog shows the region in the new unit: 40 x 20 m are 4000 x 2000 cm.
    ApplyRegionSize(luCentimetre, 4000000, 2000000);
    return true;
  };
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Pump.Command(AcRegionSizeExecute);
  Check([&] {
    EXPECT_EQ(s.FParametrs.FUnit, luCentimetre);
    EXPECT_EQ(wall->FNodes[2]->FPoint, (TPoint{3000000, 1200000})) << "30 x 12 m stay 30 x 12 m";
    EXPECT_EQ(size->FOffset, (TPoint{0, -250000}));
    EXPECT_EQ(size->GetValue(), 3000000);
    EXPECT_EQ(s.FElements.FSound->FRange, 1300000.0);
    EXPECT_EQ(s.FParametrs.FRegion.Left, region.Left * 100);
    EXPECT_EQ(s.FParametrs.FRegionWidth, 4000000);
    EXPECT_EQ(undoHistory().Count(), 1);
  });
  Pump.Command(AcUndoExecute);
  Check([&] {
    s.FParametrs.FScale = 0;  // the view's, as before the editor showed the section
    TBinaryWriter after;
    s.WriteBody(after);
    EXPECT_EQ(after.Data(), before.Data()) << "one step takes it all back";
    EXPECT_EQ(s.FElements.FSound->FRange, 13000.0);
  });
  // In millimetres a node 3000 km away leaves 32 bits: refused, nothing changed. (The step
  // taken back made the section's objects anew.)
  auto far = [&s] { return static_cast<TPolygon*>(s.FElements[0])->FNodes[2]; };
  Check([&] {
    far()->FPoint = {3000000, 12000};
    Log.RegionDialog = [] {
      EXPECT_THROW(ApplyRegionSize(luMillimetre, 40000000, 20000000), EError);
      return false;
    };
  });
  Pump.Command(AcRegionSizeExecute);
  Check([&] {
    EXPECT_EQ(s.FParametrs.FUnit, luMetre);
    EXPECT_EQ(far()->FPoint, (TPoint{3000000, 12000}));
    EXPECT_EQ(s.FParametrs.FRegionWidth, 40000);
    EXPECT_TRUE(undoHistory().IsEmpty());
  });
  Quit();
  RunEditor();
}

TEST_F(EditorTest, TheSameUnitAndRegionAcceptedAgainMakeNoStep)
{
  TConstruction& s = AddSection("Зал");
  TSectionBuilder b(s);
  b.Wall({{0, 0}, {30000, 0}, {30000, 12000}});
  s.FParametrs.SetRegionSize(40000, 20000);
  Log.RegionDialog = [] {
    ApplyRegionSize(luMetre, 50000, 20000);
    return true;
  };
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Pump.Command(AcRegionSizeExecute);
  Pump.Command(AcRegionSizeExecute);
  Check([&] {
    EXPECT_EQ(s.FParametrs.FRegionWidth, 50000);
    EXPECT_EQ(s.FParametrs.FRegion.Right, s.FParametrs.FRegion.Left + 50000 - 1);
    EXPECT_EQ(undoHistory().Count(), 1) << "the second time nothing changed";
  });
  Quit();
  RunEditor();
}

TEST_F(EditorTest, CalculationOutOfRangeNamesTheElementAndTheEditorStays)
{
  // The source's mirror image in the far wall lies beyond the 32-bit range.
  TConstruction& s = AddSection("Далекий");
  TSectionBuilder b(s);
  b.Wall({{2000000000, -1000}, {2000000000, 100000}});
  b.Source({-2000000000, 0});
  b.Spectators({-2000000000, 1000}, {-1999990000, 1000});
  Pump.Command([] { AcRezimExecute(TAction::AcCalc); });
  Check([] {
    EXPECT_EQ(RezimAction, TAction::AcNone);
    EXPECT_TRUE(onStack<TEditEmptyCNTX>());
  });
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([] { EXPECT_TRUE(onStack<TEditConstCNTX>()) << "the editor goes on"; });
  Quit();
  RunEditor();
  ASSERT_EQ(Log.Errors.size(), 1u);
  EXPECT_NE(Log.Errors[0].find("элемента № 1 (стена) разреза «Далекий»"), std::string::npos) << Log.Errors[0];
}

TEST_F(EditorTest, RegionSizeDialogAcceptedAutoScales)
{
  TConstruction& s = AddSection("Разрез");
  s.FParametrs.SetRegionSize(500000, 200000);
  Log.RegionDialog = [] {
    ApplyRegionSize(luMetre, 50000, 20000);
    return true;
  };
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Pump.Command(AcRegionSizeExecute);
  Check([&] {
    EXPECT_EQ(s.FParametrs.FRegionWidth, 50000);
    EXPECT_EQ(s.FParametrs.FScale, 500);
    // The dialog ended the mode's run; the same mode runs again.
    EXPECT_TRUE(onStack<TEditConstCNTX>());
  });
  Quit();
  RunEditor();
  EXPECT_EQ(Log.RegionDialogs, 1);
}

TEST_F(EditorTest, ARegionTakenBackOrMadeAgainIsShownAtItsOwnSize)
{
  TConstruction& s = AddSection("Зал");
  TSectionBuilder(s).Wall({{-10000, -4000}, {10000, -4000}, {10000, 4000}});
  s.FParametrs.SetRegionSize(25000, 11000);
  // Whether the paint box is the region at the scale shown: the region's far corner lands on
  // the paint box's far corner, and working the view out anew changes nothing.
  auto consistent = [&s] {
    TConstView& v = constView();
    EXPECT_EQ(v.XToPixel(s.FParametrs.FRegion.Left + s.FParametrs.FRegionWidth), v.FPixelWidth);
    EXPECT_EQ(v.YToPixel(s.FParametrs.FRegion.Bottom - s.FParametrs.FRegionHeight), v.FPixelHeight);
    const int w = v.FPixelWidth, h = v.FPixelHeight;
    v.UpdateScale();
    EXPECT_EQ(v.FPixelWidth, w);
    EXPECT_EQ(v.FPixelHeight, h);
  };
  Log.RegionDialog = [] { return ApplyRegionSize(luMetre, 40000, 16000); };
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Pump.Command(AcRegionSizeExecute);
  Check([&] { EXPECT_EQ(s.FParametrs.FRegionWidth, 40000); });
  Pump.Command(AcUndoExecute);
  Check([&] {
    EXPECT_EQ(s.FParametrs.FRegionWidth, 25000);
    consistent();
  });
  Pump.Command(AcRedoExecute);
  Check([&] {
    EXPECT_EQ(s.FParametrs.FRegionHeight, 16000);
    consistent();
  });
  // The dialog's "Авто" (the region to the drawing) is a step too, shown at once.
  Check([&] {
    RegionAutoSize();
    EXPECT_EQ(s.FParametrs.FRegionWidth, 22000);
    consistent();
  });
  Pump.Command(AcUndoExecute);
  Check([&] {
    EXPECT_EQ(s.FParametrs.FRegionWidth, 40000);
    consistent();
  });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty());
}

TEST_F(EditorTest, RegionAutoSizeOfAnEmptyAndOfADrawnSection)
{
  TConstruction& empty = AddSection("Пустой");
  TConstruction& drawn = AddSection("Зал");
  TSectionBuilder(drawn).Wall({{-10000, 0}, {30000, 0}, {30000, 12000}});
  Check([&] {
    CurrentConstruction = &empty;
    RegionAutoSize();
    CurrentConstruction = &drawn;
    RegionAutoSize();
  });
  Quit();
  RunEditor();
  EXPECT_EQ(empty.FParametrs.FRegionWidth, 1500000);
  EXPECT_EQ(empty.FParametrs.FRegionHeight, 1000000);
  EXPECT_EQ(drawn.FParametrs.FRegionWidth, 44000);
  EXPECT_EQ(drawn.FParametrs.FRegionHeight, 13200);
}

TEST_F(EditorTest, RegionTooLargeForEveryScaleIsReportedAndTheScaleStays)
{
  TConstruction& s = AddSection("Разрез");
  s.FParametrs.SetRegionSize(50000, 20000);
  Check([&] { EXPECT_TRUE(ApplyRegionSize(luMetre, 9000000, 9000000)); });
  Check([&] { EXPECT_FALSE(ApplyRegionSize(luMetre, 10000000, 10000000)); });
  Quit();
  RunEditor();
  // 10 km fits no scale of the table: reported once and refused before anything changed;
  // the region and scale of 9 km stay untouched.
  ASSERT_EQ(Log.Errors.size(), 1u);
  EXPECT_EQ(s.FParametrs.FRegionWidth, 9000000);
  EXPECT_EQ(s.FParametrs.FScale, 100000);
  EXPECT_EQ(undoHistory().Count(), 1) << "the refusal is no step";
}

TEST_F(EditorTest, SectionListAddRenameSelectDelete)
{
  TConstruction& a = AddSection("А");
  AddSection("Б");
  CurrentConstruction = &a;
  Pump.Command([] { SectionAddCommand(""); });  // an empty name adds nothing
  Pump.Command([] { SectionAddCommand("А"); });
  Check([&] {
    EXPECT_THAT(Log.ListItems, ElementsAre("А", "Б", "А"));
    EXPECT_EQ(CurrentConstruction, Sections[2]);
    EXPECT_EQ(Log.Selected, 2) << "the list marks the section shown, not the first of its name";
    EXPECT_EQ(ProposedSectionName(), "Разрез 1");
  });
  Check([] { SectionRenameCommand(2, "В"); });
  Pump.Command([] { SectionSelectCommand(1); });
  Check([&] { EXPECT_EQ(CurrentConstruction, Sections[1]); });
  Log.Answers = {true, true};
  Pump.Command([] { SectionDeleteCommand(1); });
  Check([&] {
    EXPECT_THAT(Log.ListItems, ElementsAre("А", "В"));
    EXPECT_EQ(CurrentConstruction, Sections[1]);
    EXPECT_EQ(Log.Selected, 1);
  });
  Pump.Command([] { SectionDeleteCommand(1); });
  Check([&] {
    EXPECT_EQ(CurrentConstruction, Sections[0]);
    EXPECT_EQ(Log.Selected, 0);
    SectionRenameCommand(0, "Разрез 1");
    EXPECT_EQ(ProposedSectionName(), "Разрез 2") << "a name no section has";
  });
  Quit();
  RunEditor();
  EXPECT_EQ(Sections.Count(), 1);
}

TEST_F(EditorTest, DeletingTheLastSectionKeepsTheEditorOpenAndAddWorks)
{
  TConstruction& only = AddSection("Единственный");
  TSectionBuilder(only).Wall({{0, 0}, {1000, 0}});
  undoHistory().Add(std::make_unique<TUndoInputElem>(0));
  Log.Answers = {true};
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Pump.Command([] { AcEditConstExecute(TAction::AcInputPolyline); });
  Pump.Command([] { SectionDeleteCommand(0); });
  Check([&] {
    EXPECT_EQ(CurrentConstruction, nullptr);
    EXPECT_TRUE(Log.ListItems.empty());
    EXPECT_FALSE(Log.BarEnabled[TToolBar::EditComplexBar]);
    EXPECT_FALSE(Log.BarEnabled[TToolBar::EditConstBar]);
    EXPECT_EQ(RezimAction, TAction::AcNone);
    EXPECT_EQ(EditConstAction, TAction::AcNone);
    EXPECT_TRUE(onStack<TEditEmptyCNTX>());
    EXPECT_EQ(fakeShell().Surface.BoxW, 0);
  });
  // Nothing to paint, point at or choose while the list is empty.
  Pump.Paint().MoveTo({100, 100}).Click();
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([] { EXPECT_TRUE(onStack<TEditEmptyCNTX>()); });
  // With no section, "Откат" puts the deleted one back (no assertion), then its own step.
  Check([] { EXPECT_TRUE(CanUndoNow()); });
  Pump.Command(AcUndoExecute);
  Check([&] {
    ASSERT_EQ(Sections.Count(), 1);
    EXPECT_EQ(CurrentConstruction, &only);
    EXPECT_THAT(Log.ListItems, ElementsAre("Единственный"));
  });
  Pump.Command(AcUndoExecute);
  Check([&] {
    EXPECT_EQ(only.FElements.Count(), 0);
    EXPECT_FALSE(CanUndoNow());
  });
  Pump.Command([] { SectionAddCommand("Новый"); });
  Check([&] {
    ASSERT_EQ(Sections.Count(), 2);
    EXPECT_EQ(CurrentConstruction, Sections[1]);
    EXPECT_TRUE(Log.BarEnabled[TToolBar::EditConstBar]);
    EXPECT_GT(fakeShell().Surface.BoxW, 0);
  });
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([] { EXPECT_TRUE(onStack<TEditConstCNTX>()); });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty());
}

TEST_F(EditorTest, AnErrorOfACommandIsReportedAndTheModeGoesOn)
{
  AddSection("Разрез");
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Pump.Command([] { throw std::logic_error("сбой"); });  // reported by the hook, editor goes on
  Check([] { EXPECT_TRUE(onStack<TEditConstCNTX>()); });
  Quit();
  std::string reported;
  const TErrorReporter previous = setErrorReporter([&](const std::string& t) { reported = t; });
  RunEditor();
  setErrorReporter(previous);
  EXPECT_EQ(reported, "сбой");
  EXPECT_FALSE(Log.BarVisible[TToolBar::EditConstBar]);
}

} // namespace
} // namespace sonvela::testing
