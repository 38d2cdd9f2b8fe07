// The QImage canvas and the section view's scroll area: coordinates, clipping, window-canvas
// conventions, NOT-XOR, the repaint model, scroll ranges and the mouse and wheel callbacks.
#include "view/section_view.h"

#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/context.h"
#include "view/qt_canvas.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sonvela {
namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);

// Format_RGB32 makes pixel() return opaque values that compare directly with White, Black and qRgb
// results.
QImage whiteImage(int w, int h)
{
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(White);
  return image;
}

// Bounds of the pixels that are not white, Right and Bottom excluded; empty if none.
TRect inkBounds(const QImage& image)
{
  // Starts inverted, with Left and Top at the far edge and Right and Bottom at 0, so the first ink
  // pixel sets all four. With no ink it stays inverted: {100, 100, 0, 0} for a 100 by 100 image,
  // as the clear-pen case expects.
  TRect r{image.width(), image.height(), 0, 0};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != White) {
        r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
      }
  return r;
}

int countOf(const QImage& image, QRgb colour)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

// ---- the canvas ----

TEST(QtCanvas, PaintsInPaintBoxCoordinatesWithinTheClip)
{
  QImage image = whiteImage(100, 80);
  TQtCanvas canvas(&image);
  // The offset maps paint-box point (1000, 2000) to image pixel (0, 0), and the clip starts as the
  // whole image in paint-box coordinates.
  canvas.SetOffset({1000, 2000});
  EXPECT_EQ(canvas.ClipRect(), (TRect{1000, 2000, 1100, 2080}));

  canvas.Brush = {clBlack, TBrushStyle::Solid};
  // The fill spans 990 to 1010, but the image begins at 1000, so only image pixels 0 to 9 on each
  // axis are inked.
  canvas.FillRect({990, 1990, 1010, 2010});
  canvas.End();
  EXPECT_EQ(inkBounds(image), (TRect{0, 0, 10, 10}));

  image.fill(White);
  // With the clip set, even a fill of 0 to 5000 lands only inside 1020–1030 by 2020–2025, which is
  // image pixels 20–30 by 20–25.
  canvas.SetClip({1020, 2020, 1030, 2025});
  EXPECT_EQ(canvas.ClipRect(), (TRect{1020, 2020, 1030, 2025}));
  canvas.FillRect({0, 0, 5000, 5000});
  canvas.Line({1000, 2022}, {1100, 2022});
  canvas.End();
  EXPECT_EQ(inkBounds(image), (TRect{20, 20, 30, 25}));

  // A clip reaching beyond the image is cut to it.
  canvas.SetClip({1090, 2070, 1200, 2200});
  EXPECT_EQ(canvas.ClipRect(), (TRect{1090, 2070, 1100, 2080}));
}

TEST(QtCanvas, FollowsTheWindowCanvasConventions)
{
  // Ink is the expected inkBounds result, with Right and Bottom exclusive; BlackPixels is the
  // expected count of black pixels.
  struct TCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    TRect Ink;
    int BlackPixels;  // -1: not counted
  };
  // The first line inks x 10 to 19, which is 10 pixels. The upward line goes from y 20 to 11. The
  // steep line runs 37 rows from y 40 to y 4, so its ink is {10, 4, 28, 41}.
  const TCase cases[] = {
    {"line leaves out its end pixel", [](TCanvas& c) { c.Line({10, 10}, {20, 10}); }, {10, 10, 20, 11}, 10},
    {"line upwards", [](TCanvas& c) { c.Line({10, 20}, {10, 10}); }, {10, 11, 11, 21}, 10},
    {"line leftwards", [](TCanvas& c) { c.Line({20, 10}, {10, 10}); }, {11, 10, 21, 11}, 10},
    {"steep line back", [](TCanvas& c) { c.Line({27, 40}, {10, 3}); }, {10, 4, 28, 41}, 37},
    {"rectangle leaves out Right and Bottom",
     [](TCanvas& c) {
       c.Brush.Style = TBrushStyle::Clear;
       // A {10,10,20,15} outline covers rows 10 and 14 with 10 pixels each and columns 10 and 19
       // with the three rows between: 26 pixels.
       c.Rectangle({10, 10, 20, 15});
     },
     {10, 10, 20, 15}, 2 * 10 + 2 * 3},
    {"rectangle filled inside its outline",
     [](TCanvas& c) {
       c.Brush = {clRed, TBrushStyle::Solid};
       // The red fill stays inside the outline, so the black count is the outline's 26 again.
       c.Rectangle({10, 10, 20, 15});
     },
     {10, 10, 20, 15}, 2 * 10 + 2 * 3},
    {"fill covers Left to Right - 1",
     [](TCanvas& c) {
       c.Brush = {clBlack, TBrushStyle::Solid};
       // FillRect covers 10 columns by 5 rows, which is 50 pixels, leaving out Right and Bottom.
       c.FillRect({10, 10, 20, 15});
     },
     {10, 10, 20, 15}, 50},
    {"ellipse inside its box",
     [](TCanvas& c) {
       c.Brush.Style = TBrushStyle::Clear;
       c.Ellipse({10, 10, 30, 20});
     },
     {10, 10, 30, 20}, -1},
    {"whole arc inside its box", [](TCanvas& c) { c.Arc({10, 10, 30, 20}, {0, 0}, {0, 0}); }, {10, 10, 30, 20}, -1},
    {"polyline", [](TCanvas& c) { c.Polyline({{10, 10}, {20, 10}, {20, 20}}); }, {10, 10, 21, 20}, 20},
    {"clear pen draws nothing",
     [](TCanvas& c) {
       c.Pen.Style = TPenStyle::Clear;
       // A clear pen leaves the image untouched, so inkBounds stays inverted at {100, 100, 0, 0}.
       c.Line({10, 10}, {20, 20});
     },
     {100, 100, 0, 0}, 0},
    {"pixel ignores the pen mode",
     [](TCanvas& c) {
       c.Pen.Mode = TPenMode::NotXor;
       c.SetPixel(5, 6, clBlack);
     },
     {5, 6, 6, 7}, 1},
  };
  // Each case paints on a fresh white image and calls End before its pixels are read.
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    QImage image = whiteImage(100, 100);
    TQtCanvas canvas(&image);
    t.Draw(canvas);
    canvas.End();
    EXPECT_EQ(inkBounds(image), t.Ink);
    if (t.BlackPixels >= 0) {
      EXPECT_EQ(countOf(image, Black), t.BlackPixels);
    }
  }
}

TEST(QtCanvas, ColoursAreBlueGreenRed)
{
  QImage image = whiteImage(10, 10);
  TQtCanvas canvas(&image);
  canvas.SetPixel(0, 0, clRed);
  canvas.SetPixel(1, 0, clBlue);
  // TColor is laid out as 0x00BBGGRR: 0x00336699 paints red 0x99, green 0x66 and blue 0x33, as the
  // checks below show.
  canvas.Pen.Color = 0x00336699;
  canvas.Line({0, 1}, {5, 1});
  canvas.End();
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(2, 1), qRgb(0x99, 0x66, 0x33));
}

TEST(QtCanvas, TextSitsBelowAndRightOfItsPointWithTheBrushBehind)
{
  QImage image = whiteImage(200, 60);
  TQtCanvas canvas(&image);
  canvas.Font.Size = 10;
  const TTextSize size = canvas.TextExtent("Размер 12,5");
  ASSERT_GT(size.cx, 30);
  ASSERT_GT(size.cy, 8);

  canvas.Brush.Style = TBrushStyle::Clear;
  // With a clear brush the glyphs fall within the extent box placed right of and below (20, 10),
  // allowing one column of overhang.
  canvas.TextOut(20, 10, "Размер 12,5");
  canvas.End();
  const TRect ink = inkBounds(image);
  EXPECT_GE(ink.Left, 20);
  EXPECT_GE(ink.Top, 10);
  EXPECT_LE(ink.Right, 20 + size.cx + 1);
  EXPECT_LE(ink.Bottom, 10 + size.cy);

  image.fill(White);
  // A solid brush fills exactly the TextExtent rectangle behind the text, so the ink box equals it
  // and its top-left pixel is yellow.
  canvas.Brush = {clYellow, TBrushStyle::Solid};
  canvas.TextOut(20, 10, "Размер 12,5");
  canvas.End();
  EXPECT_EQ(inkBounds(image), (TRect{20, 10, 20 + size.cx, 10 + size.cy}));
  EXPECT_EQ(image.pixel(20, 10), qRgb(255, 255, 0));

  // Points at the surface's resolution.
  canvas.SetPixelsPerInch(192);
  // At 192 pixels per inch the same point size must measure more than 1.7 times the height
  // measured before, so font points follow the surface's resolution.
  EXPECT_GT(canvas.TextExtent("Размер 12,5").cy, size.cy * 17 / 10);
}

// A batch paints what painting at once paints, in the same order, on the pool's thread when
// it is long; state set after the last primitive stays with the canvas.
TEST(QtCanvas, ABatchPaintsWhatPaintingAtOnceDoes)
{
  // 400 primitives cycle through five shapes inside the clip, with dotted pens every fifth, widths
  // 1 to 3, NotXor every eleventh, and clear brushes every fourth. The pen colour set last checks
  // that state set after the final primitive stays with the canvas.
  const auto scene = [](TQtCanvas& c) {
    c.SetOffset({20, 10});
    c.SetClip({25, 15, 300, 220});
    c.Brush = {clWhite, TBrushStyle::Solid};
    c.FillRect(c.ClipRect());
    for (int i = 0; i < 400; ++i) {
      const int x = 20 + (i * 37) % 260, y = 10 + (i * 53) % 200;
      c.Pen = {TColor(0x102030u * (i % 7)), i % 5 == 0 ? TPenStyle::Dot : TPenStyle::Solid, 1 + i % 3,
               i % 11 == 0 ? TPenMode::NotXor : TPenMode::Copy};
      c.Brush = {TColor(0x305070u * (i % 5)), i % 4 == 0 ? TBrushStyle::Clear : TBrushStyle::Solid};
      switch (i % 5) {
      case 0: c.Polyline({{x, y}, {x + 40, y + 13}, {x + 7, y + 60}}); break;
      case 1: c.Polygon({{x, y}, {x + 30, y + 5}, {x + 12, y + 40}}); break;
      case 2: c.Ellipse({x, y, x + 25, y + 17}); break;
      case 3: c.Rectangle({x, y, x + 9, y + 14}); break;
      default: c.Line({x, y}, {x - 30, y + 45}); break;
      }
    }
    c.Pen.Color = clRed;
  };
  QImage atOnce = whiteImage(300, 220), batched = whiteImage(300, 220);
  {
    TQtCanvas c(&atOnce);
    scene(c);
    c.End();
  }
  TQtCanvas c(&batched);
  // Between BeginBatch and EndBatch the primitives are recorded and nothing reaches the image, as
  // the count of white pixels checks.
  c.BeginBatch();
  scene(c);
  EXPECT_EQ(countOf(batched, White), 300 * 220) << "nothing is painted before the batch ends";
  c.EndBatch();
  c.End();
  EXPECT_EQ(c.Pen.Color, clRed);
  // Pixel-for-pixel equality with the image painted at once.
  EXPECT_TRUE(batched == atOnce);
}

TEST(QtCanvas, NotXorDrawnTwiceRestoresEveryPixel)
{
  // A background of many colours, so that any pixel touched an odd number of times shows.
  QImage background(120, 90, QImage::Format_RGB32);
  // Neighbouring pixels differ in colour, so any pixel painted once, or three times, under NotXor
  // leaves a visible change.
  for (int y = 0; y < background.height(); ++y)
    for (int x = 0; x < background.width(); ++x) background.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 0xFF));

  struct TCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
  };
  const TCase cases[] = {
    {"line", [](TCanvas& c) { c.Line({3, 7}, {101, 66}); }},
    {"dotted line", [](TCanvas& c) {
       c.Pen.Style = TPenStyle::Dot;
       c.Line({0, 40}, {119, 40});
       c.Line({50, 0}, {50, 89});
     }},
    {"mark", [](TCanvas& c) {
       c.Brush.Style = TBrushStyle::Clear;
       c.Rectangle({40, 40, 50, 50});
     }},
    {"closed outline", [](TCanvas& c) { c.Polyline({{10, 10}, {80, 20}, {30, 70}, {10, 10}}); }},
    {"ellipse", [](TCanvas& c) {
       c.Brush.Style = TBrushStyle::Clear;
       c.Ellipse({5, 5, 70, 50});
     }},
    {"arc", [](TCanvas& c) { c.Arc({5, 5, 70, 50}, {70, 27}, {37, 5}); }},
    {"fill", [](TCanvas& c) {
       c.Brush = {clTeal, TBrushStyle::Solid};
       c.FillRect({20, 20, 60, 45});
     }},
    {"backwards lines", [](TCanvas& c) {
       c.Line({100, 80}, {3, 7});
       c.Line({60, 80}, {50, 2});
     }},
    {"wide pen", [](TCanvas& c) {
       c.Pen.Width = 3;
       c.Line({10, 80}, {110, 30});
     }},
    {"text", [](TCanvas& c) {
       c.Brush.Style = TBrushStyle::Clear;
       c.TextOut(5, 60, "ОПЗ 1,25");
     }},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    // Each case starts from a copy of the background. It draws once, checks that something
    // changed, then draws again and expects the original back.
    QImage image = background.copy();
    TQtCanvas canvas(&image);
    canvas.Pen = {clRed, TPenStyle::Solid, 1, TPenMode::NotXor};
    t.Draw(canvas);
    canvas.End();
    // Without this check an empty drawing would pass the restore check trivially.
    EXPECT_NE(image, background) << "drew nothing";
    t.Draw(canvas);
    canvas.End();
    EXPECT_EQ(image, background);
  }
}

TEST(QtCanvas, NotXorOnWhiteShowsTheWholeOutlineInItsColour)
{
  QImage image = whiteImage(60, 60);
  TQtCanvas canvas(&image);
  canvas.Pen = {clRed, TPenStyle::Solid, 1, TPenMode::NotXor};
  canvas.Brush.Style = TBrushStyle::Clear;
  // The outline is 11 by 11 pixels, 4 × 11 − 4 = 40 pixels. Each must be red, because a corner
  // painted twice under NotXor would turn back to white.
  canvas.Rectangle({10, 10, 21, 21});
  canvas.Pen = {clSilver, TPenStyle::Dot, 1, TPenMode::NotXor};
  canvas.Line({0, 40}, {60, 40});
  canvas.End();
  // Corners touched once: every outline pixel is red.
  EXPECT_EQ(countOf(image, qRgb(255, 0, 0)), 40);
  for (QPoint corner : {QPoint(10, 10), QPoint(20, 10), QPoint(10, 20), QPoint(20, 20)})
    EXPECT_EQ(image.pixel(corner), qRgb(255, 0, 0));
  // The dotted line leaves its gaps alone.
  int dots = 0, gaps = 0;
  // Silver is 0xC0 in each channel. The dotted line must leave both many dots and many untouched
  // gaps along row 40.
  for (int x = 0; x < 60; ++x) (image.pixel(x, 40) == qRgb(0xC0, 0xC0, 0xC0) ? dots : gaps) += 1;
  EXPECT_EQ(dots + gaps, 60);
  EXPECT_GT(dots, 10);
  EXPECT_GT(gaps, 10);
}

TEST(QtCanvas, JoinedSegmentsMeetInOnePixelAndTheLastPointIsLeftOut)
{
  QImage image = whiteImage(60, 60);
  TQtCanvas canvas(&image);
  canvas.Pen = {clBlack, TPenStyle::Solid, 1, TPenMode::NotXor};
  // Right, down, back left, back up and right again: joints between segments of all directions.
  const std::vector<TPoint> path{{10, 10}, {30, 14}, {34, 40}, {8, 44}, {6, 20}, {20, 22}};
  canvas.Polyline(path);
  canvas.End();
  int steps = 0;
  for (std::size_t i = 1; i < path.size(); ++i)
    steps += std::max(std::abs(path[i].X - path[i - 1].X), std::abs(path[i].Y - path[i - 1].Y));
  EXPECT_EQ(countOf(image, Black), steps);
  for (std::size_t i = 0; i + 1 < path.size(); ++i) EXPECT_EQ(image.pixel(path[i].X, path[i].Y), Black) << i;
  // The polyline's last point, (20, 22), is left out.
  EXPECT_EQ(image.pixel(20, 22), White);
}

// A line is painted pixel for pixel alike whatever part of it the image and the clip let
// through: a scrolled window and the bands of a batch join without a seam. Lines of every
// direction start and end far beyond the image, in every pen the view's lines use.
TEST(QtCanvas, ALineIsTheSameWhateverPartOfItIsPainted)
{
  struct TPenCase {
    TPenStyle Style;
    int Width;
    TPenMode Mode;
  };
  const TPenCase pens[] = {{TPenStyle::Solid, 1, TPenMode::Copy}, {TPenStyle::Solid, 2, TPenMode::Copy},
                           {TPenStyle::Dot, 1, TPenMode::NotXor}, {TPenStyle::DashDot, 1, TPenMode::Copy},
                           {TPenStyle::Solid, 1, TPenMode::NotXor}};
  std::vector<std::vector<TPoint>> paths;
  std::uint32_t seed = 7;
  // A linear congruential generator with a fixed seed gives the same paths on each run. Values
  // fall between −range/2 and range/2, so with 900 and 700 many points lie beyond the 400 by 300
  // window.
  const auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return int(seed >> 8) % range - range / 2;
  };
  for (int i = 0; i < 60; ++i) paths.push_back({{next(900), next(700)}, {next(900), next(700)}, {next(900), next(700)}});
  paths.push_back({{-5000, 10}, {5000, 11}});    // almost flat, from far away
  paths.push_back({{31, -4000}, {30, 4000}});    // almost steep
  paths.push_back({{-300, -300}, {300, 300}});   // diagonal, a tie at every step
  for (const TPenCase& pen : pens) {
    // Labels the pen in a failure as Style × 100 + Width × 10 + Mode.
    SCOPED_TRACE(int(pen.Style) * 100 + pen.Width * 10 + int(pen.Mode));
    const auto draw = [&](TQtCanvas& c) {
      c.Pen = {clBlack, pen.Style, pen.Width, pen.Mode};
      for (const auto& path : paths) c.Polyline(path);
    };
    // The whole middle of the paint box at once...
    QImage whole = whiteImage(400, 300);
    {
      TQtCanvas c(&whole);
      // With the offset at (−200, −150), the image covers paint-box coordinates −200 to 200 by
      // −150 to 150.
      c.SetOffset({-200, -150});
      draw(c);
      c.End();
    }
    // ...and in pieces: images scrolled over it, clips cutting across the lines.
    const TRect pieces[] = {{-200, -150, 200, -17}, {-200, -17, 200, 150}, {-13, -150, 7, 150}, {60, 40, 61, 41}};
    // Each piece image has a 10-pixel margin around its clip, so the clip rather than the image
    // edge cuts the lines. Paint-box pixel (x, y) is read from the piece at (x − Left + 10, y −
    // Top + 10) and from the whole at (x + 200, y + 150).
    for (const TRect& piece : pieces) {
      QImage part = whiteImage(piece.Right - piece.Left + 20, piece.Bottom - piece.Top + 20);
      TQtCanvas c(&part);
      c.SetOffset({piece.Left - 10, piece.Top - 10});
      c.SetClip(piece);
      draw(c);
      c.End();
      for (int y = piece.Top; y < piece.Bottom; ++y)
        for (int x = piece.Left; x < piece.Right; ++x)
          ASSERT_EQ(part.pixel(x - piece.Left + 10, y - piece.Top + 10), whole.pixel(x + 200, y + 150)) << x << "," << y;
    }
    // Guards against a pen that paints nothing or everything, either of which would make the
    // comparison trivial.
    EXPECT_GT(countOf(whole, White), 1000);
    EXPECT_LT(countOf(whole, White), 400 * 300 - 1000);
  }
}

// ---- the view ----

void settle()
{
  // Three rounds of event processing, so resizes and scroll-bar changes that post further paint
  // events are delivered too.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Callbacks are logged as strings. OnPaint records each clip and fills it white, so a test can
// count repaints and see what they covered.
class SectionViewTest : public ::testing::Test {
protected:
  TSectionView View;
  std::vector<std::string> Log;
  std::vector<TRect> PaintClips;

  void SetUp() override
  {
    View.resize(320, 240);
    View.OnPaint = [this] {
      PaintClips.push_back(View.Canvas().ClipRect());
      View.Canvas().Brush = {clWhite, TBrushStyle::Solid};
      View.Canvas().FillRect(View.Canvas().ClipRect());
    };
    View.OnMouseMove = [this](int c, int r) { Log.push_back("move " + std::to_string(c) + "," + std::to_string(r)); };
    View.OnClick = [this] { Log.push_back("click"); };
    View.OnRightRelease = [this] { Log.push_back("right"); };
    View.OnDblClick = [this] { Log.push_back("double"); };
    View.OnScaleWheel = [this](int s, int x, int y) {
      Log.push_back("scale " + std::to_string(s) + " at " + std::to_string(x) + "," + std::to_string(y));
    };
    View.show();
    settle();
    // Clears the clips from the first showing, so each test counts only its own repaints.
    PaintClips.clear();
  }

  QWidget* Port() { return View.viewport(); }
  int PortWidth() { return Port()->width(); }
  int PortHeight() { return Port()->height(); }
  // The paint-box rectangle the viewport now shows.
  TRect Visible() { return {View.HorzPosition(), View.VertPosition(), View.HorzPosition() + PortWidth(), View.VertPosition() + PortHeight()}; }

  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at = {40, 30})
  {
    // Press and double-click events carry their button as held; release and move events carry
    // none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), Port()->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(Port(), &e);
  }
  void Wheel(int delta, Qt::KeyboardModifiers modifiers, QPoint at = {30, 40})
  {
    // A vertical angle delta of 120 is one wheel notch.
    QWheelEvent e(QPointF(at), Port()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(Port(), &e);
  }
};

TEST_F(SectionViewTest, BufferIsTheViewportAndTheScrollRangesThePaintBox)
{
  View.SetPaintBoxSize(40000, 30000);
  settle();
  EXPECT_EQ(View.Buffer().size(), Port()->size());
  EXPECT_EQ(View.ClientWidth(), PortWidth());
  EXPECT_EQ(View.HorzRange(), 40000);
  EXPECT_EQ(View.VertRange(), 30000);
  // The region's right and bottom edges are pixels of their own, one beyond the size.
  EXPECT_EQ(View.horizontalScrollBar()->maximum(), 40001 - PortWidth());
  EXPECT_EQ(View.verticalScrollBar()->maximum(), 30001 - PortHeight());

  View.SetHorzPosition(50000);
  EXPECT_EQ(View.HorzPosition(), 40001 - PortWidth());

  View.SetPaintBoxSize(100, 80);
  settle();
  // A paint box smaller than the viewport brings both positions back to 0.
  EXPECT_EQ(View.HorzPosition(), 0);
  EXPECT_EQ(View.VertPosition(), 0);
  EXPECT_EQ(View.Buffer().size(), Port()->size());
  EXPECT_EQ(View.PixelsPerInch(), View.logicalDpiX());
}

TEST_F(SectionViewTest, CanvasPaintsAtTheScrollPosition)
{
  View.SetPaintBoxSize(40000, 30000);
  View.SetHorzPosition(1000);
  View.SetVertPosition(500);
  settle();
  TCanvas& c = View.Canvas();
  // The canvas clip is the visible rectangle and its offset is the scroll position, so the fill at
  // 990–1010 by 490–505 shows at buffer pixels 0–10 by 0–5.
  EXPECT_EQ(c.ClipRect(), Visible());
  c.Brush = {clBlack, TBrushStyle::Solid};
  c.FillRect({990, 490, 1010, 505});
  settle();  // the paint event ends the painter before it copies
  EXPECT_EQ(inkBounds(View.Buffer()), (TRect{0, 0, 10, 5}));
}

TEST_F(SectionViewTest, ScrollingRepaintsTheWholeViewport)
{
  View.SetPaintBoxSize(4000, 3000);
  settle();
  PaintClips.clear();
  View.SetHorzPosition(100);
  // Scrolling marks the whole newly visible rectangle as pending in paint-box coordinates,
  // starting at x 100. The next paint covers it in one go and empties the pending region.
  EXPECT_EQ(View.Pending().boundingRect(), QRect(100, 0, PortWidth(), PortHeight()));
  settle();
  ASSERT_EQ(PaintClips.size(), 1u);
  EXPECT_EQ(PaintClips[0], Visible());
  EXPECT_TRUE(View.Pending().isEmpty());
}

TEST_F(SectionViewTest, HighlightIsShownWithoutARepaintAndInvalidateRepaints)
{
  TConstruction section;
  TCurrentConstructionGuard current(&section);
  TConstView view(View);
  // Setting the scale index gives the view its paint box over the current construction.
  view.SetScaleIndex(12);  // 1:500, 378 x 151
  settle();
  PaintClips.clear();

  const TPoint mark{5000, 15000};
  const TPoint at = view.PointToPixel(mark);
  // DrawMark paints straight into the buffer and onto the screen without a paint event. Its red
  // shows 5 pixels up and left of the mark's pixel.
  view.DrawMark(mark);
  settle();
  EXPECT_TRUE(PaintClips.empty());
  EXPECT_EQ(View.Buffer().pixel(at.X - 5, at.Y - 5), qRgb(255, 0, 0));
  EXPECT_EQ(Port()->grab().toImage().pixel(at.X - 5, at.Y - 5), qRgb(255, 0, 0)) << "not on the screen";

  // InvalidateRect repaints only that rectangle: one paint whose clip is exactly it.
  View.InvalidateRect({10, 20, 30, 40});
  settle();
  ASSERT_EQ(PaintClips.size(), 1u);
  EXPECT_EQ(PaintClips[0], (TRect{10, 20, 30, 40}));

  // A full Invalidate clips to the visible part of the region plus its right and bottom edge
  // pixels. OnPaint's white fill erases the mark.
  view.Invalidate();
  settle();
  ASSERT_EQ(PaintClips.size(), 2u);
  // What the view shows of the region, its right and bottom edges included; the desk beyond
  // is not the drawing's.
  const TRect v = Visible();
  EXPECT_EQ(PaintClips[1],
            (TRect{v.Left, v.Top, std::min(v.Right, view.FPixelWidth + 1), std::min(v.Bottom, view.FPixelHeight + 1)}));
  EXPECT_EQ(View.Buffer().pixel(at.X - 5, at.Y - 5), White);
}

TEST_F(SectionViewTest, WithoutAPaintHandlerTheRegionIsWhiteAndTheDeskAroundItGrey)
{
  // With no handler, the repaint paints the region white over the earlier black fill, and paints
  // the desk beyond it in DeskColor.
  View.OnPaint = nullptr;
  View.SetPaintBoxSize(100, 80);
  View.Canvas().Brush = {clBlack, TBrushStyle::Solid};
  View.Canvas().FillRect({0, 0, 50, 50});
  View.Invalidate();
  settle();
  ASSERT_GT(PortWidth(), 100);
  ASSERT_GT(PortHeight(), 80);
  EXPECT_EQ(View.Buffer().pixel(10, 10), White);
  EXPECT_EQ(View.Buffer().pixel(99, 79), White);
  // The region's right and bottom edges, where a wall on them is drawn, are the region's.
  EXPECT_EQ(View.Buffer().pixel(100, 80), White);
  EXPECT_EQ(View.Buffer().pixel(101, 10), toQColor(TSectionView::DeskColor).rgb());
  EXPECT_EQ(View.Buffer().pixel(10, 81), toQColor(TSectionView::DeskColor).rgb());
  // Between repaints nothing reaches the desk either.
  View.Canvas().FillRect({0, 0, 200, 200});
  // Outside a repaint the canvas is still clipped to the region and its edge pixels, so the 200 by
  // 200 fill and the pixel at (150, 150) leave the desk alone.
  View.Canvas().SetPixel(150, 150, clBlack);
  EXPECT_EQ(View.Buffer().pixel(150, 150), toQColor(TSectionView::DeskColor).rgb());
}

TEST_F(SectionViewTest, MouseButtonsReachTheirCallbacks)
{
  struct TCase {
    const char* Name;
    std::vector<std::pair<QEvent::Type, Qt::MouseButton>> Events;
    std::vector<std::string> Log;
  };
  using E = QEvent;
  // A double click logs one click from the first press and release, then "double". The release
  // after the double-click event adds no second click. Releases without a press and the middle
  // button log nothing.
  const TCase cases[] = {
    {"click", {{E::MouseButtonPress, Qt::LeftButton}, {E::MouseButtonRelease, Qt::LeftButton}}, {"click"}},
    {"double click",
     {{E::MouseButtonPress, Qt::LeftButton},
      {E::MouseButtonRelease, Qt::LeftButton},
      {E::MouseButtonDblClick, Qt::LeftButton},
      {E::MouseButtonRelease, Qt::LeftButton}},
     {"click", "double"}},
    {"right button", {{E::MouseButtonPress, Qt::RightButton}, {E::MouseButtonRelease, Qt::RightButton}}, {"right"}},
    {"release without a press", {{E::MouseButtonRelease, Qt::LeftButton}, {E::MouseButtonRelease, Qt::RightButton}}, {}},
    {"middle button", {{E::MouseButtonPress, Qt::MiddleButton}, {E::MouseButtonRelease, Qt::MiddleButton}}, {}},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    Log.clear();
    for (auto [type, button] : t.Events) Mouse(type, button);
    EXPECT_EQ(Log, t.Log);
  }

  Log.clear();
  Mouse(E::MouseButtonPress, Qt::LeftButton);
  // Releasing outside the viewport, at x −5, cancels the click.
  Mouse(E::MouseButtonRelease, Qt::LeftButton, {-5, 30});
  EXPECT_TRUE(Log.empty()) << "released off the view";
}

// A left press dragged further than the drag distance comes up as a drag click that carries
// the press in paint-box pixels; a small slip of the hand stays a click.
TEST_F(SectionViewTest, ALeftDragReleasesAsADragClickFromThePress)
{
  View.OnDragClick = [this](int c, int r) { Log.push_back("drag from " + std::to_string(c) + "," + std::to_string(r)); };
  View.SetPaintBoxSize(2000, 1500);
  View.SetHorzPosition(500);
  View.SetVertPosition(400);
  // Scrolled to (500, 400), the press at viewport (100, 100) is paint-box (600, 500) and the move
  // to (200, 160) is (700, 560). The release is past the drag distance, so a drag click from the
  // press comes instead of a click. A one-pixel slip below stays a click.
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
  Mouse(QEvent::MouseMove, Qt::NoButton, {200, 160});
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {200, 160});
  EXPECT_EQ(Log, (std::vector<std::string>{"move 700,560", "drag from 600,500"}));
  Log.clear();
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {101, 100});
  EXPECT_EQ(Log, (std::vector<std::string>{"click"}));
}

TEST_F(SectionViewTest, AMiddleButtonDragPansAndClicksNothing)
{
  View.SetPaintBoxSize(2000, 1500);
  View.SetHorzPosition(500);
  View.SetVertPosition(400);
  Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {100, 100});
  // The pointer moves by (−40, +30), and the drawing follows, so the scroll position becomes 500 +
  // 40 = 540 and 400 − 30 = 370. The next move to (300, 0) is (+200, −100) from the press, giving
  // 300 and 500.
  Mouse(QEvent::MouseMove, Qt::NoButton, {60, 130});
  EXPECT_EQ(View.HorzPosition(), 540) << "the drawing follows the pointer";
  EXPECT_EQ(View.VertPosition(), 370);
  Mouse(QEvent::MouseMove, Qt::NoButton, {300, 0});
  EXPECT_EQ(View.HorzPosition(), 300);
  EXPECT_EQ(View.VertPosition(), 500);
  Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, {300, 0});
  Mouse(QEvent::MouseMove, Qt::NoButton, {10, 10});
  EXPECT_EQ(View.HorzPosition(), 300) << "the pan ends with the release";
  // A pan logs pointer moves only, never a click.
  for (const std::string& entry : Log) EXPECT_EQ(entry.rfind("move ", 0), 0u) << entry;
}

// As in a drawing program the view is not held within the drawing: a middle-button pan and
// a scroll bar's arrows and pages go on beyond it, the ranges growing to hold the view and
// shrinking back as it returns; the pointer is told in paint-box pixels there too.
TEST_F(SectionViewTest, APanOrAScrollBarGoesBeyondTheDrawing)
{
  View.SetPaintBoxSize(1000, 800);
  View.SetHorzPosition(0);
  View.SetVertPosition(0);
  Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {100, 100});
  // From (0, 0), a move of (+60, +30) scrolls to (−60, −30). The pointer, at viewport (160, 130),
  // is still over paint-box (100, 100).
  Mouse(QEvent::MouseMove, Qt::NoButton, {160, 130});
  EXPECT_EQ(View.HorzPosition(), -60) << "left of the drawing";
  EXPECT_EQ(View.VertPosition(), -30) << "above the drawing";
  EXPECT_EQ(Log.back(), "move 100,100") << "the pointer stays over the same point";
  // A move of (−1500, −1200) from the press scrolls to (1500, 1200), beyond the drawing, and the
  // horizontal maximum grows to 1500 to hold it.
  Mouse(QEvent::MouseMove, Qt::NoButton, {100 - 1500, 100 - 1200});
  EXPECT_EQ(View.HorzPosition(), 1500);
  EXPECT_EQ(View.VertPosition(), 1200);
  EXPECT_EQ(View.horizontalScrollBar()->maximum(), 1500);
  Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, {100 - 1500, 100 - 1200});
  // Back within the drawing the range is the drawing's again.
  View.SetHorzPosition(100);
  View.SetVertPosition(100);
  // Back within the drawing the range is size + 1 − viewport width again, from 0.
  EXPECT_EQ(View.horizontalScrollBar()->maximum(), 1001 - PortWidth());
  EXPECT_EQ(View.horizontalScrollBar()->minimum(), 0);
  // The scroll bars: at the end of the range an arrow or a page goes on beyond it.
  QScrollBar* h = View.horizontalScrollBar();
  // At the maximum, a single step goes on by singleStep and a page step by pageStep. At 0, the
  // vertical bar steps to a negative position, which becomes the view's position too.
  h->setValue(h->maximum());
  const int end = h->value();
  h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(h->value(), end + h->singleStep());
  h->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(h->value(), end + h->singleStep() + h->pageStep());
  QScrollBar* v = View.verticalScrollBar();
  v->setValue(0);
  v->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(v->value(), -v->singleStep());
  EXPECT_EQ(View.VertPosition(), -v->singleStep());
  h->setValue(0);
  EXPECT_EQ(h->maximum(), 1001 - PortWidth()) << "the range shrinks back";
  // A new paint box (a new scale) brings the view within it.
  View.SetPaintBoxSize(2000, 1600);
  EXPECT_EQ(View.VertPosition(), 0);
}

TEST_F(SectionViewTest, PointerMovesArriveInPaintBoxPixels)
{
  View.SetPaintBoxSize(4000, 3000);
  View.SetHorzPosition(100);
  View.SetVertPosition(50);
  Mouse(QEvent::MouseMove, Qt::NoButton, {10, 20});
  // Viewport point (10, 20) plus scroll position (100, 50) gives paint-box (110, 70).
  EXPECT_EQ(Log, (std::vector<std::string>{"move 110,70"}));
}

TEST_F(SectionViewTest, WheelScrollsAndCtrlWheelAsksForAScaleStep)
{
  View.SetPaintBoxSize(4000, 3000);
  settle();
  // One notch scrolls wheelScrollLines × singleStep pixels. A negative delta scrolls down, and
  // with Shift it scrolls sideways, so −240 moves 2 × step.
  const int step = QApplication::wheelScrollLines() * View.verticalScrollBar()->singleStep();
  Wheel(-120, Qt::NoModifier);
  EXPECT_EQ(View.VertPosition(), step);
  EXPECT_EQ(View.HorzPosition(), 0);
  Wheel(-240, Qt::ShiftModifier);
  EXPECT_EQ(View.HorzPosition(), 2 * step);
  EXPECT_EQ(View.VertPosition(), step);

  Log.clear();
  // Ctrl with +120 asks for scale step 1 at the viewport point (30, 40), then reports the pointer
  // in paint-box pixels (30 + 2·step, 40 + step). Two −60 halves add up to one notch of −1, and
  // the first half alone asks nothing.
  Wheel(120, Qt::ControlModifier);
  Wheel(-60, Qt::ControlModifier);  // half a notch waits for the other half
  Wheel(-60, Qt::ControlModifier);
  const std::string pointer = "move " + std::to_string(30 + 2 * step) + "," + std::to_string(40 + step);
  EXPECT_EQ(Log, (std::vector<std::string>{"scale 1 at 30,40", pointer, "scale -1 at 30,40", pointer}));
  EXPECT_EQ(View.VertPosition(), step);
}

// The pointer stays where it is while the drawing moves under it: the point it is over now is
// reported at once, so a click without a move lands where the pointer shows.
TEST_F(SectionViewTest, AfterAWheelScrollOrZoomThePointerIsReportedOverItsNewPixel)
{
  View.SetPaintBoxSize(4000, 3000);
  settle();
  const int step = QApplication::wheelScrollLines() * View.verticalScrollBar()->singleStep();
  // The handler scrolls 100 pixels to stand in for a zoom moving the drawing, so the zoom case
  // reports x 130 + step.
  View.OnScaleWheel = [this](int, int, int) { View.SetHorzPosition(View.HorzPosition() + 100); };
  struct TCase {
    const char* Name;
    int Delta;
    Qt::KeyboardModifiers Modifiers;
    std::string Move;
  };
  // Trace: down leaves x 30, y 40 + step; sideways makes x 30 + step; zoom adds the handler's 100;
  // a half notch logs nothing.
  const TCase cases[] = {
      {"down", -120, Qt::NoModifier, "move 30," + std::to_string(40 + step)},
      {"sideways", -120, Qt::ShiftModifier, "move " + std::to_string(30 + step) + "," + std::to_string(40 + step)},
      {"zoom", 120, Qt::ControlModifier, "move " + std::to_string(130 + step) + "," + std::to_string(40 + step)},
      {"half a notch of zoom does nothing", 60, Qt::ControlModifier, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    Wheel(c.Delta, c.Modifiers);
    EXPECT_EQ(Log, c.Move.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Move});
  }
}

TEST_F(SectionViewTest, NothingACallbackThrowsLeavesTheEventHandler)
{
  std::vector<std::string> reported;
  // setErrorReporter returns the previous reporter, which is put back below.
  TErrorReporter previous = setErrorReporter([&](const std::string& text) { reported.push_back(text); });
  View.OnClick = [] { throw std::runtime_error("click failed"); };
  View.OnMouseMove = [](int, int) { throw std::runtime_error("move failed"); };
  View.OnPaint = [] { throw std::runtime_error("paint failed"); };
  View.SetPaintBoxSize(4000, 3000);
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
  Mouse(QEvent::MouseMove, Qt::NoButton);
  View.Invalidate();
  settle();
  setErrorReporter(std::move(previous));
  // Each callback's exception is caught in its event handler and reported in order. The pending
  // region is still emptied after the failed paint.
  EXPECT_EQ(reported, (std::vector<std::string>{"click failed", "move failed", "paint failed"}));
  EXPECT_TRUE(View.Pending().isEmpty());
}

} // namespace
} // namespace sonvela
