// The reverberation chart as a widget: T per octave band against the norm's corridor.
#include "app/reverb_chart.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace sonvela {

namespace {

double fontPxFor(const QRectF& r) { return std::clamp(std::min(r.height() / 22, r.width() / 44), 9.0, 13.0); }

} // namespace

TReverbChart::TReverbChart(QWidget* parent) : QWidget(parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TReverbChart::setData(const report::TReverbChartData& data)
{
  FData = data;
  update();
}

report::TReverbChartScene TReverbChart::scene() const
{
  const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
  return report::layoutReverbChart(FData, area, fontPxFor(area), QLocale().decimalPoint());
}

void TReverbChart::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  report::paintReverbChart(p, scene());
}

} // namespace sonvela
