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

// Lines drawn twice (the same, backwards, a piece over a piece) make one element; pieces
// that only meet end to end, or lie beside each other, stay apart.
TEST(Trace, PiecesLyingAlongEachOtherMerge)
{
  TDxfWriter w;
  w.AddLayer("W", 7);
  w.AddLayer("S", 4);
  // A polyline drawn twice, the second time backwards.
  w.Polyline("W", {{0, 0}, {0, 5000}, {8000, 5000}}, false);
  w.Polyline("W", {{8000, 5000}, {0, 5000}, {0, 0}}, false);
  // Two overlapping pieces of one wall, one of them 2 units off its line.
  w.Line("W", {20000, 0}, {26000, 0});
  w.Line("W", {24000, 2}, {30000, 2});
  // A wall continued on its line, end to end, and a parallel wall 100 units away.
  w.Line("W", {0, 10000}, {5000, 10000});
  w.Line("W", {5000, 10000}, {9000, 10000});
  w.Line("W", {0, 10100}, {9000, 10100});
  // A seat line twice.
  w.Line("S", {1000, 1000}, {6000, 1500});
  w.Line("S", {6000, 1500}, {1000, 1000});
  const TDxf dxf = load(w);
  const TTraceResult r = TraceUnderlay(dxf, roles(dxf, {{"W", TTraceRole::Walls}, {"S", TTraceRole::Seats}}));
  ASSERT_EQ(r.Elements.size(), 5u);
  EXPECT_EQ(r.Elements[0].Nodes, (TNodes{{0, 0}, {0, 5000}, {8000, 5000}}));
  EXPECT_EQ(r.Elements[1].Nodes, (TNodes{{20000, 0}, {30000, 0}})) << "on the line of the first, as long as both";
  EXPECT_EQ(r.Elements[2].Nodes, (TNodes{{0, 10000}, {5000, 10000}, {9000, 10000}}));
  EXPECT_EQ(r.Elements[3].Nodes, (TNodes{{0, 10100}, {9000, 10100}}));
  EXPECT_EQ(r.Elements[4], (TTracedElement{TTraceRole::Seats, {{1000, 1000}, {6000, 1500}}}));
}

// A transfer that replaces the previous one leaves the section as one transfer would; what
// the user changed since stays.
TEST(Trace, ReplacingThePreviousTransfer)
{
  TDxfWriter w;
  w.AddLayer("W", 7);
  w.Polyline("W", {{0, 0}, {0, 5000}, {8000, 5000}}, false);
  w.Line("W", {10000, 0}, {10000, 3000});
  const TDxf dxf = load(w);
  const TTraceResult r = TraceUnderlay(dxf, roles(dxf, {{"W", TTraceRole::Walls}}));
  ASSERT_EQ(r.Elements.size(), 2u);
  TConstruction once, twice;
  AddTracedElements(once, r);
  AddTracedElements(twice, r);
  EXPECT_EQ(RemoveTracedElements(twice, r.Elements), 2);
  AddTracedElements(twice, r);
  ASSERT_EQ(twice.FElements.Count(), once.FElements.Count());
  EXPECT_EQ(twice.FNodes.Count(), once.FNodes.Count());
  for (int i = 0; i < once.FElements.Count(); ++i) {
    const auto* a = static_cast<const TPolyLine*>(once.FElements[i]);
    const auto* b = static_cast<const TPolyLine*>(twice.FElements[i]);
    ASSERT_EQ(a->NodeCount(), b->NodeCount());
    for (int j = 0; j < a->NodeCount(); ++j) EXPECT_EQ(a->NodePoint(j), b->NodePoint(j));
  }
  // A moved node makes the element the user's: it stays, and so does a floor with the nodes
  // of a traced wall.
  static_cast<TPolyLine*>(twice.FElements[0])->FNodes[0]->FPoint = {1, 1};
  {
    TCurrentConstructionGuard current(&twice);
    auto* floor = new TPoglotWall;
    twice.FElements.Add(floor);
    floor->AddNode({10000, 0});
    floor->AddNode({10000, 3000});
  }
  EXPECT_EQ(RemoveTracedElements(twice, r.Elements), 1);
  ASSERT_EQ(twice.FElements.Count(), 2);
  EXPECT_NE(dynamic_cast<TPoglotWall*>(twice.FElements[1]), nullptr);
}

// The command line and the editor place a drawing through one function: in its own
// coordinates, at the real size of its units or of the units the user tells.
TEST(Trace, TheDrawingKeepsItsCoordinates)
{
  TDxfWriter w;
  w.AddLayer("W", 7);
  w.Line("W", {-1200, -1950}, {-1100, -1950});  // the extents' corner lies away from the origin
  w.Line("W", {0, 0}, {12000, 0});
  const TDxf dxf = load(w);  // $INSUNITS 4
  const TUnderlayPlacement at = DrawingOriginPlacement(dxf, 1);
  EXPECT_EQ(at, (TUnderlayPlacement{-1200, -1950, 1}));
  TTracePlacement p = TracePlacementOf(dxf, at);
  EXPECT_EQ(p.Ox, 0);
  EXPECT_EQ(p.Oy, 0);
  p = RealSizePlacement(dxf, luMetre);
  EXPECT_EQ(p.Sx, 1);
  EXPECT_EQ(p.Ox, 0);
  // Told it is in inches (a plan whose $INSUNITS says mm): 25.4 mm a unit, in any section unit.
  EXPECT_DOUBLE_EQ(RealSizePlacement(dxf, luMetre, DrawingUnitsCode("in")).Sx, 25.4);
  EXPECT_DOUBLE_EQ(RealSizePlacement(dxf, luCentimetre, DrawingUnitsCode("ft")).Sx, 304.8 * 100);
  EXPECT_DOUBLE_EQ(RealSizePlacement(dxf, luMetre, DrawingUnitsCode("m")).Sx, 1000);
  EXPECT_EQ(DrawingUnitsCode("inch"), -1);
  EXPECT_EQ(DrawingUnitsCode(""), -1);
  EXPECT_DOUBLE_EQ(LongestLine(dxf), 12000);
}

} // namespace
} // namespace sonvela
