// What made each result: the reflecting segment of a point, the status text of every class,
// and the short reflectors behind the approximation note.
#include "graphic/result_causes.h"

#include "graphic/construction.h"
#include "graphic/reflections.h"
#include "section_generator.h"

#include <gtest/gtest.h>

namespace sonvela {
namespace {

using testing::TSectionBuilder;

// Source at the origin, seats along y = 0 from 20 to 40 m (point i at x = 20000 + 100 i),
// two panels at 5 m height: A, 1.5 m long over x = 13..14.5 m, and B, exactly 2 m long over
// x = 15..17 m. A point at x reflects at x / 2: A serves points 59..91, B points 99..141
// (the end tolerance adds one point at each end).
struct TTwoPanels {
  TConstruction Section;
  TCurrentConstructionGuard Current{&Section};
  TSpectatorLine* Seats;
  TWallPolyLine* A;
  TWallPolyLine* B;

  TTwoPanels()
  {
    TSectionBuilder b(Section);
    b.Source({0, 0}, 1000);
    Seats = b.Spectators({20000, 0}, {40000, 0});
    A = b.Wall({{13000, 5000}, {14500, 5000}});
    B = b.Wall({{15000, 5000}, {17000, 5000}});
    b.Floor({{-1000, -3000}, {-1000, 3000}});
    Section.FElements.CalcReflections();
  }
  const TSpectatorPoint& Point(int i) const { return Seats->FPoints[static_cast<std::size_t>(i)]; }
};

TEST(ResultCauses, ReflectingSegmentOfEachPoint)
{
  TTwoPanels hall;
  struct Case {
    int Point;
    const TWallPolyLine* Wall;
  };
  const Case cases[] = {{59, hall.A}, {70, hall.A}, {91, hall.A}, {95, nullptr}, {99, hall.B}, {141, hall.B}, {150, nullptr}};
  for (const Case& c : cases) {
    const auto s = reflectingSegment(hall.Section, hall.Point(c.Point));
    ASSERT_EQ(s.has_value(), c.Wall != nullptr) << c.Point;
    if (!s) continue;
    EXPECT_EQ(s->Wall, c.Wall) << c.Point;
    EXPECT_EQ(s->Element, hall.Section.FElements.IndexOf(c.Wall));
    EXPECT_EQ(s->Segment, 0);
  }
  // After the drawing changed, an old reflection point names no segment rather than a wrong one.
  hall.A->FNodes[0]->FPoint.Y = 5600;
  EXPECT_FALSE(reflectingSegment(hall.Section, hall.Point(70)));
}

TEST(ResultCauses, StatusTextOfEveryClass)
{
  TTwoPanels hall;
  EXPECT_EQ(describeFieldPoint(hall.Section, 70, hall.Point(70), ","),
            "Точка 70: 5,27 мс (<25 мс), отражение: элемент 2, участок 0 (1,50 м)");
  EXPECT_EQ(describeFieldPoint(hall.Section, 150, hall.Point(150), ","), "Точка 150: НО: однократных отражений нет");
  TSpectatorPoint p = hall.Point(70);
  p.Delay = 30;
  EXPECT_EQ(describeFieldPoint(hall.Section, 70, p, "."),
            "Точка 70: 30.00 мс (25-35 мс), отражение: элемент 2, участок 0 (1.50 м)");
  p.Delay = 35.5;
  EXPECT_TRUE(describeFieldPoint(hall.Section, 70, p, ".").starts_with("Точка 70: 35.50 мс (>35 мс), "));
  p.InDirectZone = true;
  EXPECT_EQ(describeFieldPoint(hall.Section, 1, p, "."), "Точка 1: ЗПЗ: в пределах действия прямого звука");
  p.DirectVisible = false;
  EXPECT_EQ(describeFieldPoint(hall.Section, 1, p, "."), "Точка 1: ОПЗ: между источником и точкой находится преграда");
}

TEST(ResultCauses, ShortReflectorsAreTheUsedSegmentsUnderTwoMetres)
{
  TTwoPanels hall;
  EXPECT_FALSE(hall.Section.FReflectorsLargeEnough);
  const auto short_ = shortUsedReflectors(hall.Section);
  ASSERT_EQ(short_.size(), 1u) << "B is exactly 2 m and passes";
  EXPECT_EQ(short_[0].Wall, hall.A);
  EXPECT_DOUBLE_EQ(short_[0].Length, 1.5);
  EXPECT_EQ(describeShortReflectors(short_, ","),
            "Отражатели короче 2 м, давшие первые отражения (расчет носит ориентировочный характер, п.13.4 СНиП "
            "23-03-2003):\nЭлемент 2, участок 0: длина 1,50 м");
  // A short segment that carried no reflection is not listed.
  hall.A->FNodes[0]->FPoint = {-13000, 5000};
  hall.A->FNodes[1]->FPoint = {-12000, 5000};
  hall.Section.FElements.CalcReflections();
  EXPECT_TRUE(shortUsedReflectors(hall.Section).empty());
  EXPECT_TRUE(hall.Section.FReflectorsLargeEnough);
}

} // namespace
} // namespace sonvela
