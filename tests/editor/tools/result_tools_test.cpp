// What made each result, in the calculation mode driven by scripts: the pointer over a
// computed point tells its result in the prompt and marks its reflecting segment; the short
// reflectors are drawn apart and counted in their panel while the mode runs.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/result_tools.h"
#include "graphic/geometry.h"
#include "graphic/reflections.h"
#include "graphic/result_causes.h"
#include "graphic/section_generator.h"

#include <string>
#include <vector>

namespace sonvela::testing {
namespace {

// Seats along y = 0 from 20 to 40 m, the source at the origin; panel A (1.5 m, x = 13..14.5 m)
// reflects to points 59..91, panel B (2 m) to points 99..141.
class ResultToolsTest : public EditorTest {
protected:
  ResultToolsTest()
  {
    S = &AddSection("Разрез");
    TSectionBuilder b(*S);
    b.Source({0, 0}, 1000);
    Seats = b.Spectators({20000, 0}, {40000, 0});
    A = b.Wall({{13000, 5000}, {14500, 5000}});
    b.Wall({{15000, 5000}, {17000, 5000}});
    S->FParametrs.SetRegionSize(60000, 25000);
    // The results the mode will compute on entry, known while the script is written.
    S->FElements.CalcReflections();
    ShowReflectorNote = [this](const std::string& text) { Notes.push_back(text); };
  }
  ~ResultToolsTest() override { ShowReflectorNote = nullptr; }

  TPoint At(int i) const { return RealToPoint(Seats->FPoints[static_cast<std::size_t>(i)].Pos); }
  // Lines of the given width drawn since the recorder was cleared.
  static std::vector<TRecordedOp> WideLines(int width, TPenMode mode)
  {
    std::vector<TRecordedOp> out;
    for (const TRecordedOp& op : recorder().OfKind("Line"))
      if (op.Pen.Width == width && op.Pen.Mode == mode) out.push_back(op);
    return out;
  }

  TConstruction* S;
  TSpectatorLine* Seats;
  TWallPolyLine* A;
  std::vector<std::string> Notes;
};

TEST_F(ResultToolsTest, HoverTellsTheResultAndMarksTheReflectingSegment)
{
  Pump.Command([] { AcRezimExecute(TAction::AcCalc); });
  Check([] { recorder().Ops.clear(); });
  Pump.MoveTo({27000, 30});
  Check([this] {
    // The hover names the seat line as well as the point.
    EXPECT_EQ(Log.Panels[TPanel::PromptPanel],
              "Линия 1, т" + describeFieldPoint(*S, 70, Seats->FPoints[70], constView().DecimalSeparator()).substr(
                                 std::string("Т").size()));
    EXPECT_NE(Log.Panels[TPanel::PromptPanel].find("отражение: элемент 2, участок 0 (1"), std::string::npos);
    const auto marks = WideLines(5, TPenMode::NotXor);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Points, (std::vector<TPoint>{constView().PointToPixel({13000, 5000}),
                                                    constView().PointToPixel({14500, 5000})}));
    EXPECT_EQ(marks[0].Pen.Color, clGreen);
    EXPECT_FALSE(recorder().OfKind("Polyline").empty()) << "the two paths, as the marker tool shows them";
    EXPECT_EQ(S->FMarkers.Count(), 0);
  });
  // Far from the line: the highlight goes (drawn again in NOT-XOR) and the prompt comes back.
  Check([] { recorder().Ops.clear(); });
  Pump.MoveTo({27000, 8000});
  Check([this] {
    EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "Выберите режим работы");
    EXPECT_EQ(WideLines(5, TPenMode::NotXor).size(), 1u) << "the erase";
  });
  // A point without a reflection says so and marks no segment; a click places nothing.
  Check([] { recorder().Ops.clear(); });
  Pump.MoveTo(At(150)).Click();
  Check([this] {
    EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "Линия 1, точка 150: НО: однократных отражений нет");
    EXPECT_TRUE(WideLines(5, TPenMode::NotXor).empty());
    EXPECT_EQ(S->FMarkers.Count(), 0);
  });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty());
}

TEST_F(ResultToolsTest, ShortReflectorsDrawnApartAndCountedWhileTheModeRuns)
{
  Pump.Command([] { AcRezimExecute(TAction::AcCalc); });
  Check([this] {
    ASSERT_FALSE(Notes.empty());
    EXPECT_EQ(Notes.back(), "Отражатели < 2 м: 1");
    recorder().Ops.clear();
  });
  Pump.Paint();
  Check([] {
    const auto marks = WideLines(5, TPenMode::Copy);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Pen.Color, TColor(0x0080FF));
    EXPECT_EQ(marks[0].Points, (std::vector<TPoint>{constView().PointToPixel({13000, 5000}),
                                                    constView().PointToPixel({14500, 5000})}));
  });
  // Leaving the mode hides the panel; the element mode draws no mark.
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([this] {
    EXPECT_EQ(Notes.back(), "");
    recorder().Ops.clear();
  });
  Pump.Paint();
  Check([] { EXPECT_TRUE(WideLines(5, TPenMode::Copy).empty()); });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty());
}

// A section without a source has no result to show: the mode says why, on entry and wherever
// the pointer goes, and the drawing is left as it is.
TEST_F(EditorTest, WithoutASourceTheModeSaysSo)
{
  TConstruction& s = AddSection("Разрез");
  TSectionBuilder b(s);
  b.Spectators({20000, 0}, {40000, 0});
  b.Wall({{13000, 5000}, {17000, 5000}});
  s.FParametrs.SetRegionSize(60000, 25000);
  Pump.Command([] { AcRezimExecute(TAction::AcCalc); });
  Check([this] { EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "в разрезе нет источника звука"); });
  Pump.MoveTo({27000, 30});
  Check([this] { EXPECT_EQ(Log.Panels[TPanel::PromptPanel], "в разрезе нет источника звука"); });
  Quit();
  RunEditor();
  EXPECT_TRUE(Log.Errors.empty());
}

} // namespace
} // namespace sonvela::testing
