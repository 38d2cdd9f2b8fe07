// Drawing elements: correctness, painting through the canvas, hit tests, ownership.
#include "graphic/construction.h"

#include "core/errors.h"
#include "fake_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sonvela {
namespace {

using testing::TFakeView;
using testing::TRecordedOp;

// Each test gets a fresh section made current through the guard, and a fake view at 0.1 pixel per
// unit with Y turned over below 10000, so model (0, 0) lands on pixel (0, 1000). Members are built
// in declaration order, so the section exists before the guard takes its address. They are
// destroyed in reverse, so the guard goes before the section.
class ElementsTest : public ::testing::Test {
protected:
  TConstruction section;
  TCurrentConstructionGuard current{&section};
  TFakeView view;

  // Creates the element, hands it to the section's element list, then adds one node per point. The
  // raw new is never deleted here: elements stay in FElements until the section goes or a test
  // deletes them through the list. The deletion test shows the nodes land in section.FNodes too.
  template <class T>
  T* add(std::initializer_list<TPoint> points)
  {
    auto* e = new T;
    section.FElements.Add(e);
    for (TPoint p : points) e->AddNode(p);
    return e;
  }

  // Used for single-node elements (sources, seats), which take their one node through CreateNode
  // rather than AddNode.
  template <class T>
  T* addPoint(TPoint p)
  {
    auto* e = new T;
    section.FElements.Add(e);
    e->CreateNode(p);
    return e;
  }

  // The centre is a node of its own; the radius is set straight on the field and is not checked
  // here, so a too-small radius gives an incorrect circle.
  TCircle* addCircle(TPoint centre, std::int32_t radius)
  {
    auto* c = new TCircle;
    section.FElements.Add(c);
    c->CreateCentre(centre);
    c->FRadius = radius;
    return c;
  }

  // The dimension only links two existing nodes. The deletion tests show it is dropped from FSizes
  // when either node goes with its element.
  TLinearSize* addSize(TNode* a, TNode* b)
  {
    auto* s = new TLinearSize;
    s->FNode = a;
    s->FNode2 = b;
    section.FSizes.Add(s);
    return s;
  }

  // Every primitive the recording canvas receives, in call order, with the pen and brush it had at
  // that moment.
  const std::vector<TRecordedOp>& ops() { return view.Recorder.Ops; }
};

// Thresholds pinned here: a polygon needs three or more nodes, and each neighbouring pair, the
// closing pair included, must be 25 units apart. The third case's closing pair is 10 across and 14
// up, which its message counts as 24. A wall line needs only two nodes, even coincident ones. A
// circle needs a radius above 100. A source with one node is fine.
TEST_F(ElementsTest, Correctness)
{
  EXPECT_FALSE(add<TPolygon>({{0, 0}, {24, 0}, {0, 1000}})->IsCorrect()) << "24 units apart";
  EXPECT_TRUE(add<TPolygon>({{0, 0}, {25, 0}, {0, 1000}})->IsCorrect()) << "25 units apart";
  EXPECT_FALSE(add<TPolygon>({{0, 0}, {1000, 0}, {10, 14}})->IsCorrect()) << "closing pair 24 apart";
  EXPECT_FALSE(add<TPolygon>({{0, 0}, {1000, 0}})->IsCorrect()) << "two nodes";
  EXPECT_FALSE(add<TWallPolyLine>({{0, 0}})->IsCorrect());
  EXPECT_TRUE(add<TWallPolyLine>({{5, 5}, {5, 5}})->IsCorrect()) << "coincident nodes are fine";
  EXPECT_FALSE(addCircle({0, 0}, 100)->IsCorrect());
  EXPECT_TRUE(addCircle({0, 0}, 101)->IsCorrect());
  EXPECT_TRUE(addPoint<TSound>({0, 0})->IsCorrect());
}

// Draw on an incorrect element records nothing and does not throw. The single op afterwards proves
// the view itself still paints.
TEST_F(ElementsTest, IncorrectElementsAreNotPainted)
{
  add<TPolygon>({{0, 0}, {24, 0}, {0, 1000}})->Draw(view);
  add<TWallPolyLine>({{0, 0}})->Draw(view);
  addCircle({0, 0}, 100)->Draw(view);
  EXPECT_TRUE(ops().empty());
  add<TPolygon>({{0, 0}, {25, 0}, {0, 1000}})->Draw(view);
  EXPECT_EQ(ops().size(), 1u);
}

// Tag-to-kind table for CreateElement. Tags 0, 1, 3, 5 and 6 are plane elements with these pen
// defaults. Tag 2 is a source with range 9000 and no music. Tag 4 is not opaque. Tag 7 is outside
// the table and must raise an assertion.
TEST_F(ElementsTest, KindsAndDefaults)
{
  struct Case {
    std::uint8_t tag;
    bool opaque;
    int width;
    TColor color;
  } cases[] = {
      {0, false, 1, clBlack}, {1, false, 1, clBlack}, {3, true, 2, clBlack},
      {5, false, 2, 0x808080}, {6, true, 2, 0x808000},
  };
  for (const auto& c : cases) {
    // These elements belong to no section list, so the test owns them through unique_ptr.
    std::unique_ptr<TElement> e(CreateElement(c.tag));
    EXPECT_EQ(e->GetKind(), c.tag);
    EXPECT_EQ(e->FOpaque, c.opaque) << int(c.tag);
    auto* plane = dynamic_cast<TPlaneElement*>(e.get());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->FWidth, c.width) << int(c.tag);
    EXPECT_EQ(plane->FColor, c.color) << int(c.tag);
    EXPECT_EQ(plane->FStyle, TPenStyle::Solid);
  }
  std::unique_ptr<TElement> sound(CreateElement(2));
  EXPECT_EQ(sound->GetKind(), 2);
  // The static_cast relies on the kind check above: tag 2 must come out as a TSound.
  EXPECT_EQ(static_cast<TSound*>(sound.get())->FRange, 9000.0);
  EXPECT_FALSE(static_cast<TSound*>(sound.get())->FMusic);
  EXPECT_EQ(std::unique_ptr<TElement>(CreateElement(4))->GetKind(), 4);
  EXPECT_FALSE(std::unique_ptr<TElement>(CreateElement(4))->FOpaque);
  // A plain try/catch rather than EXPECT_THROW, so that the message can be checked to name the
  // source file of the assertion.
  try {
    CreateElement(7);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(std::string(e.what()).find("Assertion failure (graphic/elements.cpp, line"), std::string::npos) << e.what();
  }
}

// The three line kinds differ only in pen colour; all paint one polyline with a solid pen of width
// 2. Traced through the view: (0, 0) becomes (0, 1000), (1000, 0) becomes (100, 1000), and (1000,
// 2000) becomes (100, 800).
TEST_F(ElementsTest, LinesPaintWithTheirPen)
{
  struct Case {
    TPolyLine* line;
    TColor color;
  } cases[] = {
      {add<TWallPolyLine>({{0, 0}, {1000, 0}, {1000, 2000}}), clBlack},
      {add<TPoglotWall>({{0, 0}, {1000, 0}, {1000, 2000}}), clTeal},
      {add<TSpectatorLine>({{0, 0}, {1000, 0}, {1000, 2000}}), clGray},
  };
  for (const auto& c : cases) {
    // Cleared per case so that each line's single op is checked alone.
    view.Recorder.Ops.clear();
    c.line->Draw(view);
    ASSERT_EQ(ops().size(), 1u);
    const TRecordedOp& op = ops()[0];
    EXPECT_EQ(op.Kind, "Polyline");
    EXPECT_EQ(op.Points, (std::vector<TPoint>{{0, 1000}, {100, 1000}, {100, 800}}));
    EXPECT_EQ(op.Pen.Color, c.color);
    EXPECT_EQ(op.Pen.Width, 2);
    EXPECT_EQ(op.Pen.Style, TPenStyle::Solid);
  }
}

// The outline pen comes from the element's own colour and style, with width 1. The fill is not set
// by the element: it uses whatever brush the canvas already holds, here aqua cross.
TEST_F(ElementsTest, PolygonFillsWithTheCurrentBrush)
{
  auto* p = add<TPolygon>({{0, 0}, {1000, 0}, {0, 1000}});
  p->FColor = clBlue;
  p->FStyle = TPenStyle::Dash;
  view.Recorder.Brush = {clAqua, TBrushStyle::Cross};
  p->Draw(view);
  ASSERT_EQ(ops().size(), 1u);
  EXPECT_EQ(ops()[0].Kind, "Polygon");
  EXPECT_EQ(ops()[0].Points, (std::vector<TPoint>{{0, 1000}, {100, 1000}, {0, 900}}));
  EXPECT_EQ(ops()[0].Pen.Color, clBlue);
  EXPECT_EQ(ops()[0].Pen.Style, TPenStyle::Dash);
  EXPECT_EQ(ops()[0].Pen.Width, 1);
  EXPECT_EQ(ops()[0].Brush, (TBrush{clAqua, TBrushStyle::Cross}));
}

// Every highlight paints with a red solid pen in NotXor mode, so a second identical paint erases
// the first. Afterwards the canvas pen must be back in Copy mode for ordinary painting.
TEST_F(ElementsTest, HighlightsAreNotXorAndRestoreCopyMode)
{
  auto* polygon = add<TPolygon>({{0, 0}, {1000, 0}, {0, 1000}});
  auto* wall = add<TWallPolyLine>({{0, 0}, {1000, 0}, {1000, 1000}});
  auto* circle = addCircle({1000, 2000}, 500);
  auto* sound = addPoint<TSound>({500, 500});
  auto* place = addPoint<TSpectatorPlace>({500, 500});

  polygon->DrawSelected(view);
  wall->DrawSelected(view);
  circle->DrawSelected(view);
  sound->DrawSelected(view);
  place->DrawSelected(view);
  ASSERT_EQ(ops().size(), 5u);
  for (const auto& op : ops()) {
    EXPECT_EQ(op.Pen.Mode, TPenMode::NotXor) << op.Kind;
    EXPECT_EQ(op.Pen.Color, clRed) << op.Kind;
    EXPECT_EQ(op.Pen.Style, TPenStyle::Solid) << op.Kind;
  }
  EXPECT_EQ(view.Recorder.Pen.Mode, TPenMode::Copy);

  // The polygon's outline is closed, the wall's open.
  EXPECT_EQ(ops()[0].Kind, "Polyline");
  // The polygon's outline repeats its first point at the end, giving four points for three nodes.
  // The wall gives its three points only.
  EXPECT_EQ(ops()[0].Points, (std::vector<TPoint>{{0, 1000}, {100, 1000}, {0, 900}, {0, 1000}}));
  EXPECT_EQ(ops()[0].Pen.Width, 5);
  EXPECT_EQ(ops()[1].Points.size(), 3u);
  EXPECT_EQ(ops()[1].Pen.Width, 5);
  // A full circle as an arc starting and ending at the rightmost point.
  EXPECT_EQ(ops()[2].Kind, "Arc");
  // Centre (1000, 2000) is pixel (100, 800) and the radius 500 is 50 pixels, so the bounding box
  // is (50, 750) to (150, 850). Start and end both sit at (150, 800), so the arc runs the full
  // circle.
  EXPECT_EQ(ops()[2].Points, (std::vector<TPoint>{{50, 750}, {150, 850}, {150, 800}, {150, 800}}));
  EXPECT_EQ(ops()[2].Pen.Width, 5);
  // Point elements: the yellow square with a red pen of width 4.
  for (int i : {3, 4}) {
    EXPECT_EQ(ops()[i].Kind, "Rectangle");
    // (500, 500) is pixel (50, 950); the square reaches 3 pixels either way, giving (47, 947) to
    // (53, 953).
    EXPECT_EQ(ops()[i].Points, (std::vector<TPoint>{{47, 947}, {53, 953}}));
    EXPECT_EQ(ops()[i].Pen.Width, 4);
    EXPECT_EQ(ops()[i].Brush, (TBrush{clYellow, TBrushStyle::Solid}));
  }

  // Painting that fails still leaves the pen in copy mode.
  testing::TFailingView failing;
  for (TElement* e : std::vector<TElement*>{polygon, wall, circle, sound}) {
    EXPECT_THROW(e->DrawSelected(failing), std::runtime_error);
    EXPECT_EQ(failing.Failing.Pen.Mode, TPenMode::Copy);
    failing.Failing.Pen.Mode = TPenMode::NotXor;
  }
  EXPECT_THROW(wall->DrawSelectedEdge(failing, wall->FNodes[0]), std::runtime_error);
  EXPECT_EQ(failing.Failing.Pen.Mode, TPenMode::Copy);
}

// The circle sets no pen of its own and paints with the green dotted pen width 3 set beforehand.
// The point elements set a black width-1 pen and their own solid brush: yellow for the source, red
// for the seat. The seat at (600, 500) is pixel (60, 950), giving the square (57, 947) to (63,
// 953).
TEST_F(ElementsTest, CircleAndPointElementsPaint)
{
  view.Recorder.Pen = {clGreen, TPenStyle::Dot, 3, TPenMode::Copy};
  addCircle({1000, 2000}, 500)->Draw(view);
  ASSERT_EQ(ops().size(), 1u);
  EXPECT_EQ(ops()[0].Kind, "Ellipse");
  EXPECT_EQ(ops()[0].Points, (std::vector<TPoint>{{50, 750}, {150, 850}}));
  EXPECT_EQ(ops()[0].Pen.Color, clGreen) << "the circle paints with the current pen";

  view.Recorder.Ops.clear();
  addPoint<TSound>({500, 500})->Draw(view);
  addPoint<TSpectatorPlace>({600, 500})->Draw(view);
  ASSERT_EQ(ops().size(), 2u);
  EXPECT_EQ(ops()[0].Points, (std::vector<TPoint>{{47, 947}, {53, 953}}));
  EXPECT_EQ(ops()[0].Brush, (TBrush{clYellow, TBrushStyle::Solid}));
  EXPECT_EQ(ops()[0].Pen, (TPen{clBlack, TPenStyle::Solid, 1, TPenMode::Copy}));
  EXPECT_EQ(ops()[1].Points, (std::vector<TPoint>{{57, 947}, {63, 953}}));
  EXPECT_EQ(ops()[1].Brush, (TBrush{clRed, TBrushStyle::Solid}));
}

// The source was added first, yet the output puts both lines first in list order and the two point
// squares last. The one-node wall is skipped as incorrect.
TEST_F(ElementsTest, DrawAllPaintsPointElementsOnTop)
{
  addPoint<TSound>({0, 0});
  add<TWallPolyLine>({{0, 0}, {1000, 0}});
  add<TSpectatorLine>({{0, 0}, {1000, 0}});
  addPoint<TSpectatorPlace>({0, 0});
  add<TPoglotWall>({{0, 0}});  // not correct: skipped
  section.FElements.DrawAll(view);
  std::vector<std::string> kinds;
  for (const auto& op : ops()) kinds.push_back(op.Kind + (op.Brush.Color == clYellow ? "/yellow" : ""));
  EXPECT_EQ(kinds, (std::vector<std::string>{"Polyline", "Polyline", "Rectangle/yellow", "Rectangle"}));
}

// The view's own highlight primitives. DrawMark is a red, clear-brushed square 5 pixels each way.
// DrawLine and DrawTriangle take the given colour, and the triangle comes out closed with four
// points. A node's DrawSelected draws the same mark as DrawMark at its point. All of them use
// NotXor at width 1 and leave the pen in Copy mode.
TEST_F(ElementsTest, HighlightPrimitivesOfTheView)
{
  view.DrawMark({500, 500});
  view.DrawLine({0, 0}, {1000, 0}, clBlue);
  view.DrawTriangle({0, 0}, {1000, 0}, {0, 1000}, clFuchsia);
  add<TWallPolyLine>({{500, 500}, {0, 0}})->FNodes[0]->DrawSelected(view);
  ASSERT_EQ(ops().size(), 4u);
  EXPECT_EQ(ops()[0].Kind, "Rectangle");
  EXPECT_EQ(ops()[0].Points, (std::vector<TPoint>{{45, 945}, {55, 955}}));
  EXPECT_EQ(ops()[0].Pen.Color, clRed);
  EXPECT_EQ(ops()[0].Brush.Style, TBrushStyle::Clear);
  EXPECT_EQ(ops()[1].Points, (std::vector<TPoint>{{0, 1000}, {100, 1000}}));
  EXPECT_EQ(ops()[1].Pen.Color, clBlue);
  EXPECT_EQ(ops()[2].Points, (std::vector<TPoint>{{0, 1000}, {100, 1000}, {0, 900}, {0, 1000}}));
  EXPECT_EQ(ops()[2].Pen.Color, clFuchsia);
  EXPECT_EQ(ops()[3].Points, ops()[0].Points);
  for (const auto& op : ops()) {
    EXPECT_EQ(op.Pen.Mode, TPenMode::NotXor);
    EXPECT_EQ(op.Pen.Width, 1);
  }
  EXPECT_EQ(view.Recorder.Pen.Mode, TPenMode::Copy);
}

// DrawEdge(i) joins node i to node i + 1. On a polygon the last index wraps to node 0. On an open
// line the last index joins the last node back to the one before. Nodes (0, 0), (1000, 0) and
// (1000, 1000) are pixels (0, 1000), (100, 1000) and (100, 900).
TEST_F(ElementsTest, Edges)
{
  auto* polygon = add<TPolygon>({{0, 0}, {1000, 0}, {1000, 1000}});
  auto* wall = add<TWallPolyLine>({{0, 0}, {1000, 0}, {1000, 1000}});
  polygon->DrawEdge(view, 2);
  wall->DrawEdge(view, 2);
  wall->DrawEdge(view, 0);
  ASSERT_EQ(ops().size(), 3u);
  EXPECT_EQ(ops()[0].Points, (std::vector<TPoint>{{100, 900}, {0, 1000}})) << "polygon: last edge closes";
  EXPECT_EQ(ops()[1].Points, (std::vector<TPoint>{{100, 900}, {100, 1000}})) << "line: last index goes back";
  EXPECT_EQ(ops()[2].Points, (std::vector<TPoint>{{0, 1000}, {100, 1000}}));

  view.Recorder.Ops.clear();
  // A selected edge is named by its starting node: node 1 runs to node 2, (100, 1000) to (100,
  // 900), in the highlight pen of width 5.
  wall->DrawSelectedEdge(view, wall->FNodes[1]);
  ASSERT_EQ(ops().size(), 1u);
  EXPECT_EQ(ops()[0].Points, (std::vector<TPoint>{{100, 1000}, {100, 900}}));
  EXPECT_EQ(ops()[0].Pen, (TPen{clRed, TPenStyle::Solid, 5, TPenMode::NotXor}));
  EXPECT_EQ(view.Recorder.Pen.Mode, TPenMode::Copy);

  // An open line offers only its own segments, never a chord from its last node back to the
  // first; a closed outline offers its closing edge.
  EXPECT_EQ(wall->NearestEdgeNode({700, 600}), wall->FNodes[1]);
  EXPECT_EQ(polygon->NearestEdgeNode({700, 600}), polygon->FNodes[2]);
  EXPECT_EQ(wall->NearestEdgeNode({500, -10}), wall->FNodes[0]);
  // (1000, 0) lies on both segment 0 and segment 1 at distance 0; the tie resolves to the lower
  // index.
  EXPECT_EQ(wall->NearestEdgeNode({1000, 0}), wall->FNodes[0]) << "ties go to the lower index";
  EXPECT_EQ(add<TWallPolyLine>({})->NearestEdgeNode({0, 0}), nullptr);

  auto* circle = addCircle({0, 0}, 500);
  // A circle always answers with its centre node, however far the point is.
  EXPECT_EQ(circle->NearestEdgeNode({9999, 9999}), circle->FCentre);
  // Asserts on a node the circle does not own, on an incorrect polygon even with its own node, and
  // on a wall given another element's node.
  EXPECT_THROW(circle->DrawSelectedEdge(view, wall->FNodes[0]), EAssertionFailed);
  auto* broken = add<TPolygon>({{0, 0}, {10, 0}, {0, 1000}});
  EXPECT_THROW(broken->DrawSelectedEdge(view, broken->FNodes[0]), EAssertionFailed);
  EXPECT_THROW(wall->DrawSelectedEdge(view, polygon->FNodes[0]), EAssertionFailed);
}

// Contains means inside the filled area, so an open wall never contains a point. A circle's rim
// counts: (300, 400) is exactly 500 from the centre, while (300, 401) lies just beyond it.
TEST_F(ElementsTest, HitTests)
{
  auto* square = add<TPolygon>({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  auto* wall = add<TWallPolyLine>({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  EXPECT_TRUE(square->Contains({50, 50}));
  EXPECT_FALSE(square->Contains({150, 50}));
  EXPECT_FALSE(square->Contains({50, 150}));
  EXPECT_FALSE(wall->Contains({50, 50}));
  auto* circle = addCircle({0, 0}, 500);
  EXPECT_TRUE(circle->Contains({300, 400})) << "on the circumference";
  EXPECT_FALSE(circle->Contains({300, 401}));
  // Coordinate differences here reach 2^32 - 1, beyond int32_t. These two cases expect correct
  // answers anyway.
  EXPECT_TRUE(addCircle({INT32_MIN, 0}, INT32_MAX)->Contains({INT32_MIN, 0}));
  EXPECT_FALSE(addCircle({INT32_MIN, INT32_MIN}, 1000)->Contains({INT32_MAX, INT32_MAX})) << "no overflow";

  // Distances: the polygon includes its closing edge, the open line does not.
  EXPECT_DOUBLE_EQ(square->DistanceTo({-30, 50}), 30);
  EXPECT_DOUBLE_EQ(wall->DistanceTo({-30, 50}), std::hypot(30.0, 50.0));
  EXPECT_DOUBLE_EQ(circle->DistanceTo({300, 400}), 500) << "to the centre";
  EXPECT_THROW(add<TPolygon>({{0, 0}, {10, 0}})->DistanceTo({0, 0}), EAssertionFailed);
  EXPECT_THROW(add<TWallPolyLine>({{0, 0}})->DistanceTo({0, 0}), EAssertionFailed);

  // Crossing: a vertical path through the bottom (segment 0) and top (segment 2) edges.
  EXPECT_TRUE(wall->Crosses({50, -50}, {50, 150}, -1));
  EXPECT_TRUE(wall->Crosses({50, -50}, {50, 150}, 0));
  EXPECT_FALSE(wall->Crosses({50, -50}, {50, 50}, 0)) << "the only crossing segment is skipped";
  EXPECT_FALSE(wall->Crosses({-50, 50}, {10, 50}, -1)) << "the open side has no edge";
  EXPECT_TRUE(square->Crosses({-50, 50}, {10, 50}, -1)) << "the polygon's closing edge counts";
  EXPECT_FALSE(square->Crosses({-50, 50}, {10, 50}, 3));
  EXPECT_TRUE(circle->Crosses({-1000, 500}, {1000, 500}, -1)) << "passes at the radius";
  EXPECT_FALSE(circle->Crosses({-1000, 501}, {1000, 501}, -1));
}

// There are 3 + 2 + 2 = 7 nodes. Deleting the wall takes its three nodes, plus the two dimensions
// that touch any of them, keeping only the one between the spectator line's own nodes. Deleting
// the line then takes its nodes, that dimension and both markers on it, so the marker on the other
// line stays.
TEST_F(ElementsTest, DeletingAnElementTakesItsNodesDimensionsAndMarkers)
{
  auto* wall = add<TWallPolyLine>({{0, 0}, {1000, 0}, {1000, 1000}});
  auto* line = add<TSpectatorLine>({{0, 2000}, {1000, 2000}});
  auto* other = add<TSpectatorLine>({{0, 3000}, {1000, 3000}});
  addSize(wall->FNodes[0], wall->FNodes[1]);
  auto* kept = addSize(line->FNodes[0], line->FNodes[1]);
  addSize(line->FNodes[0], wall->FNodes[2]);
  for (TSpectatorLine* l : {line, other, line}) {
    auto* m = new TMarker;
    m->FLine = l;
    m->FIndex = 5;
    section.FMarkers.Add(m);
  }
  ASSERT_EQ(section.FNodes.Count(), 7);

  section.FElements.Delete(section.FElements.IndexOf(wall));
  EXPECT_EQ(section.FNodes.Count(), 4);
  ASSERT_EQ(section.FSizes.Count(), 1);
  EXPECT_EQ(section.FSizes[0], kept);
  for (TNode* n : section.FNodes.Items()) EXPECT_NE(n->FOwner, wall);

  section.FElements.Delete(section.FElements.IndexOf(line));
  EXPECT_EQ(section.FNodes.Count(), 2);
  EXPECT_EQ(section.FSizes.Count(), 0);
  ASSERT_EQ(section.FMarkers.Count(), 1);
  EXPECT_EQ(section.FMarkers[0]->FLine, other);

  // Node editing: the node goes from both lists and takes its dimensions along.
  auto* floor = add<TPoglotWall>({{0, 0}, {500, 0}, {900, 0}});
  addSize(floor->FNodes[0], floor->FNodes[1]);
  floor->DeleteNode(floor->FNodes[1]);
  EXPECT_EQ(floor->NodeCount(), 2);
  EXPECT_EQ(section.FSizes.Count(), 0);
  floor->DeleteLastNode();
  EXPECT_EQ(floor->NodeCount(), 1);
  EXPECT_EQ(section.FNodes.Count(), 3);
  EXPECT_THROW(floor->DeleteNode(other->FNodes[0]), EAssertionFailed);
}

// FSound is cleared only when the deleted element is the one it points at. The source's node goes
// with it, leaving no nodes at all.
TEST_F(ElementsTest, DeletingTheSourceClearsOnlyItsOwnReference)
{
  auto* spare = addPoint<TSound>({0, 0});
  auto* source = addPoint<TSound>({100, 0});
  section.FElements.FSound = source;
  section.FElements.Delete(section.FElements.IndexOf(spare));
  EXPECT_EQ(section.FElements.FSound, source);
  section.FElements.Delete(section.FElements.IndexOf(source));
  EXPECT_EQ(section.FElements.FSound, nullptr);
  EXPECT_EQ(section.FNodes.Count(), 0);
}

// Later elements lie on top. (4100, 4500) is inside both polygons; the small one is later, and the
// wall is over 1500 away, so small wins. (5200, 5700) is inside small, but the wall is 100 away
// against small's outline at 300, so the wall wins. Nothing limits the distance. A filter that
// rejects everything gives null.
TEST_F(ElementsTest, NearestPicks)
{
  auto* big = add<TPolygon>({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}});
  auto* small = add<TPolygon>({{4000, 4000}, {6000, 4000}, {6000, 6000}, {4000, 6000}});
  auto* wall = add<TWallPolyLine>({{5000, 5800}, {5500, 5800}});
  auto* place = addPoint<TSpectatorPlace>({20000, 20000});
  add<TWallPolyLine>({{5000, 5000}});  // not correct: never picked

  // The topmost shape containing the point, unless an open line lies nearer than its outline.
  EXPECT_EQ(section.FElements.ElementNearest({4100, 4500}), small);
  EXPECT_EQ(section.FElements.ElementNearest({5200, 5700}), wall);
  EXPECT_EQ(section.FElements.ElementNearest({1000, 5000}), big);
  EXPECT_EQ(section.FElements.ElementNearest({30000, 30000}), place) << "no distance limit";
  TPickFilter<TElement> noPolygons = [](const TElement* e) { return e->GetKind() != 0; };
  EXPECT_EQ(section.FElements.ElementNearest({4100, 4500}, noPolygons), wall);
  TPickFilter<TElement> nothing = [](const TElement*) { return false; };
  EXPECT_EQ(section.FElements.ElementNearest({4100, 4500}, nothing), nullptr);

  auto* l1 = add<TSpectatorLine>({{0, 100}, {100, 100}});
  add<TSpectatorLine>({{0, -100}, {100, -100}});
  // (50, 0) is 100 from both lines; the one added first is returned.
  EXPECT_EQ(section.FElements.SpectatorLineNearest({50, 0}), l1) << "ties go to the first";

  // (5010, 5790) is about 14 from the wall's first node. Limited to the small square's nodes,
  // (6000, 6000) at about 1012 beats (4000, 6000) at about 1032.
  EXPECT_EQ(section.FNodes.NodeNearest({5010, 5790}), wall->FNodes[0]);
  TPickFilter<TNode> ofSmall = [&](const TNode* n) { return n->FOwner == small; };
  EXPECT_EQ(section.FNodes.NodeNearest({5010, 5790}, ofSmall), small->FNodes[2]);
  EXPECT_EQ(section.FNodes.NodeNearest({0, 0}), big->FNodes[0]);
}

// Elements of every size and outlines of 1 to 5 nodes (node arrays of 8 to 64 bytes, some
// grown), a dimension on each outline; every other element destroyed and as many made again,
// so that freed slots are handed out anew. Each node and dimension must still say who it is.
void fillAndCheck(TConstruction& section)
{
  // Every third element (i % 3 == 2) is a seat at (i, -1). The rest are polygons or wall lines of
  // 1 + i % 5 nodes at (i, k). Each has a dimension from its first to its last node, with offset X
  // = i so the dimension can be traced back to its outline.
  auto make = [&](int i) {
    if (i % 3 == 2) {
      auto* place = new TSpectatorPlace;
      section.FElements.Add(place);
      place->CreateNode({i, -1});
      return;
    }
    // Both choices convert to TPolygon*, so TWallPolyLine derives from TPolygon; the dynamic_cast
    // below relies on this too.
    TPolygon* outline = i % 3 == 0 ? new TPolygon : new TWallPolyLine;
    section.FElements.Add(outline);
    for (int k = 0; k < 1 + i % 5; ++k) outline->AddNode({i, k});
    auto* size = new TLinearSize;
    size->FNode = outline->FNodes.front();
    size->FNode2 = outline->FNodes.back();
    size->FOffset = {i, i};
    section.FSizes.Add(size);
  };
  constexpr int count = 9000;  // more than a slab holds of any of these
  for (int i = 0; i < count; ++i) make(i);
  // Deletes the odd indices 8999, 8997, ... 1. Going downwards keeps every lower index valid, and
  // 4500 elements remain.
  for (int i = count - 1; i >= 0; i -= 2) section.FElements.Delete(i);
  // Remakes the 4500 even values of i. These repeat values still present, which the checks allow,
  // and bring the count back to 9000.
  for (int i = 0; i < count; i += 2) make(i);

  ASSERT_EQ(section.FElements.Count(), count);
  for (const TElement* e : section.FElements.Items()) {
    if (auto* place = dynamic_cast<const TSpectatorPlace*>(e)) {
      ASSERT_EQ(place->FNode->FOwner, place);
      ASSERT_EQ(place->FNode->FPoint.Y, -1);
      continue;
    }
    auto* outline = dynamic_cast<const TPolygon*>(e);
    // The outline's i is recovered from its first node's X coordinate.
    const int i = outline->FNodes[0]->FPoint.X;
    ASSERT_EQ(outline->NodeCount(), 1 + i % 5);
    for (int k = 0; k < outline->NodeCount(); ++k) {
      ASSERT_EQ(outline->NodePoint(k), (TPoint{i, k}));
      ASSERT_EQ(outline->FNodes[static_cast<std::size_t>(k)]->FOwner, outline);
    }
  }
  for (const TSize* s : section.FSizes.Items()) {
    auto* size = static_cast<const TLinearSize*>(s);
    // A dimension that survived must still point at its own outline's nodes: the first node's X
    // equals the offset set from i, and both nodes share one owner.
    ASSERT_EQ(size->FNode->FPoint.X, size->FOffset.X);
    ASSERT_EQ(size->FNode2->FOwner, size->FNode->FOwner);
  }
}

TEST(SectionPool, ObjectsKeepTheirContentsAndEmptySlabsAreReusedUntilTrimmed)
{
  // Trim first, so that the baseline holds no slabs left by earlier tests.
  sectionpool::Trim();
  const std::size_t before = sectionpool::HeldBytes();
  std::size_t held = 0;
  {
    TConstruction section;
    TCurrentConstructionGuard current{&section};
    fillAndCheck(section);
    held = sectionpool::HeldBytes();
    // An unchanged figure means the pool took no slabs at all. GTEST_SKIP returns from the test
    // right here, before the section is destroyed.
    if (held == before) GTEST_SKIP() << "the pool steps aside under AddressSanitizer";
  }
  // Destroying the section keeps its slabs held rather than releasing them.
  EXPECT_EQ(sectionpool::HeldBytes(), held) << "the slabs of a closed section wait for the next";
  {
    TConstruction section;
    TCurrentConstructionGuard current{&section};
    fillAndCheck(section);
    // The same fill again needs no more memory than the first, so the held slabs were reused.
    EXPECT_EQ(sectionpool::HeldBytes(), held) << "and the next takes them";
  }
  sectionpool::Trim();
  EXPECT_EQ(sectionpool::HeldBytes(), before);
}

// A repaint skips what lies wholly outside the clip, and paints what reaches it by as little
// as a pen's width or a mark's half.
TEST_F(ElementsTest, DrawAllLeavesOutWhatCannotReachTheClip)
{
  // Clip pixels 100..200 map back through the view to model X 1000..2000 and Y 8000..9000. The
  // wall at Y 9010..9020 lies at rows 99 and 98, above the clip but within its 2-pixel pen. The
  // seat at X 2020 is pixel 202, and its square reaches 199. The circle's rim reaches X 1900.
  view.Recorder.Clip = {100, 100, 200, 200};  // model X 1000..2000, Y 8000..9000
  struct TCase {
    const char* What;
    std::function<TElement*()> Make;
    bool Painted;
  };
  const std::vector<TCase> cases = {
    {"a wall across the clip", [&] { return add<TWallPolyLine>({{0, 8500}, {3000, 8500}}); }, true},
    {"a wall far left", [&] { return add<TWallPolyLine>({{0, 8500}, {500, 8600}}); }, false},
    {"a wall just above, within its pen", [&] { return add<TWallPolyLine>({{1500, 9010}, {1600, 9020}}); }, true},
    {"a polygon round the clip", [&] { return add<TPolygon>({{0, 0}, {9000, 0}, {0, 9900}}); }, true},
    {"a circle whose rim reaches in", [&] { return addCircle({2500, 8500}, 600); }, true},
    {"a circle below", [&] { return addCircle({1500, 5000}, 600); }, false},
    {"a seat just outside, its square inside", [&] { return addPoint<TSpectatorPlace>({2020, 8500}); }, true},
    {"a source far away", [&] { return addPoint<TSound>({5000, 1000}); }, false},
  };
  for (const TCase& c : cases) {
    view.Recorder.Ops.clear();
    TElement* e = c.Make();
    section.FElements.DrawAll(view);
    // Painted means any op at all was recorded. Each case's element is deleted afterwards, so the
    // next repaint sees only its own.
    EXPECT_EQ(!ops().empty(), c.Painted) << c.What;
    section.FElements.Delete(section.FElements.IndexOf(e));
  }
}

} // namespace
} // namespace sonvela
