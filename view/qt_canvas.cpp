// The canvas of the drawing view over a QImage.
#include "view/qt_canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QPolygon>
#include <QSemaphore>
#include <QString>
#include <QVarLengthArray>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <exception>
#include <limits>
#include <memory>
#include <numbers>

namespace sonvela {

QColor toQColor(TColor Color)
{
  return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

namespace {

// Count pixels from Row on set to Colour, by the C library's wide fill, which is written for
// the processor (a plain loop is not vectorised at our optimisation level).
void fillPixels(QRgb* Row, std::size_t Count, QRgb Colour)
{
  static_assert(sizeof(wchar_t) == sizeof(QRgb));
  std::wmemset(reinterpret_cast<wchar_t*>(Row), static_cast<wchar_t>(Colour), Count);
}

// The pixels a primitive through these points can touch, with a margin for its pen (wide
// pens, joints, round ends): what a band of a batch compares with its rows.
TRect reachOf(std::initializer_list<TPoint> Points, int PenWidth);
TRect reachOf(const std::vector<TPoint>& Points, int PenWidth);

int clampToInt(std::int64_t v)
{
  return static_cast<int>(
    std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

template <class C>
TRect reachOfPoints(const C& Points, int PenWidth)
{
  if (Points.size() == 0) return {0, 0, 0, 0};
  std::int64_t l = Points.begin()->X, t = Points.begin()->Y, r = l, b = t;
  for (TPoint p : Points) {
    l = std::min<std::int64_t>(l, p.X);
    t = std::min<std::int64_t>(t, p.Y);
    r = std::max<std::int64_t>(r, p.X);
    b = std::max<std::int64_t>(b, p.Y);
  }
  const std::int64_t m = std::max(PenWidth, 1) + 2;
  return {clampToInt(l - m), clampToInt(t - m), clampToInt(r + m + 1), clampToInt(b + m + 1)};
}

TRect reachOf(std::initializer_list<TPoint> Points, int PenWidth)
{
  return reachOfPoints(Points, PenWidth);
}

TRect reachOf(const std::vector<TPoint>& Points, int PenWidth)
{
  return reachOfPoints(Points, PenWidth);
}

// Left, top, width and height of r with its corners put in order; the width and height count
// the pixels from Left up to, not including, Right.
struct TBox {
  int Left, Top, Width, Height;
};

TBox boxOf(const TRect& r)
{
  const std::int64_t l = std::min(r.Left, r.Right), t = std::min(r.Top, r.Bottom);
  const std::int64_t w = std::int64_t(std::max(r.Left, r.Right)) - l;
  const std::int64_t h = std::int64_t(std::max(r.Top, r.Bottom)) - t;
  return {int(l), int(t), clampToInt(w), clampToInt(h)};
}

// The curve through the centres of the box's outer pixels: it stays within Left..Right - 1.
QRectF pixelCentres(const TBox& b)
{
  return QRectF(b.Left + 0.5, b.Top + 0.5, b.Width - 1.0, b.Height - 1.0);
}

QPolygon polygonOf(const std::vector<TPoint>& points)
{
  QPolygon poly(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) poly.setPoint(static_cast<int>(i), points[i].X, points[i].Y);
  return poly;
}

// The centre of a pixel: vector lines run where the image's one-pixel lines lie, so outlines
// meet fills as they do on the screen.
QPointF centreOf(TPoint p)
{
  return QPointF(p.X + 0.5, p.Y + 0.5);
}

QPolygonF centresOf(const std::vector<TPoint>& points)
{
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(points.size()));
  for (TPoint p : points) poly << centreOf(p);
  return poly;
}

Qt::PenStyle qtPenStyle(TPenStyle s)
{
  switch (s) {
  case TPenStyle::Solid: return Qt::SolidLine;
  case TPenStyle::Dash: return Qt::DashLine;
  case TPenStyle::Dot: return Qt::DotLine;
  case TPenStyle::DashDot: return Qt::DashDotLine;
  case TPenStyle::DashDotDot: return Qt::DashDotDotLine;
  case TPenStyle::Clear: return Qt::NoPen;
  }
  return Qt::SolidLine;
}

Qt::BrushStyle qtBrushStyle(TBrushStyle s)
{
  switch (s) {
  case TBrushStyle::Solid: return Qt::SolidPattern;
  case TBrushStyle::Clear: return Qt::NoBrush;
  case TBrushStyle::Horizontal: return Qt::HorPattern;
  case TBrushStyle::Vertical: return Qt::VerPattern;
  case TBrushStyle::FDiagonal: return Qt::FDiagPattern;
  case TBrushStyle::BDiagonal: return Qt::BDiagPattern;
  case TBrushStyle::Cross: return Qt::CrossPattern;
  case TBrushStyle::DiagCross: return Qt::DiagCrossPattern;
  }
  return Qt::SolidPattern;
}

QBrush qtBrush(const TBrush& b)
{
  return b.Style == TBrushStyle::Clear ? QBrush(Qt::NoBrush) : QBrush(toQColor(b.Color), qtBrushStyle(b.Style));
}

// Direction of the ray from the centre of box towards p, in degrees counter-clockwise from
// three o'clock as seen on the screen.
double rayAngle(const TRect& box, TPoint p)
{
  const double cx = (double(box.Left) + box.Right) / 2, cy = (double(box.Top) + box.Bottom) / 2;
  if (p.X == cx && p.Y == cy) return 0;
  return std::atan2(cy - p.Y, p.X - cx) * 180 / std::numbers::pi;
}

} // namespace

TQtCanvas::TQtCanvas(QImage* Target, int PixelsPerInch) : FTarget(Target), FPixelsPerInch(PixelsPerInch) {}

TQtCanvas::~TQtCanvas()
{
  End();
}

void TQtCanvas::SetTarget(QImage* Target)
{
  End();
  FTarget = Target;
}

void TQtCanvas::SetPixelsPerInch(int PixelsPerInch)
{
  FPixelsPerInch = PixelsPerInch;
}

void TQtCanvas::SetOffset(TPoint Offset)
{
  if (Offset == FOffset) return;
  End();
  FOffset = Offset;
}

void TQtCanvas::SetClip(const TRect& R)
{
  End();
  FClipped = true;
  FClip = R;
}

void TQtCanvas::ResetClip()
{
  if (!FClipped) return;
  End();
  FClipped = false;
}

void TQtCanvas::End()
{
  PaintDeferred();
  if (FPainter.isActive()) FPainter.end();
}

void TQtCanvas::BeginBatch()
{
  FBatch = true;
}

void TQtCanvas::EndBatch()
{
  FBatch = false;
  PaintDeferred();
}

bool TQtCanvas::Defer(std::function<void(TQtCanvas&)> Paint, std::optional<TRect> Reach)
{
  if (FReplaying || !FBatch || FExternal != nullptr || FTarget == nullptr || FTarget->isNull()) return false;
  FDeferred.push_back({Pen, Brush, Font, std::move(Paint), Reach});
  return true;
}

void TQtCanvas::Replay(const std::vector<TDeferred>& Items, const TRect* Cull)
{
  const TPen pen = Pen;
  const TBrush brush = Brush;
  const TFont font = Font;
  FReplaying = true;
  try {
    for (const TDeferred& d : Items) {
      if (Cull != nullptr && d.Reach && (d.Reach->Right <= Cull->Left || d.Reach->Left >= Cull->Right
                                         || d.Reach->Bottom <= Cull->Top || d.Reach->Top >= Cull->Bottom))
        continue;
      Pen = d.Pen;
      Brush = d.Brush;
      Font = d.Font;
      d.Paint(*this);
    }
  } catch (...) {
    FReplaying = false;
    Pen = pen;
    Brush = brush;
    Font = font;
    throw;
  }
  FReplaying = false;
  Pen = pen;
  Brush = brush;
  Font = font;
}

void TQtCanvas::PaintDeferred()
{
  if (FDeferred.empty() || FReplaying) return;
  std::vector<TDeferred> items;
  items.swap(FDeferred);
  // A few primitives (a highlight, a small repaint) are not worth a thread's wake-up.
  constexpr std::size_t ThreadWorth = 256;
  // Bands thinner than this share too many primitives for what each saves.
  constexpr int MinBandRows = 64;
  QThreadPool* pool = QThreadPool::globalInstance();
  if (items.size() < ThreadWorth || pool == nullptr || pool->contains(QThread::currentThread())
      || FTarget->format() != QImage::Format_RGB32) {
    Replay(items);
    return;
  }
  // The image is cut into horizontal bands, one per thread of Qt's pool, each painted by a
  // canvas of its own over the band's rows: every primitive goes to every band, which paints
  // what lies in its rows. No pixel belongs to two bands, so NOT-XOR is applied once, and each
  // pixel gets what painting at once gives it (coordinates are moved by whole pixels). On the
  // pool's threads Qt paints a large fill itself instead of handing its rows to further
  // threads. This thread waits meanwhile, so the recorded primitives are shared read-only.
  if (FPainter.isActive()) FPainter.end();
  uchar* bits = FTarget->bits();  // detached now, before the bands write into its rows
  const int width = FTarget->width(), height = FTarget->height();
  const qsizetype stride = FTarget->bytesPerLine();
  const int bandCount = std::clamp(std::min(pool->maxThreadCount(), height / MinBandRows), 1, 8);
  struct TBand {
    QImage Image;
    std::unique_ptr<TQtCanvas> Canvas;
    std::exception_ptr Error;
  };
  std::vector<TBand> bands(static_cast<std::size_t>(bandCount));
  for (int i = 0; i < bandCount; ++i) {
    const int top = int(std::int64_t(height) * i / bandCount);
    const int bottom = int(std::int64_t(height) * (i + 1) / bandCount);
    TBand& band = bands[static_cast<std::size_t>(i)];
    band.Image = QImage(bits + qsizetype(top) * stride, width, bottom - top, stride, FTarget->format());
    band.Canvas = std::make_unique<TQtCanvas>(&band.Image, FPixelsPerInch);
    band.Canvas->FOffset = {FOffset.X, FOffset.Y + top};
    band.Canvas->FClipped = FClipped;
    band.Canvas->FClip = FClip;
  }
  QSemaphore done;
  for (TBand& band : bands) {
    pool->start([&band, &items, &done] {
      try {
        const TRect reach = band.Canvas->ClipRect();
        band.Canvas->Replay(items, &reach);
        band.Canvas->End();
      } catch (...) {
        band.Error = std::current_exception();
      }
      done.release();
    });
  }
  done.acquire(bandCount);
  for (TBand& band : bands)
    if (band.Error) std::rethrow_exception(band.Error);
}

void TQtCanvas::SetPainter(QPainter* Painter, const TRect& Clip)
{
  End();
  FExternal = Painter;
  FExternalClip = Clip;
  FPenApplied = FBrushApplied = FModeApplied = false;
}

QPainter* TQtCanvas::Begin()
{
  if (FExternal != nullptr) return FExternal;
  if (FTarget == nullptr || FTarget->isNull()) return nullptr;
  if (!FPainter.isActive()) {
    if (!FPainter.begin(FTarget)) return nullptr;
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    // The painter works in paint-box coordinates; a whole-pixel shift keeps every pixel exact.
    FPainter.translate(-FOffset.X, -FOffset.Y);
    if (FClipped) {
      const TBox c = boxOf(FClip);
      FPainter.setClipRect(QRect(c.Left, c.Top, c.Width, c.Height));
    }
    FPenApplied = FBrushApplied = FModeApplied = false;
  }
  return &FPainter;
}

void TQtCanvas::ApplyPen(QPainter& p)
{
  if (FPenApplied && FAppliedPen.Color == Pen.Color && FAppliedPen.Style == Pen.Style && FAppliedPen.Width == Pen.Width)
    return;
  QPen pen(toQColor(Pen.Color));
  pen.setStyle(qtPenStyle(Pen.Style));
  if (FExternal != nullptr) {
    // As wide as on a screen of 96 pixels per inch, so a one-pixel line is no hairline on
    // paper; dashes keep their gaps with flat ends.
    pen.setWidthF(std::max(1, Pen.Width) * FPixelsPerInch / 96.0);
    pen.setCapStyle(Pen.Style == TPenStyle::Solid ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
  } else if (Pen.Width <= 1) {
    // One-pixel lines leave out their end pixel, as a window canvas does: a polyline then
    // touches its joints once and NOT-XOR outlines stay closed.
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  } else {
    pen.setWidth(Pen.Width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  p.setPen(pen);
  FAppliedPen = Pen;
  FPenApplied = true;
}

void TQtCanvas::ApplyBrush(QPainter& p)
{
  if (FBrushApplied && FAppliedBrush == Brush) return;
  p.setBrush(qtBrush(Brush));
  FAppliedBrush = Brush;
  FBrushApplied = true;
}

void TQtCanvas::ApplyMode(QPainter& p, TPenMode Mode)
{
  // Paper knows no NOT-XOR (nor do PDF files): everything is painted over.
  if (FExternal != nullptr) Mode = TPenMode::Copy;
  if (FModeApplied && FAppliedMode == Mode) return;
  p.setCompositionMode(Mode == TPenMode::NotXor ? QPainter::RasterOp_NotSourceXorDestination
                                                : QPainter::CompositionMode_SourceOver);
  FAppliedMode = Mode;
  FModeApplied = true;
}

const QFont& TQtCanvas::CurrentFont()
{
  const bool external = FExternal != nullptr;
  if (FFontPpi != FPixelsPerInch || !(FFontOf == Font) || FFontExternal != external) {
    QFont f(QString::fromStdString(Font.Name));
    f.setPixelSize(std::max(1, int(std::lround(std::abs(Font.Size) * FPixelsPerInch / 72.0))));
    f.setBold(Font.Bold);
    f.setItalic(Font.Italic);
    // Unhinted, text measures the same on the paper as here.
    if (external) f.setHintingPreference(QFont::PreferNoHinting);
    FFontExternal = external;
    FQFont = f;
    FFontOf = Font;
    FFontPpi = FPixelsPerInch;
  }
  return FQFont;
}

void TQtCanvas::StrokeLine(QPainter& p, TPoint a, TPoint b)
{
  if (FExternal != nullptr) {
    p.drawLine(centreOf(a), centreOf(b));
    return;
  }
  if (Pen.Width <= 1 && FTarget->format() == QImage::Format_RGB32) {
    // Straight into the pixels, the same whatever part of the line is painted.
    plotLine(a, b, ClipRect(), toQColor(Pen.Color).rgb(), Pen.Mode, Pen.Style, false);
    return;
  }
  // Qt leaves out the pixel at the larger coordinate along the line's main axis, whichever end
  // that is. A line drawn towards the smaller coordinate is drawn with the end's row (or column)
  // clipped away and its start pixel put in, so that joined segments meet in one pixel.
  const std::int64_t dx = std::int64_t(b.X) - a.X, dy = std::int64_t(b.Y) - a.Y;
  const bool yMajor = std::llabs(dx) < std::llabs(dy);
  const bool backwards = yMajor ? dy < 0 : dx < 0;
  if (!backwards || Pen.Width > 1 || Pen.Style != TPenStyle::Solid) {
    p.drawLine(QPoint(a.X, a.Y), QPoint(b.X, b.Y));
    return;
  }
  // A line has one pixel per step along its main axis: the end's is the only one at its
  // coordinate there.
  const TRect base = ClipRect();
  TRect beyond = base;
  if (yMajor)
    beyond.Top = std::max(beyond.Top, b.Y + 1);
  else
    beyond.Left = std::max(beyond.Left, b.X + 1);
  if (beyond.Right <= beyond.Left || beyond.Bottom <= beyond.Top) return;
  p.setClipRect(QRect(beyond.Left, beyond.Top, beyond.Right - beyond.Left, beyond.Bottom - beyond.Top));
  p.drawLine(QPoint(a.X, a.Y), QPoint(b.X, b.Y));
  p.fillRect(QRect(a.X, a.Y, 1, 1), toQColor(Pen.Color));
  if (FClipped)
    p.setClipRect(QRect(base.Left, base.Top, base.Right - base.Left, base.Bottom - base.Top));
  else
    p.setClipping(false);
}

void TQtCanvas::Line(TPoint a, TPoint b)
{
  if (Defer([=](TQtCanvas& c) { c.Line(a, b); }, reachOf({a, b}, Pen.Width))) return;
  QPainter* p = Begin();
  if (p == nullptr) return;
  ApplyPen(*p);
  ApplyMode(*p, Pen.Mode);
  StrokeLine(*p, a, b);
}

void TQtCanvas::Polyline(const std::vector<TPoint>& points)
{
  if (Defer([=](TQtCanvas& c) { c.Polyline(points); }, reachOf(points, Pen.Width))) return;
  QPainter* p = Begin();
  if (p == nullptr || points.size() < 2) return;
  ApplyPen(*p);
  ApplyMode(*p, Pen.Mode);
  if (FExternal != nullptr) {
    p->drawPolyline(centresOf(points));
    return;
  }
  if (Pen.Width == 2 && Pen.Style == TPenStyle::Solid && Pen.Mode == TPenMode::Copy
      && FTarget->format() == QImage::Format_RGB32) {
    // The walls' width, the commonest wide line, as two one-pixel lines side by side with a
    // 2 x 2 dot at every joint: the picture of the round-joined stroke without stroking it
    // (which costs ten times more). Not under NOT-XOR, where the overlaps would cancel.
    const TRect clip = ClipRect();
    const QRgb colour = toQColor(Pen.Color).rgb();
    for (std::size_t i = 1; i < points.size(); ++i)
      plotLine(points[i - 1], points[i], clip, colour, TPenMode::Copy, TPenStyle::Solid, true);
    for (TPoint q : points) plotJoint(q, clip, colour);
    return;
  }
  if (Pen.Width > 1) {
    // Wide lines need their joins.
    p->drawPolyline(polygonOf(points));
    return;
  }
  // Segment by segment, like successive LineTo calls: every joint once, the last point not.
  for (std::size_t i = 1; i < points.size(); ++i) StrokeLine(*p, points[i - 1], points[i]);
}

void TQtCanvas::plotJoint(TPoint q, const TRect& clip, QRgb colour)
{
  auto* bits = const_cast<uchar*>(FTarget->constBits());
  const qsizetype stride = FTarget->bytesPerLine();
  for (std::int64_t y = std::int64_t(q.Y) - 1; y <= q.Y; ++y) {
    if (y < clip.Top || y >= clip.Bottom) continue;
    auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(y - FOffset.Y) * stride);
    for (std::int64_t x = std::int64_t(q.X) - 1; x <= q.X; ++x)
      if (x >= clip.Left && x < clip.Right) row[x - FOffset.X] = colour;
  }
}

void TQtCanvas::plotLine(TPoint a, TPoint b, const TRect& clip, QRgb colour, TPenMode Mode, TPenStyle Style,
                         bool Doubled)
{
  // The line steps one pixel at a time along its main axis, from a up to but not including b;
  // the pixel of step k lies round(k * d / D) pixels off a along the other axis (D and d the
  // line's extents along the two axes, halves rounded away from a). Each pixel is computed from
  // the line's own ends, never from where the clip cuts it, so the picture of a line is the
  // same whatever part of it is painted (the bands of a batch, a scrolled window). Doubled puts
  // a second pixel beside each, one less along the other axis: the walls' two-pixel lines.
  const std::int64_t ddx = std::int64_t(b.X) - a.X, ddy = std::int64_t(b.Y) - a.Y;
  const std::int64_t adx = ddx < 0 ? -ddx : ddx, ady = ddy < 0 ? -ddy : ddy;
  const bool yMajor = adx < ady;
  const std::int64_t D = yMajor ? ady : adx, d = yMajor ? adx : ady;
  if (D == 0) return;
  const std::int64_t major0 = yMajor ? a.Y : a.X, minor0 = yMajor ? a.X : a.Y;
  const int sMajor = (yMajor ? ddy : ddx) > 0 ? 1 : -1;
  const int sMinor = (yMajor ? ddx : ddy) >= 0 ? 1 : -1;
  const std::int64_t majorLo = yMajor ? clip.Top : clip.Left, majorHi = yMajor ? clip.Bottom : clip.Right;
  const std::int64_t minorLo = yMajor ? clip.Left : clip.Top, minorHi = yMajor ? clip.Right : clip.Bottom;
  // The steps whose main coordinate lies within the clip.
  std::int64_t kLo = 0, kHi = D;
  if (sMajor > 0) {
    kLo = std::max<std::int64_t>(kLo, majorLo - major0);
    kHi = std::min<std::int64_t>(kHi, majorHi - major0);
  } else {
    kLo = std::max<std::int64_t>(kLo, major0 - majorHi + 1);
    kHi = std::min<std::int64_t>(kHi, major0 - majorLo + 1);
  }
  if (kLo >= kHi) return;
  // And those whose other coordinate (or, doubled, the one beside it) lies within the clip:
  // the offset m = floor((2kd + D) / 2D) grows with k, so the bounds on m give bounds on k.
  using TWide = __int128;
  const auto ceilDiv = [](TWide n, TWide q) { return n >= 0 ? (n + q - 1) / q : -((-n) / q); };
  const std::int64_t minorTop = minorHi + (Doubled ? 1 : 0);
  const std::int64_t mLo = sMinor > 0 ? minorLo - minor0 : minor0 - minorTop + 1;
  const std::int64_t mHi = sMinor > 0 ? minorTop - 1 - minor0 : minor0 - minorLo;
  if (mLo > mHi) return;
  if (d == 0) {
    if (mLo > 0 || mHi < 0) return;
  } else {
    kLo = std::max<std::int64_t>(kLo, std::int64_t(std::max<TWide>(0, ceilDiv(TWide(2) * D * mLo - D, TWide(2) * d))));
    kHi = std::min<std::int64_t>(kHi, std::int64_t(std::min<TWide>(D, ceilDiv(TWide(2) * D * (TWide(mHi) + 1) - D, TWide(2) * d))));
    if (kLo >= kHi) return;
  }
  // Where the other coordinate stands at the first step painted, and the remainder of its
  // rounding, in units of 1 / (2D).
  const std::int64_t twoD = 2 * D, twoDelta = 2 * d;
  const TWide start = TWide(kLo) * twoDelta + D;
  std::int64_t minor = minor0 + sMinor * std::int64_t(start / twoD);
  std::int64_t rest = std::int64_t(start % twoD);
  const std::int64_t major = major0 + sMajor * kLo;
  auto* bits = const_cast<uchar*>(FTarget->constBits());
  const qsizetype stride = FTarget->bytesPerLine();
  const qsizetype pixelStride = stride / qsizetype(sizeof(QRgb));
  const std::int64_t x = yMajor ? minor : major, y = yMajor ? major : minor;
  auto* origin = reinterpret_cast<QRgb*>(bits);
  // Offsets in pixels from the image's first pixel; formed into a pointer only within the clip.
  std::int64_t at = (y - FOffset.Y) * pixelStride + (x - FOffset.X);
  const std::int64_t majorStep = yMajor ? sMajor * pixelStride : sMajor;
  const std::int64_t minorStep = yMajor ? sMinor : sMinor * pixelStride;
  const std::int64_t besideStep = yMajor ? -1 : -pixelStride;
  // The pen's pattern in pixels along the main axis, as on and off runs.
  static constexpr int dash[] = {4, 2}, dot[] = {1, 2}, dashDot[] = {4, 2, 1, 2}, dashDotDot[] = {4, 2, 1, 2, 1, 2};
  const int* pattern = nullptr;
  int patternSize = 0;
  switch (Style) {
  case TPenStyle::Dash: pattern = dash; patternSize = 2; break;
  case TPenStyle::Dot: pattern = dot; patternSize = 2; break;
  case TPenStyle::DashDot: pattern = dashDot; patternSize = 4; break;
  case TPenStyle::DashDotDot: pattern = dashDotDot; patternSize = 6; break;
  case TPenStyle::Clear: return;
  case TPenStyle::Solid: break;
  }
  int patternLength = 0;
  for (int i = 0; i < patternSize; ++i) patternLength += pattern[i];
  const bool notXor = Mode == TPenMode::NotXor;
  // One loop per kind of pen, so that the commonest (solid, painted over) tests nothing but
  // the clip at each step.
  const auto run = [&](auto Patterned, auto Xor, auto Beside) {
    for (std::int64_t k = kLo; k < kHi; ++k) {
      bool on = true;
      if constexpr (decltype(Patterned)::value) {
        int phase = int(k % patternLength), i = 0;
        while (phase >= pattern[i]) phase -= pattern[i++];
        on = i % 2 == 0;
      }
      if (on) {
        const auto put = [&](std::int64_t offset) {
          QRgb& pixel = origin[offset];
          if constexpr (decltype(Xor)::value)
            pixel = ~(colour ^ pixel) | 0xFF000000u;
          else
            pixel = colour;
        };
        if (std::uint64_t(minor - minorLo) < std::uint64_t(minorHi - minorLo)) put(at);
        if constexpr (decltype(Beside)::value)
          if (std::uint64_t(minor - 1 - minorLo) < std::uint64_t(minorHi - minorLo)) put(at + besideStep);
      }
      at += majorStep;
      rest += twoDelta;
      if (rest >= twoD) {
        rest -= twoD;
        minor += sMinor;
        at += minorStep;
      }
    }
  };
  using Yes = std::true_type;
  using No = std::false_type;
  const auto dispatch = [&](auto Patterned) {
    if (notXor)
      Doubled ? run(Patterned, Yes{}, Yes{}) : run(Patterned, Yes{}, No{});
    else
      Doubled ? run(Patterned, No{}, Yes{}) : run(Patterned, No{}, No{});
  };
  pattern != nullptr ? dispatch(Yes{}) : dispatch(No{});
}

void TQtCanvas::fillPolygon(const std::vector<TPoint>& points, const TRect& clip, QRgb colour)
{
  // A pixel is inside when its centre is, by the even-odd rule; each row is found from the
  // outline alone, never from the clip. The edges that cross a row are kept in a list that
  // rows enter and leave in order, so a long outline costs its edges once, not once a row.
  struct TEdge {
    std::int64_t Top, Bottom;  // the rows whose centres the edge spans: Top <= y < Bottom
    double X0, Y0, Slope;      // x = X0 + (y + 0.5 - Y0) * Slope
  };
  std::vector<TEdge> edges;
  edges.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    TPoint a = points[i], b = points[(i + 1) % points.size()];
    if (a.Y == b.Y) continue;
    if (a.Y > b.Y) std::swap(a, b);
    // Row y is crossed when a.Y <= y + 0.5 < b.Y.
    const std::int64_t top = std::max<std::int64_t>(a.Y, clip.Top), bottom = std::min<std::int64_t>(b.Y, clip.Bottom);
    if (top >= bottom) continue;
    edges.push_back({top, bottom, double(a.X), double(a.Y), (double(b.X) - a.X) / (double(b.Y) - a.Y)});
  }
  if (edges.size() < 2) return;
  std::sort(edges.begin(), edges.end(), [](const TEdge& l, const TEdge& r) { return l.Top < r.Top; });
  auto* bits = const_cast<uchar*>(FTarget->constBits());
  const qsizetype stride = FTarget->bytesPerLine();
  std::vector<const TEdge*> active;
  std::vector<double> xs;
  std::size_t next = 0;
  for (std::int64_t y = edges.front().Top; y < clip.Bottom && (next < edges.size() || !active.empty()); ++y) {
    while (next < edges.size() && edges[next].Top <= y) active.push_back(&edges[next++]);
    for (std::size_t i = 0; i < active.size();)
      if (active[i]->Bottom <= y) {
        active[i] = active.back();
        active.pop_back();
      } else {
        ++i;
      }
    if (active.empty()) {
      if (next < edges.size()) y = edges[next].Top - 1;
      continue;
    }
    xs.clear();
    for (const TEdge* e : active) {
      // Sorted as they come: a row crosses few edges.
      const double x = e->X0 + (double(y) + 0.5 - e->Y0) * e->Slope;
      std::size_t at = xs.size();
      xs.push_back(x);
      for (; at > 0 && xs[at - 1] > x; --at) xs[at] = xs[at - 1];
      xs[at] = x;
    }
    auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(y - FOffset.Y) * stride);
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Centres x + 0.5 within [xs[i], xs[i + 1]).
      const double from = std::max(std::ceil(xs[i] - 0.5), double(clip.Left));
      const double to = std::min(std::ceil(xs[i + 1] - 0.5), double(clip.Right));
      if (from >= to) continue;
      fillPixels(row + (std::int64_t(from) - FOffset.X), std::size_t(to - from), colour);
    }
  }
}

void TQtCanvas::Polygon(const std::vector<TPoint>& points)
{
  if (Defer([=](TQtCanvas& c) { c.Polygon(points); }, reachOf(points, Pen.Width)))
    return;
  QPainter* p = Begin();
  if (p == nullptr || points.size() < 2) return;
  if (FExternal == nullptr && FTarget->format() == QImage::Format_RGB32 && Pen.Mode == TPenMode::Copy
      && (Brush.Style == TBrushStyle::Solid || Brush.Style == TBrushStyle::Clear)
      && (Pen.Style == TPenStyle::Clear || Pen.Width <= 1 || (Pen.Width == 2 && Pen.Style == TPenStyle::Solid))) {
    // The commonest shapes straight into the pixels: a large fill through the painter costs
    // several times more, and the outline is then the same as the lines'.
    const TRect clip = ClipRect();
    if (Brush.Style == TBrushStyle::Solid) fillPolygon(points, clip, toQColor(Brush.Color).rgb());
    if (Pen.Style == TPenStyle::Clear) return;
    const QRgb colour = toQColor(Pen.Color).rgb();
    const bool doubled = Pen.Width == 2;
    for (std::size_t i = 0; i < points.size(); ++i)
      plotLine(points[i], points[(i + 1) % points.size()], clip, colour, TPenMode::Copy, Pen.Style, doubled);
    if (doubled)
      for (TPoint q : points) plotJoint(q, clip, colour);
    return;
  }
  ApplyPen(*p);
  ApplyBrush(*p);
  ApplyMode(*p, Pen.Mode);
  if (FExternal != nullptr)
    p->drawPolygon(centresOf(points), Qt::OddEvenFill);
  else
    p->drawPolygon(polygonOf(points), Qt::OddEvenFill);
}

void TQtCanvas::Rectangle(const TRect& r)
{
  if (Defer([=](TQtCanvas& c) { c.Rectangle(r); }, reachOf({{r.Left, r.Top}, {r.Right, r.Bottom}}, Pen.Width)))
    return;
  QPainter* p = Begin();
  if (p == nullptr) return;
  const TBox b = boxOf(r);
  if (b.Width <= 0 || b.Height <= 0) return;
  ApplyMode(*p, Pen.Mode);
  if (FExternal != nullptr) {
    ApplyPen(*p);
    ApplyBrush(*p);
    p->drawRect(pixelCentres(b));
    return;
  }
  if (Pen.Style == TPenStyle::Clear) {
    // Without a pen a window canvas fills one pixel less on the right and at the bottom.
    if (Brush.Style != TBrushStyle::Clear && b.Width > 1 && b.Height > 1)
      p->fillRect(QRect(b.Left, b.Top, b.Width - 1, b.Height - 1), qtBrush(Brush));
    return;
  }
  // Interior and outline apart, so that no pixel is touched twice (NOT-XOR would undo it).
  if (Brush.Style != TBrushStyle::Clear && b.Width > 2 && b.Height > 2)
    p->fillRect(QRect(b.Left + 1, b.Top + 1, b.Width - 2, b.Height - 2), qtBrush(Brush));
  if (b.Width <= 2 || b.Height <= 2) {
    // The outline is all there is of a box this thin.
    p->fillRect(QRect(b.Left, b.Top, b.Width, b.Height), toQColor(Pen.Color));
    return;
  }
  ApplyPen(*p);
  p->setBrush(Qt::NoBrush);
  FBrushApplied = false;
  // A stroked QRect covers its width plus one pixel.
  p->drawRect(QRect(b.Left, b.Top, b.Width - 1, b.Height - 1));
}

void TQtCanvas::FillRect(const TRect& r)
{
  if (Defer([=](TQtCanvas& c) { c.FillRect(r); }, reachOf({{r.Left, r.Top}, {r.Right, r.Bottom}}, 0))) return;
  // A window canvas fills nothing when the corners are out of order.
  if (Brush.Style == TBrushStyle::Clear || r.Right <= r.Left || r.Bottom <= r.Top) return;
  const TBox b = boxOf(r);
  if (FExternal == nullptr && FTarget != nullptr && FTarget->format() == QImage::Format_RGB32
      && Brush.Style == TBrushStyle::Solid && Pen.Mode == TPenMode::Copy) {
    // Straight into the pixels: the painter would split a large fill among threads, and
    // waking them costs more than the fill (the background is one on every repaint).
    const TRect clip = ClipRect();
    const int left = std::max(b.Left, clip.Left);
    const int right = int(std::min<std::int64_t>(std::int64_t(b.Left) + b.Width, clip.Right));
    const int top = std::max(b.Top, clip.Top);
    const int bottom = int(std::min<std::int64_t>(std::int64_t(b.Top) + b.Height, clip.Bottom));
    if (right <= left || bottom <= top) return;
    // The painter lets go first: writing the bits may detach the image from a copy.
    End();
    const QRgb colour = toQColor(Brush.Color).rgb();
    uchar* bits = FTarget->bits();
    const qsizetype stride = FTarget->bytesPerLine();
    for (int y = top; y < bottom; ++y) {
      auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(y - FOffset.Y) * stride);
      fillPixels(row + (left - FOffset.X), std::size_t(right - left), colour);
    }
    return;
  }
  QPainter* p = Begin();
  if (p == nullptr) return;
  ApplyMode(*p, Pen.Mode);
  p->fillRect(QRect(b.Left, b.Top, b.Width, b.Height), qtBrush(Brush));
}

void TQtCanvas::Ellipse(const TRect& box)
{
  if (Defer([=](TQtCanvas& c) { c.Ellipse(box); }, reachOf({{box.Left, box.Top}, {box.Right, box.Bottom}}, Pen.Width)))
    return;
  QPainter* p = Begin();
  if (p == nullptr) return;
  const TBox b = boxOf(box);
  if (b.Width <= 0 || b.Height <= 0) return;
  if (FExternal == nullptr && FTarget->format() == QImage::Format_RGB32 && Pen.Mode == TPenMode::Copy
      && (Brush.Style == TBrushStyle::Solid || Brush.Style == TBrushStyle::Clear)
      && (Pen.Style == TPenStyle::Clear || Pen.Width <= 1 || (Pen.Width == 2 && Pen.Style == TPenStyle::Solid))
      && b.Width >= 3 && b.Height >= 3 && b.Width <= 1 << 20
      && b.Height <= 1 << 20) {
    // Circles painted over straight into the pixels, as shapes are: the curve through the
    // centres of the box's outer pixels, filled where pixel centres lie inside it.
    const TRect clip = ClipRect();
    const double cx = b.Left + b.Width / 2.0, cy = b.Top + b.Height / 2.0;
    const double rx = (b.Width - 1) / 2.0, ry = (b.Height - 1) / 2.0;
    if (Brush.Style == TBrushStyle::Solid) {
      auto* bits = const_cast<uchar*>(FTarget->constBits());
      const qsizetype stride = FTarget->bytesPerLine();
      const QRgb colour = toQColor(Brush.Color).rgb();
      const std::int64_t top = std::max<std::int64_t>(b.Top, clip.Top);
      const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(b.Top) + b.Height, clip.Bottom);
      for (std::int64_t y = top; y < bottom; ++y) {
        const double t = (double(y) + 0.5 - cy) / ry;
        if (!(t * t <= 1)) continue;
        const double half = rx * std::sqrt(1 - t * t);
        const double from = std::max(std::ceil(cx - half - 0.5), double(clip.Left));
        const double to = std::min(std::ceil(cx + half - 0.5), double(clip.Right));
        if (from >= to) continue;
        auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(y - FOffset.Y) * stride);
        fillPixels(row + (std::int64_t(from) - FOffset.X), std::size_t(to - from), colour);
      }
    }
    if (Pen.Style == TPenStyle::Clear) return;
    // A polygon of steps of about two pixels through the pixels the curve passes.
    const int n = std::clamp(int(std::numbers::pi * (rx + ry) / 2), 8, 1 << 14);
    std::vector<TPoint> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * i / n;
      points[static_cast<std::size_t>(i)] = {int(std::floor(cx + rx * std::cos(a))), int(std::floor(cy + ry * std::sin(a)))};
    }
    const QRgb colour = toQColor(Pen.Color).rgb();
    for (int i = 0; i < n; ++i)
      plotLine(points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>((i + 1) % n)], clip, colour,
               TPenMode::Copy, Pen.Style, Pen.Width == 2);
    return;
  }
  ApplyPen(*p);
  ApplyBrush(*p);
  ApplyMode(*p, Pen.Mode);
  p->drawEllipse(pixelCentres(b));
}

void TQtCanvas::Arc(const TRect& box, TPoint start, TPoint end)
{
  if (Defer([=](TQtCanvas& c) { c.Arc(box, start, end); }, reachOf({{box.Left, box.Top}, {box.Right, box.Bottom}}, Pen.Width))) return;
  QPainter* p = Begin();
  if (p == nullptr) return;
  const TBox b = boxOf(box);
  if (b.Width <= 0 || b.Height <= 0) return;
  const double from = rayAngle(box, start);
  double span = rayAngle(box, end) - from;
  // Counter-clockwise; the same ray twice is the whole ellipse.
  while (span <= 0) span += 360;
  ApplyPen(*p);
  ApplyMode(*p, Pen.Mode);
  p->drawArc(pixelCentres(b), int(std::lround(from * 16)), int(std::lround(span * 16)));
}

void TQtCanvas::TextOut(int x, int y, const std::string& text)
{
  if (FBatch && !FReplaying) {
    // No glyph is wider than two of the font's pixel sizes nor a line taller than three; a
    // UTF-8 text has no more characters than bytes.
    const std::int64_t size = std::max<std::int64_t>(1, std::llround(std::abs(Font.Size) * FPixelsPerInch / 72.0));
    const std::int64_t width = std::int64_t(text.size()) * size * 2;
    if (Defer([=](TQtCanvas& c) { c.TextOut(x, y, text); },
              TRect{clampToInt(std::int64_t(x) - 2), clampToInt(std::int64_t(y) - 2), clampToInt(x + width + 2),
                    clampToInt(y + 3 * size + 2)}))
      return;
  }
  QPainter* p = Begin();
  if (p == nullptr || text.empty()) return;
  const QFont& font = CurrentFont();
  const QString s = QString::fromStdString(text);
  const QFontMetrics metrics(font);
  ApplyMode(*p, Pen.Mode);
  if (Brush.Style != TBrushStyle::Clear)
    p->fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), qtBrush(Brush));
  p->setFont(font);
  p->setPen(toQColor(Font.Color));
  FPenApplied = false;
  // Smoothed edges would not come back under NOT-XOR.
  p->setRenderHint(QPainter::TextAntialiasing, Pen.Mode != TPenMode::NotXor);
  p->drawText(QPoint(x, y + metrics.ascent()), s);
}

void TQtCanvas::ScaledText(double x, double y, double Height, double Angle, TTextHAlign H, TTextVAlign V,
                           const std::string& text)
{
  if (FBatch && !FReplaying) {
    // Turned any way about its point, aligned any way: within the circle of its longest reach.
    std::optional<TRect> reach;
    if (std::isfinite(Height) && std::isfinite(x) && std::isfinite(y) && Height < 1e6) {
      const double size = 2 * std::max(Height, 1.0);
      const double radius = (double(text.size()) * 2 + 3) * size + 2;
      reach = TRect{clampToInt(std::llround(std::clamp(x - radius, -4e9, 4e9))),
                    clampToInt(std::llround(std::clamp(y - radius, -4e9, 4e9))),
                    clampToInt(std::llround(std::clamp(x + radius, -4e9, 4e9)) + 1),
                    clampToInt(std::llround(std::clamp(y + radius, -4e9, 4e9)) + 1)};
    }
    if (Defer([=](TQtCanvas& c) { c.ScaledText(x, y, Height, Angle, H, V, text); }, reach)) return;
  }
  QPainter* p = Begin();
  if (p == nullptr || text.empty() || !(Height > 0) || !std::isfinite(Height)) return;
  const QString family = QString::fromStdString(Font.Name);
  if (family != FScaledFamily) {
    // Measured once per font at a large size: the capitals' share of the pixel size.
    FScaledFamily = family;
    FScaledFont = QFont(family);
    FScaledFont.setPixelSize(100);
    const double cap = QFontMetricsF(FScaledFont).capHeight();
    FCapPerPixel = cap > 1 ? cap / 100 : 0.716;
    FScaledSize = 0;
  }
  const int size = std::max(1, int(std::lround(std::min(Height / FCapPerPixel, 1e5))));
  if (size != FScaledSize) {
    FScaledSize = size;
    FSizedFont = FScaledFont;
    FSizedFont.setPixelSize(size);
    const QFontMetricsF sized(FSizedFont);
    FSizedDescent = sized.descent();
    FSizedCap = sized.capHeight();
  }
  const QFont& font = FSizedFont;
  const QString s = QString::fromStdString(text);
  double dx = 0, dy = 0;
  if (H != TTextHAlign::Left) {
    const double width = QFontMetricsF(font).horizontalAdvance(s);
    dx = H == TTextHAlign::Center ? -width / 2 : -width;
  }
  if (V == TTextVAlign::Bottom) dy = -FSizedDescent;
  else if (V == TTextVAlign::Middle) dy = FSizedCap / 2;
  else if (V == TTextVAlign::Top) dy = FSizedCap;
  ApplyMode(*p, Pen.Mode);
  p->save();
  p->setFont(font);
  p->setPen(toQColor(Font.Color));
  p->setRenderHint(QPainter::TextAntialiasing, Pen.Mode != TPenMode::NotXor);
  p->translate(x, y);
  if (Angle != 0) p->rotate(-Angle);
  p->drawText(QPointF(dx, dy), s);
  p->restore();
  FPenApplied = false;
  FBrushApplied = false;
}

TTextSize TQtCanvas::TextExtent(const std::string& text)
{
  // A repaint measures the same texts again and again (a dimension's value to see whether it
  // reaches the clip, then to place it): the measures of the current font are kept.
  const QFont& font = CurrentFont();
  const bool external = FExternal != nullptr;
  // The colour does not change a measure.
  const bool sameFont = FExtentsFont.Name == Font.Name && FExtentsFont.Size == Font.Size
                        && FExtentsFont.Bold == Font.Bold && FExtentsFont.Italic == Font.Italic;
  if (!sameFont || FExtentsPpi != FPixelsPerInch || FExtentsExternal != external || FExtents.size() >= 4096) {
    FExtents.clear();
    FExtentsFont = Font;
    FExtentsPpi = FPixelsPerInch;
    FExtentsExternal = external;
  }
  if (const auto known = FExtents.find(text); known != FExtents.end()) return known->second;
  const QFontMetrics metrics(font);
  const TTextSize size{metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
  FExtents.emplace(text, size);
  return size;
}

void TQtCanvas::SetPixel(int x, int y, TColor color)
{
  if (Defer([=](TQtCanvas& c) { c.SetPixel(x, y, color); }, reachOf({{x, y}}, 0))) return;
  QPainter* p = Begin();
  if (p == nullptr) return;
  if (FExternal != nullptr) {
    ApplyMode(*p, TPenMode::Copy);
    p->fillRect(QRect(x, y, 1, 1), toQColor(color));
    return;
  }
  // A pixel is set as it is, whatever the pen mode.
  p->setCompositionMode(QPainter::CompositionMode_Source);
  FModeApplied = false;
  p->fillRect(QRect(x, y, 1, 1), toQColor(color));
}

void TQtCanvas::DrawPixels(int x, int y, const TPixelBuffer& pixels)
{
  // The picture is the caller's and may change once this returns: painted now, in order.
  PaintDeferred();
  QPainter* p = Begin();
  if (p == nullptr || pixels.Width <= 0 || pixels.Height <= 0) return;
  // Wrapped, not copied: the painter reads the rows where they are.
  const QImage image(pixels.Pixels.data(), pixels.Width, pixels.Height, qsizetype(pixels.Width) * 3,
                     QImage::Format_RGB888);
  ApplyMode(*p, TPenMode::Copy);
  p->drawImage(QPoint(x, y), image);
}

TRect TQtCanvas::ClipRect() const
{
  if (FExternal != nullptr) return FExternalClip;
  if (FTarget == nullptr || FTarget->isNull()) return {FOffset.X, FOffset.Y, FOffset.X, FOffset.Y};
  TRect r{FOffset.X, FOffset.Y, clampToInt(std::int64_t(FOffset.X) + FTarget->width()),
          clampToInt(std::int64_t(FOffset.Y) + FTarget->height())};
  if (FClipped) {
    r.Left = std::max(r.Left, std::min(FClip.Left, FClip.Right));
    r.Top = std::max(r.Top, std::min(FClip.Top, FClip.Bottom));
    r.Right = std::min(r.Right, std::max(FClip.Left, FClip.Right));
    r.Bottom = std::min(r.Bottom, std::max(FClip.Top, FClip.Bottom));
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
  }
  return r;
}

} // namespace sonvela
