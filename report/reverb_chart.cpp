// The reverberation chart: T per octave band against the norm's corridor, one painter for
// the windows and the check report's vector picture.
#include "report/reverb_chart.h"

#include "core/room.h"
#include "report/strings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sonvela::report {

namespace {

namespace s = str::chart;

QString qs(const char* text) { return QString::fromUtf8(text); }

const QColor CorridorFill(206, 234, 206);
const QColor CorridorEdge(90, 160, 90);
const QColor OptimalColor(30, 110, 30);
const QColor SeriesColor(20, 60, 160);
const QColor OutsideColor(210, 30, 30);
const QColor GridColor(215, 215, 215);

// A step of 1, 2 or 5 × 10ⁿ giving about five divisions of `top`.
double niceStep(double top)
{
  const double raw = top / 5;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * p) return m * p;
  return 10 * p;
}

QFont chartFont(double px)
{
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
  return f;
}

} // namespace

TReverbChartData reverbChartData(const std::array<std::optional<double>, 6>& time, const std::array<bool, 6>& ok,
                                 double optimal)
{
  TReverbChartData d;
  d.Time = time;
  d.Ok = ok;
  d.Optimal = optimal;
  for (int b = 0; b < BandCount; ++b) {
    d.Lower[b] = ReverbLowerTolerance * optimal;
    d.Upper[b] = (b == 0 ? ReverbUpperTolerance125 : ReverbUpperTolerance) * optimal;
  }
  return d;
}

TReverbChartData reverbChartData(const TRoom& room)
{
  return reverbChartData(room.FReverbTime, room.FReverbOk, room.FOptimalReverbTime);
}

TReverbChartScene layoutReverbChart(const TReverbChartData& data, const QRectF& area, double fontPx,
                                    const QString& decimalSeparator)
{
  TReverbChartScene sc;
  sc.FontPx = fontPx;
  sc.Area = area;
  // Room for the legend above, the tick labels and axis titles left and below.
  sc.Plot = area.adjusted(fontPx * 4.2, fontPx * 3.2, -fontPx, -fontPx * 3.4);

  double top = 0;
  const bool corridor = data.Optimal > 0 && std::isfinite(data.Optimal);
  if (corridor) top = *std::max_element(data.Upper.begin(), data.Upper.end());
  // With a corridor, the axis runs to a few times its top at most.
  const double cap = corridor ? top * TimeAxisCap : HUGE_VAL;
  for (const auto& t : data.Time)
    if (t && std::isfinite(*t)) top = std::max(top, std::min(*t, cap));
  if (!(top > 0)) top = 1;
  const double step = niceStep(top * 1.1);
  sc.TimeTop = std::ceil(top * 1.1 / step) * step;

  for (int i = 0; sc.TimeTop > 0 && i * step <= sc.TimeTop * (1 + 1e-9); ++i) {
    const double v = i * step;
    const int decimals = step >= 1 ? 0 : (step >= 0.1 - 1e-12 ? 1 : 2);
    QString label = QString::number(v, 'f', decimals);
    label.replace(QLatin1Char('.'), decimalSeparator);
    sc.TimeTicks.emplace_back(sc.yOf(v), label);
  }
  for (int b = 0; b < 6; ++b) sc.BandTicks.emplace_back(sc.xOf(b), QString::number(125 << b));

  if (corridor) {
    sc.OptimalY = sc.yOf(data.Optimal);
    // Bands sit an octave apart on a logarithmic axis; each owns the half octave either side.
    const double w = sc.Plot.width() / 6;
    for (int b = 0; b < 6; ++b)
      sc.Corridor.push_back({b, data.Lower[b], data.Upper[b],
                             QRectF(QPointF(sc.Plot.left() + b * w, sc.yOf(data.Upper[b])),
                                    QPointF(sc.Plot.left() + (b + 1) * w, sc.yOf(data.Lower[b])))});
  }

  std::vector<QPointF> run;
  for (int b = 0; b < 6; ++b) {
    const auto& t = data.Time[b];
    if (!t) {
      // A chart that only carries a note has no times to miss.
      if (data.Note.isEmpty()) sc.Undefined.push_back(b);
      if (!run.empty()) sc.Runs.push_back(std::move(run));
      run.clear();
      continue;
    }
    // A time above the axis (far off the norm) is drawn at its top edge, with an arrow and
    // its value.
    const QPointF at(sc.xOf(b), sc.yOf(std::min(*t, sc.TimeTop)));
    run.push_back(at);
    sc.Marks.push_back({b, at, data.Ok[b]});
    if (*t > sc.TimeTop) {
      QString value = QString::number(*t, 'f', *t < 100 ? 2 : 0);
      value.replace(QLatin1Char('.'), decimalSeparator);
      sc.OffScale.push_back({b, at, value});
    }
  }
  if (!run.empty()) sc.Runs.push_back(std::move(run));
  sc.Note = data.Note;
  return sc;
}

void paintReverbChart(QPainter& p, const TReverbChartScene& sc)
{
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const double px = sc.FontPx;
  const QRectF plot = sc.Plot;
  const QFont font = chartFont(px);
  p.setFont(font);
  const QFontMetricsF fm(font, p.device());
  const double thin = std::max(0.5, px / 14);

  // Grid and corridor under everything else.
  p.setPen(QPen(GridColor, thin));
  for (const auto& [y, label] : sc.TimeTicks) p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  for (const auto& [x, label] : sc.BandTicks) p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  if (!sc.Corridor.empty()) {
    // One polygon, so that no seams show between the bands' columns.
    QPolygonF area;
    for (const auto& c : sc.Corridor) area << c.Rect.topLeft() << c.Rect.topRight();
    for (auto c = sc.Corridor.rbegin(); c != sc.Corridor.rend(); ++c) area << c->Rect.bottomRight() << c->Rect.bottomLeft();
    p.setPen(Qt::NoPen);
    p.setBrush(CorridorFill);
    p.drawPolygon(area);
    p.setBrush(Qt::NoBrush);
    QPainterPath upper, lower;
    for (const auto& c : sc.Corridor) {
      upper.moveTo(c.Rect.topLeft()), upper.lineTo(c.Rect.topRight());
      lower.moveTo(c.Rect.bottomLeft()), lower.lineTo(c.Rect.bottomRight());
    }
    // The step of the upper limit between 125 and 250 Hz is part of the edge.
    upper.moveTo(sc.Corridor[0].Rect.topRight()), upper.lineTo(sc.Corridor[1].Rect.topLeft());
    p.setPen(QPen(CorridorEdge, thin));
    p.drawPath(upper);
    p.drawPath(lower);
    p.setPen(QPen(OptimalColor, thin * 2, Qt::DashLine));
    p.drawLine(QPointF(plot.left(), sc.OptimalY), QPointF(plot.right(), sc.OptimalY));
  }

  // Axes, ticks and their labels.
  p.setPen(QPen(Qt::black, thin * 1.5));
  p.drawLine(plot.bottomLeft(), plot.topLeft());
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  for (const auto& [y, label] : sc.TimeTicks) {
    p.drawLine(QPointF(plot.left() - px * 0.3, y), QPointF(plot.left(), y));
    p.drawText(QRectF(plot.left() - px * 3.6, y - px, px * 3.2, 2 * px), Qt::AlignRight | Qt::AlignVCenter, label);
  }
  for (const auto& [x, label] : sc.BandTicks) {
    p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + px * 0.3));
    p.drawText(QRectF(x - px * 3, plot.bottom() + px * 0.3, px * 6, px * 1.4), Qt::AlignHCenter | Qt::AlignTop, label);
  }
  p.drawText(QRectF(plot.left(), plot.bottom() + px * 1.8, plot.width(), px * 1.4), Qt::AlignHCenter | Qt::AlignTop,
             qs(s::AxisFrequency));
  p.save();
  p.translate(plot.left() - px * 3.4, plot.center().y());
  p.rotate(-90);
  p.drawText(QRectF(-plot.height() / 2, -px * 1.2, plot.height(), px * 1.4), Qt::AlignCenter, qs(s::AxisTime));
  p.restore();

  // The hall's times: runs of defined bands, a gap and a note where a band has none.
  p.setPen(QPen(SeriesColor, thin * 2.5));
  for (const auto& run : sc.Runs) {
    if (run.size() > 1) p.drawPolyline(run.data(), static_cast<int>(run.size()));
  }
  for (const auto& m : sc.Marks) {
    const double r = m.Ok ? px * 0.32 : px * 0.42;
    p.setPen(QPen(m.Ok ? SeriesColor : OutsideColor, thin));
    p.setBrush(m.Ok ? SeriesColor : OutsideColor);
    p.drawEllipse(m.At, r, r);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::darkGray, thin));
  const QFont small = chartFont(px * 0.8);
  p.setFont(small);
  for (int b : sc.Undefined)
    p.drawText(QRectF(sc.xOf(b) - plot.width() / 12, plot.bottom() - px * 1.4, plot.width() / 6, px * 1.2),
               Qt::AlignHCenter | Qt::AlignBottom, qs(s::Undefined));
  p.setFont(font);

  // Off the axis: an arrow up from the edge and the time beside it.
  for (const auto& o : sc.OffScale) {
    p.setPen(QPen(OutsideColor, thin * 1.5));
    p.setBrush(OutsideColor);
    const QPointF tip(o.At.x(), plot.top() - px * 0.2);
    p.drawLine(QPointF(o.At.x(), o.At.y() - px * 0.5), tip + QPointF(0, px * 0.4));
    p.drawPolygon(QPolygonF({tip, tip + QPointF(-px * 0.35, px * 0.6), tip + QPointF(px * 0.35, px * 0.6)}));
    p.setBrush(Qt::NoBrush);
    p.drawText(QRectF(o.At.x() + px * 0.6, plot.top() - px * 0.1, px * 5, px * 1.4), Qt::AlignLeft | Qt::AlignVCenter,
               o.Value);
  }
  if (!sc.Note.isEmpty()) {
    p.setPen(Qt::darkGray);
    p.drawText(plot.adjusted(px, px, -px, -px), Qt::AlignCenter | Qt::TextWordWrap, sc.Note);
  }

  // Legend above the plot, on a second line when the first is full.
  double x = plot.left();
  double y = sc.Area.top() + px * 0.2;
  const auto item = [&](const QString& text, const std::function<void(QPointF)>& swatch) {
    if (x > plot.left() && x + px * 2.4 + fm.horizontalAdvance(text) > sc.Area.right()) {
      x = plot.left();
      y += px * 1.5;
    }
    swatch(QPointF(x + px, y + px * 0.7));
    p.setPen(Qt::black);
    p.drawText(QPointF(x + px * 2.4, y + px * 0.7 + fm.ascent() / 2 - fm.descent() / 2), text);
    x += px * 3.4 + fm.horizontalAdvance(text);
  };
  item(qs(s::LegendTime), [&](QPointF c) {
    p.setPen(QPen(SeriesColor, thin * 2.5));
    p.drawLine(c - QPointF(px * 0.9, 0), c + QPointF(px * 0.9, 0));
    p.setBrush(SeriesColor);
    p.drawEllipse(c, px * 0.32, px * 0.32);
    p.setBrush(Qt::NoBrush);
  });
  item(qs(s::LegendOutside), [&](QPointF c) {
    p.setPen(QPen(OutsideColor, thin));
    p.setBrush(OutsideColor);
    p.drawEllipse(c, px * 0.42, px * 0.42);
    p.setBrush(Qt::NoBrush);
  });
  if (!sc.Corridor.empty()) {
    item(qs(s::LegendCorridor), [&](QPointF c) {
      p.fillRect(QRectF(c - QPointF(px * 0.9, px * 0.45), QSizeF(px * 1.8, px * 0.9)), CorridorFill);
      p.setPen(QPen(CorridorEdge, thin));
      p.drawRect(QRectF(c - QPointF(px * 0.9, px * 0.45), QSizeF(px * 1.8, px * 0.9)));
    });
    item(qs(s::LegendOptimal), [&](QPointF c) {
      p.setPen(QPen(OptimalColor, thin * 2, Qt::DashLine));
      p.drawLine(c - QPointF(px * 0.9, 0), c + QPointF(px * 0.9, 0));
    });
  }
  p.restore();
}

void paintReverbChart(QPainter& p, const QRectF& area, const TReverbChartData& data, const QString& decimalSeparator)
{
  // Text about 1/24 of the height, but readable on a small widget and not huge on a page.
  const double px = std::clamp(std::min(area.height() / 24, area.width() / 48), 9.0, 14.0);
  paintReverbChart(p, layoutReverbChart(data, area, px, decimalSeparator));
}

} // namespace sonvela::report
