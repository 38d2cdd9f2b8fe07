// First reflections: the colour rule, the direct zone, delays at the colour limits, vertex
// reflections, floors, equal paths, the reflector flag, painting, the search's spatial
// helpers against plain scans, and the optimised search held against the plain
// implementation on random sections.
#include "graphic/reflections.h"

#include "core/errors.h"
#include "core/materials.h"
#include "core/project.h"
#include "core/room.h"
#include "fake_view.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/reflection_index.h"
#include "reflections_reference.h"
#include "section_generator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace sonvela {
namespace {

using testing::TFakeView;
using testing::TSectionBuilder;

TSpectatorPoint point(bool visible, bool zone, bool found, double delay)
{
  TSpectatorPoint p;
  p.DirectVisible = visible;
  p.InDirectZone = zone;
  p.Found = found;
  p.Delay = delay;
  return p;
}

TEST(FieldClass, FirstMatchingRowWins)
{
  struct Case {
    TSpectatorPoint P;
    TFieldClass Full;
    TFieldClass ByDelay;
    TColor Color;
  };
  const Case cases[] = {
    {point(false, true, false, 0), TFieldClass::Obstructed, TFieldClass::Obstructed, clFuchsia},
    {point(true, true, false, 1e18), TFieldClass::DirectZone, TFieldClass::DirectZone, clBlue},
    {point(true, false, false, 1e18), TFieldClass::NoReflection, TFieldClass::Late, clRed},
    // The line's rule skips row 3: a point without a reflection but a small delay would be
    // green there (after a real calculation its delay is always huge).
    {point(true, false, false, 3), TFieldClass::NoReflection, TFieldClass::Good, clRed},
    {point(true, false, true, -0.0), TFieldClass::Good, TFieldClass::Good, clGreen},
    {point(true, false, true, 25.0), TFieldClass::Good, TFieldClass::Good, clGreen},
    {point(true, false, true, 25.000000001), TFieldClass::Fair, TFieldClass::Fair, clYellow},
    {point(true, false, true, 35.0), TFieldClass::Fair, TFieldClass::Fair, clYellow},
    {point(true, false, true, 35.000000001), TFieldClass::Late, TFieldClass::Late, clRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.P.Delay);
    EXPECT_EQ(ClassifyFieldPoint(c.P), c.Full);
    EXPECT_EQ(ClassifyFieldPointByDelay(c.P), c.ByDelay);
    EXPECT_EQ(FieldClassColor(c.Full), c.Color);
  }
  EXPECT_EQ(FieldClassColor(TFieldClass::Fair), 0x00FFFFu);
  EXPECT_EQ(FieldClassColor(TFieldClass::Good), 0x008000u);
}

// A source at the origin under a ceiling at height h/2: a listener at (x, 0) hears the
// ceiling's reflection over the path to the image (0, h). With x = 4250 (k^2 - 1) and
// h = 8500 k the path difference is exactly 8500, 25 ms; with 5950 multiples, 35 ms.
class ReflectionsTest : public ::testing::Test {
protected:
  TConstruction Section;
  TSectionBuilder Build{Section};

  // A spectator line whose point 100 (t = 0.5) lies at (x, 0).
  TSpectatorLine* LineThrough(std::int32_t x, std::int32_t halfLength = 7750)
  {
    return Build.Spectators({x - halfLength, 0}, {x + halfLength, 0});
  }

  const TSpectatorPoint& At(const TSpectatorLine* line, int i) { return line->FPoints[static_cast<std::size_t>(i)]; }

  void Calc() { Section.FElements.CalcReflections(); }
};

TEST_F(ReflectionsTest, DelayAtTheColourLimits)
{
  struct Case {
    std::int32_t Ceiling, X, Rx;
    double Delay;
    TFieldClass Before, At, After;
  };
  const Case cases[] = {
    {8500, 12750, 6375, 25.0, TFieldClass::Fair, TFieldClass::Good, TFieldClass::Good},
    {11900, 17850, 8925, 35.0, TFieldClass::Late, TFieldClass::Fair, TFieldClass::Fair},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Delay);
    TConstruction section;
    TSectionBuilder b(section);
    b.Wall({{-10000, c.Ceiling}, {40000, c.Ceiling}});
    b.Source({0, 0}, 1000);
    TSpectatorLine* line = b.Spectators({c.X - 7750, 0}, {c.X + 7750, 0});
    section.FElements.CalcReflections();
    ASSERT_TRUE(line->FCalculated);
    const TSpectatorPoint& p = line->FPoints[100];
    EXPECT_EQ(p.Pos, (TRealPoint{float(c.X), 0}));
    EXPECT_TRUE(p.Found);
    EXPECT_TRUE(p.DirectVisible);
    EXPECT_FALSE(p.InDirectZone);
    EXPECT_EQ(p.Reflection, (TPoint{c.Rx, c.Ceiling}));
    EXPECT_EQ(p.Delay, c.Delay);
    // The delay falls as the listener moves away from the source.
    EXPECT_EQ(ClassifyFieldPoint(line->FPoints[99]), c.Before);
    EXPECT_EQ(ClassifyFieldPoint(p), c.At);
    EXPECT_EQ(ClassifyFieldPoint(line->FPoints[101]), c.After);
  }
}

TEST_F(ReflectionsTest, PointsInSinglePrecisionAndPointTwoHundredWithoutResult)
{
  Build.Source({0, 0}, 1000);
  TSpectatorLine* line = Build.Spectators({1001, 3}, {2002, 1000003});
  Calc();
  // t = 1/200 of (1001, 1000000) from (1001, 3): 1006.005 and 5003.0 as floats.
  EXPECT_EQ(At(line, 1).Pos, (TRealPoint{1006.005f, 5003.0f}));
  EXPECT_EQ(At(line, 200).Pos, (TRealPoint{2002, 1000003}));
  EXPECT_EQ(At(line, 0).Pos, (TRealPoint{1001, 3}));
  // The far end is placed and tested for direct sound, but gets no reflection.
  EXPECT_TRUE(At(line, 200).DirectVisible);
  EXPECT_FALSE(At(line, 200).Found);
  EXPECT_EQ(At(line, 200).Delay, 0);
  EXPECT_EQ(line->FStartNode, line->FNodes[0]);
  EXPECT_EQ(line->FEndNode, line->FNodes[1]);
}

TEST_F(ReflectionsTest, DirectZoneEdgeIsInside)
{
  for (double range : {5000.0, 4999.999}) {
    TConstruction section;
    TSectionBuilder b(section);
    b.Source({0, 0}, range);
    // Point 0 at distance 5000 exactly; point 1 just beyond it. No wall: nothing reflects.
    TSpectatorLine* line = b.Spectators({3000, 4000}, {23000, 4000});
    section.FElements.CalcReflections();
    const bool inside = range >= 5000;
    EXPECT_EQ(line->FPoints[0].InDirectZone, inside);
    EXPECT_EQ(ClassifyFieldPoint(line->FPoints[0]), inside ? TFieldClass::DirectZone : TFieldClass::NoReflection);
    EXPECT_FALSE(line->FPoints[1].InDirectZone);
    EXPECT_EQ(ClassifyFieldPoint(line->FPoints[1]), TFieldClass::NoReflection);
    EXPECT_FALSE(line->FPoints[1].Found);
    EXPECT_GT(line->FPoints[1].Delay, 1e17);
  }
}

TEST_F(ReflectionsTest, ReflectionExactlyAtASharedVertexIsRejected)
{
  // The ceiling of the 25 ms case, split where point 100 would reflect.
  TWallPolyLine* ceiling = Build.Wall({{-10000, 8500}, {6375, 8500}, {40000, 8500}});
  Build.Source({0, 0}, 1000);
  TSpectatorLine* line = LineThrough(12750);
  Calc();
  EXPECT_FALSE(At(line, 100).Found);
  EXPECT_EQ(ClassifyFieldPoint(At(line, 100)), TFieldClass::NoReflection);
  // Its neighbours reflect 39 units away from the vertex, on either side.
  EXPECT_TRUE(At(line, 99).Found);
  EXPECT_EQ(At(line, 99).Reflection, (TPoint{6336, 8500}));
  EXPECT_TRUE(At(line, 101).Found);
  EXPECT_EQ(At(line, 101).Reflection, (TPoint{6414, 8500}));
  EXPECT_EQ(ceiling->FSegmentUsed, (std::vector<bool>{true, true}));
}

TEST_F(ReflectionsTest, FloorsBlockButNeverReflect)
{
  // A floor in place of the ceiling reflects nothing.
  {
    TConstruction section;
    TSectionBuilder b(section);
    TPoglotWall* floor = b.Floor({{-10000, 8500}, {40000, 8500}});
    b.Source({0, 0}, 1000);
    TSpectatorLine* line = b.Spectators({5000, 0}, {20500, 0});
    section.FElements.CalcReflections();
    for (const TSpectatorPoint& p : line->FPoints) EXPECT_FALSE(p.Found);
    EXPECT_EQ(floor->FSegmentUsed, (std::vector<bool>{false}));
    EXPECT_TRUE(section.FReflectorsLargeEnough);
  }
  // A floor piece across the reflected path of point 100 (which meets y = 4000 at x = 9750)
  // hides the reflection; a spectator line there changes nothing.
  for (bool floorPiece : {true, false}) {
    TConstruction section;
    TSectionBuilder b(section);
    b.Wall({{-10000, 8500}, {40000, 8500}});
    b.Source({0, 0}, 1000);
    TSpectatorLine* line = b.Spectators({5000, 0}, {20500, 0});
    if (floorPiece)
      b.Floor({{9000, 4000}, {10500, 4000}});
    else
      b.Spectators({9000, 4000}, {10500, 4000});
    // Across the direct path too; only the floor hides the source.
    if (floorPiece)
      b.Floor({{20000, -1000}, {20000, 1000}});
    else
      b.Spectators({20000, -1000}, {20000, 1000});
    section.FElements.CalcReflections();
    EXPECT_EQ(line->FPoints[100].Found, !floorPiece);
    EXPECT_TRUE(line->FPoints[0].Found);
    EXPECT_EQ(line->FPoints[199].DirectVisible, !floorPiece);
    EXPECT_EQ(ClassifyFieldPoint(line->FPoints[199]), floorPiece ? TFieldClass::Obstructed : TFieldClass::Good);
    EXPECT_TRUE(line->FPoints[100].DirectVisible);
  }
}

TEST_F(ReflectionsTest, ClosedOutlinesAndCirclesBlockTheDirectSound)
{
  // Listener at (10000, 0), source at the origin: the direct path runs along the X axis.
  struct Case {
    const char* Name;
    bool Blocks;
  };
  const Case cases[] = {{"polygon, closing edge across", true}, {"polygon beside", false},
                        {"circle within radius", true}, {"circle beyond radius", false}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(cases[k].Name);
    TConstruction section;
    TSectionBuilder b(section);
    b.Source({0, 0}, 100);
    switch (k) {
    // A box around the source; only its closing edge, from (5000, -1000) back to
    // (5000, 1000), crosses the path.
    case 0: b.Polygon({{5000, 1000}, {-3000, 1000}, {-3000, -1000}, {5000, -1000}}); break;
    case 1: b.Polygon({{5000, 1000}, {6000, 2000}, {5000, 3000}}); break;
    case 2: b.Circle({5000, 500}, 501); break;
    case 3: b.Circle({5000, 700}, 600); break;
    }
    TSpectatorLine* line = b.Spectators({10000, 0}, {10000, 20000});
    section.FElements.CalcReflections();
    EXPECT_EQ(line->FPoints[0].DirectVisible, !cases[k].Blocks);
  }
}

TEST_F(ReflectionsTest, EqualPathsKeepTheEarlierWall)
{
  for (bool lowerFirst : {false, true}) {
    TConstruction section;
    TSectionBuilder b(section);
    const std::vector<TPoint> upper{{-10000, 8500}, {40000, 8500}}, lower{{-10000, -8500}, {40000, -8500}};
    TWallPolyLine* first = b.Wall(lowerFirst ? lower : upper);
    TWallPolyLine* second = b.Wall(lowerFirst ? upper : lower);
    b.Source({0, 0}, 1000);
    TSpectatorLine* line = b.Spectators({5000, 0}, {20500, 0});
    section.FElements.CalcReflections();
    EXPECT_EQ(line->FPoints[100].Reflection, (TPoint{6375, lowerFirst ? -8500 : 8500}));
    EXPECT_EQ(first->FSegmentUsed, (std::vector<bool>{true}));
    EXPECT_EQ(second->FSegmentUsed, (std::vector<bool>{false}));
  }
}

// A reflector's twin (a second trace, a line drawn twice in the drawing) never blocks its
// reflections, whatever kind or order it has; a wall that only continues the reflector
// blocks at the shared end as the reflector's own next segment would.
TEST_F(ReflectionsTest, TwinsOfAReflectorChangeNoResult)
{
  const std::vector<TPoint> ceiling{{-10000, 8500}, {40000, 8500}};
  auto calculate = [&](const std::vector<TPoint>& twin, bool floor, bool twinFirst) {
    auto section = std::make_unique<TConstruction>();
    TSectionBuilder b(*section);
    auto addTwin = [&] {
      if (twin.empty()) return;
      if (floor)
        b.Floor(twin);
      else
        b.Wall(twin);
    };
    if (twinFirst) addTwin();
    b.Wall(ceiling);
    if (!twinFirst) addTwin();
    b.Source({0, 0}, 1000);
    b.Spectators({5000, 0}, {20500, 0});
    section->FElements.CalcReflections();
    return section;
  };
  const auto alone = calculate({}, false, false);
  const auto& expected = static_cast<const TSpectatorLine*>(alone->FElements[2])->FPoints;
  ASSERT_EQ(ClassifyFieldPoint(expected[100]), TFieldClass::Good);
  struct Case {
    const char* Name;
    std::vector<TPoint> Twin;
    bool Floor;
  };
  const Case cases[] = {{"the same", ceiling, false},
                        {"backwards", {ceiling[1], ceiling[0]}, false},
                        {"a piece under point 100's reflection", {{5000, 8500}, {9000, 8500}}, false},
                        {"one unit above", {{-10000, 8501}, {40000, 8501}}, false},
                        {"as a floor", ceiling, true}};
  for (const Case& c : cases)
    for (const bool twinFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (twinFirst ? ", first" : ", after"));
      const auto section = calculate(c.Twin, c.Floor, twinFirst);
      const auto& got = static_cast<const TSpectatorLine*>(section->FElements[3])->FPoints;
      // A twin drawn backwards may round its reflection point the other way.
      for (std::size_t i = 0; i + 1 < got.size(); ++i) {
        ASSERT_EQ(ClassifyFieldPoint(got[i]), ClassifyFieldPoint(expected[i])) << i;
        ASSERT_NEAR(got[i].Delay, expected[i].Delay, 0.01) << i;
        ASSERT_LE(ManhattanDistance(got[i].Reflection, expected[i].Reflection), 1) << i;
      }
    }
  // The ceiling in two walls meeting where point 100 reflects: that point has none.
  TConstruction split;
  TSectionBuilder b(split);
  b.Wall({{-10000, 8500}, {6375, 8500}});
  b.Wall({{6375, 8500}, {40000, 8500}});
  b.Source({0, 0}, 1000);
  TSpectatorLine* line = b.Spectators({5000, 0}, {20500, 0});
  split.FElements.CalcReflections();
  EXPECT_FALSE(line->FPoints[100].Found);
  EXPECT_TRUE(line->FPoints[99].Found);
}

// The example hall with every wall and floor drawn a second time, backwards: the same
// colours at every point.
TEST(ReflectionsWithTwins, TheExampleHallDrawnTwice)
{
  useGraphicSections();
  TMaterialBase base;
  const auto room = loadProject(SONVELA_SOURCE_DIR "/resources/examples/hall.snv", base);
  auto& sections = dynamic_cast<TConstructionList&>(*room->FSections);
  TConstruction& hall = *sections[0];
  hall.FElements.CalcReflections();
  std::vector<TSpectatorPoint> before;
  std::vector<const TSpectatorLine*> lines;
  for (const TElement* e : hall.FElements.Items())
    if (auto* line = dynamic_cast<const TSpectatorLine*>(e); line && line->FCalculated) {
      lines.push_back(line);
      before.insert(before.end(), line->FPoints.begin(), line->FPoints.end() - 1);
    }
  ASSERT_FALSE(before.empty());
  std::vector<const TWallPolyLine*> walls;
  for (const TElement* e : hall.FElements.Items())
    if (auto* wall = dynamic_cast<const TWallPolyLine*>(e)) walls.push_back(wall);
  TSectionBuilder b(hall);
  for (const TWallPolyLine* wall : walls) {
    std::vector<TPoint> nodes;
    for (std::int32_t i = wall->NodeCount(); i-- > 0;) nodes.push_back(wall->NodePoint(i));
    if (dynamic_cast<const TPoglotWall*>(wall))
      b.Floor(nodes);
    else
      b.Wall(nodes);
  }
  hall.FElements.CalcReflections();
  std::size_t k = 0;
  int green = 0;
  for (const TSpectatorLine* line : lines)
    for (int i = 0; i < SpectatorPointCount - 1; ++i, ++k) {
      const TSpectatorPoint& p = line->FPoints[static_cast<std::size_t>(i)];
      ASSERT_EQ(ClassifyFieldPoint(p), ClassifyFieldPoint(before[k])) << k;
      ASSERT_EQ(p.Delay, before[k].Delay) << k;
      green += ClassifyFieldPoint(p) == TFieldClass::Good;
    }
  EXPECT_GT(green, 100);
}

TEST(ReflectionIndex, LiesAlongTwinsButNotNeighbours)
{
  const TPoint a{0, 0}, b{10000, 0};
  struct Case {
    const char* Name;
    TPoint C, D;
    bool Along;
  };
  const Case cases[] = {{"the same", {0, 0}, {10000, 0}, true},
                        {"backwards", {10000, 0}, {0, 0}, true},
                        {"a piece", {2000, 0}, {3000, 0}, true},
                        {"longer both ways", {-5000, 0}, {20000, 0}, true},
                        {"two units off, overlapping", {9000, 2}, {15000, -2}, true},
                        {"continues at the end", {10000, 0}, {20000, 0}, false},
                        {"beyond the end", {10001, 0}, {20000, 0}, false},
                        {"three units beside", {0, 3}, {10000, 3}, false},
                        {"a point on it", {5000, 0}, {5000, 0}, false},
                        {"turned", {0, 0}, {10000, 100}, false}};
  for (const Case& c : cases) EXPECT_EQ(reflection::LiesAlong(c.C, c.D, a, b), c.Along) << c.Name;
  // A sloped wall and a piece of it, both ends rounded to whole units.
  EXPECT_TRUE(reflection::LiesAlong({3000, 1000}, {6000, 2000}, {0, 0}, {10000, 3333}));
  EXPECT_FALSE(reflection::LiesAlong({0, 0}, {10000, 0}, {5000, 5000}, {5000, 5000})) << "no reflector";
  // Far out, where the products leave 64 bits.
  const std::int32_t m = 2'000'000'000;
  EXPECT_TRUE(reflection::LiesAlong({-m, -m}, {m, m}, {-m + 10, -m + 10}, {m - 10, m - 10}));
}

TEST_F(ReflectionsTest, ReflectorsShorterThanTwoMetres)
{
  // Points reflect off the ceiling between x = 2500 and 10250.
  struct Case {
    std::vector<TPoint> Ceiling;
    bool LargeEnough;
  };
  const Case cases[] = {
    // A 1999-unit panel far from every reflection does not count.
    {{{-10000, 8500}, {20000, 8500}, {21999, 8500}, {40000, 8500}}, true},
    {{{-10000, 8500}, {6000, 8500}, {7999, 8500}, {40000, 8500}}, false},
    {{{-10000, 8500}, {6000, 8500}, {8000, 8500}, {40000, 8500}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ceiling[2].X);
    TConstruction section;
    TSectionBuilder b(section);
    TWallPolyLine* ceiling = b.Wall(c.Ceiling);
    b.Source({0, 0}, 1000);
    b.Spectators({5000, 0}, {20500, 0});
    section.FElements.CalcReflections();
    EXPECT_EQ(section.FReflectorsLargeEnough, c.LargeEnough);
    EXPECT_EQ(ceiling->FSegmentUsed[1], c.Ceiling[1].X == 6000);
    EXPECT_EQ(ceiling->UsedSegmentsLongEnough(2.0), c.LargeEnough);
  }
}

TEST_F(ReflectionsTest, WithoutSourceOrLineNothingIsComputed)
{
  TWallPolyLine* ceiling = Build.Wall({{-10000, 8500}, {6000, 8500}, {7999, 8500}, {40000, 8500}});
  TSpectatorLine* line = LineThrough(12750);
  EXPECT_FALSE(Section.CanCalculate());
  EXPECT_FALSE(Section.FReflectorsLargeEnough);
  Calc();
  EXPECT_FALSE(line->FCalculated);
  EXPECT_TRUE(Section.FReflectorsLargeEnough);
  EXPECT_EQ(ceiling->FSegmentUsed, (std::vector<bool>{false, false, false}));

  // With a source the short panel carries reflections; the source deleted, the results of
  // that calculation stay, while the marks and the flag start afresh.
  Build.Source({0, 0}, 1000);
  Calc();
  ASSERT_TRUE(line->FCalculated);
  EXPECT_FALSE(Section.FReflectorsLargeEnough);
  const TSpectatorPoint before = At(line, 100);
  Section.FElements.Delete(Section.FElements.IndexOf(Section.FElements.FSound));
  EXPECT_EQ(Section.FElements.FSound, nullptr);
  EXPECT_FALSE(Section.CanCalculate());
  Calc();
  EXPECT_TRUE(line->FCalculated);
  EXPECT_EQ(At(line, 100).Delay, before.Delay);
  EXPECT_EQ(At(line, 100).Reflection, before.Reflection);
  EXPECT_TRUE(Section.FReflectorsLargeEnough);
}

TEST_F(ReflectionsTest, SourceWithoutReferenceAndDegenerateElements)
{
  // A record before version 7 keeps the source out of FSound; the calculation still uses it.
  Build.Wall({{-10000, 8500}, {-5000, 8500}, {-5000, 8500}, {40000, 8500}});  // a zero-length segment
  Build.Source({0, 0}, 1000, false);
  TSpectatorLine* line = LineThrough(12750);
  // A spectator line with a single node (a record may hold one) is not computed.
  auto* broken = Build.Line<TSpectatorLine>({{100, 100}});
  EXPECT_TRUE(Section.CanCalculate());
  Calc();
  EXPECT_TRUE(line->FCalculated);
  EXPECT_EQ(At(line, 100).Delay, 25.0);
  EXPECT_FALSE(broken->FCalculated);
}

TEST_F(ReflectionsTest, NearestPointIndex)
{
  Build.Source({0, -5000});
  TSpectatorLine* line = Build.Spectators({0, 0}, {20000, 0});  // points every 100 units
  Calc();
  struct Case {
    TPoint Q;
    std::int32_t Index;
  };
  const Case cases[] = {
    {{3720, 900}, 37}, {{3750, 0}, 37} /* a tie keeps the lower index */, {{-5000, 0}, 0},
    {{19990, 0}, 199} /* point 200 is never chosen */, {{50000, 50000}, 199},
  };
  for (const Case& c : cases) EXPECT_EQ(line->NearestPointIndex(c.Q), c.Index) << c.Q.X;
}

TEST_F(ReflectionsTest, PaintFieldDrawsTwoHundredPiecesInTheirColours)
{
  Build.Wall({{-10000, 8500}, {40000, 8500}});
  Build.Source({0, 0}, 5300);
  TSpectatorLine* line = LineThrough(12750);
  Build.Floor({{19000, -1000}, {19000, 1000}});  // hides the source from the far end
  TSpectatorLine* uncalculated = Build.Spectators({0, 3000}, {1000, 3000});

  TFakeView view;
  Calc();
  uncalculated->FCalculated = false;  // as if added after the calculation
  view.Recorder.Pen.Mode = TPenMode::Copy;
  view.Recorder.Pen.Style = TPenStyle::Dash;
  Section.PaintFields(view);
  const auto lines = view.Recorder.OfKind("Line");
  ASSERT_EQ(lines.size(), 200u);
  ASSERT_EQ(view.Recorder.Ops.size(), 200u);
  for (std::size_t i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    const TSpectatorPoint& p = line->FPoints[i];
    EXPECT_EQ(lines[i].Pen.Width, 3);
    EXPECT_EQ(lines[i].Pen.Style, TPenStyle::Dash);  // left as the painters before left it
    EXPECT_EQ(lines[i].Pen.Color, FieldClassColor(ClassifyFieldPointByDelay(p)));
    EXPECT_EQ(lines[i].Points[0], view.PointToPixel(RealToPoint(p.Pos)));
    EXPECT_EQ(lines[i].Points[1], view.PointToPixel(RealToPoint(line->FPoints[i + 1].Pos)));
  }
  // Every colour of the line's rule appears: blue near the source, yellow, green, fuchsia.
  EXPECT_EQ(lines[0].Pen.Color, clBlue);
  EXPECT_EQ(lines[99].Pen.Color, clYellow);
  EXPECT_EQ(lines[100].Pen.Color, clGreen);
  EXPECT_EQ(lines[199].Pen.Color, clFuchsia);

  // With a view, the calculation paints each line as soon as it is computed.
  TFakeView live;
  Section.FElements.CalcReflections(&live);
  EXPECT_EQ(live.Recorder.OfKind("Line").size(), 400u);
}

// ---- the search's spatial helpers against plain scans ----

// Random segments (on a coarse or a fine step, long, short, axis-parallel or of zero length)
// and paths from anywhere or from 23 to 27 units beside a segment's end or side, so that the
// end tolerance decides many answers. The grid must answer as a scan of every segment.
TEST(ReflectionIndex, GridAnswersAsEverySegmentWould)
{
  std::mt19937 rng(7);
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int meets = 0, misses = 0;
  for (int set = 0; set < 200; ++set) {
    SCOPED_TRACE(set);
    const int step = std::vector<int>{1, 50, 500}[static_cast<std::size_t>(below(3))];
    const int span = std::vector<int>{2000, 40000, 400000}[static_cast<std::size_t>(below(3))];
    auto coord = [&] { return below(span / step + 1) * step - span / 2; };
    std::vector<reflection::TBoxedSegment> segments;
    std::vector<std::uint8_t> roles;
    reflection::TSegmentGrid grid;
    const int n = 1 + below(set % 4 == 0 ? 400 : 40);
    for (int k = 0; k < n; ++k) {
      const TPoint a{coord(), coord()};
      TPoint b;
      switch (below(5)) {
      case 0: b = a; break;
      case 1: b = {a.X, coord()}; break;
      case 2: b = {coord(), a.Y}; break;
      case 3: b = {a.X + below(401) - 200, a.Y + below(401) - 200}; break;
      default: b = {coord(), coord()}; break;
      }
      segments.push_back(reflection::Boxed(a, b, nullptr, k));
      roles.push_back(static_cast<std::uint8_t>(1 + below(3)));
      EXPECT_EQ(grid.Add(segments.back(), roles.back()), k);
    }
    grid.Build();
    auto beside = [&] {
      const reflection::TBoxedSegment& s = segments[static_cast<std::size_t>(below(n))];
      const double t = below(3) == 0 ? below(2) : below(1001) / 1000.0;
      const double angle = below(3600) * std::numbers::pi / 1800;
      const double d = 23 + below(41) / 10.0;
      return TPoint{static_cast<std::int32_t>(std::lround(s.A.X + t * (s.B.X - s.A.X) + d * std::cos(angle))),
                    static_cast<std::int32_t>(std::lround(s.A.Y + t * (s.B.Y - s.A.Y) + d * std::sin(angle)))};
    };
    for (int q = 0; q < 300; ++q) {
      const TPoint from = below(2) ? beside() : TPoint{coord(), coord()};
      const TPoint to = below(2) ? beside() : TPoint{coord(), coord()};
      using reflection::TSegmentGrid;
      const std::uint8_t role = below(2) ? TSegmentGrid::BlocksDirect : TSegmentGrid::BlocksReflected;
      const int skip = below(4) == 0 ? below(n) : -1;
      bool expected = false;
      for (int k = 0; k < n && !expected; ++k) {
        const auto& s = segments[static_cast<std::size_t>(k)];
        TPoint r;
        expected = (roles[static_cast<std::size_t>(k)] & role) && k != skip && SegmentsIntersect(from, to, s.A, s.B, r);
      }
      ASSERT_EQ(grid.AnyMeets(from, to, role, skip), expected)
          << "path (" << from.X << ", " << from.Y << ")-(" << to.X << ", " << to.Y << ")";
      (expected ? meets : misses)++;
    }
  }
  EXPECT_GT(meets, 10000);
  EXPECT_GT(misses, 10000);
}

// The fan test may drop a mirror segment only when no rounded point of the line reaches it
// through the image. Segments lie around the fan's edges, a few units in or out; lines up to
// the bound of the flat scans, where single precision moves the points off their line.
TEST(ReflectionIndex, FanKeepsEveryMirrorSomePointCanUse)
{
  std::mt19937 rng(11);
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int dropped = 0, usable = 0;
  for (int c = 0; c < 4000; ++c) {
    SCOPED_TRACE(c);
    const std::int32_t scale = std::vector<std::int32_t>{1, 100, 4000}[static_cast<std::size_t>(below(3))];
    auto point = [&] { return TPoint{(below(60001) - 30000) * scale, (below(60001) - 30000) * scale}; };
    const TPoint image = point(), a = point(), b = below(10) == 0 ? a : point();
    // A point on an edge of the fan (from the image through a or b, or along the line),
    // moved a little off it.
    auto nearEdge = [&] {
      const int edge = below(3);
      const TPoint from = edge == 2 ? a : image, to = edge == 0 ? a : b;
      const double u = edge == 2 ? below(1001) / 1000.0 : 0.2 + below(1301) / 1000.0;
      const double dx = to.X - double(from.X), dy = to.Y - double(from.Y);
      const double length = std::max(1.0, std::hypot(dx, dy));
      const double off = below(121) - 60;
      return TPoint{static_cast<std::int32_t>(std::lround(from.X + u * dx - off * dy / length)),
                    static_cast<std::int32_t>(std::lround(from.Y + u * dy + off * dx / length))};
    };
    std::vector<TPoint> points;
    double spread = 0;
    for (int i = 0; i < 200; ++i) {
      const long double t = i / 200.0;
      const TRealPoint pos{static_cast<float>(b.X * t + (1 - t) * a.X), static_cast<float>(b.Y * t + (1 - t) * a.Y)};
      points.push_back(RealToPoint(pos));
      spread = std::max({spread, std::fabs(points.back().X - (a.X + (double(b.X) - a.X) * (i / 200.0))),
                         std::fabs(points.back().Y - (a.Y + (double(b.Y) - a.Y) * (i / 200.0)))});
    }
    TPoint sa = nearEdge();
    TPoint sb = below(2) ? nearEdge() : TPoint{sa.X + below(2001) - 1000, sa.Y + below(2001) - 1000};
    if (a != b && below(3) == 0) {
      // A segment along the line on its far side from the image, just within the tolerance
      // of the point that strays farthest towards it, and so beyond it from the exact line.
      const double lx = double(b.X) - a.X, ly = double(b.Y) - a.Y, length = std::hypot(lx, ly);
      double nx = -ly / length, ny = lx / length;
      if (nx * (double(image.X) - a.X) + ny * (double(image.Y) - a.Y) > 0) {
        nx = -nx;
        ny = -ny;
      }
      std::size_t far = 0;
      double stray = -1e300;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = double(i) / 200;
        const double d = (points[i].X - (a.X + lx * t)) * nx + (points[i].Y - (a.Y + ly * t)) * ny;
        if (d > stray) {
          stray = d;
          far = i;
        }
      }
      const double t = double(far) / 200;
      const double cx = a.X + lx * t + nx * (24 + stray), cy = a.Y + ly * t + ny * (24 + stray);
      const double ux = 300 * lx / length, uy = 300 * ly / length;
      sa = {static_cast<std::int32_t>(std::lround(cx - ux)), static_cast<std::int32_t>(std::lround(cy - uy))};
      sb = {static_cast<std::int32_t>(std::lround(cx + ux)), static_cast<std::int32_t>(std::lround(cy + uy))};
    }
    const reflection::TBoxedSegment segment = reflection::Boxed(sa, sb, nullptr, 0);

    bool reached = false;
    for (const TPoint p : points) {
      TPoint r;
      reached = reached || SegmentsIntersect(sa, sb, p, image, r);
    }
    const bool kept = reflection::FanMayMeet(image, a, b, spread, segment);
    if (reached) {
      ASSERT_TRUE(kept) << "segment (" << sa.X << ", " << sa.Y << ")-(" << sb.X << ", " << sb.Y << ")";
    }
    dropped += !kept;
    usable += reached;
  }
  EXPECT_GT(dropped, 500);
  EXPECT_GT(usable, 1000);
}

// ---- the optimised search against the plain rules ----

::testing::AssertionResult sameResults(const TConstruction& section, const testing::TReferenceResult& expected)
{
  std::size_t lineAt = 0, wallAt = 0;
  for (const TElement* e : section.FElements.Items()) {
    if (auto* wall = dynamic_cast<const TWallPolyLine*>(e)) {
      if (wall->FSegmentUsed != expected.SegmentUsed.at(wallAt))
        return ::testing::AssertionFailure() << "segment marks of wall line " << wallAt;
      ++wallAt;
    }
    auto* line = dynamic_cast<const TSpectatorLine*>(e);
    if (!line || !line->FCalculated) continue;
    if (lineAt >= expected.Lines.size() || expected.Lines[lineAt].Line != line)
      return ::testing::AssertionFailure() << "unexpected calculated line " << lineAt;
    for (std::size_t i = 0; i < line->FPoints.size(); ++i) {
      const TSpectatorPoint &a = line->FPoints[i], &b = expected.Lines[lineAt].Points[i];
      const bool same = std::bit_cast<std::uint64_t>(a.Pos) == std::bit_cast<std::uint64_t>(b.Pos) &&
                        std::bit_cast<std::uint64_t>(a.Delay) == std::bit_cast<std::uint64_t>(b.Delay) &&
                        a.InDirectZone == b.InDirectZone && a.DirectVisible == b.DirectVisible &&
                        a.Found == b.Found && a.Reflection == b.Reflection &&
                        a.ReflectorElement == b.ReflectorElement && a.ReflectorSegment == b.ReflectorSegment;
      if (!same)
        return ::testing::AssertionFailure()
               << "line " << lineAt << " point " << i << ": delay " << a.Delay << " vs " << b.Delay << ", found "
               << a.Found << " vs " << b.Found << ", reflection (" << a.Reflection.X << ", " << a.Reflection.Y
               << ") vs (" << b.Reflection.X << ", " << b.Reflection.Y << ")";
    }
    ++lineAt;
  }
  if (lineAt != expected.Lines.size()) return ::testing::AssertionFailure() << "calculated lines " << lineAt;
  if (section.FReflectorsLargeEnough != expected.ReflectorsLargeEnough)
    return ::testing::AssertionFailure() << "reflector flag";
  return ::testing::AssertionSuccess();
}

TEST(ReflectionsAgainstReference, RandomSections)
{
  int found = 0, blocked = 0, obstructed = 0, lines = 0;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    TConstruction section;
    testing::buildRandomSection(section, seed);
    const auto expected = testing::referenceReflections(section);
    section.FElements.CalcReflections();
    ASSERT_TRUE(sameResults(section, expected));
    for (const auto& line : expected.Lines) {
      ++lines;
      for (int i = 0; i < 200; ++i) {
        found += line.Points[i].Found;
        blocked += !line.Points[i].Found;
        obstructed += !line.Points[i].DirectVisible;
      }
    }
  }
  // The sections exercise every outcome.
  EXPECT_GT(lines, 500);
  EXPECT_GT(found, 20000);
  EXPECT_GT(blocked, 50000);
  EXPECT_GT(obstructed, 30000);
}

TEST(ReflectionsAgainstReference, PiledSectionsUpToTheBound)
{
  // Four random sections in one: walls crowd and cross, and segments share the grid's cells.
  // Every third pile is scaled up to near the bound of the flat scans, where the points of a
  // line stray from it in single precision.
  int fast = 0;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    TConstruction section;
    for (std::uint32_t k = 0; k < 4; ++k)
      testing::buildRandomSection(section, 1000 + seed * 4 + k, seed % 3 ? 1 : 2000);
    bool within = true;
    for (const TNode* n : section.FNodes.Items())
      within = within && std::max(std::abs(n->FPoint.X), std::abs(n->FPoint.Y)) <= reflection::FastBound;
    fast += within;
    const auto expected = testing::referenceReflections(section);
    section.FElements.CalcReflections();
    ASSERT_TRUE(sameResults(section, expected));
  }
  EXPECT_GT(fast, 25);
}

TEST(ReflectionsAgainstReference, LineJustBehindAWallNearTheBound)
{
  // A spectator line 28 units behind a wall (on the image's side), near the bound of the
  // flat scans: single precision moves some points within the end tolerance of the wall,
  // which then "reflects" at the point itself; the others stay beyond it.
  int touching = 0;
  for (std::int32_t offset : {17, 18, 19, 20, 21}) {
    SCOPED_TRACE(offset);
    const std::int32_t base = 120000000;
    TConstruction section;
    TSectionBuilder b(section);
    b.Wall({{base, base}, {base + 30000, base + 30000}});
    b.Source({base + 10000, base + 20000});
    b.Spectators({base + 3000 + offset, base + 3000 - offset}, {base + 27000 + offset, base + 27000 - offset});
    const auto expected = testing::referenceReflections(section);
    section.FElements.CalcReflections();
    EXPECT_TRUE(sameResults(section, expected));
    for (const TSpectatorPoint& p : expected.Lines.at(0).Points) {
      if (!p.Found) continue;
      ++touching;
      EXPECT_EQ(p.Reflection, RealToPoint(p.Pos));
    }
  }
  EXPECT_GT(touching, 0);
}

TEST(ReflectionsAgainstReference, HugeSectionsAndTheGeneratedHall)
{
  // Coordinates beyond the bound of the flat scans take the literal way; results and
  // errors must still be those of the rules.
  int failures = 0;
  auto check = [&](TConstruction& section) {
    std::optional<testing::TReferenceResult> expected;
    try {
      expected = testing::referenceReflections(section);
    } catch (const ERangeError&) {
      ++failures;
      EXPECT_THROW(section.FElements.CalcReflections(), ERangeError);
      return;
    }
    section.FElements.CalcReflections();
    EXPECT_TRUE(sameResults(section, *expected));
  };
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    TConstruction section;
    testing::buildRandomSection(section, seed, seed % 2 ? 20000 : 30000);
    check(section);
  }
  {
    // The source's mirror image in the wall lies outside 32 bits.
    TConstruction section;
    TSectionBuilder b(section);
    b.Wall({{-2000000000, -1000}, {-2000000000, 1000}});
    b.Source({1000000000, 0});
    b.Spectators({0, 5000}, {1000, 5000});
    check(section);
  }
  {
    // The far end of the line rounds to 2^31 in single precision.
    TConstruction section;
    TSectionBuilder b(section);
    b.Source({0, 0});
    b.Spectators({2147483000, 0}, {2147483647, 0});
    check(section);
  }
  EXPECT_EQ(failures, 2);

  TConstruction hall;
  testing::buildHall(hall, 3, 120);
  const auto expected = testing::referenceReflections(hall);
  hall.FElements.CalcReflections();
  EXPECT_TRUE(sameResults(hall, expected));
}

} // namespace
} // namespace sonvela
