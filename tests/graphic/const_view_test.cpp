// The section view: pixel size and grid step per scale, AutoScale, mapping, scroll keeping,
// the clipped grid, highlights and the status-line texts, over a fake window surface.
#include "graphic/const_view.h"

#include "core/errors.h"
#include "graphic/construction.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"
#include "section_generator.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace sonvela {
namespace {

using testing::TRecordingCanvas;

// A window surface at 96 pixels per inch whose scroll bars clamp like real ones.
class TFakeSurface : public TViewSurface {
public:
  TRecordingCanvas Recorder;
  int Ppi = 96;
  int Width = 632;
  int Height = 350;
  int PaintWidth = -1;
  int PaintHeight = -1;
  int Horz = 0;
  int Vert = 0;
  int Invalidations = 0;
  std::vector<TRect> Flushed;
  std::vector<int> ScaleIndexes;

  int PixelsPerInch() const override { return Ppi; }
  TCanvas& Canvas() override { return Recorder; }
  int ClientWidth() const override { return Width; }
  int ClientHeight() const override { return Height; }
  void SetPaintBoxSize(int w, int h) override
  {
    PaintWidth = w;
    PaintHeight = h;
    SetHorzPosition(Horz);
    SetVertPosition(Vert);
  }
  int HorzRange() const override { return std::max(0, PaintWidth); }
  int VertRange() const override { return std::max(0, PaintHeight); }
  int HorzPosition() const override { return Horz; }
  int VertPosition() const override { return Vert; }
  void SetHorzPosition(int p) override { Horz = std::clamp(p, 0, std::max(0, HorzRange() - Width)); }
  void SetVertPosition(int p) override { Vert = std::clamp(p, 0, std::max(0, VertRange() - Height)); }
  void Invalidate() override { ++Invalidations; }
  void InvalidateRect(const TRect&) override { ++Invalidations; }
  void Flush(const TRect& r) override { Flushed.push_back(r); }
  void ShowScaleIndex(int i) override { ScaleIndexes.push_back(i); }
};

int indexOf(std::int32_t scale)
{
  return static_cast<int>(std::find(ScaleDenominators.begin(), ScaleDenominators.end(), scale) - ScaleDenominators.begin());
}

// A new section (50 m x 20 m in metres, region 0..49999 x 0..19999), current, with a view.
class ConstViewTest : public ::testing::Test {
protected:
  TConstruction Section;
  TCurrentConstructionGuard Current{&Section};
  TFakeSurface Surface;
  TConstView View{Surface};
  TConstParametrs& Params = Section.FParametrs;

  void SetScale(std::int32_t n) { View.SetScaleIndex(indexOf(n)); }
  std::vector<testing::TRecordedOp> Lines() const { return Surface.Recorder.OfKind("Line"); }
};

TEST_F(ConstViewTest, PixelSizeAndGridStepFollowTheScaleAndUnit)
{
  struct TCase {
    std::uint8_t Unit;
    std::int32_t W, H, Scale;
    int PixelWidth, PixelHeight;
    std::int32_t GridStep;
  };
  const TCase cases[] = {
    {luMetre, 50000, 20000, 500, 378, 151, 1000},   // 8 pixels are 1058 units
    {luMetre, 50000, 20000, 50, 3780, 1512, 100},   // 106 units
    {luInch, 100000, 50000, 50, 192, 96, 5000},     // 4167 units
    {luMillimetre, 50000, 20000, 50, 4, 2, 100000}, // a paint box of a few pixels
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("unit " + std::to_string(c.Unit) + ", 1:" + std::to_string(c.Scale));
    Params.FUnit = c.Unit;
    Params.SetRegionSize(c.W, c.H);
    SetScale(c.Scale);
    EXPECT_EQ(View.FScale, c.Scale);
    EXPECT_EQ(View.FPixelWidth, c.PixelWidth);
    EXPECT_EQ(View.FPixelHeight, c.PixelHeight);
    EXPECT_EQ(Surface.PaintWidth, c.PixelWidth);
    EXPECT_EQ(Surface.PaintHeight, c.PixelHeight);
    EXPECT_EQ(View.FGridStep, c.GridStep);
  }
}

TEST_F(ConstViewTest, AutoScaleTakesTheFinestScaleStrictlyAboveTheFit)
{
  struct TCase {
    int Width, Height;
    std::int32_t Scale;
  };
  const TCase cases[] = {
    {632, 350, 500},   // nW = 300, nH = 216: 300 itself is not taken
    {633, 350, 300},   // nW = 299
    {1920, 1080, 100}, // n = 99
    {20, 10, 10000},   // n = 9449
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Width);
    Surface.Width = c.Width;
    Surface.Height = c.Height;
    View.AutoScale();
    EXPECT_EQ(Params.FScale, c.Scale);
    EXPECT_EQ(View.FScale, c.Scale);
    EXPECT_EQ(Surface.ScaleIndexes.back(), indexOf(c.Scale));
  }
}

TEST_F(ConstViewTest, AutoScaleThatFindsNoScaleChangesNothing)
{
  SetScale(500);
  const auto indexes = Surface.ScaleIndexes;
  Surface.Width = Surface.Height = 1;  // n = 188977: even 1:100000 is too fine
  try {
    View.AutoScale();
    FAIL() << "AutoScale found a scale";
  } catch (const EAutoScale& e) {
    EXPECT_STREQ(e.what(), strings::AutoScaleRegionTooLarge);
  }
  EXPECT_EQ(Params.FScale, 500);
  EXPECT_EQ(View.FScale, 500);
  EXPECT_EQ(View.FPixelWidth, 378);
  EXPECT_EQ(Surface.PaintWidth, 378);
  EXPECT_EQ(Surface.ScaleIndexes, indexes);
}

TEST_F(ConstViewTest, MappingPutsTheTopLeftCornerAtTheOriginAndRoundTrips)
{
  Params.FRegion = {-3500, -2500, 46499, 17499};
  SetScale(500);
  EXPECT_EQ(View.PointToPixel({-3500, 17499}), (TPoint{0, 0}));
  EXPECT_EQ(View.PointToPixel({46500, -2501}), (TPoint{378, 151}));
  EXPECT_LT(View.YToPixel(10000), View.YToPixel(0));  // rows grow as Y falls
  EXPECT_EQ(View.LengthToPixels(50000), 378);
  EXPECT_EQ(View.PixelsToLength(378), 50000);

  // A pixel holds 132 model units: model -> pixel -> model is off by half of that at most,
  // pixel -> model -> pixel is exact.
  for (std::int32_t x = -3500; x <= 46499; x += 997) EXPECT_LE(std::abs(View.PixelToX(View.XToPixel(x)) - x), 67) << x;
  for (std::int32_t y = -2500; y <= 17499; y += 401) EXPECT_LE(std::abs(View.PixelToY(View.YToPixel(y)) - y), 67) << y;
  for (int px = -10; px <= 400; ++px) {
    EXPECT_EQ(View.XToPixel(View.PixelToX(px)), px);
    EXPECT_EQ(View.YToPixel(View.PixelToY(px)), px);
  }
}

TEST_F(ConstViewTest, MappingOutsideThirtyTwoBitsIsARangeError)
{
  SetScale(500);
  Params.FRegionWidth = 1;  // the region changed without a new scale: 378 pixels per unit
  EXPECT_THROW(View.XToPixel(2000000000), ERangeError);
}

TEST_F(ConstViewTest, ScaleChangeKeepsTheRelativeScrollPositionWithinTheRange)
{
  Surface.Width = 200;
  Surface.Height = 100;
  SetScale(500);  // 378 x 151
  Surface.SetHorzPosition(100);
  Surface.SetVertPosition(20);
  SetScale(100);  // 1890 x 756
  EXPECT_EQ(Surface.Horz, 500);
  EXPECT_EQ(Surface.Vert, 100);

  Surface.SetHorzPosition(1690);  // the right end
  Surface.SetVertPosition(656);
  SetScale(500);  // 338 and 131 would scroll past the end
  EXPECT_EQ(Surface.Horz, 178);
  EXPECT_EQ(Surface.Vert, 51);
}

TEST_F(ConstViewTest, OnlyTheCurrentSectionsScaleReachesTheView)
{
  Params.SetScale(500);
  EXPECT_EQ(View.FPixelWidth, 378);

  TConstruction other;  // not current
  other.FParametrs.SetScale(100);
  EXPECT_EQ(View.FScale, 500);
  EXPECT_EQ(View.FPixelWidth, 378);
}

TEST(ConstViewLifetime, DestroyingTheViewRemovesItsScaleHook)
{
  TFakeSurface surface;
  {
    TConstView view(surface);
    ConstView = &view;
    EXPECT_TRUE(TConstParametrs::OnScaleChanged);
  }
  EXPECT_FALSE(TConstParametrs::OnScaleChanged);
  EXPECT_EQ(ConstView, nullptr);
  TConstruction section;
  TCurrentConstructionGuard current(&section);
  section.FParametrs.SetScale(500);  // reaches no dead view
}

TEST(ConstViewWithoutSection, NothingIsMappedSizedOrPainted)
{
  ASSERT_EQ(CurrentConstruction, nullptr);
  TFakeSurface surface;
  TConstView view(surface);
  view.FGridVisible = true;
  EXPECT_EQ(view.XToPixel(12345), 0);
  EXPECT_EQ(view.YToPixel(12345), 0);
  EXPECT_EQ(view.PixelToX(100), 0);
  EXPECT_EQ(view.PixelToY(100), 0);
  EXPECT_EQ(view.LengthToPixels(1000), 0);
  view.UpdateScale();
  EXPECT_EQ(surface.PaintWidth, 0);
  EXPECT_EQ(surface.PaintHeight, 0);
  view.AutoScale();
  EXPECT_TRUE(surface.ScaleIndexes.empty());
  EXPECT_FALSE(view.StepScale(1, {0, 0}, 10, 10));
  view.PaintGrid();
  view.DrawMark({0, 0});
  view.DrawLine({0, 0}, {1000, 1000}, clBlue);
  EXPECT_TRUE(surface.Recorder.Ops.empty());
  EXPECT_TRUE(surface.Flushed.empty());
  EXPECT_EQ(view.XText(12345), "X=12.35");
  testing::TRecordingCanvas paper;
  EXPECT_FALSE(view.DrawTo(paper, 600));
  EXPECT_TRUE(paper.Ops.empty());
}

TEST_F(ConstViewTest, DrawToPaintsTheResultsAtTheViewsScaleAndTheCanvasResolution)
{
  // A wall along the region's top edge from its left corner, a seat line, the source and a
  // marker; the grid is on, as it may be on the screen.
  Params.FRegion = {0, 0, 49999, 19999};
  testing::TSectionBuilder b(Section);
  b.Wall({{0, 19999}, {1000, 19999}});
  TSpectatorLine* line = b.Spectators({10000, 1000}, {30000, 3000});
  b.Source({2000, 2000});
  Section.FElements.CalcReflections();
  auto* marker = new TMarker;
  marker->FLine = line;
  marker->FIndex = 50;
  Section.FMarkers.Add(marker);
  SetScale(100);
  View.FGridVisible = true;

  testing::TRecordingCanvas paper;
  ASSERT_TRUE(View.DrawTo(paper, 600));
  // 1 m at 1:100 is 10 mm, 236 pixels at 600 per inch, whatever the screen shows.
  const auto lines = paper.OfKind("Polyline");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const testing::TRecordedOp& op) {
    return op.Points == std::vector<TPoint>{{0, 0}, {236, 0}};
  }));
  int coloured = 0;
  for (const auto& op : paper.Ops) {
    EXPECT_NE(op.Kind, "FillRect");  // no background
    EXPECT_EQ(op.Pen.Mode, TPenMode::Copy);  // no grid, no highlight
    coloured += op.Kind == "Line" && op.Pen.Width == FieldPenWidth;
  }
  EXPECT_EQ(coloured, SpectatorPointCount - 1);
  const auto texts = paper.OfKind("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, marker->FText);
  EXPECT_TRUE(Surface.Recorder.Ops.empty());  // the screen's canvas is left alone

  // A region too large for the pixel grid at this resolution: nothing is drawn.
  Params.FRegionWidth = 2000000000;
  View.FScale = 1;
  testing::TRecordingCanvas overflow;
  EXPECT_FALSE(View.DrawTo(overflow, 600));
  EXPECT_TRUE(overflow.Ops.empty());
}

TEST_F(ConstViewTest, SectionWithoutScaleGetsAnEmptyPaintBox)
{
  ASSERT_EQ(Params.FScale, 0);
  View.UpdateScale();
  EXPECT_EQ(Surface.PaintWidth, 0);
  EXPECT_EQ(View.XToPixel(30000), 0);
  EXPECT_EQ(View.PixelToX(100), Params.FRegion.Left);
}

TEST_F(ConstViewTest, GridCoversTheClipRectangleOnlyAnchoredAtTheRegionCorner)
{
  Params.FRegion = {-3500, -2500, 46499, 17499};
  SetScale(500);  // grid step 1000 = 7.56 pixels
  const TRect clip{100, 50, 300, 120};
  Surface.Recorder.Clip = clip;

  View.PaintGrid();
  EXPECT_TRUE(Surface.Recorder.Ops.empty()) << "the grid is off";

  View.FGridVisible = true;
  View.PaintGrid();
  std::vector<int> columns, rows;
  for (const auto& op : Lines()) {
    EXPECT_EQ(op.Pen.Color, clSilver);
    EXPECT_EQ(op.Pen.Style, TPenStyle::Dot);
    EXPECT_EQ(op.Pen.Mode, TPenMode::NotXor);
    EXPECT_EQ(op.Pen.Width, 1);
    const TPoint a = op.Points[0], b = op.Points[1];
    if (a.X == b.X) {
      EXPECT_EQ(a.Y, clip.Top);
      EXPECT_EQ(b.Y, clip.Bottom);
      columns.push_back(a.X);
      // On a multiple of the step from the region's left edge, to half a pixel.
      const int offset = (View.PixelToX(a.X) + 3500) % 1000;
      EXPECT_LE(std::min(offset, 1000 - offset), 67) << a.X;
    } else {
      ASSERT_EQ(a.Y, b.Y);
      EXPECT_EQ(a.X, clip.Left);
      EXPECT_EQ(b.X, clip.Right);
      rows.push_back(a.Y);
      const int offset = (View.PixelToY(a.Y) + 2500) % 1000;
      EXPECT_LE(std::min(offset, 1000 - offset), 67) << a.Y;
    }
  }
  EXPECT_EQ(Surface.Recorder.Ops.size(), columns.size() + rows.size());
  EXPECT_EQ(Surface.Recorder.Pen.Mode, TPenMode::Copy);

  // From the last line before the clip to the first after it, one line per step.
  ASSERT_GE(columns.size(), 2u);
  std::sort(columns.begin(), columns.end());
  std::sort(rows.begin(), rows.end());
  EXPECT_LE(columns.front(), clip.Left);
  EXPECT_GT(columns[1], clip.Left);
  EXPECT_GE(columns.back(), clip.Right - 1);
  EXPECT_LT(columns[columns.size() - 2], clip.Right);
  for (std::size_t i = 1; i < columns.size(); ++i) EXPECT_NEAR(columns[i] - columns[i - 1], 7.56, 0.6);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_LE(rows.front(), clip.Top);
  EXPECT_GE(rows.back(), clip.Bottom - 1);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i] - rows[i - 1], 7.56, 0.6);
}

TEST_F(ConstViewTest, ClearBackgroundFillsTheClipRectangleWhite)
{
  Surface.Recorder.Clip = {10, 20, 30, 40};
  Surface.Recorder.Brush = {clRed, TBrushStyle::Clear};
  View.ClearBackground();
  const auto fills = Surface.Recorder.OfKind("FillRect");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Points, (std::vector<TPoint>{{10, 20}, {30, 40}}));
  EXPECT_EQ(fills[0].Brush, (TBrush{clWhite, TBrushStyle::Solid}));
}

TEST_F(ConstViewTest, HighlightsAreNotXorPairsAndShowTheirPixels)
{
  SetScale(500);
  const TPoint p{10000, 10000};
  const TPoint px = View.PointToPixel(p);
  View.DrawMark(p);
  View.DrawMark(p);
  const auto rects = Surface.Recorder.OfKind("Rectangle");
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].Points, (std::vector<TPoint>{{px.X - 5, px.Y - 5}, {px.X + 5, px.Y + 5}}));
  EXPECT_EQ(rects[1].Points, rects[0].Points);
  EXPECT_EQ(rects[1].Pen, rects[0].Pen);
  EXPECT_EQ(rects[0].Pen, (TPen{clRed, TPenStyle::Solid, 1, TPenMode::NotXor}));
  EXPECT_EQ(rects[0].Brush.Style, TBrushStyle::Clear);
  EXPECT_EQ(Surface.Recorder.Pen.Mode, TPenMode::Copy);

  View.DrawLine({0, 0}, {20000, 5000}, clBlue);
  View.DrawTriangle({0, 0}, {20000, 5000}, {5000, 19999}, clGreen);
  EXPECT_EQ(Surface.Invalidations, 0);
  ASSERT_EQ(Surface.Flushed.size(), 4u);
  // Every pixel a figure touched lies in what it flushed (Right and Bottom excluded).
  const auto inside = [](TPoint q, const TRect& r) {
    return q.X >= r.Left && q.X < r.Right && q.Y >= r.Top && q.Y < r.Bottom;
  };
  for (TPoint q : {TPoint{px.X - 5, px.Y - 5}, TPoint{px.X + 4, px.Y + 4}}) EXPECT_TRUE(inside(q, Surface.Flushed[0]));
  const auto line = Lines().at(0);
  for (TPoint q : line.Points) EXPECT_TRUE(inside(q, Surface.Flushed[2]));
  const auto triangle = Surface.Recorder.OfKind("Polyline").at(0);
  for (TPoint q : triangle.Points) EXPECT_TRUE(inside(q, Surface.Flushed[3]));
}

TEST_F(ConstViewTest, StepScaleKeepsThePointUnderThePointer)
{
  Surface.Width = 200;
  Surface.Height = 100;
  SetScale(500);
  Surface.SetHorzPosition(100);
  Surface.SetVertPosition(20);
  const int cx = 50, cy = 40;
  const TPoint p{View.PixelToX(100 + cx), View.PixelToY(20 + cy)};

  ASSERT_TRUE(View.StepScale(1, p, cx, cy));
  EXPECT_EQ(Params.FScale, 300);
  EXPECT_EQ(Surface.ScaleIndexes.back(), indexOf(300));
  EXPECT_EQ(View.XToPixel(p.X) - Surface.Horz, cx);
  EXPECT_EQ(View.YToPixel(p.Y) - Surface.Vert, cy);

  ASSERT_TRUE(View.StepScale(-3, p, cx, cy));  // one step, whatever the count
  EXPECT_EQ(Params.FScale, 500);
  EXPECT_NEAR(View.XToPixel(p.X) - Surface.Horz, cx, 1);

  // The region's corner cannot stay right of and below the client's origin.
  ASSERT_TRUE(View.StepScale(1, {0, 19999}, cx, cy));
  EXPECT_EQ(Surface.Horz, 0);
  EXPECT_EQ(Surface.Vert, 0);
}

// "Показать всё": the finest table scale at which the elements (not the region) fit with a
// margin, their middle in the middle of the window; with none, the region as "Авто" does.
TEST_F(ConstViewTest, ShowAllFitsTheElementsAndScrollsToThem)
{
  testing::TSectionBuilder b(Section);
  View.ShowAll();
  EXPECT_EQ(Params.FScale, 500) << "no elements: the region";

  b.Wall({{10000, 5000}, {14000, 7000}});
  View.ShowAll();
  EXPECT_EQ(Params.FScale, 50);
  EXPECT_EQ(Surface.ScaleIndexes.back(), indexOf(50));
  EXPECT_EQ(View.XToPixel(12000) - Surface.Horz, 316);
  EXPECT_EQ(View.YToPixel(6000) - Surface.Vert, 175);

  // 40 m across need 1:300 in 600 pixels (1:250 would be 605); the scroll stops at the region's end.
  b.Wall({{48000, 19000}, {49000, 19500}});
  b.Source({9000, 0});
  View.ShowAll();
  EXPECT_EQ(Params.FScale, 300);
  EXPECT_EQ(Surface.Horz, std::max(0, Surface.PaintWidth - Surface.Width));
}

TEST_F(ConstViewTest, StepScaleStopsAtTheTableEndsAndStepsOffTableScalesToANeighbour)
{
  struct TCase {
    std::int32_t From;
    int Steps;
    bool Moved;
    std::int32_t To;
  };
  const TCase cases[] = {{50, 1, false, 50}, {100000, -1, false, 100000}, {400, 1, true, 300}, {400, -1, true, 500},
                         {200000, 1, true, 100000}, {50, 0, false, 50}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.From);
    Params.SetScale(c.From);
    EXPECT_EQ(View.StepScale(c.Steps, {0, 0}, 0, 0), c.Moved);
    EXPECT_EQ(Params.FScale, c.To);
  }
}

TEST_F(ConstViewTest, StatusTextsUseTheSectionLengthAndSeparator)
{
  View.SetDecimalSeparator(",");
  EXPECT_EQ(View.XText(12345), "X=12,35");
  EXPECT_EQ(View.YText(-20), "Y=0");
  EXPECT_EQ(View.YText(-1974), "Y=-1,95");
  EXPECT_EQ(View.DXText({-12345, 7}, {0, 100}), "DX=12,35");
  EXPECT_EQ(View.DYText({-12345, 7}, {0, 100}), "DY=0,1");
  EXPECT_THROW(View.DXText({2000000000, 0}, {-2000000000, 0}), ERangeError);
}

} // namespace
} // namespace sonvela
