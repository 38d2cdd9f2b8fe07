// The geometry sheet: orientation by the region, its texts and variables, the page script's
// map box, the printed scale and colours, and the preview run.
#include "core/errors.h"
#include "core/project.h"
#include "graphic/geometry.h"
#include "graphic/reflections.h"
#include "graphic/seat_layer.h"
#include "qt_print.h"
#include "report/check_report.h"
#include "report/geometry_report.h"
#include "report/preview.h"
#include "section_fixture.h"
#include "view/qt_canvas.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

using namespace sonvela;
using namespace sonvela::report;
using sonvela::testing::TSectionBuilder;

namespace {

const QString PortraitFuchsia = QStringLiteral("Между источником звука и исследуемой точкой находится преграда");
const QString LandscapeFuchsia = PortraitFuchsia + QStringLiteral(".");
const QString AproxText = QStringLiteral(
    "В соответствии с п.13.4 СНиП 23-03-2003, т.к. некоторые конструкции (отражатели) имеют размер < 2х метров, "
    "расчет носит ориентировочный характер");

bool has(const std::vector<QString>& texts, const QString& t)
{
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// A section with a region of w x h metres at 1:100 and one wall, in a named project.
struct TSheetFixture {
  TRoom Room;
  TConstruction Section;
  TSheetFixture(std::int32_t w, std::int32_t h)
  {
    Room.FName = "Зал";
    Section.FName = "Разрез 1";
    TSectionBuilder(Section).Wall({{0, 0}, {1000, 0}});
    Section.FParametrs.SetRegionSize(w * 1000, h * 1000);
    Section.FParametrs.SetScale(100);
  }
  TPreparedReport Prepare(TPicture::TDraw map = {}, QSizeF page = {})
  {
    TReportModule module;
    module.FRoom = &Room;
    return module.PrepareGeometryReport(Section, std::move(map), page);
  }
};

// The box of the Map picture on a prepared page.
QRectF mapBox(const TPreparedReport& p)
{
  for (const TPreparedObject& o : p.page(0).Objects)
    if (const auto* pic = std::get_if<TPicture>(&o.Object); pic && pic->Name == QLatin1String("Map")) return pic->Rect;
  return {};
}

const TMemo* memoNamed(const TPreparedReport& p, const char* name)
{
  for (const TPreparedObject& o : p.page(0).Objects)
    if (const auto* m = std::get_if<TMemo>(&o.Object); m && m->Name == QLatin1String(name)) return m;
  return nullptr;
}

// The page painted white-backed at `pxPerMm` pixels per millimetre.
QImage render(const TPreparedReport& p, double pxPerMm)
{
  const double scale = pxPerMm * 25.4 / UnitsPerInch;
  QImage image((p.pageSize() * scale).toSize(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  p.paintPage(0, painter, scale);
  return image;
}

} // namespace

TEST(GeometrySheet, OrientationFollowsTheRegionAndEveryTextIsOnTheSheet)
{
  struct TCase {
    std::int32_t W, H;
    bool Portrait;
  };
  for (const TCase c : {TCase{10, 20, true}, TCase{20, 10, false}, TCase{10, 10, false}}) {
    SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H);
    TSheetFixture f(c.W, c.H);
    const TPreparedReport p = f.Prepare();
    ASSERT_EQ(p.pageCount(), 1);
    EXPECT_EQ(p.pageSize(), c.Portrait ? A4Portrait : A4Landscape);
    const auto texts = p.pageTexts(0);
    for (const char* t : {"Расчет выполнен с помощью программы Sonvela '2011", "Масштаб 1:100",
                          "В пределах действия прямого звука.", "Запаздывание первых отражений <25мс.",
                          "Запаздывание первых отражений 25-35мс.", "Запаздывание первых отражений >35мс.",
                          "ЗПЗ - зона прямого действия звука, НО - нет отражений, ОПЗ - отсутствие прямого звука "
                          "(между источником и зрительским местом находится преграда)",
                          "Изм.", "К.уч.", "Лист", "Nдок", "Подпись", "Дата", "Взам. инв. N", "Подп. и дата",
                          "Инв. N подл.", "Зал\nРазрез 1", "1"})
      EXPECT_TRUE(has(texts, QString::fromUtf8(t))) << t;
    EXPECT_TRUE(has(texts, c.Portrait ? PortraitFuchsia : LandscapeFuchsia));
    EXPECT_FALSE(has(texts, c.Portrait ? LandscapeFuchsia : PortraitFuchsia));
    EXPECT_EQ(p.overflowingMemos(), std::vector<QString>{});
  }
}

TEST(GeometrySheet, VariablesOfTheSheet)
{
  const char* names[] = {"FileName", "Objectname", "Sechenname", "Scale", "Aprox", "Unknown", "scale"};
  struct TCase {
    bool LargeEnough;
    std::string File;
    QString FileName, Aprox;
  };
  for (const TCase& c : {TCase{true, "", QString(), QStringLiteral(" ")},
                         TCase{false, "/home/user/проекты/Зал.snv", QStringLiteral("Зал.snv"), AproxText}}) {
    TSheetFixture f(20, 10);
    f.Section.FReflectorsLargeEnough = c.LargeEnough;
    f.Room.FFileName = c.File;
    TReportModule module;
    std::map<std::string, QString> seen;
    const auto read = [&] {
      for (const char* n : names) {
        QString v = QStringLiteral("untouched");
        module.frGeometryLandScapeGetValue(QString::fromLatin1(n), v);
        seen[n] = v;
      }
    };
    read();
    EXPECT_EQ(seen["Objectname"], QStringLiteral("untouched"));  // nothing outside a run
    // The values as the sheet reads them, after its page script.
    const auto script = module.frGeometryLandScape.PageScript;
    module.frGeometryLandScape.PageScript = [&](TReport& r) {
      script(r);
      read();
    };
    module.FRoom = &f.Room;
    const TPreparedReport p = module.PrepareGeometryReport(f.Section, {});
    EXPECT_EQ(seen["FileName"], c.FileName);
    EXPECT_EQ(seen["Objectname"], QStringLiteral("Зал"));
    EXPECT_EQ(seen["Sechenname"], QStringLiteral("Разрез 1"));
    EXPECT_EQ(seen["Scale"], QStringLiteral("100"));
    EXPECT_EQ(seen["Aprox"], c.Aprox);
    EXPECT_EQ(seen["Unknown"], QStringLiteral("untouched"));
    EXPECT_EQ(seen["scale"], QStringLiteral("untouched"));  // names are compared exactly
    EXPECT_EQ(has(p.pageTexts(0), AproxText), !c.LargeEnough);
  }
}

TEST(GeometrySheet, DrawingTakesItsSectionsScaleOrTheFinestThatFits)
{
  // The landscape map box is 269 x 121 mm. A wall of the given length, level or upright, in
  // a 40 x 10 m region; the section's own scale (0: none).
  struct TCase {
    std::int32_t Length;
    bool Upright;
    std::int32_t Own, Printed;
  };
  const TCase cases[] = {
      {20000, false, 100, 100},  // 200 mm: fits at its own scale
      {20000, false, 200, 200},  // a coarser own scale stays, though a finer one would fit
      {30000, false, 100, 200},  // 300 mm at 1:100: the next table scale that fits
      {30000, false, 50, 200},   // 600 and 300 mm do not fit, 150 mm does
      {15000, true, 100, 200},   // 150 mm high at 1:100: the height decides
      {20000, false, 0, 100},    // no scale: the finest that fits
      {1000, false, 0, 50},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Length << (c.Upright ? " upright at 1:" : " at 1:") << c.Own);
    TRoom room;
    TConstruction section;
    section.FName = "Разрез";
    TSectionBuilder(section).Wall({{0, 0}, c.Upright ? TPoint{0, c.Length} : TPoint{c.Length, 0}});
    section.FParametrs.SetRegionSize(40000, 10000);
    section.FParametrs.FScale = c.Own;
    TReportModule module;
    module.FRoom = &room;
    const TPreparedReport p = module.PrepareGeometryReport(section, sectionMap(section, ","));
    EXPECT_TRUE(has(p.pageTexts(0), QStringLiteral("Масштаб 1:%1").arg(c.Printed)));
    const TDrawingFit fit = sheetFit(section, mapBox(p).size());
    EXPECT_EQ(fit.Scale, c.Printed);
    EXPECT_TRUE(fit.Fits);
    // The preview says it once when the section's own scale could not be kept.
    const QString notice = c.Own > 0 && c.Own != c.Printed
                               ? QStringLiteral("Чертеж разреза не помещается на лист в масштабе 1:%1 и показан в масштабе 1:%2")
                                     .arg(c.Own)
                                     .arg(c.Printed)
                               : QString();
    EXPECT_EQ(p.notice(), notice);
    EXPECT_EQ(section.FParametrs.FScale, c.Own);  // the section keeps its scale
  }
}

TEST(GeometrySheet, TheSectionTheEditorShowsAtOneToFiftyPrintsWhole)
{
  // The long hall section is 30 m long: at the editor's 1:50 it would need 600 mm.
  auto room = sonvela::testing::makeSectionHall();
  TConstruction& section = *dynamic_cast<TConstructionList&>(*room->FSections)[0];
  TCurrentConstructionGuard current(&section);
  section.FElements.CalcReflections();
  section.FParametrs.SetScale(50);
  TReportModule module;
  module.FRoom = room.get();
  bool shown = false;
  TReportPreview::Exec = [&](TReportPreview& preview) {
    shown = true;
    const QString notice = QStringLiteral("Чертеж разреза не помещается на лист в масштабе 1:50 и показан в масштабе 1:200");
    EXPECT_EQ(preview.notice(), notice);
    EXPECT_TRUE(has(preview.pages().pageTexts(0), QStringLiteral("Масштаб 1:200")));
    // Seen in the preview, whole, and said once more on the sheet itself, in its note.
    preview.show();
    QApplication::processEvents();
    const auto* label = preview.findChild<QLabel*>(QStringLiteral("PreviewNotice"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible()) << "the notice is not on the screen";
    EXPECT_TRUE(preview.rect().contains(QRect(label->mapTo(&preview, QPoint(0, 0)), label->size())));
    int onSheet = 0;
    for (const QString& text : preview.pages().pageTexts(0)) onSheet += text.count(notice);
    EXPECT_EQ(onSheet, 1);
    preview.close();
  };
  module.RunGeometryReport(nullptr, section, sectionMap(section, ","));
  EXPECT_TRUE(shown);
  TReportPreview::Exec = [](TReportPreview& preview) { preview.exec(); };
}

TEST(GeometrySheet, PageScriptGivesTheMapItsBoxOnAnyPaper)
{
  struct TCase {
    std::int32_t W, H;
    QSizeF Page;
    QRectF Map;  // from the page size, as the scripts place it
  };
  const QSizeF a3(mm(420), mm(297));
  for (const TCase& c : {TCase{20, 10, A4Landscape, QRectF(52, 105, A4Landscape.width() - 105, A4Landscape.height() - 335)},
                         TCase{10, 20, A4Portrait, QRectF(105, 60, A4Portrait.width() - 157, A4Portrait.height() - 300)},
                         TCase{20, 10, a3, QRectF(52, 105, a3.width() - 105, a3.height() - 335)}}) {
    SCOPED_TRACE(::testing::Message() << c.Page.width() << " x " << c.Page.height());
    TSheetFixture f(c.W, c.H);
    std::vector<QRectF> drawnIn;
    const TPreparedReport p = f.Prepare([&](QPainter&, const QRectF& box) { drawnIn.push_back(box); }, c.Page);
    EXPECT_EQ(p.pageSize(), c.Page);
    render(p, 1);
    ASSERT_EQ(drawnIn.size(), 1u);
    EXPECT_EQ(drawnIn[0], c.Map);
    EXPECT_EQ(mapBox(p), c.Map);

    // The legend under the map: blue and yellow columns at the template's offsets.
    const bool portrait = c.H > c.W;
    const TMemo* scale = memoNamed(p, "ScaleMemo");
    const TMemo* blue = memoNamed(p, "BlueLegend");
    const TMemo* yellow = memoNamed(p, "YellowLegend");
    const TMemo* aprox = memoNamed(p, "AproxLegend");
    ASSERT_TRUE(scale && blue && yellow && aprox);
    EXPECT_DOUBLE_EQ(scale->Rect.right(), c.Map.right());
    EXPECT_DOUBLE_EQ(scale->Rect.top(), c.Map.bottom() + 6);
    EXPECT_DOUBLE_EQ(blue->Rect.left(), c.Map.left() + (portrait ? 44 : 88));
    EXPECT_DOUBLE_EQ(yellow->Rect.left(), c.Map.left() + (portrait ? 366 : 404));
    EXPECT_DOUBLE_EQ(aprox->Rect.width(), c.Map.width() - 16);
    // Nothing leaves the page, and the note stays above the title block.
    const TMemo* title = memoNamed(p, "TitleObjectname");
    ASSERT_TRUE(title);
    EXPECT_LT(aprox->Rect.bottom(), title->Rect.top());
    for (const TPreparedObject& o : p.page(0).Objects) {
      if (const auto* m = std::get_if<TMemo>(&o.Object)) {
        EXPECT_TRUE(QRectF(QPointF(0, 0), c.Page).contains(m->Rect)) << m->Name.toStdString();
      }
    }
    // The blue and green legends end before the yellow column's lines start.
    for (const char* left : {"BlueLegend", "GreenLegend"})
      EXPECT_LT(memoNamed(p, left)->Rect.right(), c.Map.left() + 322) << left;
  }
}

TEST(GeometrySheet, OneMetreAtOneToHundredIsTenMillimetresOnPaperAndTheDrawingIsCentred)
{
  // Two walls 1 m apart, upright, in a corner of a much larger region.
  TRoom room;
  TConstruction section;
  TSectionBuilder b(section);
  b.Wall({{0, 0}, {0, 2000}});
  b.Wall({{1000, 0}, {1000, 2000}});
  section.FParametrs.SetRegionSize(4000, 3000);
  section.FParametrs.SetScale(100);
  ASSERT_EQ(section.FParametrs.FRegion.Left, -1500);
  TReportModule module;
  module.FRoom = &room;
  const TPreparedReport p = module.PrepareGeometryReport(section, sectionMap(section, ","));

  constexpr double PxPerMm = 20;
  const QImage image = render(p, PxPerMm);
  const QRectF map = mapBox(p);
  const double mmPerUnit = 25.4 / UnitsPerInch;
  const QPointF centre = map.center() * mmPerUnit * PxPerMm;
  // Along the map's middle row: the two walls, their middle on the map's middle.
  std::vector<double> centres;
  int runStart = -1;
  const int row = static_cast<int>(centre.y());
  for (int x = static_cast<int>(map.left() * mmPerUnit * PxPerMm); x < map.right() * mmPerUnit * PxPerMm; ++x) {
    const bool dark = qGray(image.pixel(x, row)) < 128;
    if (dark && runStart < 0) runStart = x;
    if (!dark && runStart >= 0) {
      centres.push_back((runStart + x - 1) / 2.0);
      runStart = -1;
    }
  }
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_NEAR((centres[1] - centres[0]) / PxPerMm, 10.0, 0.1);
  EXPECT_NEAR((centres[0] + centres[1]) / 2, centre.x(), 0.1 * PxPerMm);
  // Up the first wall: 20 mm of it, its middle on the map's middle.
  int top = -1, bottom = -1;
  const int column = static_cast<int>(std::lround(centres[0]));
  for (int y = static_cast<int>(map.top() * mmPerUnit * PxPerMm); y < map.bottom() * mmPerUnit * PxPerMm; ++y)
    if (qGray(image.pixel(column, y)) < 128) {
      if (top < 0) top = y;
      bottom = y;
    }
  EXPECT_NEAR((bottom - top) / PxPerMm, 20.0, 0.6);  // the pen's ends take a little more
  EXPECT_NEAR((top + bottom) / 2.0, centre.y(), 0.2 * PxPerMm);
}

// A region that fits the drawing exactly: the walls on its right and bottom edges are
// printed as whole as those on its left and top ones.
TEST(GeometrySheet, WallsOnTheRegionsEdgesArePrintedWhole)
{
  TRoom room;
  TConstruction section;
  TSectionBuilder b(section);
  b.Wall({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {0, 0}});
  section.FParametrs.SetRegionSize(4000, 3000);
  ASSERT_EQ(section.FParametrs.FRegion.Left, 0);
  for (std::int32_t scale : {20, 50, 100}) {
    SCOPED_TRACE(scale);
    section.FParametrs.SetScale(scale);
    TReportModule module;
    module.FRoom = &room;
    const TPreparedReport p = module.PrepareGeometryReport(section, sectionMap(section, ","));
    constexpr double PxPerMm = 8;
    const QImage image = render(p, PxPerMm);
    const QRectF map = mapBox(p);
    const double k = 25.4 / UnitsPerInch * PxPerMm;
    const QRect px(QPoint(int(map.left() * k) + 1, int(map.top() * k) + 1), QPoint(int(map.right() * k) - 1, int(map.bottom() * k) - 1));
    // Dark runs across the middle row and down the middle column: two walls each, as thick.
    auto runs = [&](bool across) {
      std::vector<int> widths;
      int run = 0;
      const int from = across ? px.left() : px.top(), to = across ? px.right() : px.bottom();
      for (int i = from; i <= to + 1; ++i) {
        const bool dark = i <= to && qGray(across ? image.pixel(i, px.center().y()) : image.pixel(px.center().x(), i)) < 128;
        if (dark) ++run;
        else if (run > 0) widths.push_back(run), run = 0;
      }
      return widths;
    };
    const std::vector<int> across = runs(true), down = runs(false);
    ASSERT_EQ(across.size(), 2u);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_NEAR(across[1], across[0], 1) << "the right wall as thick as the left one";
    EXPECT_NEAR(down[1], down[0], 1) << "the bottom wall as thick as the top one";
  }
}

TEST(GeometrySheet, ResultsAreDrawnOverTheMarkersSoundPaths)
{
  // The source level with a line of seats, a ceiling above: the direct path to a marker runs
  // along the seat line from its first seat to the marker.
  auto room = std::make_unique<TRoom>();
  TConstruction section;
  TSectionBuilder b(section);
  b.Wall({{-2000, 9000}, {40000, 9000}});
  TSpectatorLine* seats = b.Spectators({4000, 1000}, {38000, 1000});
  b.Source({0, 1000}, 6000);
  section.FParametrs.SetRegionSize(44000, 12000);
  section.FParametrs.SetScale(200);
  TCurrentConstructionGuard current(&section);
  section.FElements.CalcReflections();
  ASSERT_TRUE(seats->FCalculated);
  const std::int32_t marked = 190;
  auto* m = new TMarker;
  m->FLine = seats;
  m->FIndex = marked;
  section.FMarkers.Add(m);
  m->Update();

  TReportModule module;
  module.FRoom = room.get();
  const TPreparedReport p = module.PrepareGeometryReport(section, sectionMap(section, ","));
  constexpr double PxPerMm = 8;
  const QImage image = render(p, PxPerMm);
  // Where the map put the section: the same fit and mapping as its drawing.
  const QRectF map = mapBox(p);
  const TDrawingFit fit = sheetFit(section, map.size(), ",");
  TQtCanvas metrics(nullptr, MapPixelsPerInch);
  TPrintView view(section, metrics, MapPixelsPerInch, fit.Scale, ",");
  view.SetOrigin(fit.Origin);
  const double pagePx = PxPerMm * 25.4 / MapPixelsPerInch;  // image pixels per canvas pixel
  const auto toImage = [&](TRealPoint r) {
    const TPoint c = view.PointToPixel(RealToPoint(r));
    return QPoint(int(std::lround(map.left() * PxPerMm * 25.4 / UnitsPerInch + c.X * pagePx)),
                  int(std::lround(map.top() * PxPerMm * 25.4 / UnitsPerInch + c.Y * pagePx)));
  };
  // Halfway between each seat and the next, up to a little before the marker: the seat's
  // colour, whatever the marker's is.
  int differing = 0;
  const TColor markerColour = m->FColor;
  const auto colourOf = [&](std::int32_t i) { return FieldClassColor(ClassifyFieldPointByDelay(seats->FPoints[std::size_t(i)])); };
  for (std::int32_t i = 1; i < marked - 8; ++i) {
    const TSpectatorPoint& a = seats->FPoints[std::size_t(i)];
    const TSpectatorPoint& z = seats->FPoints[std::size_t(i + 1)];
    const QPoint at = toImage({(a.Pos.X + z.Pos.X) / 2, a.Pos.Y});
    const TColor c = colourOf(i);
    // The segments are shorter than the line is thick: where the colour changes, the ends of
    // the neighbours meet and blend.
    if (colourOf(i - 1) != c || colourOf(i + 1) != c) continue;
    if (c != markerColour) ++differing;
    EXPECT_EQ(image.pixel(at) | 0xFF000000, qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)))
        << "seat " << i;
  }
  EXPECT_GT(differing, 20);  // the path's colour would show there
}

TEST(GeometrySheet, MapShowsTheResultsInTheirColours)
{
  auto room = sonvela::testing::makeSectionHall();
  TConstruction& section = *dynamic_cast<TConstructionList&>(*room->FSections)[0];
  TCurrentConstructionGuard current(&section);
  section.FElements.CalcReflections();
  std::set<QRgb> expected;
  for (TElement* e : section.FElements.Items())
    if (auto* line = dynamic_cast<TSpectatorLine*>(e))
      for (std::size_t i = 0; i + 1 < line->FPoints.size(); ++i) {
        const TColor c = FieldClassColor(ClassifyFieldPointByDelay(line->FPoints[i]));
        expected.insert(qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
      }
  ASSERT_GE(expected.size(), 3u);

  TReportModule module;
  module.FRoom = room.get();
  const TPreparedReport p = module.PrepareGeometryReport(section, sectionMap(section, ","));
  const QImage image = render(p, 4);
  const QRect map = QRectF(mapBox(p).topLeft() * (4 * 25.4 / UnitsPerInch), mapBox(p).size() * (4 * 25.4 / UnitsPerInch)).toRect();
  std::map<QRgb, int> counts;
  for (int y = map.top(); y < map.bottom(); ++y)
    for (int x = map.left(); x < map.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000];
  for (QRgb c : expected) EXPECT_GT(counts[c], 20) << std::hex << c;  // a line, not a speck
}

TEST(GeometrySheet, PreviewRunsLandscapeOrPortraitAndLeavesNoProjectBehind)
{
  auto room = sonvela::testing::makeSectionHall();
  auto& sections = dynamic_cast<TConstructionList&>(*room->FSections);
  for (int i = 0; i < 2; ++i) {
    TConstruction& section = *sections[i];
    TReportModule module;
    module.FRoom = room.get();
    bool shown = false;
    TReportPreview::Exec = [&](TReportPreview& preview) {
      shown = true;
      EXPECT_EQ(module.FRoom, room.get());
      EXPECT_TRUE(preview.windowTitle().endsWith(QStringLiteral("Разрез ") + QString::fromStdString(section.FName)));
      EXPECT_EQ(preview.printer()->pageLayout().orientation(), i == 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
      // The printer's paper, in whole points.
      const QSizeF a4 = i == 0 ? A4Landscape : A4Portrait;
      EXPECT_NEAR(preview.pages().pageSize().width(), a4.width(), 1);
      EXPECT_NEAR(preview.pages().pageSize().height(), a4.height(), 1);
      // Page set-up: the sheet is laid out again for the new paper.
      preview.printer()->setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF()));
      EXPECT_NEAR(preview.pages().pageSize().width(), mm(420), 1);
      EXPECT_EQ(preview.pages().overflowingMemos(), std::vector<QString>{});
    };
    module.RunGeometryReport(nullptr, section, sectionMap(section, ","));
    EXPECT_TRUE(shown);
    EXPECT_EQ(module.FRoom, nullptr);
  }

  // An error ends the run: the module lets go of the project, the editor's call shows it.
  TReportModule module;
  module.FRoom = room.get();
  TReportPreview::Exec = [](TReportPreview&) { throw EError("сбой"); };
  EXPECT_THROW(module.RunGeometryReport(nullptr, *sections[0], {}), EError);
  EXPECT_EQ(module.FRoom, nullptr);
  std::vector<QString> errors;
  TReportPreview::ShowError = [&](QWidget*, const QString& m) { errors.push_back(m); };
  EXPECT_NO_THROW(RunGeometryReport(nullptr, room.get(), *sections[0]));
  EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("сбой")});
}

// The command line tests read this hall from tests/cli/fixtures/sections.snv. With
// SONVELA_WRITE_CLI_FIXTURE set, the test writes the file anew (after a format change).
TEST(GeometrySheet, CommandLineFixtureIsTheTestHall)
{
  auto room = sonvela::testing::makeSectionHall();
  const Bytes bytes = saveProjectToBytes(*room);
  const QString path = QStringLiteral(SONVELA_SOURCE_DIR "/tests/cli/fixtures/sections.snv");
  QFile file(path);
  if (std::getenv("SONVELA_WRITE_CLI_FIXTURE")) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "run with SONVELA_WRITE_CLI_FIXTURE=1 to write it";
  const QByteArray stored = file.readAll();
  EXPECT_EQ(stored, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())))
      << "the hall changed: run with SONVELA_WRITE_CLI_FIXTURE=1 to write it anew";
}

// The indicator the editor shows prints with its own legend in the places of the first
// reflections' colours; the first reflections' legend comes back with the default choice.
TEST(GeometrySheet, PrintsTheChosenSeatIndicatorWithItsLegend)
{
  TSheetFixture f(20, 10);
  f.Room.FHallType = 4;  // symphonic music
  TSeatLayer& layer = seatLayer();
  layer.SetHall(f.Room);
  layer.View = TSeatView::C80;
  layer.Band = 3;
  const std::vector<QString> texts = f.Prepare().pageTexts(0);
  layer.View = TSeatView::FirstReflection;
  for (const char* t : {"C80, 1000 Гц (музыкальный зал)", "−2 … +2 дБ", "−4 … −2 или +2 … +4 дБ", "вне −4 … +4 дБ"})
    EXPECT_TRUE(has(texts, QString::fromUtf8(t))) << t;
  EXPECT_FALSE(has(texts, QStringLiteral("Запаздывание первых отражений <25мс.")));
  EXPECT_TRUE(has(f.Prepare().pageTexts(0), QStringLiteral("Запаздывание первых отражений <25мс.")));
}
