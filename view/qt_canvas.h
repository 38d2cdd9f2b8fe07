// The canvas of the drawing view: the abstract canvas painted with a QPainter on a QImage.
#pragma once
#include "graphic/canvas.h"

#include <QFont>
#include <QPainter>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QImage;

namespace sonvela {

// Paints on a QImage (Format_RGB32) with the conventions of a window canvas: a line leaves out
// its end pixel, a rectangle leaves out its Right column and Bottom row, nothing is
// antialiased (so NOT-XOR drawn twice restores every pixel), hatches leave the background.
// Coordinates are paint-box pixels: the image shows the part of the paint box that starts at
// Offset (the scroll position), so callers never see where the image is.
// Alternatively it paints through a painter of the caller's (SetPainter): vector drawing for
// paper and PDF files.
class TQtCanvas : public TCanvas {
public:
  explicit TQtCanvas(QImage* Target = nullptr, int PixelsPerInch = 96);
  ~TQtCanvas() override;
  TQtCanvas(const TQtCanvas&) = delete;
  TQtCanvas& operator=(const TQtCanvas&) = delete;

  // The image painted on; none paints nothing. Ends painting on the previous one.
  void SetTarget(QImage* Target);
  QImage* Target() const { return FTarget; }
  // Font sizes are points at this resolution.
  void SetPixelsPerInch(int PixelsPerInch);
  // The paint-box pixel shown at the image's top-left corner.
  void SetOffset(TPoint Offset);
  TPoint Offset() const { return FOffset; }
  // Limits painting to R (paint-box coordinates) within the image; ResetClip lifts it.
  void SetClip(const TRect& R);
  void ResetClip();
  // Finishes the painting so far; the image may then be read, copied or replaced. The next
  // primitive starts painting again.
  void End();
  // Paints through Painter instead of the image until SetPainter(nullptr). The painter's user
  // units are this canvas's pixels (the caller scales it to the paper and clips it); Clip is
  // the part of the canvas that painting reaches. Drawn this way, at a resolution finer than a
  // screen's, the canvas looks like the screen on paper: pens are as wide as on a 96-ppi
  // screen, edges are smooth, and there are no pixel rules and no NOT-XOR (a printed sheet
  // has no highlights). The caller keeps the painter's state (save and restore around it).
  void SetPainter(QPainter* Painter, const TRect& Clip);
  // From BeginBatch to EndBatch the primitives on the image are recorded and then painted in
  // one go: on a thread of Qt's pool when there are many, where Qt paints a large fill itself
  // instead of handing its rows to further threads and waiting for them to wake (which
  // costs a busy machine more than the painting). Whatever ends painting (End, SetTarget,
  // SetOffset, SetClip, ResetClip) and DrawPixels paint the recorded primitives first.
  void BeginBatch();
  void EndBatch();

  void Line(TPoint a, TPoint b) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TRect& r) override;
  void FillRect(const TRect& r) override;
  void Ellipse(const TRect& box) override;
  void Arc(const TRect& box, TPoint start, TPoint end) override;
  void TextOut(int x, int y, const std::string& text) override;
  TTextSize TextExtent(const std::string& text) override;
  void ScaledText(double x, double y, double Height, double Angle, TTextHAlign H, TTextVAlign V,
                  const std::string& text) override;
  void SetPixel(int x, int y, TColor color) override;
  void DrawPixels(int x, int y, const TPixelBuffer& pixels) override;
  // The clip in paint-box coordinates: the part of the paint box the image shows, narrowed
  // by SetClip.
  TRect ClipRect() const override;

private:
  // A primitive recorded in a batch, with the drawing state it was given.
  struct TDeferred {
    TPen Pen;
    TBrush Brush;
    TFont Font;
    std::function<void(TQtCanvas&)> Paint;
    // The pixels it can touch; none known for texts.
    std::optional<TRect> Reach;
  };
  // Records Paint while a batch runs on the image; false when it is to be painted now.
  bool Defer(std::function<void(TQtCanvas&)> Paint, std::optional<TRect> Reach = std::nullopt);
  void PaintDeferred();
  // Paints the recorded primitives; with Cull, only those that can reach it.
  void Replay(const std::vector<TDeferred>& Items, const TRect* Cull = nullptr);

  // The painter on the target with the current pen, brush and mode; null without a target.
  QPainter* Begin();
  // A one-pixel line without its end pixel straight into the image's pixels, within clip, in
  // the pen's mode and pattern; Doubled adds a pixel beside each (the two-pixel walls).
  void plotLine(TPoint a, TPoint b, const TRect& clip, QRgb colour, TPenMode Mode, TPenStyle Style, bool Doubled);
  // The 2 x 2 dot that joins two-pixel lines at Q: the pixels left of and above it with its own.
  void plotJoint(TPoint q, const TRect& clip, QRgb colour);
  // The pixels whose centres lie inside the outline (even-odd), within clip, set to colour.
  void fillPolygon(const std::vector<TPoint>& points, const TRect& clip, QRgb colour);
  // A one-pixel line without its end pixel, pen and mode already applied.
  void StrokeLine(QPainter& p, TPoint a, TPoint b);
  void ApplyPen(QPainter& p);
  void ApplyBrush(QPainter& p);
  void ApplyMode(QPainter& p, TPenMode Mode);
  const QFont& CurrentFont();

  QImage* FTarget = nullptr;
  // The caller's painter while it is set, and what of the canvas it reaches.
  QPainter* FExternal = nullptr;
  TRect FExternalClip;
  int FPixelsPerInch = 96;
  TPoint FOffset;
  bool FClipped = false;
  TRect FClip;
  QPainter FPainter;
  // What the painter holds now, so that unchanged state is not set again per primitive.
  TPen FAppliedPen;
  TBrush FAppliedBrush;
  TPenMode FAppliedMode = TPenMode::Copy;
  bool FPenApplied = false;
  bool FBrushApplied = false;
  bool FModeApplied = false;
  // The QFont made from Font, remade when Font or the resolution changes.
  TFont FFontOf;
  int FFontPpi = 0;
  bool FFontExternal = false;
  QFont FQFont;
  // The scaled-text font for the current font name, and its capital height per pixel of size.
  QString FScaledFamily;
  QFont FScaledFont;
  double FCapPerPixel = 0.716;
  // The last size asked for, kept: a drawing's texts mostly share a few heights.
  int FScaledSize = 0;
  QFont FSizedFont;
  double FSizedDescent = 0, FSizedCap = 0;
  // Measured texts of the font FExtentsFont at FExtentsPpi, on paper or not.
  std::unordered_map<std::string, TTextSize> FExtents;
  TFont FExtentsFont;
  int FExtentsPpi = 0;
  bool FExtentsExternal = false;
  bool FBatch = false;
  bool FReplaying = false;
  std::vector<TDeferred> FDeferred;
};

// A TColor (0x00BBGGRR) as a Qt colour.
QColor toQColor(TColor Color);

} // namespace sonvela
