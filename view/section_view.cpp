// The drawing area of the editor and its back buffer.
#include "view/section_view.h"

#include "graphic/context.h"

#include <QApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

namespace sonvela {

namespace {

// Wheel angle of one notch, in eighths of a degree.
constexpr int WheelStep = 120;
// Pixels one scroll-bar arrow step moves.
constexpr int ScrollStep = 16;

QRect toQRect(const TRect& r)
{
  const auto clamp = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  const std::int32_t l = std::min(r.Left, r.Right), t = std::min(r.Top, r.Bottom);
  return QRect(l, t, clamp(std::int64_t(std::max(r.Left, r.Right)) - l), clamp(std::int64_t(std::max(r.Top, r.Bottom)) - t));
}

TRect toTRect(const QRect& r)
{
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

TSectionView::TSectionView(QWidget* Parent) : QAbstractScrollArea(Parent)
{
  QWidget* port = viewport();
  port->setMouseTracking(true);
  // Every pixel comes from the buffer: Qt need not clear the viewport first.
  port->setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette palette = port->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::Base, Qt::white);
  port->setPalette(palette);
  horizontalScrollBar()->setSingleStep(ScrollStep);
  verticalScrollBar()->setSingleStep(ScrollStep);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { ScrollBarAction(bar, action); });
  FCanvas.SetTarget(&FBuffer);
  FitBuffer();
  RestClip();
}

TSectionView::~TSectionView()
{
  FCanvas.End();
}

int TSectionView::PixelsPerInch() const
{
  return logicalDpiX();
}

TCanvas& TSectionView::Canvas()
{
  // The viewport of a hidden window changes size before its resize event arrives.
  FitBuffer();
  FCanvas.SetPixelsPerInch(PixelsPerInch());
  return FCanvas;
}

int TSectionView::ClientWidth() const
{
  return viewport()->width();
}

int TSectionView::ClientHeight() const
{
  return viewport()->height();
}

void TSectionView::SetPaintBoxSize(int Width, int Height)
{
  FPaintWidth = std::max(0, Width);
  FPaintHeight = std::max(0, Height);
  RestClip();
  UpdateScrollRanges();
  RepeatPointerLater();
}

void TSectionView::RepeatPointerLater()
{
  if (!FPointerIn || FPointerRepeatQueued || !OnMouseMove) return;
  FPointerRepeatQueued = true;
  // Once the change is complete (a scale sets the paint box, then the scroll positions).
  QMetaObject::invokeMethod(
      this,
      [this] {
        FPointerRepeatQueued = false;
        if (!FPointerIn || !OnMouseMove) return;
        const int column = HorzPosition() + FPointerAt.x(), row = VertPosition() + FPointerAt.y();
        runGuarded([&] { OnMouseMove(column, row); });
      },
      Qt::QueuedConnection);
}

bool TSectionView::viewportEvent(QEvent* Event)
{
  if (Event->type() == QEvent::Leave) FPointerIn = false;
  return QAbstractScrollArea::viewportEvent(Event);
}

int TSectionView::HorzPosition() const
{
  return horizontalScrollBar()->value();
}

int TSectionView::VertPosition() const
{
  return verticalScrollBar()->value();
}

void TSectionView::SetHorzPosition(int Position)
{
  horizontalScrollBar()->setValue(Position);
}

void TSectionView::SetVertPosition(int Position)
{
  verticalScrollBar()->setValue(Position);
}

void TSectionView::Invalidate()
{
  AddPending(VisibleArea());
}

void TSectionView::InvalidateRect(const TRect& R)
{
  AddPending(toQRect(R) & VisibleArea());
}

void TSectionView::Flush(const TRect& R)
{
  const QRect r = toQRect(R).translated(-HorzPosition(), -VertPosition()) & viewport()->rect();
  if (!r.isEmpty()) viewport()->update(r);
}

void TSectionView::ShowScaleIndex(int Index)
{
  if (OnScaleIndex) OnScaleIndex(Index);
}

QRect TSectionView::VisibleArea() const
{
  return QRect(QPoint(HorzPosition(), VertPosition()), viewport()->size());
}

void TSectionView::FitBuffer()
{
  const QSize size = viewport()->size();
  if (FBuffer.size() == size) return;
  FCanvas.End();
  FBuffer = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
  if (!FBuffer.isNull()) FBuffer.fill(Qt::white);
  FCanvas.SetTarget(&FBuffer);
  FPending = QRegion();
  AddPending(VisibleArea());
}

void TSectionView::UpdateScrollRanges(bool KeepPosition)
{
  const QSize size = viewport()->size();
  const QRect box = PaintBoxRect();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  const int horz = KeepPosition ? h->value() : 0, vert = KeepPosition ? v->value() : 0;
  h->setRange(std::min(0, horz), std::max({0, box.width() - size.width(), horz}));
  h->setPageStep(std::max(1, size.width()));
  v->setRange(std::min(0, vert), std::max({0, box.height() - size.height(), vert}));
  v->setPageStep(std::max(1, size.height()));
}

void TSectionView::ScrollTo(int Horz, int Vert)
{
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  // One bar after the other: moving one recomputes both ranges.
  h->setRange(std::min(h->minimum(), Horz), std::max(h->maximum(), Horz));
  h->setValue(Horz);
  v->setRange(std::min(v->minimum(), Vert), std::max(v->maximum(), Vert));
  v->setValue(Vert);
  UpdateScrollRanges(true);
}

void TSectionView::ScrollBarAction(QScrollBar* Bar, int Action)
{
  int step = 0;
  switch (Action) {
  case QAbstractSlider::SliderSingleStepAdd: step = Bar->singleStep(); break;
  case QAbstractSlider::SliderSingleStepSub: step = -Bar->singleStep(); break;
  case QAbstractSlider::SliderPageStepAdd: step = Bar->pageStep(); break;
  case QAbstractSlider::SliderPageStepSub: step = -Bar->pageStep(); break;
  default: return;
  }
  // Within the range the bar moves by itself; at its end the range grows by the step.
  const int at = Bar->value();
  if (step > 0 && at + step > Bar->maximum())
    Bar->setMaximum(at + step);
  else if (step < 0 && at + step < Bar->minimum())
    Bar->setMinimum(at + step);
  else
    return;
  Bar->setSliderPosition(at + step);
}

void TSectionView::AddPending(const QRect& R)
{
  if (R.isEmpty()) return;
  FPending += R;
  viewport()->update(R.translated(-HorzPosition(), -VertPosition()));
}

void TSectionView::RepaintPending()
{
  const QRect area = FPending.boundingRect() & VisibleArea();
  // Cleared first: a repaint that asks for another one keeps that request.
  FPending = QRegion();
  if (area.isEmpty()) return;
  // Beyond the drawing region lies the desk: a plain grey that shows where the region ends.
  // Nothing of the drawing, the grid or a highlight reaches it.
  FCanvas.ResetClip();
  FCanvas.Pen.Mode = TPenMode::Copy;
  FCanvas.Brush = {DeskColor, TBrushStyle::Solid};
  for (const QRect& desk : QRegion(area).subtracted(PaintBoxRect())) FCanvas.FillRect(toTRect(desk));
  const QRect paint = area & PaintBoxRect();
  if (paint.isEmpty()) return RestClip();
  FCanvas.SetClip(toTRect(paint));
  // Recorded and painted in one go (see TQtCanvas::BeginBatch).
  FCanvas.BeginBatch();
  std::exception_ptr error;
  try {
    if (OnPaint) {
      OnPaint();
    } else {
      FCanvas.Brush = {clWhite, TBrushStyle::Solid};
      FCanvas.FillRect(toTRect(area));
    }
  } catch (...) {
    error = std::current_exception();
  }
  try {
    FCanvas.EndBatch();
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) {
    // Handed on once the paint event is over: an error box must not open inside it.
    QMetaObject::invokeMethod(
      QCoreApplication::instance(), [error] { CNTXExceptionHook(error); }, Qt::QueuedConnection);
  }
  RestClip();
}

QRect TSectionView::PaintBoxRect() const
{
  // The region's edges belong to it: its right edge maps to column FPaintWidth and its bottom
  // edge to row FPaintHeight, so a wall standing on either is drawn there, not cut off.
  if (FPaintWidth <= 0 || FPaintHeight <= 0) return QRect();
  return QRect(0, 0, FPaintWidth + 1, FPaintHeight + 1);
}

void TSectionView::RestClip()
{
  // Between repaints highlights draw straight into the buffer, within the region only.
  const QRect r = PaintBoxRect();
  if (r.isEmpty())
    FCanvas.SetClip({0, 0, 0, 0});
  else
    FCanvas.SetClip(toTRect(r));
}

void TSectionView::paintEvent(QPaintEvent* Event)
{
  runGuarded([&] {
    FitBuffer();
    if (FPending.isEmpty()) return;
    const QRect pending = FPending.boundingRect().translated(-HorzPosition(), -VertPosition());
    RepaintPending();
    // The repaint may reach beyond the part of the screen this event copies.
    if (!Event->rect().contains(pending & viewport()->rect())) viewport()->update(pending);
  });
  FCanvas.End();
  if (FBuffer.isNull()) return;
  QPainter screen(viewport());
  screen.drawImage(Event->rect().topLeft(), FBuffer, Event->rect());
}

void TSectionView::resizeEvent(QResizeEvent* Event)
{
  QAbstractScrollArea::resizeEvent(Event);
  FitBuffer();
  UpdateScrollRanges(true);
}

void TSectionView::scrollContentsBy(int, int)
{
  // The buffer is repainted rather than shifted: the picture comes from the contexts anyway.
  FCanvas.SetOffset({HorzPosition(), VertPosition()});
  FPending = QRegion();
  AddPending(VisibleArea());
  // Back towards the drawing, the range beyond it shrinks again.
  UpdateScrollRanges(true);
  RepeatPointerLater();
}

void TSectionView::mouseMoveEvent(QMouseEvent* Event)
{
  if (FPanning) {
    // The drawing follows the pointer; the pointer stays over the same model point.
    const QPoint moved = Event->globalPosition().toPoint() - FPanStart;
    ScrollTo(FPanScroll.x() - moved.x(), FPanScroll.y() - moved.y());
  }
  const QPoint p = Event->position().toPoint();
  FPointerIn = true;
  FPointerAt = p;
  if (!OnMouseMove) return;
  const int column = HorzPosition() + p.x(), row = VertPosition() + p.y();
  runGuarded([&] { OnMouseMove(column, row); });
}

void TSectionView::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() == Qt::LeftButton) {
    FLeftPressed = true;
    FPressAt = Event->position().toPoint();
    FPressCell = {HorzPosition() + FPressAt.x(), VertPosition() + FPressAt.y()};
  } else if (Event->button() == Qt::RightButton)
    FRightPressed = true;
  else if (Event->button() == Qt::MiddleButton) {
    FPanning = true;
    FPanStart = Event->globalPosition().toPoint();
    FPanScroll = {HorzPosition(), VertPosition()};
    viewport()->setCursor(Qt::ClosedHandCursor);
  }
}

void TSectionView::mouseReleaseEvent(QMouseEvent* Event)
{
  if (Event->button() == Qt::LeftButton) {
    // A press dragged off the view and released there is no click.
    const bool click = FLeftPressed && viewport()->rect().contains(Event->position().toPoint());
    FLeftPressed = false;
    if (!click) return;
    const QPoint moved = Event->position().toPoint() - FPressAt;
    const bool dragged = moved.manhattanLength() >= QApplication::styleHints()->startDragDistance();
    if (dragged && OnDragClick) {
      const QPoint cell = FPressCell;
      runGuarded([&] { OnDragClick(cell.x(), cell.y()); });
    } else if (OnClick)
      runGuarded(OnClick);
  } else if (Event->button() == Qt::MiddleButton) {
    FPanning = false;
    viewport()->unsetCursor();
  } else if (Event->button() == Qt::RightButton) {
    const bool pressed = FRightPressed;
    FRightPressed = false;
    if (pressed && OnRightRelease) runGuarded(OnRightRelease);
  }
}

void TSectionView::mouseDoubleClickEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton) {
    mousePressEvent(Event);
    return;
  }
  // The first click of the pair has been sent; the release that follows sends none.
  FLeftPressed = false;
  if (OnDblClick) runGuarded(OnDblClick);
}

void TSectionView::wheelEvent(QWheelEvent* Event)
{
  Event->accept();
  const QPoint angle = Event->angleDelta();
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  if (Event->modifiers() & Qt::ControlModifier) {
    FScaleWheelRest += delta;
    const int steps = FScaleWheelRest / WheelStep;
    FScaleWheelRest -= steps * WheelStep;
    if (steps == 0 || !OnScaleWheel) return;
    const QPoint p = Event->position().toPoint();
    runGuarded([&] { OnScaleWheel(steps, p.x(), p.y()); });
  } else if (Event->modifiers() & Qt::ShiftModifier) {
    ScrollBy(true, delta);
  } else {
    if (angle.y() != 0) ScrollBy(false, angle.y());
    if (angle.x() != 0) ScrollBy(true, angle.x());
  }
  // The pointer has not moved, but the drawing has moved under it: the point it is over now
  // is reported at once, so that the mark, the read-out and the next click follow it.
  const QPoint p = Event->position().toPoint();
  if (OnMouseMove && viewport()->rect().contains(p)) {
    const int column = HorzPosition() + p.x(), row = VertPosition() + p.y();
    runGuarded([&] { OnMouseMove(column, row); });
  }
}

void TSectionView::ScrollBy(bool Horizontal, int WheelDelta)
{
  QScrollBar* bar = Horizontal ? horizontalScrollBar() : verticalScrollBar();
  const std::int64_t pixels = std::int64_t(WheelDelta) * QApplication::wheelScrollLines() * bar->singleStep() / WheelStep;
  bar->setValue(static_cast<int>(std::clamp<std::int64_t>(bar->value() - pixels, bar->minimum(), bar->maximum())));
}

void TSectionView::keyPressEvent(QKeyEvent* Event)
{
  Event->ignore();
}

} // namespace sonvela
