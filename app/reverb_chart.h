// The reverberation chart as a widget: T per octave band against the norm's corridor.
#pragma once
#include "report/reverb_chart.h"

#include <QWidget>

namespace sonvela {

class TReverbChart : public QWidget {
  Q_OBJECT
public:
  explicit TReverbChart(QWidget* parent = nullptr);

  void setData(const report::TReverbChartData& data);
  const report::TReverbChartData& data() const { return FData; }
  // The layout of the last paint (what the widget shows), for tests.
  report::TReverbChartScene scene() const;

  QSize sizeHint() const override { return {560, 300}; }
  QSize minimumSizeHint() const override { return {360, 220}; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  report::TReverbChartData FData;
};

} // namespace sonvela
