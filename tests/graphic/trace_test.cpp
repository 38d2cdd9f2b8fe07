// Tracing an underlay by layers: chaining, closing loops, junctions, merging, placement and
// refusals, on drawings made by the DXF writer. The command line's tests trace an
// architect's drawing and the round trip through the export.
#include "core/errors.h"
#include "graphic/construction.h"
#include "graphic/dxf.h"
#include "graphic/dxf_writer.h"
#include "graphic/trace.h"
#include "graphic/underlay.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sonvela {
namespace {

TDxf load(const TDxfWriter& w)
{
  std::istringstream in(w.Finish());
  TDxf dxf;
  dxf.LoadFromStream(in);
  return dxf;
}

// Roles by layer name.
TTraceOptions roles(const TDxf& dxf, const std::map<std::string, TTraceRole>& byName, double tolerance = 5)
{
  TTraceOptions o;
  for (const TDxfLayer& l : dxf.Layers()) {
    const auto it = byName.find(l.Name);
    o.LayerRoles.push_back(it == byName.end() ? TTraceRole::None : it->second);
  }
  o.Tolerance = tolerance;
  return o;
}

using TNodes = std::vector<TPoint>;

TEST(Trace, LoopsCloseJunctionsStopChainsNearNodesMerge)
{
  TDxfWriter w;
  w.AddLayer("W", 7);
  // A closed room of four lines, one drawn backwards.
  w.Line("W", {0, 0}, {1000, 0});
  w.Line("W", {1000, 1000}, {1000, 0});
  w.Line("W", {1000, 1000}, {0, 1000});
  w.Line("W", {0, 1000}, {0, 0});
  // Three lines meeting at one point: no chain runs through it.
  w.Line("W", {5000, 0}, {6000, 0});
  w.Line("W", {6000, 0}, {7000, 0});
  w.Line("W", {6000, 0}, {6000, 1000});
  // A polyline with a node 10 units from its neighbour, and one 3 units long at its end.
  w.Polyline("W", {{0, 3000}, {1000, 3000}, {1010, 3000}, {2000, 3000}, {2003, 3000}}, false);
  // A piece shorter than the node distance on its own.
  w.Line("W", {9000, 9000}, {9010, 9000});
  const TDxf dxf = load(w);
  const TTraceResult r = TraceUnderlay(dxf, roles(dxf, {{"W", TTraceRole::Walls}}));
  ASSERT_EQ(r.Elements.size(), 5u);
  EXPECT_EQ(r.Elements[0].Nodes, (TNodes{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}));
  EXPECT_EQ(r.Elements[1].Nodes, (TNodes{{5000, 0}, {6000, 0}}));
  EXPECT_EQ(r.Elements[2].Nodes, (TNodes{{6000, 0}, {7000, 0}}));
  EXPECT_EQ(r.Elements[3].Nodes, (TNodes{{6000, 0}, {6000, 1000}}));
  EXPECT_EQ(r.Elements[4].Nodes, (TNodes{{0, 3000}, {1000, 3000}, {2003, 3000}}));
  EXPECT_EQ(r.Skipped, (std::map<std::string, int>{{"Degenerate", 1}}));
}

TEST(Trace, ThroughTheUnderlaysPlacementIntoTheSection)
{
  TDxfWriter w;
  w.AddLayer("F", 3);
  w.AddLayer("S", 4);
  w.Line("F", {0, 0}, {100, 0});
  w.Line("F", {100, 0}, {100, 50});
  w.Line("S", {10, 10}, {90, 30});
  w.Circle("S", {50, 50}, 5);
  TUnderlay underlay;
  underlay.FIsDxf = true;
  underlay.FDxf.Assign(load(w));  // extents (0, 0)-(100, 55)
  underlay.FPlacement = {-500, 1000, 10.01};
  const TDxf& dxf = underlay.FDxf;
  TConstruction s;
  TTraceOptions o = roles(dxf, {{"F", TTraceRole::Floor}, {"S", TTraceRole::Seats}});
  o.Placement = TracePlacementOf(underlay);
  const TTraceResult r = TraceUnderlay(dxf, o);
  ASSERT_EQ(r.Elements.size(), 2u);
  // As the underlay is painted: (-500 + 10.01 x, 1000 + 10.01 y); 100.1 and 900.9 round to 100
  // and 901, 1500.5 to the even 1500.
  EXPECT_EQ(r.Elements[0], (TTracedElement{TTraceRole::Floor, {{-500, 1000}, {501, 1000}, {501, 1500}}}));
  EXPECT_EQ(r.Elements[1], (TTracedElement{TTraceRole::Seats, {{-400, 1100}, {401, 1300}}}));
  EXPECT_EQ(r.Skipped, (std::map<std::string, int>{{"Circle", 1}}));

  AddTracedElements(s, r);
  ASSERT_EQ(s.FElements.Count(), 2);
  EXPECT_NE(dynamic_cast<TPoglotWall*>(s.FElements[0]), nullptr);
  EXPECT_NE(dynamic_cast<TSpectatorLine*>(s.FElements[1]), nullptr);
  EXPECT_EQ(s.FNodes.Count(), 5);
  EXPECT_EQ(TracedBounds(r), (TRect{-500, 1000, 501, 1500}));

  // A placement that throws the drawing beyond 32-bit coordinates is refused.
  o.Placement.Sx = 1e9;
  EXPECT_THROW(TraceUnderlay(dxf, o), ERangeError);
}

} // namespace
} // namespace sonvela
