// Picking objects in the tools that delete or pick them: an object is taken only within a
// few screen pixels of the pointer (a node mark snaps at any distance), a double click acts
// once, and a highlight picks nothing new before the pointer moves.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "editor/tools/strings.h"
#include "graphic/geometry.h"
#include "graphic/section_generator.h"

#include <functional>

namespace sonvela::testing {
namespace {

// Two walls 3000 units apart, a seat line with two markers, a source, and a dimension under
// each wall. At 1:500 on the 96-ppi test window a pixel is 132 units: 8 pixels are 1058.
class PicksTest : public EditorTest {
protected:
  PicksTest()
  {
    S = &AddSection("Разрез");
    TSectionBuilder b(*S);
    TWallPolyLine* wall = b.Wall({{-10000, 0}, {10000, 0}});
    TWallPolyLine* upper = b.Wall({{-10000, 3000}, {10000, 3000}});
    b.Source({-20000, -5000});
    Seats = b.Spectators({-15000, -6000}, {15000, -6000});
    for (auto [line, offset] : {std::pair{wall, -2000}, std::pair{upper, -1500}}) {
      auto* size = new TLinearSize;
      size->FNode = line->FNodes[0];
      size->FNode2 = line->FNodes[1];
      size->FOffset = {0, offset};
      S->FSizes.Add(size);
    }
    S->FParametrs.SetRegionSize(50000, 20000);
    S->FElements.CalcReflections();
    for (int i : {60, 64}) {
      auto* m = new TMarker;
      m->FLine = Seats;
      m->FIndex = i;
      m->FPos = RealToPoint(Seats->FPoints[static_cast<std::size_t>(i)].Pos);
      S->FMarkers.Add(m);
    }
  }

  // The mode and its tool, with points taken exactly where the script puts them.
  void Start(TAction Mode, TAction Tool)
  {
    Pump.Command([Mode] { AcRezimExecute(Mode); });
    Check([] { constView().FSnapToGrid = false; });
    Pump.Command([Mode, Tool] {
      if (Mode == TAction::AcEditConst) AcEditConstExecute(Tool);
      if (Mode == TAction::AcEditSize) AcEditSizeExecute(Tool);
      if (Mode == TAction::AcCalc) AcFieldExecute(Tool);
    });
  }
public:
  TPoint Marker(int i) const { return S->FMarkers[i]->FPos; }

protected:
  TConstruction* S;
  TSpectatorLine* Seats;
};

// What a case counts: the objects of one kind, or the dialogs shown.
using TCount = std::function<int(TConstruction&, const TShellLog&)>;
const TCount Elements = [](TConstruction& s, const TShellLog&) { return s.FElements.Count(); };
const TCount Nodes = [](TConstruction& s, const TShellLog&) { return s.FNodes.Count(); };
const TCount Sizes = [](TConstruction& s, const TShellLog&) { return s.FSizes.Count(); };
const TCount Markers = [](TConstruction& s, const TShellLog&) { return s.FMarkers.Count(); };
const TCount ValueDialogs = [](TConstruction&, const TShellLog& l) { return static_cast<int>(l.ValuesShown.size()); };

struct TRadiusCase {
  const char* Name;
  TAction Mode, Tool;
  TCount Count;
  // Beyond 8 pixels of the nearest object, and within them; the click within them acts.
  std::function<TPoint(PicksTest&)> Far, Near;
  int Acted;
};

void PrintTo(const TRadiusCase& c, std::ostream* os)
{
  *os << c.Name;
}

class PickRadiusTest : public PicksTest, public ::testing::WithParamInterface<TRadiusCase> {};

TEST_P(PickRadiusTest, AClickActsOnlyWithinEightPixelsOfTheObject)
{
  const TRadiusCase& c = GetParam();
  int before = 0, afterFar = 0, afterNear = 0;
  Start(c.Mode, c.Tool);
  Check([&] { before = c.Count(*S, Log); });
  Pump.ClickAt(c.Far(*this));
  Check([&] { afterFar = c.Count(*S, Log); });
  Pump.ClickAt(c.Near(*this));
  Check([&] { afterNear = c.Count(*S, Log); });
  Quit();
  RunEditor();
  EXPECT_EQ(afterFar, before) << "a click in empty space acted";
  EXPECT_EQ(afterNear, before + c.Acted);
}

const TRadiusCase RadiusCases[] = {
    {"delete element", TAction::AcEditConst, TAction::AcDelElem, Elements,
     [](PicksTest&) { return TPoint{0, 1250}; }, [](PicksTest&) { return TPoint{0, 900}; }, -1},
    {"insert vertex", TAction::AcEditConst, TAction::AcNewNode, Nodes,
     [](PicksTest&) { return TPoint{0, -1250}; }, [](PicksTest&) { return TPoint{0, -900}; }, 1},
    // The text point lies 9000 units away: the dimension line counts.
    {"delete dimension", TAction::AcEditSize, TAction::AcDelSize, Sizes,
     [](PicksTest&) { return TPoint{9000, -3300}; }, [](PicksTest&) { return TPoint{9000, -2900}; }, -1},
    {"dimension value", TAction::AcEditSize, TAction::AcValueSize, ValueDialogs,
     [](PicksTest&) { return TPoint{-9000, -3300}; }, [](PicksTest&) { return TPoint{-9000, -2900}; }, 1},
    {"delete marker", TAction::AcCalc, TAction::AcDelMarker, Markers,
     [](PicksTest& t) { return TPoint{t.Marker(0).X, t.Marker(0).Y - 1250}; },
     [](PicksTest& t) { return TPoint{t.Marker(0).X, t.Marker(0).Y - 900}; }, -1},
};

INSTANTIATE_TEST_SUITE_P(Tools, PickRadiusTest, ::testing::ValuesIn(RadiusCases),
                         [](const ::testing::TestParamInfo<TRadiusCase>& i) {
                           std::string n = i.param.Name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

struct TDoubleCase {
  const char* Name;
  TAction Mode, Tool;
  TCount Count;
  std::function<TPoint(PicksTest&)> At;
  int Acted;
};

void PrintTo(const TDoubleCase& c, std::ostream* os)
{
  *os << c.Name;
}

class DoubleClickTest : public PicksTest, public ::testing::WithParamInterface<TDoubleCase> {};

// The window sends a double click as a click and then a double click, without a move between:
// the click acts, the double click adds nothing. The right button then ends whatever waits.
TEST_P(DoubleClickTest, ActsOnce)
{
  const TDoubleCase& c = GetParam();
  int before = 0, after = 0;
  Start(c.Mode, c.Tool);
  Check([&] { before = c.Count(*S, Log); });
  Pump.MoveTo(c.At(*this)).Click().DblClick().RightRelease();
  Check([&] { after = c.Count(*S, Log); });
  Quit();
  RunEditor();
  EXPECT_EQ(after, before + c.Acted);
}

const TDoubleCase DoubleCases[] = {
    {"delete element", TAction::AcEditConst, TAction::AcDelElem, Elements, [](PicksTest&) { return TPoint{0, 100}; }, -1},
    // The wall of two nodes goes with the one removed.
    {"remove vertex", TAction::AcEditConst, TAction::AcRemoveNode, Nodes, [](PicksTest&) { return TPoint{10000, 100}; }, -2},
    {"delete dimension", TAction::AcEditSize, TAction::AcDelSize, Sizes, [](PicksTest&) { return TPoint{0, -1800}; }, -1},
    // A double click on a node takes it as the first node only: no dimension is placed.
    {"new dimension", TAction::AcEditSize, TAction::AcInputLinearSize, Sizes,
     [](PicksTest&) { return TPoint{10000, 0}; }, 0},
    {"delete marker", TAction::AcCalc, TAction::AcDelMarker, Markers, [](PicksTest& t) { return t.Marker(0); }, -1},
    {"marker input", TAction::AcCalc, TAction::AcInputMarker, Markers, [](PicksTest& t) { return t.Marker(1); }, 1},
};

INSTANTIATE_TEST_SUITE_P(Tools, DoubleClickTest, ::testing::ValuesIn(DoubleCases),
                         [](const ::testing::TestParamInfo<TDoubleCase>& i) {
                           std::string n = i.param.Name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

// After a pick has acted, the next highlight waits for the pointer: a second click without
// a move takes nothing, however near the next object lies.
TEST_F(PicksTest, AfterAPickNothingIsTakenBeforeThePointerMoves)
{
  auto* close = new TLinearSize;
  close->FNode = S->FSizes[0]->FNode;
  close->FNode2 = dynamic_cast<TLinearSize*>(S->FSizes[0])->FNode2;
  close->FOffset = {0, -2400};
  S->FSizes.Add(close);
  std::vector<int> counts;
  Start(TAction::AcEditSize, TAction::AcDelSize);
  Pump.MoveTo({0, -2200}).Click().Click();
  Check([&] { counts.push_back(S->FSizes.Count()); });
  Pump.Command([] { AcRezimExecute(TAction::AcCalc); });
  Pump.Command([] { AcFieldExecute(TAction::AcDelMarker); });
  Pump.MoveTo(Marker(0)).Click().Click();
  Check([&] { counts.push_back(S->FMarkers.Count()); });
  Quit();
  RunEditor();
  EXPECT_EQ(counts, (std::vector<int>{2, 1}));
}

} // namespace
} // namespace sonvela::testing
