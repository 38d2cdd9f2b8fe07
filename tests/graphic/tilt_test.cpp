// The reflector tilt finder: counts of a hand-checked hall at a few angles, the tie rules of
// the best angle, usable and unusable angles, the angle list, rounding of the turn, and that
// a sweep leaves the section as it was.
#include "graphic/tilt.h"

#include "core/errors.h"
#include "graphic/construction.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"
#include "section_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sonvela {
namespace {

using testing::TSectionBuilder;

// Source at the origin, a seat line along y = 0 from 20 m to 40 m (point i at x = 20000 +
// 100 i), a radius of direct sound of 25 m, and a horizontal panel 4 m long at 5 m height
// centred over x = 15 m. The mirror image of the source in the panel's line is (0, 10000), so
// point x reflects at x / 2: points 26000..34000 (i = 60..140, the ends on the panel's nodes)
// and, by the end tolerance, i = 59 and 141, whose paths pass 18 units from a node (i = 58
// and 142: 36), 83 points with a delay of at most (sqrt(34100^2 + 10000^2) - 34100) / 340 =
// 4.2 ms. Points 0..50 lie within 25 m (blue); the other 66 have no reflection (red). A second seat
// line behind an absorbing screen at x = -5 m sees no direct sound at all: 200 fuchsia points.
struct THandHall {
  TConstruction Section;
  TWallPolyLine* Panel = nullptr;
  TPoglotWall* Screen = nullptr;
  int PanelIndex = -1;

  THandHall()
  {
    TCurrentConstructionGuard current(&Section);
    TSectionBuilder b(Section);
    b.Source({0, 0}, 25000);
    b.Spectators({20000, 0}, {40000, 0});
    Panel = b.Wall({{13000, 5000}, {17000, 5000}});
    Screen = b.Floor({{-5000, -5000}, {-5000, 5000}});
    b.Spectators({-20000, -3000}, {-10000, -3000});
    PanelIndex = Section.FElements.IndexOf(Panel);
    Section.FParametrs.FRegion = {-30000, -10000, 50000, 20000};
  }
};

TEST(TiltFinder, CountsOfTheHandCheckedHall)
{
  THandHall hall;
  TCurrentConstructionGuard current(&hall.Section);
  const TTiltSweep sweep = sweepTilt(hall.Section, hall.PanelIndex, {true, 0}, {-90, 0, 90, 180});
  ASSERT_EQ(sweep.Angles.size(), 4u);
  struct Case {
    double Angle;
    TTiltCounts Counts;
  };
  // Upright (+-90) the panel stands beside the source's side of the seats: no point reflects.
  // Turned by 180 it lies where it lay, its nodes swapped.
  const Case cases[] = {
    {-90, {0, 0, 149, 51, 200}},
    {0, {83, 0, 66, 51, 200}},
    {90, {0, 0, 149, 51, 200}},
    {180, {83, 0, 66, 51, 200}},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].Angle);
    EXPECT_EQ(sweep.Angles[i].Angle, cases[i].Angle);
    EXPECT_EQ(sweep.Angles[i].Counts, cases[i].Counts);
    EXPECT_TRUE(sweep.Angles[i].Usable);
  }
  // 0 and 180 tie on every count; the smaller angle wins.
  ASSERT_TRUE(sweep.Best);
  EXPECT_EQ(sweep.Angles[*sweep.Best].Angle, 0);

  // A panel turned a little keeps reflecting into the line, and the counts of the sweep are
  // those of the section with the panel turned for real.
  const TTiltSweep small = sweepTilt(hall.Section, hall.PanelIndex, {true, 0}, {-4.5});
  applyTilt(hall.Section, hall.PanelIndex, {true, 0}, -4.5);
  hall.Section.FElements.CalcReflections();
  EXPECT_EQ(small.Angles[0].Counts, countFieldClasses(hall.Section));
  EXPECT_GT(small.Angles[0].Counts.Green, 0);
}

TEST(TiltFinder, UnusableAngles)
{
  // The region ends at 6 m height: the upright panel (3..7 m) leaves it.
  {
    THandHall hall;
    TCurrentConstructionGuard current(&hall.Section);
    hall.Section.FParametrs.FRegion.Bottom = 6000;
    const TTiltSweep sweep = sweepTilt(hall.Section, hall.PanelIndex, {true, 0}, {-90, -10, 0, 10, 90});
    const bool usable[] = {false, true, true, true, false};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(sweep.Angles[i].Usable, usable[i]) << sweep.Angles[i].Angle;
    // Unusable angles are still counted, for the chart.
    EXPECT_EQ(sweep.Angles[0].Counts.Red, 149);
  }
  // An absorbing ceiling at 6.5 m: the panel crosses it once turned far enough (its half
  // length of 2 m reaches 1.5 m up at 48.6 degrees).
  {
    THandHall hall;
    TCurrentConstructionGuard current(&hall.Section);
    TSectionBuilder(hall.Section).Floor({{0, 6500}, {40000, 6500}});
    const TTiltSweep sweep = sweepTilt(hall.Section, hall.PanelIndex, {true, 0}, {-60, -45, 0, 45, 60, 180});
    const bool usable[] = {false, true, true, true, false, true};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(sweep.Angles[i].Usable, usable[i]) << sweep.Angles[i].Angle;
  }
  // A panel hinged on a wall at its pivot node may turn about it; the far end, turned into
  // another wall, may not.
  {
    THandHall hall;
    TCurrentConstructionGuard current(&hall.Section);
    TSectionBuilder b(hall.Section);
    b.Floor({{13000, 4000}, {13000, 8000}});
    b.Floor({{13500, 5500}, {15500, 5500}});
    const TTiltSweep sweep = sweepTilt(hall.Section, hall.PanelIndex, {false, 0}, {-20, 0, 5, 20});
    const bool usable[] = {true, true, true, false};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sweep.Angles[i].Usable, usable[i]) << sweep.Angles[i].Angle;
  }
  // The drawing as it stands is usable even where it already crosses a wall.
  {
    THandHall hall;
    TCurrentConstructionGuard current(&hall.Section);
    TSectionBuilder(hall.Section).Floor({{15000, 4000}, {15000, 6000}});
    const TTiltSweep sweep = sweepTilt(hall.Section, hall.PanelIndex, {false, 0}, {-1, 0, 1});
    EXPECT_FALSE(sweep.Angles[0].Usable);
    EXPECT_TRUE(sweep.Angles[1].Usable);
    EXPECT_FALSE(sweep.Angles[2].Usable);
    EXPECT_EQ(sweep.Best, 1u);
  }
}

TEST(TiltFinder, BestAngleTieRules)
{
  auto angle = [](double a, int green, int red, bool usable = true) {
    TTiltAngle t;
    t.Angle = a;
    t.Counts.Green = green;
    t.Counts.Red = red;
    t.Counts.Yellow = 7;  // yellow, blue and fuchsia decide nothing
    t.Usable = usable;
    return t;
  };
  struct Case {
    const char* What;
    std::vector<TTiltAngle> Angles;
    std::optional<std::size_t> Best;
  };
  const Case cases[] = {
    {"most green", {angle(-5, 10, 0), angle(0, 12, 50), angle(5, 11, 0)}, 1},
    {"then fewest red", {angle(-5, 12, 3), angle(0, 12, 4), angle(5, 12, 2)}, 2},
    {"then smallest |angle|", {angle(-3, 12, 2), angle(1.5, 12, 2), angle(2, 12, 2)}, 1},
    {"then the negative", {angle(-2, 12, 2), angle(2, 12, 2)}, 0},
    {"negative after positive in the list", {angle(2, 12, 2), angle(-2, 12, 2)}, 1},
    {"unusable never", {angle(-1, 90, 0, false), angle(0, 12, 2), angle(1, 12, 2)}, 1},
    {"none usable", {angle(-1, 90, 0, false), angle(1, 12, 2, false)}, std::nullopt},
    {"empty", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(bestTiltAngle(c.Angles), c.Best) << c.What;
}

TEST(TiltFinder, AngleLists)
{
  std::string refusal;
  const std::vector<double> standard = tiltAngles(-30, 30, 0.5, refusal);
  EXPECT_TRUE(refusal.empty());
  ASSERT_EQ(standard.size(), 121u);
  EXPECT_EQ(standard.front(), -30);
  EXPECT_EQ(standard[60], 0);
  EXPECT_FALSE(std::signbit(standard[60]));
  EXPECT_EQ(standard.back(), 30);
  // Decimal steps reach the end they name.
  EXPECT_EQ(tiltAngles(0, 0.3, 0.1, refusal), (std::vector<double>{0, 0.1, 0.2, 0.3}));
  EXPECT_EQ(tiltAngles(0, 1, 0.3, refusal), (std::vector<double>{0, 0.3, 0.6, 0.9}));
  EXPECT_EQ(tiltAngles(5, 5, 1, refusal), (std::vector<double>{5}));
  EXPECT_EQ(tiltAngles(-179.82, 179.82, 0.36, refusal).size(), 1000u) << refusal;

  struct Refused {
    double From, To, Step;
    const char* Message;
  };
  const Refused refused[] = {
    {10, -10, 1, strings::TiltBadRange},
    {-10, 10, 0, strings::TiltBadStep},
    {-10, 10, -1, strings::TiltBadStep},
    {-10, 10, std::nan(""), strings::TiltBadStep},
    {-181, 10, 1, strings::TiltBadAngle},
    {std::nan(""), 10, 1, strings::TiltBadAngle},
    {-180, 180, 0.1, "Слишком много углов (не более 1000): 3601"},
    {-180, 180, 0.36, "Слишком много углов (не более 1000): 1001"},
  };
  for (const Refused& r : refused) {
    EXPECT_TRUE(tiltAngles(r.From, r.To, r.Step, refusal).empty());
    EXPECT_EQ(refusal, r.Message) << r.From << " " << r.To << " " << r.Step;
  }
}

TEST(TiltFinder, TurnRoundsHalvesToEven)
{
  EXPECT_EQ(rotateAbout({0, 0}, {1.25, 0}, 180), (TPoint{2, 0}));  // 2.5
  EXPECT_EQ(rotateAbout({0, 0}, {1.75, 0}, 180), (TPoint{4, 0}));  // 3.5
  EXPECT_EQ(rotateAbout({1000, 0}, {0, 0}, 90), (TPoint{0, 1000}));  // counter-clockwise, Y up
  EXPECT_EQ(rotateAbout({1000, 0}, {0, 0}, -90), (TPoint{0, -1000}));
  EXPECT_EQ(rotateAbout({123, -7}, {0.5, 0.5}, 0), (TPoint{123, -7}));
  EXPECT_THROW(rotateAbout({2000000000, 0}, {-2000000000, 0}, 180), ERangeError);
}

TEST(TiltFinder, RefusalsAndTheSectionLeftAsItWas)
{
  THandHall hall;
  TCurrentConstructionGuard current(&hall.Section);
  EXPECT_EQ(tiltRefusal(hall.Section, 99, {}), "В разрезе нет элемента с номером 99");
  EXPECT_EQ(tiltRefusal(hall.Section, 1, {}), "Элемент 1 не является отражающей стеной или потолком");
  EXPECT_EQ(tiltRefusal(hall.Section, hall.Section.FElements.IndexOf(hall.Screen), {}),
            "Элемент 3 не является отражающей стеной или потолком");
  EXPECT_EQ(tiltRefusal(hall.Section, hall.PanelIndex, {false, 2}), "У элемента нет узла с номером 2");
  EXPECT_EQ(tiltRefusal(hall.Section, hall.PanelIndex, {true, 2}), "");
  EXPECT_THROW(sweepTilt(hall.Section, 0, {}, {0}), EError);

  hall.Section.FElements.CalcReflections();
  const TTiltCounts before = countFieldClasses(hall.Section);
  hall.Section.FParametrs.SetModified(true);
  hall.Section.FParametrs.FSizesModified = false;
  int calls = 0;
  const TTiltSweep cancelled = sweepTilt(hall.Section, hall.PanelIndex, {}, {-90, 0, 90},
                                         [&](int done, int total) {
                                           EXPECT_EQ(total, 3);
                                           EXPECT_EQ(done, ++calls);
                                           return done < 2;
                                         });
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_EQ(cancelled.Angles.size(), 2u);
  EXPECT_FALSE(cancelled.Best);
  EXPECT_EQ(hall.Panel->NodePoint(0), (TPoint{13000, 5000}));
  EXPECT_EQ(hall.Panel->NodePoint(1), (TPoint{17000, 5000}));
  EXPECT_EQ(countFieldClasses(hall.Section), before);
  EXPECT_TRUE(hall.Section.FParametrs.FModified);
  EXPECT_FALSE(hall.Section.FParametrs.FSizesModified);
  EXPECT_EQ(CurrentConstruction, &hall.Section);
}


// A closed panel (its last node on its first) turns about the centroid of its area, not
// about a corner; an open one about the middle of its chord; a given point wins over both.
TEST(TiltFinder, PivotsOfOpenAndClosedPanelsAndAGivenPoint)
{
  struct Case {
    const char* Name;
    std::vector<TPoint> Nodes;
    TTiltPoint Middle;
  } cases[] = {
      {"open", {{13000, 5000}, {15000, 5600}, {17000, 5000}}, {15000, 5000}},
      {"closed rectangle", {{13000, 5000}, {17000, 5000}, {17000, 5400}, {13000, 5400}, {13000, 5000}}, {15000, 5200}},
      // An L of a 4 x 1 and a 1 x 2 block: areas 4 at (2, 0.5) and 2 at (0.5, 2).
      {"closed L", {{0, 0}, {4000, 0}, {4000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}, {0, 0}}, {1500, 1000}},
      {"closed, far out", {{2000000000, 0}, {2000000400, 0}, {2000000400, 200}, {2000000000, 200}, {2000000000, 0}},
       {2000000200, 100}},
      {"closed without area", {{0, 0}, {3000, 0}, {0, 0}}, {1500, 0}},
  };
  for (const Case& c : cases) {
    TConstruction section;
    TCurrentConstructionGuard current(&section);
    TWallPolyLine* wall = TSectionBuilder(section).Wall(c.Nodes);
    const TTiltPoint p = tiltPivotPoint(*wall, {true, 0});
    EXPECT_NEAR(p.X, c.Middle.X, 1e-6) << c.Name;
    EXPECT_NEAR(p.Y, c.Middle.Y, 1e-6) << c.Name;
    EXPECT_EQ(tiltPivotPoint(*wall, {false, 1}), (TTiltPoint{double(c.Nodes[1].X), double(c.Nodes[1].Y)})) << c.Name;
    TTiltPivot at{true, 0};
    at.At = TTiltPoint{-5, 7.5};
    EXPECT_EQ(tiltPivotPoint(*wall, at), (TTiltPoint{-5, 7.5})) << c.Name;
  }
}

TEST(TiltFinder, AClosedPanelTurnsAboutItsCentroid)
{
  // The hand-checked hall with a closed panel 4 m x 0.4 m in place of the flat one.
  THandHall hall;
  TCurrentConstructionGuard current(&hall.Section);
  for (TPoint p : {TPoint{17000, 5400}, TPoint{13000, 5400}, TPoint{13000, 5000}}) hall.Panel->AddNode(p);
  const std::vector<double> angles{-20, -10, -5, 0, 5, 10, 20};
  TTiltPivot middle{true, 0};
  const TTiltSweep aboutMiddle = sweepTilt(hall.Section, hall.PanelIndex, middle, angles);
  const TTiltSweep aboutCorner = sweepTilt(hall.Section, hall.PanelIndex, {false, 0}, angles);
  TTiltPivot centroid;
  centroid.At = TTiltPoint{15000, 5200};
  const TTiltSweep aboutCentroid = sweepTilt(hall.Section, hall.PanelIndex, centroid, angles);
  bool differs = false;
  for (std::size_t i = 0; i < angles.size(); ++i) {
    EXPECT_EQ(aboutMiddle.Angles[i].Counts, aboutCentroid.Angles[i].Counts) << angles[i];
    differs = differs || !(aboutMiddle.Angles[i].Counts == aboutCorner.Angles[i].Counts);
  }
  EXPECT_TRUE(differs) << "the middle is no longer the first node";

  // Turned half round about its centroid the panel covers itself; about a corner it moves.
  applyTilt(hall.Section, hall.PanelIndex, middle, 180);
  EXPECT_EQ(hall.Panel->NodePoint(0), (TPoint{17000, 5400}));
  EXPECT_EQ(hall.Panel->NodePoint(2), (TPoint{13000, 5000}));
  applyTilt(hall.Section, hall.PanelIndex, {false, 0}, 180);
  EXPECT_EQ(hall.Panel->NodePoint(2), (TPoint{21000, 5800}));

  // A given point must be a point of the plane within 32 bits.
  TTiltPivot far;
  far.At = TTiltPoint{3e9, 0};
  EXPECT_EQ(tiltRefusal(hall.Section, hall.PanelIndex, far), "Точка поворота лежит за пределами допустимых координат");
  far.At = TTiltPoint{std::nan(""), 0};
  EXPECT_NE(tiltRefusal(hall.Section, hall.PanelIndex, far), "");
}

} // namespace
} // namespace sonvela
