// The results cache of live reflections: calculated once while the drawing stays, again when
// anything the calculation reads changes, never for a section that cannot be computed.
#include "graphic/live_results.h"

#include "graphic/construction.h"
#include "graphic/reflections.h"
#include "section_generator.h"

#include <gtest/gtest.h>

namespace sonvela {
namespace {

TEST(ResultsCache, CalculatesOnlyWhatChanged)
{
  TConstruction section;
  TCurrentConstructionGuard current(&section);
  testing::TSectionBuilder b(section);
  TSound* source = b.Source({0, 0}, 3000);
  b.Spectators({20000, 0}, {40000, 0});
  TWallPolyLine* panel = b.Wall({{13000, 5000}, {17000, 5000}});
  TResultsCache cache;
  EXPECT_FALSE(cache.Fresh(section));
  EXPECT_TRUE(cache.Ensure(section));
  EXPECT_TRUE(cache.Fresh(section));
  EXPECT_FALSE(cache.Ensure(section));

  // Each input: a node, the source's radius, an element added, the stale mark.
  panel->FNodes[1]->FPoint.Y += 1;
  EXPECT_FALSE(cache.Fresh(section));
  EXPECT_TRUE(cache.Ensure(section));
  source->FRange = 4000;
  EXPECT_TRUE(cache.Ensure(section));
  b.Wall({{0, 9000}, {40000, 9000}});
  EXPECT_TRUE(cache.Ensure(section));
  cache.MarkStale();
  EXPECT_TRUE(cache.Ensure(section));
  // Another section with the same drawing is another section.
  TConstruction other;
  {
    TCurrentConstructionGuard otherCurrent(&other);
    testing::TSectionBuilder(other).Source({0, 0}, 3000);
    testing::TSectionBuilder(other).Spectators({20000, 0}, {40000, 0});
  }
  EXPECT_FALSE(cache.Fresh(other));
  // Without a source nothing is calculated, and nothing counts as fresh.
  section.FElements.Delete(section.FElements.IndexOf(source));
  EXPECT_FALSE(cache.Ensure(section));
  EXPECT_FALSE(cache.Fresh(section));
}

} // namespace
} // namespace sonvela
