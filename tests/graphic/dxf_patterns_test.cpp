// Drawings as CAD programs write them, pattern by pattern, measured against the CAD
// library's own bounding box of what they show (fixtures/dxf/make_patterns.py wrote both).
#include "graphic/dxf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sonvela {
namespace {

const std::string PatternDir = std::string(SONVELA_TEST_DIR) + "/fixtures/dxf/";

struct TBox {
  const char* Name;
  double MinX, MinY, MaxX, MaxY;
};

// Each corner within Share of the expected box's diagonal.
void expectBox(TDxfPoint min, TDxfPoint max, const TBox& want, double share)
{
  const double tolerance = share * std::hypot(want.MaxX - want.MinX, want.MaxY - want.MinY);
  EXPECT_NEAR(min.X, want.MinX, tolerance);
  EXPECT_NEAR(min.Y, want.MinY, tolerance);
  EXPECT_NEAR(max.X, want.MaxX, tolerance);
  EXPECT_NEAR(max.Y, want.MaxY, tolerance);
}

TEST(DxfPatterns, ExtentsAreThoseOfWhatIsShown)
{
  struct TCase {
    TBox Box;
    bool Texts;  // fonts differ: a looser match
  };
  const TCase cases[] = {
    // A stale ±100 m header box around a 12 x 10 m plan.
    {{"stale_box.dxf", -200.0, -500.0, 12200.0, 10000.0}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Box.Name);
    TDxf dxf;
    dxf.LoadFromFile(PatternDir + c.Box.Name);
    EXPECT_EQ(dxf.ExtentsSource(), TDxfExtentsSource::Entities);
    expectBox(dxf.Min(), dxf.Max(), c.Box, c.Texts ? 0.25 : 0.01);
  }
}

} // namespace
} // namespace sonvela
