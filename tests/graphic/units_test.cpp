// Section units: the unit table, a change of unit (region, sources, underlay, undo), and halls
// that give the same delays, classes and tilt counts in every unit, saved or not.
#include "graphic/units.h"

#include "core/materials.h"
#include "core/project.h"
#include "core/room.h"
#include "graphic/construction.h"
#include "graphic/reflections.h"
#include "graphic/tilt.h"
#include "graphic/underlay.h"
#include "graphic/undo.h"
#include "section_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sonvela {
namespace {

// Each row checks one unit five ways: its name, the size of its model unit in metres, the inverse
// factor, a round trip of 13 m, and the unit in millimetres. For "м", 1e-3 × 1e6 gives 1000.
TEST(Units, TheTableAndItsConversions)
{
  struct Case {
    std::uint8_t Unit;
    const char* Name;
    // The size of one model unit in metres. For "м" this is 1e-3, so a model unit there is a
    // millimetre.
    double Metres;  // in one model unit
  } cases[] = {{luMillimetre, "мм", 1e-6}, {luCentimetre, "см", 1e-5}, {luMetre, "м", 1e-3}, {luInch, "inch", 2.54e-5}};
  for (const Case& c : cases) {
    EXPECT_STREQ(lengthUnit(c.Unit).Name, c.Name);
    EXPECT_DOUBLE_EQ(metresPerModelUnit(c.Unit), c.Metres) << c.Name;
    EXPECT_DOUBLE_EQ(modelUnitsPerMetre(c.Unit) * c.Metres, 1.0) << c.Name;
    // 13 m turned into model units and back must come out as 13, within EXPECT_DOUBLE_EQ's
    // tolerance.
    EXPECT_DOUBLE_EQ(modelToMetres(metresToModel(13, c.Unit), c.Unit), 13.0) << c.Name;
    EXPECT_DOUBLE_EQ(unitMillimetres(c.Unit), c.Metres * 1e6) << c.Name;
  }
  // "м" keeps the forms the calculation has always used, to the last digit.
  for (double v : {0.0, 1.0, 12345.0, 8300.0, -2047.0, 2147483647.0}) {
    // These checks use plain EXPECT_EQ, so the metre forms must equal v / 1000 and v * 1000 bit
    // for bit. The values include zero, a negative and the largest 32-bit int.
    EXPECT_EQ(modelToMetres(v, luMetre), v / 1000);
    EXPECT_EQ(metresToModel(v, luMetre), v * 1000);
    EXPECT_EQ(modelToMillimetres(v, luMetre), v);
    EXPECT_EQ(modelToMillimetres(v, luCentimetre), v / 100);
    // A metre section's model unit is 1e-3 m and a centimetre section's is 1e-5 m, so the same
    // length takes 100 times as many units in centimetres.
    EXPECT_EQ(convertLength(v, luMetre, luCentimetre), v * 100) << "exactly";
  }
  // 12345650 centimetre model units divided by 100 gives 123456.5 metre model units.
  EXPECT_EQ(convertLength(12345650, luCentimetre, luMetre), 123456.5);
  // An inch model unit (2.54e-5 m) divided by a millimetre model unit (1e-6 m) gives 25.4.
  EXPECT_EQ(convertLength(1, luInch, luMillimetre), 25.4);
  // Code 200 lies past the table, and the lookup answers with the table's last row.
  EXPECT_STREQ(lengthUnit(200).Name, "inch") << "beyond the table: its last row";
}

// Everything of a computed point that the unit must not change.
struct TResult {
  double Delay;
  bool Found, DirectVisible, InDirectZone;
  int Class, Element, Segment;
};

// Walks the elements in order and keeps only calculated spectator lines. From each it takes points
// 0 to SpectatorPointCount - 2, so its last point is left out. Other elements and uncalculated
// lines add nothing.
std::vector<TResult> results(const TConstruction& s)
{
  std::vector<TResult> out;
  for (const TElement* e : s.FElements.Items())
    if (auto* line = dynamic_cast<const TSpectatorLine*>(e); line && line->FCalculated)
      for (int i = 0; i + 1 < SpectatorPointCount; ++i) {
        const TSpectatorPoint& p = line->FPoints[static_cast<std::size_t>(i)];
        // The class is derived here from the point, so a unit-dependent threshold inside
        // ClassifyFieldPoint would show up as a changed class.
        out.push_back({p.Delay, p.Found, p.DirectVisible, p.InDirectZone, int(ClassifyFieldPoint(p)),
                       p.ReflectorElement, p.ReflectorSegment});
      }
  return out;
}

void expectSameResults(const std::vector<TResult>& expected, const std::vector<TResult>& got, const std::string& what)
{
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(what + ", point " + std::to_string(i));
    // The delay tolerance is relative, with a floor of 1. A delay of 0.5 allows 1e-9; a delay of
    // 200 allows 2e-7.
    EXPECT_NEAR(got[i].Delay, expected[i].Delay, 1e-9 * std::max(1.0, std::fabs(expected[i].Delay)));
    EXPECT_EQ(got[i].Class, expected[i].Class);
    EXPECT_EQ(got[i].Found, expected[i].Found);
    EXPECT_EQ(got[i].DirectVisible, expected[i].DirectVisible);
    EXPECT_EQ(got[i].InDirectZone, expected[i].InDirectZone);
    EXPECT_EQ(got[i].Element, expected[i].Element);
    EXPECT_EQ(got[i].Segment, expected[i].Segment);
  }
}

class ExampleHall : public ::testing::Test {
protected:
  void SetUp() override { useGraphicSections(); }

  // Each call reads the example hall afresh from the source tree, so every unit starts from an
  // untouched copy.
  std::unique_ptr<TRoom> Load()
  {
    return loadProject(std::string(SONVELA_SOURCE_DIR) + "/resources/examples/hall.snv", Base);
  }
  // Takes the first section of the room's section list.
  static TConstruction& SectionOf(TRoom& room) { return *(*dynamic_cast<TConstructionList*>(room.FSections.get()))[0]; }

  TMaterialBase Base;
};

// Computes the reference once, in the hall's own metres. It must give 800 points, more than 500 of
// them good. Then each unit gets a fresh load and a unit change, is computed, and is saved and
// reread before being compared again.
TEST_F(ExampleHall, GivesTheSameDelaysAndClassesInEveryUnitAndSavedInIt)
{
  const auto reference = Load();
  TConstruction& metres = SectionOf(*reference);
  ASSERT_EQ(metres.FParametrs.FUnit, luMetre);
  metres.FElements.CalcReflections();
  const std::vector<TResult> expected = results(metres);
  ASSERT_EQ(expected.size(), 800u);
  int green = 0;
  for (const TResult& r : expected) green += r.Class == int(TFieldClass::Good);
  ASSERT_GT(green, 500) << "a hall that is mostly green";
  const bool large = metres.FReflectorsLargeEnough;

  for (const std::uint8_t unit : {luCentimetre, luMillimetre, luInch}) {
    const std::string name = lengthUnit(unit).Name;
    const auto room = Load();
    TConstruction& s = SectionOf(*room);
    // Makes s the current construction while its unit changes and it is computed.
    TCurrentConstructionGuard current(&s);
    s.ChangeUnit(unit);
    s.FElements.CalcReflections();
    expectSameResults(expected, results(s), "in " + name);
    EXPECT_EQ(s.FReflectorsLargeEnough, large) << name;
    // The points lie where they lay, in the new unit's model units.
    const auto* line = dynamic_cast<const TSpectatorLine*>(s.FElements[9]);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(modelToMetres(line->FPoints[100].Pos.X, unit), 8.9, 1e-6) << name;

    // Saved in that unit and read again: the source keeps its 9 m, the results stay.
    const Bytes saved = saveProjectToBytes(*room);
    const auto reread = loadProjectFromBytes(saved, Base);
    TConstruction& again = SectionOf(*reread);
    TCurrentConstructionGuard currentAgain(&again);
    EXPECT_EQ(again.FParametrs.FUnit, unit);
    // The source's 9 m range must survive both the unit change and the save.
    EXPECT_NEAR(modelToMetres(CalculationSource(again)->FRange, unit), 9.0, 1e-12) << name;
    again.FElements.CalcReflections();
    expectSameResults(expected, results(again), "saved in " + name);
  }
}

// Sweeps the tilt of element 4 through five angles about three pivots. The counts, usability and
// best angle must match the metre section's exactly.
TEST_F(ExampleHall, TheTiltFinderCountsAlikeInEveryUnit)
{
  const std::vector<double> angles{-10, -4, 0, 4, 10};
  const auto reference = Load();
  TConstruction& metres = SectionOf(*reference);
  TCurrentConstructionGuard current(&metres);
  // The reflector over the stage, turned about its node 0, the middle of its chord and a point.
  const int element = 4;
  std::vector<TTiltPivot> pivots(3);
  pivots[1].Middle = true;
  // The third pivot is a fixed point in the metre section's model units. The other two use node 0
  // (the default) and the middle of the chord.
  pivots[2].At = TTiltPoint{5500, 6000};
  for (std::size_t k = 0; k < pivots.size(); ++k) {
    const TTiltSweep expected = sweepTilt(metres, element, pivots[k], angles);
    for (const std::uint8_t unit : {luCentimetre, luMillimetre}) {
      const auto room = Load();
      TConstruction& s = SectionOf(*room);
      TCurrentConstructionGuard inUnit(&s);
      s.ChangeUnit(unit);
      TTiltPivot pivot = pivots[k];
      // The fixed pivot moves with the unit. In centimetres (5500, 6000) becomes (550000, 600000).
      if (pivot.At) pivot.At = TTiltPoint{convertLength(pivot.At->X, luMetre, unit), convertLength(pivot.At->Y, luMetre, unit)};
      const TTiltSweep sweep = sweepTilt(s, element, pivot, angles);
      ASSERT_EQ(sweep.Angles.size(), expected.Angles.size());
      for (std::size_t i = 0; i < angles.size(); ++i) {
        EXPECT_EQ(sweep.Angles[i].Counts, expected.Angles[i].Counts) << lengthUnit(unit).Name << " pivot " << k << " angle " << angles[i];
        EXPECT_EQ(sweep.Angles[i].Usable, expected.Angles[i].Usable) << lengthUnit(unit).Name << " pivot " << k;
      }
      EXPECT_EQ(sweep.Best, expected.Best);
    }
  }
}

// Random sections (walls through vertices, collinear pieces, circles, polygons, sources
// without reference) give the same results in every unit.
TEST(Units, RandomSectionsComputeAlikeInEveryUnit)
{
  // For each of 60 seeds the same random section is built twice: once kept in metres, once moved
  // to another unit. Both get the same region first, so the unit change converts that region as
  // well.
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    TConstruction metres;
    TCurrentConstructionGuard current(&metres);
    testing::buildRandomSection(metres, seed);
    metres.FParametrs.SetRegionSize(60000, 40000);
    metres.FElements.CalcReflections();
    const std::vector<TResult> expected = results(metres);
    for (const std::uint8_t unit : {luCentimetre, luMillimetre, luInch}) {
      TConstruction s;
      TCurrentConstructionGuard inUnit(&s);
      testing::buildRandomSection(s, seed);
      s.FParametrs.SetRegionSize(60000, 40000);
      s.ChangeUnit(unit);
      s.FElements.CalcReflections();
      expectSameResults(expected, results(s), "seed " + std::to_string(seed) + " in " + lengthUnit(unit).Name);
      EXPECT_EQ(s.FReflectorsLargeEnough, metres.FReflectorsLargeEnough) << seed;
    }
  }
}

TEST(Units, AChangeOfUnitKeepsTheRegionTheSourcesAndTheUnderlayAndIsUndoneWhole)
{
  TConstruction s;
  TCurrentConstructionGuard current(&s);
  testing::TSectionBuilder b(s);
  b.Wall({{0, 0}, {30000, 0}});
  b.Source({1000, 1500}, 13000);
  // A source an old record does not name converts too.
  TSound* unnamed = b.Source({2000, 1500}, 8000, false);
  s.FParametrs.SetRegionSize(40000, 20000);
  // Copies the parameters so that the region can be compared after the undo.
  const TConstParametrs before = s.FParametrs;
  auto underlay = std::make_shared<TUnderlay>();
  underlay->FPlacement = {1000, 2000, 10};
  s.FUnderlay = underlay;

  undoHistory().Clear();
  // The whole-section entry is recorded before the change, so a single Undo must restore the unit,
  // region, sources and underlay placement together.
  undoHistory().Add(std::make_unique<TUndoAll>());
  s.ChangeUnit(luCentimetre);
  const TConstParametrs& p = s.FParametrs;
  // A region 40000 wide times 100 is 4000000. Right and Bottom stay inclusive: Left + Width - 1.
  EXPECT_EQ(p.FRegionWidth, 4000000);
  EXPECT_EQ(p.FRegion.Left, before.FRegion.Left * 100);
  EXPECT_EQ(p.FRegion.Right, p.FRegion.Left + p.FRegionWidth - 1);
  EXPECT_EQ(p.FRegion.Bottom, p.FRegion.Top + p.FRegionHeight - 1);
  EXPECT_EQ(s.FElements.FSound->FRange, 1300000.0);
  EXPECT_EQ(unnamed->FRange, 800000.0);
  // Origin and scale each grow by 100: {1000, 2000, 10} becomes {100000, 200000, 1000}.
  EXPECT_EQ(underlay->FPlacement, (TUnderlayPlacement{100000, 200000, 1000}));

  undoHistory().Undo();
  EXPECT_EQ(s.FParametrs.FUnit, luMetre);
  EXPECT_EQ(s.FParametrs.FRegion, before.FRegion);
  EXPECT_EQ(s.FElements.FSound->FRange, 13000.0);
  EXPECT_EQ(underlay->FPlacement, (TUnderlayPlacement{1000, 2000, 10})) << "the underlay goes back with the drawing";
  undoHistory().Clear();

  // The same unit changes nothing.
  s.FParametrs.FModified = false;
  // The modified flag was cleared first, so a change to the current unit must leave it cleared.
  s.ChangeUnit(luMetre);
  EXPECT_FALSE(s.FParametrs.FModified);
}

} // namespace
} // namespace sonvela
