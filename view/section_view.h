// The drawing area of the editor: a scroll area over the paint box, with a back buffer the
// size of the visible part only.
#pragma once
#include "graphic/const_view.h"
#include "view/qt_canvas.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>

#include <functional>

namespace sonvela {

// The scroll box with its paint box, seen by TConstView as its window surface. The paint box
// exists only as the scroll ranges: the buffer covers the viewport, and the canvas paints
// in paint-box coordinates into it.
//
// Repainting: Invalidate and InvalidateRect collect a pending region; the next paint event
// paints it (OnPaint with the canvas clipped to it, white without a callback) and then
// copies the buffer to the screen. Highlights draw into the buffer at once and only Flush,
// which copies without a repaint.
class TSectionView : public QAbstractScrollArea, public TViewSurface {
  Q_OBJECT
public:
  // The area of the scroll box beyond the drawing region.
  static constexpr TColor DeskColor = 0xE8E8E8;

  explicit TSectionView(QWidget* Parent = nullptr);
  ~TSectionView() override;

  // The editor's handlers. Whatever they throw goes to the context stack's exception hook.
  std::function<void()> OnPaint;
  // Pointer position in paint-box pixels.
  std::function<void(int Column, int Row)> OnMouseMove;
  // Left button released over the view after a press on it (not after a double click).
  std::function<void()> OnClick;
  // The same release when the pointer went further than a drag distance from the press: the
  // press in paint-box pixels. Without this handler a drag is an ordinary click.
  std::function<void(int PressColumn, int PressRow)> OnDragClick;
  // Right button released after a press on the view.
  std::function<void()> OnRightRelease;
  std::function<void()> OnDblClick;
  // Ctrl+wheel: whole wheel steps (forward is positive) at a pixel of the client area.
  std::function<void(int Steps, int ClientX, int ClientY)> OnScaleWheel;
  // The scale box is to show ScaleDenominators[Index].
  std::function<void(int Index)> OnScaleIndex;

  int PixelsPerInch() const override;
  TCanvas& Canvas() override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetPaintBoxSize(int Width, int Height) override;
  int HorzRange() const override { return FPaintWidth; }
  int VertRange() const override { return FPaintHeight; }
  int HorzPosition() const override;
  int VertPosition() const override;
  void SetHorzPosition(int Position) override;
  void SetVertPosition(int Position) override;
  void Invalidate() override;
  void InvalidateRect(const TRect& R) override;
  void Flush(const TRect& R) override;
  void ShowScaleIndex(int Index) override;

  // The back buffer (what the screen shows once painted) and what waits to be repainted,
  // in paint-box coordinates.
  const QImage& Buffer() const { return FBuffer; }
  const QRegion& Pending() const { return FPending; }

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void scrollContentsBy(int Dx, int Dy) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  // Keys belong to the editor's contexts; the view does not scroll on them.
  void keyPressEvent(QKeyEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;

private:
  // The viewport's area in paint-box coordinates.
  QRect VisibleArea() const;
  // Buffer and scroll ranges after a change of the viewport or paint box size.
  void FitBuffer();
  // The scroll ranges hold the paint box and wherever the view now stands, as a drawing
  // program's do: a pan or a scroll bar may take the view beyond the drawing, and the range
  // shrinks back as the view returns. A new paint box (a new scale) brings the view back
  // within it (KeepPosition false); a resized viewport keeps where the view stands.
  void UpdateScrollRanges(bool KeepPosition = false);
  // Scrolls there even beyond the paint box (a pan), the ranges grown to hold it.
  void ScrollTo(int Horz, int Vert);
  // A scroll bar's arrow or page step at the end of its range goes on beyond it.
  void ScrollBarAction(QScrollBar* Bar, int Action);
  void AddPending(const QRect& R);
  // Paints the pending region into the buffer.
  void RepaintPending();
  // The paint box in paint-box coordinates, and the clip highlights draw under.
  QRect PaintBoxRect() const;
  void RestClip();
  void ScrollBy(bool Horizontal, int WheelDelta);

  QImage FBuffer;
  TQtCanvas FCanvas;
  QRegion FPending;
  int FPaintWidth = 0;
  int FPaintHeight = 0;
  bool FLeftPressed = false;
  // Where the left button went down: in client pixels (the drag distance) and in paint-box pixels.
  QPoint FPressAt;
  QPoint FPressCell;
  bool FRightPressed = false;
  // A middle-button drag pans: where it started and the scroll position then.
  bool FPanning = false;
  QPoint FPanStart;
  QPoint FPanScroll;
  // Wheel turns smaller than a step (fine-grained wheels and touchpads) add up here.
  int FScaleWheelRest = 0;
  // The pointer over the viewport, where it was last seen (viewport pixels). A new scale or
  // scroll position puts another model point under it: the move is told again then, so that
  // the coordinates and marks never show where the pointer was before.
  bool FPointerIn = false;
  QPoint FPointerAt;
  bool FPointerRepeatQueued = false;
  void RepeatPointerLater();
};

} // namespace sonvela
