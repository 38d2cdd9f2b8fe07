// The seat lines' display choice on the calculation mode's tool bar.
#include "editor/seat_choice.h"

#include "editor/mainform.h"
#include "editor/strings.h"
#include "view/section_view.h"
#include "graphic/const_view.h"
#include "graphic/seat_layer.h"
#include "graphic/strings.h"
#include "ui/uihooks.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolBar>

namespace sonvela {

namespace {

QString u8(const std::string& s) { return QString::fromStdString(s); }

// Byte 0 of TColor is red and byte 2 is blue, so each byte becomes two lowercase hex digits in
// red, green, blue order. For example, 0x00FF8000 gives red 00, green 80 and blue ff, which makes
// "#0080ff".
QString htmlColour(TColor c)
{
  // TColor is 0x00BBGGRR.
  return QStringLiteral("#%1%2%3")
      .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// The legend in one line of rich text: the title, then a coloured square before each range.
QString legendHtml()
{
  const TSeatLayer& layer = seatLayer();
  // When the layer shows nothing, the legend text is empty, and refresh then hides the label.
  if (!layer.Shows()) return {};
  const auto legend = SeatLegend(layer.View, layer.Hall()->HallType, layer.Band);
  // The first legend entry is the bold title. Texts are HTML-escaped so that they appear literally
  // inside the rich-text label.
  QString html = QStringLiteral("<b>") + u8(legend.front().Text).toHtmlEscaped() + QStringLiteral("</b>");
  // Legend entries from index 1 onward each start a new line with two filled squares in the
  // entry's colour.
  for (std::size_t i = 1; i < legend.size(); ++i)
    html += QStringLiteral("<br><span style=\"color:%1\">&#9632;&#9632;</span>&nbsp;%2")
                .arg(htmlColour(legend[i].Color), u8(legend[i].Text).toHtmlEscaped());
  return html;
}

void refresh(TMainForm& Form)
{
  // The three widgets are looked up by the object names that AddSeatChoice gives them. Until all
  // three exist, refresh does nothing.
  auto* view = Form.findChild<QComboBox*>(QStringLiteral("SeatView"));
  auto* band = Form.findChild<QComboBox*>(QStringLiteral("SeatBand"));
  auto* legend = Form.findChild<QLabel*>(QStringLiteral("SeatLegend"));
  if (!view || !band || !legend) return;
  const TSeatLayer& layer = seatLayer();
  {
    // Signals are blocked while the boxes are set to match the layer, so this update raises no
    // index-change signals.
    const QSignalBlocker b1(view), b2(band);
    view->setCurrentIndex(static_cast<int>(layer.View));
    band->setCurrentIndex(layer.Band);
  }
  // The band box is usable only for views where SeatViewHasBand says a band applies.
  band->setEnabled(SeatViewHasBand(layer.View));
  legend->setText(legendHtml());
  legend->adjustSize();
  // The legend appears only when it has text and the calculation tool bar is visible.
  legend->setVisible(!legend->text().isEmpty() && Form.Bar(TToolBar::EditFieldBar)->isVisible());
  // Raising the legend keeps it above the section view's other children.
  legend->raise();
  // The view is repainted so the seat lines follow the new choice.
  if (ConstView != nullptr) ConstView->Invalidate();
}

} // namespace

void AddSeatChoice(TMainForm& Form)
{
  QToolBar* bar = Form.Bar(TToolBar::EditFieldBar);
  bar->addSeparator();
  auto* view = new QComboBox(bar);
  view->setObjectName(QStringLiteral("SeatView"));
  view->setToolTip(QString::fromUtf8(edstr::SeatViewHint));
  // Items are added in TSeatView order. This makes a box index equal to the enum value, which both
  // refresh and the activated handler rely on.
  for (int i = 0; i < SeatViewCount; ++i) view->addItem(QString::fromUtf8(SeatViewName(static_cast<TSeatView>(i))));
  auto* band = new QComboBox(bar);
  band->setObjectName(QStringLiteral("SeatBand"));
  band->setToolTip(QString::fromUtf8(edstr::SeatBandHint));
  // The item index is the band number stored in layer.Band.
  for (const char* b : strings::SeatBands) band->addItem(QString::fromUtf8(b) + QString::fromUtf8(strings::SeatHz));
  // The legend lies over the drawing's upper left corner, so the tool bar keeps its width.
  auto* legend = new QLabel(Form.ConstScroll());
  legend->setObjectName(QStringLiteral("SeatLegend"));
  legend->setTextFormat(Qt::RichText);
  legend->setAutoFillBackground(true);
  legend->setFrameShape(QFrame::Box);
  legend->setMargin(4);
  // Mouse events pass through the legend to the drawing underneath.
  legend->setAttribute(Qt::WA_TransparentForMouseEvents);
  legend->move(6, 6);
  legend->hide();
  bar->addWidget(view);
  bar->addWidget(band);
  // Shown with the calculation mode's tool bar.
  QObject::connect(bar, &QToolBar::visibilityChanged, &Form, [&Form](bool) { refresh(Form); });

  QObject::connect(view, qOverload<int>(&QComboBox::activated), &Form, [&Form](int index) {
    TSeatLayer& layer = seatLayer();
    const auto chosen = static_cast<TSeatView>(index);
    if (chosen != TSeatView::FirstReflection && !layer.Hall()) {
      // The first reflections stay; the message names what the project lacks.
      layer.View = TSeatView::FirstReflection;
      // Refresh puts the box back on the first reflections before the warning is shown.
      refresh(Form);
      showMessage(&Form, u8(layer.Refusal()), TMessageKind::Warning);
      return;
    }
    layer.View = chosen;
    refresh(Form);
  });
  QObject::connect(band, qOverload<int>(&QComboBox::activated), &Form, [&Form](int index) {
    seatLayer().Band = index;
    refresh(Form);
  });
  // This first refresh syncs the new widgets with the layer's current state.
  refresh(Form);
}

void SetSeatHall(TMainForm& Form, TRoom& Room)
{
  TSeatLayer& layer = seatLayer();
  layer.SetHall(Room);
  // Without a hall, only the first reflections can be shown, so any other choice is dropped.
  if (!layer.Hall()) layer.View = TSeatView::FirstReflection;
  refresh(Form);
}

} // namespace sonvela
