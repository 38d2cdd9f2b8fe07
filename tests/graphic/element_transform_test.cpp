// Whole-element edits without a window: exact images of shifts and mirrors, copies of each kind
// of element, the checks made before anything changes, and the window tests of selecting.
#include "graphic/element_transform.h"

#include "core/errors.h"
#include "graphic/construction.h"
#include "graphic/section_generator.h"
#include "fake_view.h"

#include <gmock/gmock.h>

#include <limits>

namespace sonvela {
namespace {

using testing::TSectionBuilder;

constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// Collects node positions in the order ElementNodes yields them, so the expectations below also
// check node order, not just the set of points.
std::vector<TPoint> points(const TElement* e)
{
  std::vector<TPoint> out;
  for (const TNode* n : ElementNodes(*e)) out.push_back(n->FPoint);
  return out;
}

TEST(ElementTransform, QuotientsRoundToNearestWithHalvesToEven)
{
  struct TCase {
    std::int64_t N, D, Expected;
  };
  // Exact halves go to the even neighbour: 5/2 = 2.5 gives 2 and 7/2 = 3.5 gives 4. Negatives are
  // symmetric: -5/2 gives -2. Other quotients go to the nearest integer, as 2/3 gives 1 and -1/3
  // gives 0.
  const TCase cases[] = {{5, 2, 2},  {7, 2, 4},  {-5, 2, -2}, {-7, 2, -4}, {3, 2, 2},   {1, 3, 0},
                         {2, 3, 1},  {-1, 3, 0}, {-2, 3, -1}, {0, 7, 0},   {10, 5, 2},  {-10, 5, -2},
                         {9, 10, 1}, {-9, 10, -1}};
  for (const TCase& c : cases)
    EXPECT_EQ(static_cast<std::int64_t>(RoundQuotient(c.N, c.D)), c.Expected) << c.N << "/" << c.D;
}

// The images of points: exact, rounded once, none beyond 32 bits.
TEST(ElementTransform, ImagesOfShiftsAndMirrors)
{
  struct TCase {
    const char* Name;
    TElementTransform T;
    TPoint P;
    std::optional<TPoint> Expected;
  };
  // A shift moves by the difference of its two points, so (0,0)→(30,-50) adds (30,-50). From
  // (-10,0) to (40,0) adds 50, which lands exactly on Max32 and is kept. Adding 100 to Max32-50
  // passes Max32, so it has no image. A vertical axis at x = 1000 sends x to 2000 - x, so 300
  // becomes 1700.
  const TCase cases[] = {
      {"shift", TElementTransform::Shift({0, 0}, {30, -50}), {100, 200}, TPoint{130, 150}},
      {"shift over the 32-bit edge", TElementTransform::Shift({0, 0}, {100, 0}), {Max32 - 50, 0}, std::nullopt},
      {"shift to the 32-bit edge", TElementTransform::Shift({-10, 0}, {40, 0}), {Max32 - 50, 0}, TPoint{Max32, 0}},
      {"vertical axis", TElementTransform::Mirror({1000, 0}, {1000, 5}), {300, 7}, TPoint{1700, 7}},
      {"horizontal axis", TElementTransform::Mirror({-5, -20}, {9, -20}), {4, 15}, TPoint{4, -55}},
      {"diagonal axis", TElementTransform::Mirror({0, 0}, {10, 10}), {3, -4}, TPoint{-4, 3}},
      // (0.6, 0.8) and (6.2, 4.4) exactly.
      {"slanted axis rounds", TElementTransform::Mirror({0, 0}, {2, 1}), {1, 0}, TPoint{1, 1}},
      {"slanted axis rounds down", TElementTransform::Mirror({0, 0}, {3, 1}), {7, 0}, TPoint{6, 4}},
      {"axis across the whole range", TElementTransform::Mirror({-2000000000, -1999999999}, {2000000000, 1999999998}),
       {1999999999, -2000000000}, TPoint{-1999999998, 2000000000}},
      {"mirror beyond 32 bits", TElementTransform::Mirror({Max32 - 10, 0}, {Max32 - 10, 1}), {-Max32, 0}, std::nullopt},
      {"axis of one point", TElementTransform::Mirror({5, 5}, {5, 5}), {1, 1}, std::nullopt},
  };
  // An empty optional means the transform refuses the point. This happens when the axis has no
  // direction or the image does not fit in 32 bits.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<TPoint> image = c.T.Apply(c.P);
    ASSERT_EQ(image.has_value(), c.Expected.has_value());
    if (image) EXPECT_EQ(*image, *c.Expected);
  }
}

// S is declared before Current and B, so it is built first and destroyed last. The guard makes S
// the current construction for the whole test, and B adds its elements to S.
class WholeElementsTest : public ::testing::Test {
protected:
  TConstruction S;
  TCurrentConstructionGuard Current{&S};
  TSectionBuilder B{S};
};

TEST_F(WholeElementsTest, CopiesKeepKindPenAndShapeAtTheImagesAndOwnTheirNodes)
{
  TWallPolyLine* wall = B.Wall({{0, 0}, {1000, 0}, {1000, 700}});
  wall->FColor = clGreen;
  wall->FStyle = TPenStyle::Dash;
  TSpectatorLine* seats = B.Spectators({0, -500}, {2000, -500});
  TCircle* circle = B.Circle({300, 300}, 120);
  circle->FOpaque = true;
  TSound* source = B.Source({-400, 100}, 12000);
  source->FMusic = true;
  // The axis is the line x = 5000, so x becomes 10000 - x. The wall's 0 and 1000 become 10000 and
  // 9000, and the circle's centre 300 becomes 9700. y is unchanged.
  const TElementTransform t = TElementTransform::Mirror({5000, 0}, {5000, 10});
  for (TElement* e : std::vector<TElement*>{wall, seats, circle, source}) CopyElement(*e, S, t);

  // The four originals stay at 0..3, and each CopyElement call appends one copy, in call order, at
  // 4..7.
  ASSERT_EQ(S.FElements.Count(), 8);
  const TElement* wallCopy = S.FElements[4];
  EXPECT_EQ(wallCopy->GetKind(), 3);
  EXPECT_THAT(points(wallCopy), ::testing::ElementsAre(TPoint{10000, 0}, TPoint{9000, 0}, TPoint{9000, 700}));
  EXPECT_EQ(static_cast<const TPlaneElement*>(wallCopy)->FColor, clGreen);
  EXPECT_EQ(static_cast<const TPlaneElement*>(wallCopy)->FStyle, TPenStyle::Dash);
  EXPECT_TRUE(wallCopy->FOpaque);
  EXPECT_EQ(S.FElements[5]->GetKind(), 5);
  // The copy's FCalculated is expected to be false, whatever the original holds.
  EXPECT_FALSE(static_cast<const TSpectatorLine*>(S.FElements[5])->FCalculated);
  EXPECT_THAT(points(S.FElements[5]), ::testing::ElementsAre(TPoint{10000, -500}, TPoint{8000, -500}));
  const auto* circleCopy = dynamic_cast<const TCircle*>(S.FElements[6]);
  ASSERT_NE(circleCopy, nullptr);
  EXPECT_EQ(circleCopy->FRadius, 120);
  EXPECT_TRUE(circleCopy->FOpaque);
  EXPECT_THAT(points(circleCopy), ::testing::ElementsAre(TPoint{9700, 300}));
  const auto* sourceCopy = dynamic_cast<const TSound*>(S.FElements[7]);
  ASSERT_NE(sourceCopy, nullptr);
  EXPECT_TRUE(sourceCopy->FMusic);
  EXPECT_EQ(S.FElements.FSound, source) << "a copy never becomes the section's source";
  // Every new node is the copy's and in the section's list: the record writes and reads back.
  EXPECT_EQ(S.FNodes.Count(), 3 + 2 + 1 + 1 + 3 + 2 + 1 + 1);
  for (int i = 4; i < 8; ++i)
    for (const TNode* n : ElementNodes(*S.FElements[i])) EXPECT_EQ(n->FOwner, S.FElements[i]);
  // Writing and reading back into a fresh construction proves the copies' nodes are stored
  // consistently enough to reload. The reader needs `back` to be current.
  TBinaryWriter w;
  S.WriteRecord(w);
  TConstruction back;
  TCurrentConstructionGuard current(&back);
  TBinaryReader r(w.Data());
  EXPECT_NO_THROW(back.ReadRecord(r));
  EXPECT_EQ(back.FElements.Count(), 8);
}

TEST_F(WholeElementsTest, ATransformIsCheckedBeforeAndMovesEveryNodeOnce)
{
  TWallPolyLine* wall = B.Wall({{0, 0}, {1000, 0}});
  TSpectatorPlace* place = B.Place({500, 500});
  const std::vector<TElement*> both{wall, place};
  const TRect region{-2000, -2000, 2000, 2000};
  // The shift takes the wall's far end to (2000,1500) and the place to (1500,2000). Both lie on
  // the region's edge, so the edge counts as inside. A shift of 1001 puts the wall end at x =
  // 2001, which is outside.
  EXPECT_EQ(CheckTransform(both, TElementTransform::Shift({0, 0}, {1000, 1500}), region), TTransformCheck::Ok);
  EXPECT_EQ(CheckTransform(both, TElementTransform::Shift({0, 0}, {1001, 0}), region), TTransformCheck::OutOfRegion);
  // The offset from -Max32 to Max32 is 2·Max32, so every image overflows 32 bits.
  EXPECT_EQ(CheckTransform(both, TElementTransform::Shift({-Max32, 0}, {Max32, 0}), region),
            TTransformCheck::OutOf32Bits);
  EXPECT_THAT(points(wall), ::testing::ElementsAre(TPoint{0, 0}, TPoint{1000, 0})) << "a check changes nothing";

  TransformElements(both, TElementTransform::Shift({0, 0}, {1000, 1500}));
  EXPECT_THAT(points(wall), ::testing::ElementsAre(TPoint{1000, 1500}, TPoint{2000, 1500}));
  EXPECT_THAT(points(place), ::testing::ElementsAre(TPoint{1500, 2000}));
  // A node whose image leaves 32 bits stops the whole move before any node has moved.
  B.Wall({{0, 0}, {Max32 - 5, 0}});
  // This list holds the new wall as well as the two moved elements. The new wall's end at Max32-5
  // plus 10 overflows.
  const std::vector<TElement*> all = S.FElements.Items();
  EXPECT_THROW(TransformElements(all, TElementTransform::Shift({0, 0}, {10, 0})), ERangeError);
  // The first wall comes earlier in the list, yet it is unchanged. So the images are all checked
  // before any node moves.
  EXPECT_THAT(points(wall), ::testing::ElementsAre(TPoint{1000, 1500}, TPoint{2000, 1500}));
}

// Rightwards a window takes what lies wholly inside it; leftwards what it touches.
TEST_F(WholeElementsTest, WindowsTakeWhatLiesInsideOrWhatTheyTouch)
{
  const TRect window{0, 0, 1000, 1000};
  struct TCase {
    const char* Name;
    TElement* E;
    bool Inside, Touches;
  };
  // Touching means an edge or a node meets the window, not that the window lies within an area. A
  // polygon around the whole window therefore does not touch it, and neither does an open line
  // that lacks the closing edge.
  const TCase cases[] = {
      {"wall inside, edges included", B.Wall({{0, 0}, {1000, 1000}}), true, true},
      {"wall with one node inside", B.Wall({{500, 500}, {3000, 500}}), false, true},
      {"wall crossing without a node inside", B.Wall({{-500, 500}, {1500, 500}}), false, true},
      {"wall past a corner", B.Wall({{-100, 1200}, {1200, -200}}), false, true},
      {"wall beside", B.Wall({{1100, -500}, {1100, 1500}}), false, false},
      {"polygon round the window", B.Polygon({{-500, -500}, {1500, -500}, {1500, 1500}, {-500, 1500}}), false, false},
      {"closing edge of a polygon crosses", B.Polygon({{-500, 400}, {-500, -500}, {1500, -500}, {1500, 400}}), false, true},
      {"open line: no closing edge", B.Wall({{-500, 400}, {-500, -500}, {1500, -500}, {1500, 400}}), false, false},
      {"circle inside", B.Circle({500, 500}, 400), true, true},
      {"circle reaching in", B.Circle({1300, 500}, 400), false, true},
      {"circle near a corner", B.Circle({1300, 1300}, 400), false, false},
      {"point inside", B.Place({1000, 0}), true, true},
      {"point outside", B.Place({1001, 0}), false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(InsideWindow(*c.E, window), c.Inside);
    EXPECT_EQ(TouchesWindow(*c.E, window), c.Touches);
  }
}

// The preview outline of each kind at its image, with the canvas's pen and no fill; an image
// beyond the pixel range draws nothing (so erasing it draws nothing either).
TEST_F(WholeElementsTest, OutlinesOfEachKindAtTheirImages)
{
  testing::TFakeView view;  // pixel = x / 10, row = (10000 - y) / 10
  // Every point moves by (1000,-1000) before the view maps it to pixels.
  const TElementTransform t = TElementTransform::Shift({0, 0}, {1000, -1000});
  // The brush starts solid so the test can show the ellipse is drawn with a clear brush and that
  // the solid brush is restored afterwards.
  view.Recorder.Brush.Style = TBrushStyle::Solid;
  DrawTransformedOutline(view, *B.Wall({{0, 5000}, {2000, 5000}}), t);
  DrawTransformedOutline(view, *B.Polygon({{0, 5000}, {2000, 5000}, {2000, 7000}}), t);
  DrawTransformedOutline(view, *B.Circle({3000, 3000}, 500), t);
  DrawTransformedOutline(view, *B.Place({5000, 5000}), t);
  // The far end Max32-500 plus 1000 overflows 32 bits, so this wall draws nothing, and only four
  // operations are recorded.
  DrawTransformedOutline(view, *B.Wall({{0, 0}, {Max32 - 500, 0}}), t);
  const auto& ops = view.Recorder.Ops;
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].Kind, "Polyline");
  // (0,5000) shifts to (1000,4000), which maps to pixel (100, (10000-4000)/10) = (100,600).
  // (2000,5000) likewise maps to (300,600).
  EXPECT_EQ(ops[0].Points, (std::vector<TPoint>{{100, 600}, {300, 600}}));
  EXPECT_EQ(ops[1].Kind, "Polyline") << "a closed outline is the polyline back to its start";
  EXPECT_EQ(ops[1].Points, (std::vector<TPoint>{{100, 600}, {300, 600}, {300, 400}, {100, 600}}));
  EXPECT_EQ(ops[2].Kind, "Ellipse");
  // The centre (3000,3000) shifts to (4000,2000), which is pixel (400,800). The radius 500 becomes
  // 50 pixels, giving the bounding box (350,750)–(450,850).
  EXPECT_EQ(ops[2].Points, (std::vector<TPoint>{{350, 750}, {450, 850}}));
  EXPECT_EQ(ops[2].Brush.Style, TBrushStyle::Clear);
  EXPECT_EQ(ops[3].Kind, "Rectangle");
  // The place shifts to (6000,4000), which is pixel (600,600). A point is drawn as a small square
  // around that pixel.
  EXPECT_EQ(ops[3].Points, (std::vector<TPoint>{{595, 595}, {606, 606}}));
  EXPECT_EQ(view.Recorder.Brush.Style, TBrushStyle::Solid) << "the brush is left as it was";
}

} // namespace
} // namespace sonvela
