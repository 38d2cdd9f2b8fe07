// The hall check report: bands, their order, the tables, visibility and the frame.
#include "core/errors.h"
#include "hall_fixture.h"
#include "qt_print.h"
#include "report/check_report.h"
#include "report/preview.h"
#include "report/reverb_chart.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>

using namespace sonvela;
using namespace sonvela::report;
using sonvela::testing::makeHall;

namespace {

// Flowing bands of all pages in printing order; the overlay and the table heads repeated
// after a page break left out.
std::vector<QString> printedBands(const TPreparedReport& p)
{
  std::vector<QString> bands;
  for (int n = 0; n < p.pageCount(); ++n)
    for (const QString& b : p.page(n).Bands) {
      // A head band is skipped whenever its name is already in the list, so each table head
      // survives only at its first occurrence and counts of it come out as 0 or 1; "Band2" is
      // skipped on every page.
      const bool head = b == QLatin1String("MasterDataPoverhnost") || b == QLatin1String("MasterDataPoints");
      if (b == QLatin1String("Band2") || (head && std::find(bands.begin(), bands.end(), b) != bands.end())) continue;
      bands.push_back(b);
    }
  return bands;
}

// Concatenates the texts of every page in page order, so texts repeated on each page, such as the
// frame's, appear once per page.
std::vector<QString> allTexts(const TPreparedReport& p)
{
  std::vector<QString> texts;
  for (int n = 0; n < p.pageCount(); ++n) {
    const auto t = p.pageTexts(n);
    texts.insert(texts.end(), t.begin(), t.end());
  }
  return texts;
}

// Matches whole texts exactly, not substrings, and rebuilds the full list on each call.
bool hasText(const TPreparedReport& p, const QString& text)
{
  const auto texts = allTexts(p);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Counts exact matches of the Latin-1 name `s`.
int countOf(const std::vector<QString>& v, const char* s)
{
  return static_cast<int>(std::count(v.begin(), v.end(), QString::fromLatin1(s)));
}

// A fresh module for each report, pointed at the caller's room, which the caller keeps; the
// separator defaults to a comma.
TPreparedReport prepare(TRoom& room, const std::string& sep = ",")
{
  TReportModule module;
  module.FRoom = &room;
  module.FDecimalSeparator = sep;
  return module.PrepareCheckReport();
}

} // namespace

// For three surfaces and two pieces each table head appears once (printedBands drops repeats),
// followed by one row band per entry: three "SurfaceMasterData" and two "PointsMasterData".
TEST(CheckReport, BandsInPrintingOrderWithBothTables)
{
  auto room = makeHall(3, 2);
  const TPreparedReport p = prepare(*room);
  std::vector<QString> expected;
  for (const char* b : {"MasterData1", "MasterData3", "MasterData5", "MasterData6", "MasterData4", "MasterData7",
                        "MasterData14", "MasterData15", "MasterData13", "MasterHeader1", "MasterDataPoverhnost",
                        "SurfaceMasterData", "SurfaceMasterData", "SurfaceMasterData", "MasterDataPoints",
                        "PointsMasterData", "PointsMasterData", "MasterData12", "MasterData8", "MasterData10",
                        "MasterData9", "MasterData16", "ReportSummary1", "MasterDataChart"})
    expected.push_back(QString::fromLatin1(b));
  EXPECT_EQ(printedBands(p), expected);
  // An empty list means no memo's text runs past its box.
  EXPECT_EQ(p.overflowingMemos(), std::vector<QString>{});
}

TEST(CheckReport, SurfaceRowsInListOrderWithThreeDecimals)
{
  auto room = makeHall(3, 2);
  const TPreparedReport p = prepare(*room);
  const auto texts = allTexts(p);
  std::vector<QString> names, amounts, pieces;
  // Each row's cells follow one another as name, material, amount, so the name is the text before
  // the material and the amount the one after it; `i + 2 < size` keeps `texts[i + 1]` in range.
  for (std::size_t i = 0; i + 2 < texts.size(); ++i) {
    if (texts[i].startsWith(QStringLiteral("Материал "))) {
      names.push_back(texts[i - 1]);
      amounts.push_back(texts[i + 1]);
    }
    if (texts[i].startsWith(QStringLiteral("Поглотитель "))) pieces.push_back(texts[i - 1] + ' ' + texts[i + 1]);
  }
  EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Потолок"), QStringLiteral("Стены"), QStringLiteral("Пол")}));
  // Amounts print with three decimals and the comma separator, for example 100.5 as "100,500".
  EXPECT_EQ(amounts, (std::vector<QString>{QStringLiteral("100,500"), QStringLiteral("201,000"), QStringLiteral("301,500")}));
  EXPECT_EQ(pieces, (std::vector<QString>{QStringLiteral("Кресла 1000,000"), QStringLiteral("Зрители 1001,000")}));
  EXPECT_TRUE(hasText(p, QStringLiteral("0,300")));  // a band value of the third surface
}

// The three cases are no rows at all, pieces only and surfaces only; a table's head and title must
// appear exactly when it has rows.
TEST(CheckReport, TablesAndTheirTitlesShowOnlyWithRows)
{
  struct TCase {
    int Surfaces, Pieces;
  };
  for (const TCase c : {TCase{0, 0}, TCase{0, 2}, TCase{3, 0}}) {
    auto room = makeHall(c.Surfaces, c.Pieces);
    const TPreparedReport p = prepare(*room);
    const auto bands = printedBands(p);
    // The streamed counts label a failure with its case.
    EXPECT_EQ(countOf(bands, "MasterDataPoverhnost"), c.Surfaces > 0 ? 1 : 0) << c.Surfaces << c.Pieces;
    EXPECT_EQ(countOf(bands, "SurfaceMasterData"), c.Surfaces);
    EXPECT_EQ(countOf(bands, "MasterDataPoints"), c.Pieces > 0 ? 1 : 0);
    EXPECT_EQ(countOf(bands, "PointsMasterData"), c.Pieces);
    EXPECT_EQ(hasText(p, QStringLiteral("Коэффициенты звукопоглощения поверхностей")), c.Surfaces > 0);
    EXPECT_EQ(hasText(p, QStringLiteral("Эквивалентная площадь звукопоглощения штучных звукопоглотителей")),
              c.Pieces > 0);
    EXPECT_EQ(p.overflowingMemos(), std::vector<QString>{});
  }
}

TEST(CheckReport, ReportingAgainStartsTheRowsAfresh)
{
  auto room = makeHall(3, 2);
  TReportModule module;
  // The run sets FRoom each time because a finished run clears it, as checked below.
  const auto run = [&] {
    module.FRoom = room.get();
    return module.PrepareCheckReport();
  };
  const auto first = allTexts(run());
  const auto second = allTexts(run());
  // Equal texts on the second run show the rows were not added on top of the first run's.
  EXPECT_EQ(first, second);
  EXPECT_EQ(module.ReportBuilder, nullptr);
  EXPECT_EQ(module.FRoom, nullptr); // the project is a run's own: the next one sets it again
  // Fewer rows the next time: the tables follow the project, not the last run.
  room->FSurfaces->Delete(0);
  // With the first entry deleted, the surface table prints two rows, not the three of earlier
  // runs.
  EXPECT_EQ(countOf(printedBands(run()), "SurfaceMasterData"), 2);
}

TEST(CheckReport, ChartSectionShowsThisRunsTimesAndTheCurve)
{
  auto room = makeHall(3, 2);
  // Calculate fills the results the chart and its caption are read from.
  room->Calculate();
  const TPreparedReport p = prepare(*room);
  EXPECT_TRUE(hasText(p, QStringLiteral("Оптимальное время реверберации определено по кривой 2 рисунка 6 "
                                        "СНиП 23-03-2003 (тип зала: ")
                             + QString::fromUtf8(hallTypeText(4)) + QStringLiteral(").")));
  // For this hall's volume the caption has no extrapolation clause.
  EXPECT_FALSE(hasText(p, QStringLiteral("экстраполировано")));

  // The picture paints the chart of this run's results, also after the run let the project go.
  const TPicture* chart = nullptr;
  // The chart is looked for on the last page; if several pictures carry the name, the last one
  // wins.
  for (const TPreparedObject& o : p.page(p.pageCount() - 1).Objects)
    if (const auto* pic = std::get_if<TPicture>(&o.Object); pic && pic->Name == QLatin1String("PictureChart")) chart = pic;
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(chart->Draw);
  // The chart is painted at the origin, at the size of its box on the page.
  const QRectF r(QPointF(0, 0), chart->Rect.size());
  QImage printed(r.size().toSize(), QImage::Format_RGB32), expected(printed.size(), QImage::Format_RGB32);
  printed.fill(Qt::white);
  expected.fill(Qt::white);
  {
    QPainter a(&printed), b(&expected);
    chart->Draw(a, r);
    // The expected image is painted straight from the current results with the same separator, so
    // equality shows the printed picture draws exactly these results.
    paintReverbChart(b, r, reverbChartData(*room), QStringLiteral(","));
  }
  EXPECT_EQ(printed, expected);
  // With one coefficient changed and the results recalculated, a fresh chart differs from the
  // printed one, so the chart's content depends on the results.
  room->FAlpha[2] = 0.5;
  room->Calculate();
  QImage other(printed.size(), QImage::Format_RGB32);
  other.fill(Qt::white);
  {
    QPainter c(&other);
    paintReverbChart(c, r, reverbChartData(*room), QStringLiteral(","));
  }
  EXPECT_NE(printed, other) << "the picture follows the results";

  // A hall larger than the curve's last point: the report says T_опт is extrapolated.
  room->FVolume = 200000;
  // A volume of 200000 lies above the 100000 m³ end named in the caption, which selects the
  // extrapolation clause.
  room->Calculate();
  const auto texts = allTexts(prepare(*room));
  // Counting exactly 1 shows that the sentence with the clause appears once.
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       QStringLiteral("Оптимальное время реверберации определено по кривой 2 рисунка 6 СНиП 23-03-2003 "
                                      "(тип зала: ") + QString::fromUtf8(hallTypeText(4)) +
                         QStringLiteral("). Объем зала лежит вне пределов кривой (100–100000 м³): значение Tопт "
                                        "экстраполировано (принято значение на краю кривой).")),
            1);
}

TEST(CheckReport, NamelessProjectHidesTheObjectLine)
{
  auto named = makeHall(0, 0, "Зал");
  auto nameless = makeHall(0, 0, "");
  EXPECT_TRUE(hasText(prepare(*named), QStringLiteral("Объект:")));
  const TPreparedReport p = prepare(*nameless);
  EXPECT_FALSE(hasText(p, QStringLiteral("Объект:")));
  // The object band is left out entirely, not printed empty.
  EXPECT_EQ(countOf(printedBands(p), "MasterData1"), 0);
}

TEST(CheckReport, FrameAndTitleBlockOnEveryPageWithItsNumber)
{
  auto room = makeHall(3, 2, "Зал камерной музыки");
  const TPreparedReport p = prepare(*room);
  // At least two pages, so the per-page checks cover a page break.
  ASSERT_GE(p.pageCount(), 2);
  for (int n = 0; n < p.pageCount(); ++n) {
    const auto texts = p.pageTexts(n);
    const auto has = [&](const QString& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has(QStringLiteral("Расчет выполнен с помощью программы Sonvela '2011 ")));
    EXPECT_TRUE(has(QStringLiteral("Зал камерной музыки")));
    // Page numbers on the sheets are 1-based.
    EXPECT_TRUE(has(QString::number(n + 1)));
    for (const char* c : {"Изм.", "К.уч.", "Лист", "Nдок", "Подпись", "Дата", "Взам. инв. N", "Подп. и дата",
                          "Инв. N подл."})
      EXPECT_TRUE(has(QString::fromUtf8(c))) << c;
  }
}

TEST(CheckReport, TheReverberationLinesAndTheConclusion)
{
  auto room = makeHall(3, 2);
  // The report and the variables use the same room and separator, so the expected strings match
  // the printed ones.
  const TPreparedReport p = prepare(*room, ".");
  const TVariableMap v = checkReportVariables(*room, ".");
  const QString tol = QStringLiteral(" (%1;%2)").arg(QString::fromStdString(v.at("PorogMin10")),
                                                     QString::fromStdString(v.at("PorogMax10")));
  const auto var = [&](const char* n) { return QString::fromStdString(v.at(n)); };
  // Every line shows its tolerance range: 125 Hz may exceed T_опт by 20 %, the others by 10 %.
  const QString tol125 = QStringLiteral(" (%1;%2)").arg(var("PorogMin10"), var("PorogMax20"));
  // The first arg call has nine arguments, filling %1 to %9, with %6 used three times; %10 is left
  // in place and filled by the second arg call with T3Str.
  EXPECT_TRUE(hasText(p, QStringLiteral("T125 = %1c. %2%3\nT250 = %4c. %5%6\nT500 = %7c. %8%6\nT1000 = %9c. %10%6")
                             .arg(var("T0"), var("T0Str"), tol125, var("T1"), var("T1Str"), tol, var("T2"), var("T2Str"),
                                  var("T3"))
                             .arg(var("T3Str"))));
  // Each of the three conclusion lines ends with a newline.
  EXPECT_TRUE(hasText(p, QStringLiteral("%1\n%2\n%3\n").arg(var("Res132"), var("Res133a"), var("Res133"))));
  // Two spaces separate the ratio from its verdict.
  EXPECT_TRUE(hasText(p, var("Kn") + QStringLiteral("  ") + var("Knstr")));
}

TEST(CheckReport, LongTextsAndHugeNumbersStayInsideTheirBoxes)
{
  // Six leading spaces and a name spanning several lines, together with huge sizes, push every box
  // to its limits.
  auto room = makeHall(3, 2, std::string(6, ' ') + "Большой концертный зал с очень длинным названием, которое "
                                                   "занимает несколько строк в заголовке отчета и в штампе листа");
  room->FVolume = 100000000;
  room->FFloorArea = 10000000;
  room->FEnclosingArea = 10000000;
  room->FSeats = 1000000;
  room->FSurfaces->Items(0)->FMaterialFullName =
      "Штукатурка известковая по металлической сетке с воздушной прослойкой 50 мм, окрашенная клеевой краской";
  room->FSurfaces->Items(0)->FAmount = 10000000;
  room->Calculate();
  const TPreparedReport p = prepare(*room);
  EXPECT_EQ(p.overflowingMemos(), std::vector<QString>{});
}

TEST(CheckReport, ManyRowsRunOverPagesWithTheirHead)
{
  auto room = makeHall(0, 0);
  // Eighty surfaces of 10 m² each, enough to need more than one page.
  for (int i = 0; i < 80; ++i)
    sonvela::testing::addEntry(*room, "Поверхность " + std::to_string(i + 1), "Материал", true, 10, {});
  room->Calculate();
  const TPreparedReport p = prepare(*room);
  int heads = 0, rows = 0;
  for (int n = 0; n < p.pageCount(); ++n) {
    // Raw bands are counted here, not printedBands, so a head repeated after a break counts again.
    const auto& bands = p.page(n).Bands;
    const int pageRows = countOf(bands, "SurfaceMasterData");
    rows += pageRows;
    heads += countOf(bands, "MasterDataPoverhnost");
    if (pageRows > 0) {
      EXPECT_EQ(countOf(bands, "MasterDataPoverhnost"), 1) << "page " << n + 1;
    }
  }
  EXPECT_EQ(rows, 80);
  // At least two heads shows that at least one page break repeated the head.
  EXPECT_GE(heads, 2);
  EXPECT_EQ(p.overflowingMemos(), std::vector<QString>{});
}

TEST(CheckReportPreview, RunsFromTheModuleSavesAsPdfAndFollowsThePaper)
{
  auto room = makeHall(3, 2);
  TReportModule module;
  module.FRoom = room.get();
  module.FDecimalSeparator = ",";
  QTemporaryDir dir;
  // Without a suffix; the saved file gets ".pdf", as checked after the save.
  const QString asked = dir.filePath(QStringLiteral("отчет"));  // the suffix is added
  // Replaces the file dialog; the suggested name is the project name followed by ".pdf".
  TReportPreview::AskPdfFileName = [&](QWidget*, const QString& suggested) {
    EXPECT_EQ(suggested, QStringLiteral("Концертный зал.pdf"));
    return asked;
  };
  std::vector<QString> errors;
  // Collects error messages instead of showing them; the single expected message comes from the
  // failing save at the end of the preview.
  TReportPreview::ShowError = [&](QWidget*, const QString& m) { errors.push_back(m); };
  bool shown = false;
  // Runs in place of the modal loop; while it runs, the builder and the project are still held.
  TReportPreview::Exec = [&](TReportPreview& preview) {
    shown = true;
    EXPECT_NE(module.ReportBuilder, nullptr);
    EXPECT_EQ(module.FRoom, room.get());
    EXPECT_TRUE(preview.windowTitle().endsWith(QStringLiteral("Концертный зал")));
    ASSERT_NE(preview.savePdfAction(), nullptr);
    const auto bars = preview.findChildren<QToolBar*>();
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_TRUE(bars.front()->actions().contains(preview.savePdfAction()));
    EXPECT_EQ(preview.savePdfAction()->text(), QStringLiteral("Сохранить в PDF"));
    // The preview offers help and "Закрыть" beside the toolkit's own buttons.
    QStringList texts;
    for (QAction* action : bars.front()->actions()) texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Справка")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Закрыть")));
    EXPECT_TRUE(hasText(preview.pages(), QStringLiteral("Общий воздушный объем зала, V (м³): 12000,00")));

    preview.savePdfAction()->trigger();
    EXPECT_TRUE(QFile::exists(asked + QStringLiteral(".pdf")));

    // Page set-up to Letter landscape: the report is laid out again for that paper.
    preview.printer()->setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    const TPreparedReport& letter = preview.pages();
    EXPECT_NEAR(letter.pageSize().width(), 11 * 96, 0.5);
    EXPECT_EQ(countOf(printedBands(letter), "SurfaceMasterData"), 3);
    EXPECT_EQ(letter.overflowingMemos(), std::vector<QString>{});

    // The "missing" directory does not exist, so the save fails and reports through ShowError.
    EXPECT_FALSE(preview.savePdf(dir.filePath(QStringLiteral("missing/r.pdf"))));
  };
  module.RunCheckReport(nullptr);
  EXPECT_TRUE(shown);
  // After the preview closes, the run lets go of both the builder and the project.
  EXPECT_EQ(module.ReportBuilder, nullptr);
  EXPECT_EQ(module.FRoom, nullptr);
  EXPECT_EQ(errors.size(), 1u);
}

TEST(CheckReportPreview, FindMarksEveryPlaceInThePreviewAndGoesToTheNext)
{
  auto room = makeHall(3, 2);
  for (int i = 0; i < 40; ++i)  // rows enough for a second page
    sonvela::testing::addEntry(*room, "Поверхность " + std::to_string(i + 1), "Материал", true, 10, {});
  room->Calculate();
  TReportModule module;
  module.FRoom = room.get();
  module.FDecimalSeparator = ",";
  bool shown = false;
  TReportPreview::Exec = [&](TReportPreview& preview) {
    shown = true;
    const TPreparedReport& pages = preview.pages();
    ASSERT_GT(pages.pageCount(), 1);
    auto* view = preview.findChild<QPrintPreviewWidget*>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(preview.findEdit());
    // Marked places are yellow in the preview.
    preview.resize(900, 1200);
    preview.show();
    // Fits the page into the view and counts pixels that are near yellow: red above 230, green
    // above 170, blue below 190.
    const auto yellow = [&] {
      view->fitInView();
      const QImage image = view->grab().toImage();
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          n += c.red() > 230 && c.green() > 170 && c.blue() < 190;
        }
      return n;
    };

    // Case is ignored; the conclusion is on the last page, which is shown.
    EXPECT_EQ(preview.find(QStringLiteral("заключение:")), 1);
    // Hit pages are 0-based, while the view's current page is 1-based.
    EXPECT_EQ(preview.hits().front().Page, pages.pageCount() - 1);
    EXPECT_EQ(view->currentPage(), pages.pageCount());
    const int marked = yellow();

    // Every memo that holds the text, in printing order; again goes on to the next, and
    // from the last back to the first.
    const int n = preview.find(QStringLiteral("Соответствует допустимым пределам"));
    ASSERT_GE(n, 2);
    EXPECT_EQ(preview.currentHit(), 0);
    for (int i = 1; i < n; ++i) {
      preview.find(QStringLiteral("Соответствует допустимым пределам"));
      EXPECT_EQ(preview.currentHit(), i);
      EXPECT_LE(preview.hits()[std::size_t(i - 1)].Page, preview.hits()[std::size_t(i)].Page);
    }
    preview.find(QStringLiteral("Соответствует допустимым пределам"));
    EXPECT_EQ(preview.currentHit(), 0);

    // Nothing found: the same page without marks.
    EXPECT_EQ(preview.find(QStringLiteral("нет такого текста")), 0);
    // Back on the last page, which earlier showed the mark, more than 50 fewer yellow pixels show
    // that the marks were removed.
    view->setCurrentPage(pages.pageCount());
    EXPECT_GT(marked, yellow() + 50);
    // Paper and PDF never carry the marks.
    preview.find(QStringLiteral("заключение:"));
    QTemporaryDir dir;
    ASSERT_TRUE(preview.savePdf(dir.filePath(QStringLiteral("r.pdf"))));
  };
  module.RunCheckReport(nullptr);
  EXPECT_TRUE(shown);
  // Restores the real modal loop for the tests that follow.
  TReportPreview::Exec = [](TReportPreview& preview) { preview.exec(); };
}

TEST(CheckReportPreview, AnErrorEndsTheRunAndLeavesNeitherBuilderNorProjectBehind)
{
  auto room = makeHall(1, 1);
  TReportModule module;
  module.FRoom = room.get();
  // Exec throws, so the run ends with the exception passed on to the caller.
  TReportPreview::Exec = [](TReportPreview&) { throw EError("сбой"); };
  EXPECT_THROW(module.RunCheckReport(nullptr), EError);
  EXPECT_EQ(module.ReportBuilder, nullptr);
  EXPECT_EQ(module.FRoom, nullptr);
  // makeHall(1, 1) gives a count of 2, and the count stays 2, so the failed run leaves the
  // project's list as it was.
  EXPECT_EQ(room->FSurfaces->Count(), 2);
}
