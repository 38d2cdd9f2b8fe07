// The tilt finder's tool in the calculation mode, driven by scripts: picking the wall and its
// pivot, the dialog's answer applied as one step that "Откат" takes back, and nothing done
// when the dialog keeps the drawing.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/tilt_tool.h"
#include "graphic/reflections.h"
#include "graphic/section_generator.h"
#include "graphic/tilt.h"
#include "graphic/undo.h"

#include <optional>
#include <vector>

namespace sonvela::testing {
namespace {

class TiltToolTest : public EditorTest {
protected:
  TiltToolTest()
  {
    S = &AddSection("Разрез");
    TSectionBuilder b(*S);
    b.Source({0, 0}, 25000);
    b.Spectators({20000, 0}, {40000, 0});
    Panel = b.Wall({{13000, 5000}, {17000, 5000}});
    b.Floor({{0, -1000}, {40000, -1000}});
    S->FParametrs.SetRegionSize(60000, 25000);
    S->FParametrs.SetModified(false);
    TiltDialog = [this](const TTiltRequest& r) {
      Requests.push_back(r);
      const std::optional<double> answer = Answers.empty() ? std::nullopt : Answers.front();
      if (!Answers.empty()) Answers.erase(Answers.begin());
      return answer;
    };
  }
  ~TiltToolTest() override { TiltDialog = nullptr; }

  TConstruction* S;
  TWallPolyLine* Panel;
  std::vector<TTiltRequest> Requests;
  std::vector<std::optional<double>> Answers;
};

TEST_F(TiltToolTest, PicksWallAndPivotAppliesTheAnswerAsOneStep)
{
  Answers = {-4.5, std::nullopt};
  Pump.Command([] { AcRezimExecute(TAction::AcCalc); });
  Pump.Command([] { AcFieldExecute(TAction::AcTiltReflector); });
  Check([this] {
    EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "Укажите отражатель (стену или потолок)");
    EXPECT_EQ(Log.HotHelp.back(), "HotHelpTiltReflector");
    EXPECT_TRUE(Log.Checked[TAction::AcTiltReflector]);
  });
  // On the panel (a pick reaches only a few pixels): the panel is picked.
  Pump.ClickAt({15000, 5000});
  Check([this] {
    EXPECT_EQ(Log.Panels[TPanel::PromptPanel],
              "Укажите узел, вокруг которого поворачивается отражатель (правая кнопка - середина хорды)");
  });
  // The floor's node at (0, -1000) is nearer than any of the panel's; the panel's first is taken.
  Pump.ClickAt({1000, -900});
  Check([this] {
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Section, S);
    EXPECT_EQ(Requests[0].Element, S->FElements.IndexOf(Panel));
    EXPECT_FALSE(Requests[0].Pivot.Middle);
    EXPECT_EQ(Requests[0].Pivot.Node, 0);
    EXPECT_EQ(Panel->NodePoint(0), (TPoint{13000, 5000}));
    EXPECT_EQ(Panel->NodePoint(1), rotateAbout({17000, 5000}, {13000, 5000}, -4.5));
    EXPECT_EQ(undoHistory().Count(), 1);
    EXPECT_TRUE(S->FParametrs.FModified);
    // The results shown are those of the turned panel.
    const TTiltCounts shown = countFieldClasses(*S);
    S->FElements.CalcReflections();
    EXPECT_EQ(shown, countFieldClasses(*S));
  });
  // The right button at the pivot turns about the middle of the chord; a dialog closed keeps
  // the drawing.
  Pump.ClickAt({15000, 5000}).RightRelease();
  Check([this] {
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_TRUE(Requests[1].Pivot.Middle);
    EXPECT_EQ(undoHistory().Count(), 1);
  });
  // The right button at the wall ends the tool.
  Pump.RightRelease();
  Check([this] {
    EXPECT_EQ(FieldAction, TAction::AcNone);
    EXPECT_FALSE(Log.Checked[TAction::AcTiltReflector]);
  });
  const int panel = S->FElements.IndexOf(Panel);
  Pump.Command(AcUndoExecute);
  Check([this, panel] {
    // The step is taken back from a snapshot: the elements are new ones.
    const auto* back = dynamic_cast<const TWallPolyLine*>(S->FElements[panel]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->NodePoint(1), (TPoint{17000, 5000})) << "Откат takes the turn back";
    EXPECT_EQ(undoHistory().Count(), 0);
  });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty());
}

} // namespace
} // namespace sonvela::testing
