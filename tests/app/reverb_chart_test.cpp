// The reverberation chart: its corridor is the check's limits, undefined bands are gaps, and
// the check and absorption windows show it.
#include "app/absorption.h"
#include "app/checkform.h"
#include "app/reverb_chart.h"
#include "app_fixture.h"
#include "core/room.h"
#include "core/surfaces.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

using namespace sonvela;
using report::TReverbChartScene;

namespace {

// α that gives time t in band b of a hall (formula 32, or 33 with the air term).
double alphaFor(double t, int b, const TRoom& r)
{
  const double air[6] = {0, 0, 0, 0, AirAbsorption2000, AirAbsorption4000};
  return -std::expm1(-(ReverbConstant * r.FVolume / t - air[b] * r.FVolume) / r.FEnclosingArea);
}

void expectSceneMatchesCheck(const TRoom& room, const TReverbChartScene& sc)
{
  ASSERT_EQ(sc.Corridor.size(), 6u);
  const double topt = room.FOptimalReverbTime;
  for (int b = 0; b < BandCount; ++b) {
    SCOPED_TRACE(b);
    const auto& c = sc.Corridor[b];
    EXPECT_DOUBLE_EQ(c.Lower, 0.9 * topt);
    EXPECT_DOUBLE_EQ(c.Upper, (b == 0 ? 1.2 : 1.1) * topt);
    EXPECT_NEAR(c.Rect.top(), sc.yOf(c.Upper), 1e-9);
    EXPECT_NEAR(c.Rect.bottom(), sc.yOf(c.Lower), 1e-9);
    EXPECT_NEAR(c.Rect.center().x(), sc.xOf(b), 1e-9);
    // The check's verdict and the picture agree: a band is marked as fine exactly when its
    // time lies inside the corridor it is drawn against.
    const auto mark = std::find_if(sc.Marks.begin(), sc.Marks.end(), [&](const auto& m) { return m.Band == b; });
    if (!room.FReverbTime[b]) {
      EXPECT_EQ(mark, sc.Marks.end());
      continue;
    }
    ASSERT_NE(mark, sc.Marks.end());
    EXPECT_EQ(mark->Ok, room.FReverbOk[b]);
    const double t = *room.FReverbTime[b];
    EXPECT_EQ(t >= c.Lower && t <= c.Upper, room.FReverbOk[b]) << t;
    EXPECT_NEAR(mark->At.y(), sc.yOf(std::min(t, sc.TimeTop)), 1e-9);
  }
}

} // namespace

TEST(ReverbChart, CorridorIsTheChecksLimitsBandByBand)
{
  TRoom room;
  room.FVolume = 1500;
  room.FEnclosingArea = 1000;
  const double topt = optimalReverbTime(room.FHallType, room.FVolume);
  // Times as multiples of T_опт on both sides of every limit: 1.15 passes at 125 Hz only.
  const std::array<double, 6> factors[] = {
    {1.15, 1.15, 0.95, 1.05, 0.89, 1.2},
    {1.21, 1.09, 0.91, 0.85, 1.11, 1.0},
    {1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
    {3.0, 0.2, 1.0, 1.0, 1.0, 1.0},  // far outside: drawn at the edge of the axis, still red
  };
  for (const auto& f : factors) {
    for (int b = 0; b < BandCount; ++b) room.FAlpha[b] = alphaFor(f[b] * topt, b, room);
    room.Calculate();
    const auto data = report::reverbChartData(room);
    expectSceneMatchesCheck(room, report::layoutReverbChart(data, QRectF(0, 0, 600, 320), 12));
    expectSceneMatchesCheck(room, report::layoutReverbChart(data, QRectF(50, 700, 680, 400), 13));
  }
}

TEST(ReverbChart, UndefinedBandsAreGapsNeverZero)
{
  TRoom room;
  room.FAlpha = {0.3, 0.0, 0.3, 0.3, 1.0, 0.3};  // α = 0 and α = 1 leave bands 1 and 4 undefined
  room.Calculate();
  const TReverbChartScene sc = report::layoutReverbChart(report::reverbChartData(room), QRectF(0, 0, 600, 320), 12);
  EXPECT_EQ(sc.Undefined, (std::vector<int>{1, 4}));
  ASSERT_EQ(sc.Runs.size(), 3u);
  EXPECT_EQ(sc.Runs[0].size(), 1u);
  EXPECT_EQ(sc.Runs[1].size(), 2u);
  EXPECT_EQ(sc.Runs[2].size(), 1u);
  EXPECT_EQ(sc.Marks.size(), 4u);
  for (const auto& m : sc.Marks) {
    EXPECT_NE(m.Band, 1);
    EXPECT_NE(m.Band, 4);
    EXPECT_LT(m.At.y(), sc.Plot.bottom() - 1) << "no point at zero";
  }

  // Nothing at all yet (a project never checked): axes only, no corridor, no points.
  const TReverbChartScene empty = report::layoutReverbChart({}, QRectF(0, 0, 600, 320), 12);
  EXPECT_TRUE(empty.Corridor.empty());
  EXPECT_TRUE(empty.Marks.empty());
  EXPECT_EQ(empty.Undefined.size(), 6u);
}

TEST(ReverbChart, OneOutlierDoesNotFlattenTheCorridor)
{
  // α125 = 0.001 gives T ≈ 344 s; the other bands lie near T_опт.
  TRoom room;
  room.FHallType = 3;
  room.FVolume = 2500;
  room.FEnclosingArea = 1183;
  room.FAlpha = {0.001, 0.25, 0.25, 0.24, 0.24, 0.22};
  room.Calculate();
  ASSERT_GT(*room.FReverbTime[0], 300);
  const auto data = report::reverbChartData(room);
  const TReverbChartScene sc = report::layoutReverbChart(data, QRectF(0, 0, 600, 320), 12, QStringLiteral(","));
  const double corridorTop = *std::max_element(data.Upper.begin(), data.Upper.end());
  // The axis ends at a few times the corridor, which keeps a fair share of the plot.
  EXPECT_LE(sc.TimeTop, report::TimeAxisCap * corridorTop * 1.5);
  EXPECT_GT(sc.Corridor[2].Rect.height(), sc.Plot.height() / 20);
  // The outlier sits on the axis's edge, marked with an arrow and its value.
  ASSERT_EQ(sc.OffScale.size(), 1u);
  EXPECT_EQ(sc.OffScale[0].Band, 0);
  EXPECT_EQ(sc.OffScale[0].Value, QString::number(*room.FReverbTime[0], 'f', 0));
  EXPECT_NEAR(sc.OffScale[0].At.y(), sc.Plot.top(), 1e-9);
  expectSceneMatchesCheck(room, sc);
  // Painted: red above the plot's top edge over band 0, where the arrow points.
  QImage image(600, 320, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  report::paintReverbChart(p, sc);
  p.end();
  const QColor arrow = image.pixelColor(QPoint(int(sc.xOf(0)), int(sc.Plot.top() - 12 * 0.35)));
  EXPECT_GT(arrow.red(), 150);
  EXPECT_LT(arrow.green(), 100);

  // A time off the norm but within the cap is drawn where it is.
  room.FAlpha[0] = 0.12;
  room.Calculate();
  const TReverbChartScene near = report::layoutReverbChart(report::reverbChartData(room), QRectF(0, 0, 600, 320), 12);
  EXPECT_TRUE(near.OffScale.empty());
  expectSceneMatchesCheck(room, near);
}

TEST(ReverbChart, PaintsTheCorridorWhereTheSceneSaysAndLeavesGapsEmpty)
{
  TRoom room;
  room.FAlpha = {0.3, 0.3, 0.0, 0.3, 0.3, 0.3};
  room.Calculate();
  const auto data = report::reverbChartData(room);
  QImage image(600, 320, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  const TReverbChartScene sc = report::layoutReverbChart(data, QRectF(0, 0, 600, 320), 12);
  report::paintReverbChart(p, sc);
  p.end();
  // Inside the corridor of band 0, off the grid lines: the corridor's fill.
  const QRectF c = sc.Corridor[0].Rect;
  const QColor inside = image.pixelColor(QPoint(int(c.left() + c.width() / 4), int(c.center().y()) + 2));
  EXPECT_GT(inside.green(), inside.red() + 15) << inside.name().toStdString();
  // The undefined band 2 gets no line: the column between bands 1 and 3 above the corridor
  // and away from the grid stays white.
  const int x = int((sc.xOf(2) + sc.xOf(1.5)) / 2);
  for (int y = int(sc.Plot.top()) + 3; y < int(c.top()) - 3; ++y)
    EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << y;
}

class ChartWindows : public test::AppFixture {};

TEST_F(ChartWindows, CheckWindowShowsTheChartAfterACalculation)
{
  TRoom room;
  room.FHallType = 3;
  room.FVolume = 1500;
  room.FEnclosingArea = 1000;
  room.FFloorArea = 150;
  room.FLength = 15;
  room.FAlpha = {0.2, 0.22, 0.25, 0.0, 0.3, 0.3};  // no time at 1000 Hz
  TGabaritCalcForm form(room, [] { return true; });
  form.Frame()->FillFields();
  const TCheckReportRunner saved = checkReportRunner();
  checkReportRunner() = [](QWidget*, TRoom&) {};
  form.show();
  EXPECT_FALSE(form.Chart()->isVisible());
  form.Frame()->BtnCalc->click();
  checkReportRunner() = saved;
  EXPECT_TRUE(form.Chart()->isVisible());
  const auto& d = form.Chart()->data();
  EXPECT_EQ(d.Time, room.FReverbTime);
  EXPECT_EQ(d.Ok, room.FReverbOk);
  EXPECT_FALSE(d.Time[3]);
  expectSceneMatchesCheck(room, form.Chart()->scene());
  if (const QString folder = qEnvironmentVariable("SONVELA_SCREENSHOTS"); !folder.isEmpty())
    form.grab().save(folder + "/check-window-chart.png");
}

TEST_F(ChartWindows, CheckWindowFitsTheScreenAndItsChartFollowsTheFields)
{
  TRoom room;
  room.FHallType = 3;
  room.FVolume = 1500;
  room.FEnclosingArea = 1000;
  room.FFloorArea = 150;
  room.FLength = 15;
  room.FAlpha = {0.2, 0.22, 0.25, 0.26, 0.3, 0.3};
  TGabaritCalcForm form(room, [] { return true; });
  form.Frame()->FillFields();
  const TCheckReportRunner saved = checkReportRunner();
  checkReportRunner() = [](QWidget*, TRoom&) {};
  form.show();
  form.Frame()->BtnCalc->click();
  // However tall the chart makes it, the window and its "Закрыть" stay on the screen.
  const QRect screen = form.screen()->availableGeometry();
  EXPECT_LE(form.height(), screen.height());
  EXPECT_LE(form.width(), screen.width());
  EXPECT_TRUE(screen.contains(form.frameGeometry())) << "on the screen, not past its edge";
  QPushButton* close = nullptr;
  for (QPushButton* b : form.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Закрыть")) close = b;
  ASSERT_TRUE(close);
  EXPECT_TRUE(form.rect().contains(QRect(close->mapTo(&form, QPoint(0, 0)), close->size())));
  // The window grew for the chart as far as the screen lets it.
  EXPECT_GE(form.width(), std::min(screen.width() - 16, form.sizeHint().width()));
  EXPECT_GE(form.sizeHint().width(), form.Frame()->width() + form.Chart()->minimumSizeHint().width());
  const auto calculated = form.Chart()->data();
  EXPECT_TRUE(calculated.Time[2]);

  // Another α: the chart no longer shows the last run, it says why until the next one.
  form.Frame()->AEdits[2]->setText(QStringLiteral("0,4"));
  EXPECT_EQ(form.Chart()->data().Time, (std::array<std::optional<double>, 6>{}));
  EXPECT_EQ(form.Chart()->data().Note,
            QStringLiteral("Исходные данные изменены. График будет построен заново после «Выполнить расчет»."));
  // Back to what was calculated: the run's chart again.
  form.Frame()->AEdits[2]->setText(QStringLiteral("0,25"));
  EXPECT_EQ(form.Chart()->data().Time, calculated.Time);
  // The absorption window writing new averages makes it stale as well.
  room.FAlpha[3] = 0.5;
  form.Frame()->ShowCoefficients();
  EXPECT_FALSE(form.Chart()->data().Note.isEmpty());
  form.Frame()->BtnCalc->click();
  checkReportRunner() = saved;
  EXPECT_TRUE(form.Chart()->data().Note.isEmpty());
  EXPECT_EQ(form.Chart()->data().Time, room.FReverbTime);
}

TEST_F(ChartWindows, AbsorptionResultsFollowTheEntries)
{
  TRoom room;
  room.FVolume = 1500;
  room.FEnclosingArea = 1000;
  auto wall = std::make_unique<TPovPoglot>();
  wall->FName = "Стены";
  wall->FAmount = 1000;
  wall->FCoef = {0.1, 0.15, 0.2, 0.25, 0.3, 0.35};
  room.FSurfaces->Add(std::move(wall));
  TForm2 form(room);
  form.FillList();
  form.Pages()->setCurrentIndex(1);
  TRoom check;
  check.FHallType = room.FHallType;
  check.FVolume = room.FVolume;
  check.FEnclosingArea = room.FEnclosingArea;
  check.FAlpha = {0.1, 0.15, 0.2, 0.25, 0.3, 0.35};
  check.Calculate();
  EXPECT_EQ(form.Chart()->data().Time, check.FReverbTime);
  EXPECT_EQ(form.Chart()->data().Optimal, check.FOptimalReverbTime);
  // Another entry, and the results page shows the new times.
  room.FSurfaces->Items(0)->FAmount = 500;
  form.Pages()->setCurrentIndex(0);
  form.Pages()->setCurrentIndex(1);
  check.FAlpha = {0.05, 0.075, 0.1, 0.125, 0.15, 0.175};
  check.Calculate();
  for (int b = 0; b < BandCount; ++b) EXPECT_NEAR(*form.Chart()->data().Time[b], *check.FReverbTime[b], 1e-12);
  EXPECT_EQ(room.FReverbTime, (std::array<std::optional<double>, 6>{})) << "the project's own results stay";
  if (const QString folder = qEnvironmentVariable("SONVELA_SCREENSHOTS"); !folder.isEmpty()) {
    form.show();
    form.grab().save(folder + "/absorption-results-chart.png");
  }
}
