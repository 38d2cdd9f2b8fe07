// The reverberation chart: T per octave band against the norm's corridor, one painter for
// the windows and the check report's vector picture.
#pragma once
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace sonvela {
class TRoom;
}

namespace sonvela::report {

// What the chart shows: the check's times, verdicts and T_опт.
struct TReverbChartData {
  std::array<std::optional<double>, 6> Time{};  // s; empty where the check has no time
  std::array<bool, 6> Ok{};
  double Optimal = 0;  // T_опт, s; 0 draws no corridor
  std::array<double, 6> Lower{}, Upper{};  // the check's tolerance per band, s
  QString Note;  // said in the middle of the plot instead of the times (results gone stale)
};

// The time axis ends at this multiple of the corridor's top at most: one band far off the
// norm does not flatten the rest; a time beyond it is marked at the edge with its value.
inline constexpr double TimeAxisCap = 2.0;

// The results of the room's last Calculate, with the limits its verdicts use.
TReverbChartData reverbChartData(const TRoom& room);
// The same from the check's results held elsewhere (the solver's).
TReverbChartData reverbChartData(const std::array<std::optional<double>, 6>& time, const std::array<bool, 6>& ok,
                                 double optimal);

// Everything the painter draws, in the painter's units: the layout is worked out here and
// painting only walks it, so what is painted can be checked without pixels.
struct TReverbChartScene {
  QRectF Area;        // the whole picture
  QRectF Plot;        // the axes' box
  double TimeTop = 1;  // s at the top of the plot
  struct TCorridor { int Band; double Lower, Upper; QRectF Rect; };  // limits in s, rect painted
  std::vector<TCorridor> Corridor;  // bands 0..5 when T_опт is known
  double OptimalY = 0;              // the T_опт line, when T_опт is known
  std::vector<std::vector<QPointF>> Runs;  // polylines through consecutive defined bands
  struct TMark { int Band; QPointF At; bool Ok; };
  std::vector<TMark> Marks;               // one per defined band
  std::vector<int> Undefined;             // bands without a time: a gap and a note
  struct TOffScale { int Band; QPointF At; QString Value; };  // above the axis: arrow and value
  std::vector<TOffScale> OffScale;
  QString Note;
  std::vector<std::pair<double, QString>> TimeTicks;  // y and label
  std::vector<std::pair<double, QString>> BandTicks;  // x and label
  double FontPx = 12;

  double yOf(double seconds) const { return Plot.bottom() - seconds / TimeTop * Plot.height(); }
  double xOf(double band) const { return Plot.left() + (band + 0.5) / 6 * Plot.width(); }
};

// `fontPx`: the text height in the painter's units (the picture scales with its area).
TReverbChartScene layoutReverbChart(const TReverbChartData& data, const QRectF& area, double fontPx,
                                    const QString& decimalSeparator = QStringLiteral(","));
void paintReverbChart(QPainter& p, const TReverbChartScene& scene);
// Layout and painting at once, the text height following the area's size.
void paintReverbChart(QPainter& p, const QRectF& area, const TReverbChartData& data,
                      const QString& decimalSeparator = QStringLiteral(","));

} // namespace sonvela::report
