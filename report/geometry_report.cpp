// The geometry sheet: its two templates with their page scripts, and the report module's
// runs of it.
#include "report/geometry_report.h"

#include "core/errors.h"
#include "core/room.h"
#include "graphic/construction.h"
#include "graphic/print_view.h"
#include "graphic/reflections.h"
#include "graphic/seat_layer.h"
#include "report/check_report.h"
#include "report/preview.h"
#include "report/strings.h"

#include "view/qt_canvas.h"

#include <QFileInfo>

#include <cmath>
#include <iterator>
#include <optional>

namespace sonvela::report {

namespace {

namespace s = str::geometry;

QString qs(const char* text) { return QString::fromUtf8(text); }

TFontSpec font(double size, bool italic = false)
{
  TFontSpec f;
  f.Size = size;
  f.Italic = italic;
  return f;
}

const TFontSpec LegendFont = font(8);
const TFontSpec CaptionFont = font(7);

constexpr double FrameWidth = 2;
constexpr double HeaderHeight = 18;
constexpr double LegendHeight = 16;
constexpr double LegendLineWidth = FieldPenWidth;  // as thick as the coloured lines on the screen
constexpr double ScaleWidth = 160, ScaleHeight = 16;
constexpr double NoteHeight = 32;  // two lines of the legend's type
constexpr double TitleBlockWidth = mm(185), TitleBlockHeight = mm(15);

// Left, Top, Width and Height of any object, as the page scripts set them: moving a line by
// its Left or Top keeps its length, Width and Height set the length from its start.
class TObjectRef {
public:
  TObjectRef(TReport& r, const char* name) : FObject(r.findObject(QString::fromLatin1(name)))
  {
    SONVELA_ASSERT(FObject != nullptr);
  }
  explicit TObjectRef(TReportObject& object) : FObject(&object) {}

  double Left() const { return line() ? line()->From.x() : rect().left(); }
  double Top() const { return line() ? line()->From.y() : rect().top(); }
  double Width() const { return line() ? line()->To.x() - line()->From.x() : rect().width(); }
  double Height() const { return line() ? line()->To.y() - line()->From.y() : rect().height(); }

  void SetLeft(double v) { move(QPointF(v - Left(), 0)); }
  void SetTop(double v) { move(QPointF(0, v - Top())); }
  void SetWidth(double v)
  {
    if (TLine* l = line())
      l->To.setX(l->From.x() + v);
    else
      rect().setWidth(v);
  }
  void SetHeight(double v)
  {
    if (TLine* l = line())
      l->To.setY(l->From.y() + v);
    else
      rect().setHeight(v);
  }

private:
  TLine* line() const { return std::get_if<TLine>(FObject); }
  QRectF& rect() const
  {
    if (auto* m = std::get_if<TMemo>(FObject)) return m->Rect;
    if (auto* p = std::get_if<TPicture>(FObject)) return p->Rect;
    return std::get<TRectangle>(*FObject).Rect;
  }
  void move(QPointF d)
  {
    if (TLine* l = line()) {
      l->From += d;
      l->To += d;
    } else {
      rect().translate(d);
    }
  }

  TReportObject* FObject;
};

TMemo memo(const char* name, QRectF r, const QString& text, const TFontSpec& f, THAlign h = THAlign::Left,
           TVAlign v = TVAlign::Center)
{
  TMemo m;
  m.Name = QString::fromLatin1(name);
  m.Rect = r;
  m.Text = text;
  m.Font = f;
  m.HAlign = h;
  m.VAlign = v;
  return m;
}

TMemo cell(const QString& name, QRectF r, const QString& text, const TFontSpec& f = CaptionFont)
{
  TMemo m;
  m.Name = name;
  m.Rect = r;
  m.Text = text;
  m.Font = f;
  m.HAlign = THAlign::Center;
  m.VAlign = TVAlign::Center;
  m.Frame = FrameAll;
  m.FrameWidth = 0.75;
  m.Padding = 1.5;
  return m;
}

TLine line(const char* name, QPointF from, QPointF to, double width = FrameWidth, QColor color = Qt::black)
{
  return TLine{QString::fromLatin1(name), from, to, width, color, true};
}

QColor qtColor(TColor c)
{
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A memo as wide as its one line of text.
TMemo legendMemo(const char* name, const char* text)
{
  TMemo m = memo(name, {}, qs(text), LegendFont);
  m.WordWrap = false;
  const TTextLayout natural = layoutText(plainRuns(m.Text), m.Font, 1e9, false);
  m.Rect = QRectF(0, 0, natural.Width + 2 * m.Padding + 1, LegendHeight);
  return m;
}

// The legend of the seat indicator the editor shows, in the places of the first reflections'
// colours: the title where blue was, then the good, fair and poor ranges, and the fuchsia of
// the points the direct sound does not reach.
void applySeatLegend(TReport& r)
{
  const TSeatLayer& layer = seatLayer();
  const std::vector<TLegendEntry> legend = SeatLegend(layer.View, layer.Hall()->HallType, layer.Band);
  const std::pair<const char*, const char*> places[] = {{"BlueLine", "BlueLegend"},
                                                        {"GreenLine", "GreenLegend"},
                                                        {"YellowLine", "YellowLegend"},
                                                        {"RedLine", "RedLegend"},
                                                        {"FuchsiaLine", "FuchsiaLegend"}};
  for (std::size_t i = 0; i < std::size(places) && i < legend.size(); ++i) {
    if (auto* l = std::get_if<TLine>(r.findObject(QString::fromLatin1(places[i].first)))) {
      l->Color = qtColor(legend[i].Color);
      l->Visible = i > 0;
    }
    if (auto* m = std::get_if<TMemo>(r.findObject(QString::fromLatin1(places[i].second)))) {
      m->Text = QString::fromStdString(legend[i].Text);
      if (i == 0) m->Font.Bold = true;
      const TTextLayout natural = layoutText(plainRuns(m->Text), m->Font, 1e9, false);
      m->Rect.setWidth(natural.Width + 2 * m->Padding + 1);
    }
  }
}

// Everything the two sheets share, at their places on A4 where the page scripts leave them.
void addCommonObjects(TBand& page, const char* fuchsiaText, double legendLineLength)
{
  TMemo header = memo("MemoPageHeader", {}, qs(s::PageHeader), font(8, true), THAlign::Right);
  page.add(header);

  TPicture map;
  map.Name = QStringLiteral("Map");
  page.add(map);

  TMemo scale = memo("ScaleMemo", QRectF(0, 0, ScaleWidth, ScaleHeight), qs(s::ScaleMemo), font(9), THAlign::Right);
  scale.Padding = 1;
  page.add(scale);

  // Legend: the colours of the reflection results, a line and its text for each.
  struct TEntry {
    const char *Line, *Legend, *Text;
    TFieldClass Class;
  };
  const TEntry legend[5] = {{"BlueLine", "BlueLegend", s::LegendBlue, TFieldClass::DirectZone},
                            {"GreenLine", "GreenLegend", s::LegendGreen, TFieldClass::Good},
                            {"FuchsiaLine", "FuchsiaLegend", fuchsiaText, TFieldClass::Obstructed},
                            {"YellowLine", "YellowLegend", s::LegendYellow, TFieldClass::Fair},
                            {"RedLine", "RedLegend", s::LegendRed, TFieldClass::Late}};
  for (const TEntry& e : legend) {
    page.add(line(e.Line, {0, 0}, {legendLineLength, 0}, LegendLineWidth, qtColor(FieldClassColor(e.Class))));
    page.add(legendMemo(e.Legend, e.Text));
  }

  // The two notes are long: on narrow paper smaller type rather than a line cut off.
  for (const auto& [name, text] : {std::pair{"AbbrLegend", s::AbbrLegend}, std::pair{"AproxLegend", s::AproxField}}) {
    TMemo note = memo(name, QRectF(0, 0, 0, NoteHeight), qs(text), LegendFont, THAlign::Left, TVAlign::Top);
    note.ShrinkToFit = true;
    page.add(note);
  }

  // Title block, its lower right corner at the origin until the script moves it to the
  // frame's corner: two rows of empty cells over the captions, the object's name, the sheet.
  namespace c = str::check;
  const double columns[6] = {mm(7), mm(10), mm(10), mm(10), mm(15), mm(10)};
  const double x0 = -TitleBlockWidth, y0 = -TitleBlockHeight;
  double x = x0;
  for (int col = 0; col < 6; ++col) {
    for (int row = 0; row < 3; ++row)
      page.add(cell(QStringLiteral("Title%1_%2").arg(row + 1).arg(col + 1), QRectF(x, y0 + row * mm(5), columns[col], mm(5)),
                    row == 2 ? qs(c::TitleCaptions[col]) : QString()));
    x += columns[col];
  }
  const double nameWidth = -mm(10) - x;
  TMemo name = cell(QStringLiteral("TitleObjectname"), QRectF(x, y0, nameWidth, TitleBlockHeight),
                    qs(s::ObjectnameField), font(11));
  name.ShrinkToFit = true;
  page.add(name);
  x += nameWidth;
  page.add(cell(QStringLiteral("TitleSheet"), QRectF(x, y0, mm(10), mm(7)), qs(c::TitleSheet)));
  page.add(cell(QStringLiteral("TitlePage"), QRectF(x, y0 + mm(7), mm(10), mm(8)), qs(c::PageField), font(10)));
  page.add(line("TitleTopLine", {x0, y0}, {0, y0}));
  page.add(line("TitleLeftLine", {x0, y0}, {x0, 0}));
}

// Lengths of the three side strips, from the sheet's lower edge when it is portrait.
constexpr double StripLengths[3] = {mm(25), mm(35), mm(25)};
constexpr double StripCaption = mm(5), StripField = mm(7);

// Steps 4 to 9 of both page scripts: scale, legend and notes under the map.
void placeLegend(TReport& r, double blueLeft, double yellowLeft)
{
  const auto o = [&r](const char* name) { return TObjectRef(r, name); };
  TObjectRef map = o("Map");
  TObjectRef scale = o("ScaleMemo");
  scale.SetLeft(map.Left() + map.Width() - scale.Width());
  scale.SetTop(map.Top() + map.Height() + 6);

  TObjectRef blue = o("BlueLegend"), blueLine = o("BlueLine");
  blue.SetLeft(map.Left() + blueLeft);
  blue.SetTop(scale.Top() + scale.Height() + 6);
  blueLine.SetLeft(map.Left() + 8);
  blueLine.SetTop(blue.Top() + 8);

  TObjectRef green = o("GreenLegend"), greenLine = o("GreenLine");
  green.SetLeft(blue.Left());
  green.SetTop(blue.Top() + 20);
  greenLine.SetLeft(blueLine.Left());
  greenLine.SetTop(green.Top() + 8);
  TObjectRef fuchsia = o("FuchsiaLegend"), fuchsiaLine = o("FuchsiaLine");
  fuchsia.SetLeft(blue.Left());
  fuchsia.SetTop(green.Top() + 20);
  fuchsiaLine.SetLeft(blueLine.Left());
  fuchsiaLine.SetTop(fuchsia.Top() + 8);

  TObjectRef yellow = o("YellowLegend"), yellowLine = o("YellowLine");
  yellow.SetLeft(map.Left() + yellowLeft);
  yellow.SetTop(blue.Top());
  yellowLine.SetLeft(map.Left() + 322);
  yellowLine.SetTop(yellow.Top() + 8);
  TObjectRef red = o("RedLegend"), redLine = o("RedLine");
  red.SetLeft(yellow.Left());
  red.SetTop(yellow.Top() + 20);
  redLine.SetLeft(yellowLine.Left());
  redLine.SetTop(red.Top() + 8);

  TObjectRef abbr = o("AbbrLegend");
  abbr.SetLeft(map.Left() + 8);
  abbr.SetTop(fuchsia.Top() + 20);
  abbr.SetWidth(map.Width() - 16);
  TObjectRef aprox = o("AproxLegend");
  aprox.SetLeft(map.Left() + 8);
  aprox.SetTop(abbr.Top() + 32);
  aprox.SetWidth(map.Width() - 16);
}

// What keeps to the frame on any paper: the header along its top line, the title block in
// its lower right corner. Moves are relative, so running the script again changes nothing.
void keepToFrame(TReport& r)
{
  TObjectRef top(r, "TopLine"), right(r, "RightLine"), bottom(r, "BottomLine");
  TObjectRef header(r, "MemoPageHeader");
  header.SetLeft(top.Left() + 1);
  header.SetTop(top.Top() + 1);
  header.SetWidth(top.Width() - mm(2));
  header.SetHeight(HeaderHeight - 2);

  TObjectRef page(r, "TitlePage");
  const QPointF shift(right.Left() - (page.Left() + page.Width()), bottom.Top() - (page.Top() + page.Height()));
  for (TBand& band : r.Bands)
    for (TReportObject& object : band.Objects)
      if (objectName(object).startsWith(QLatin1String("Title"))) {
        TObjectRef o(object);
        o.SetLeft(o.Left() + shift.x());
        o.SetTop(o.Top() + shift.y());
      }
}

void landscapeScript(TReport& r)
{
  const double w = r.PageSize.width(), h = r.PageSize.height();
  r.DataArea = QRectF(QPointF(0, 0), r.PageSize);
  const auto o = [&r](const char* name) { return TObjectRef(r, name); };
  o("TopLine").SetWidth(w - 35);
  o("BottomLine").SetWidth(w - 35);
  o("BottomLine").SetTop(h - 16);
  o("LeftLine").SetHeight(h - 88);
  o("RightLine").SetHeight(h - 88);
  o("RightLine").SetLeft(w - 16);
  TObjectRef map = o("Map");
  map.SetLeft(52);
  map.SetTop(105);
  map.SetWidth(w - 105);
  map.SetHeight(h - 335);
  placeLegend(r, 88, 404);
  keepToFrame(r);
}

void portraitScript(TReport& r)
{
  const double w = r.PageSize.width(), h = r.PageSize.height();
  r.DataArea = QRectF(QPointF(0, 0), r.PageSize);
  const auto o = [&r](const char* name) { return TObjectRef(r, name); };
  o("LeftLine").SetHeight(h - 35);
  o("RightLine").SetHeight(h - 35);
  o("RightLine").SetLeft(w - 17);
  o("TopLine").SetWidth(w - 88);
  o("BottomLine").SetWidth(w - 88);
  o("BottomLine").SetTop(h - 16);
  TObjectRef map = o("Map");
  map.SetLeft(105);
  map.SetTop(60);
  map.SetWidth(w - 157);
  map.SetHeight(h - 300);
  placeLegend(r, 44, 366);
  keepToFrame(r);

  // The side strips end at the frame's lower edge, whatever the paper's height.
  TObjectRef last(r, "SideField3");
  const double shift = o("BottomLine").Top() - (last.Top() + last.Height());
  for (const char* name : {"SideCaption1", "SideField1", "SideCaption2", "SideField2", "SideCaption3", "SideField3"}) {
    TObjectRef strip = o(name);
    strip.SetTop(strip.Top() + shift);
  }
}

TReport geometryTemplate(const char* name, QSizeF page, void (*script)(TReport&))
{
  TReport r;
  r.Name = QString::fromLatin1(name);
  r.PageSize = page;
  r.PageScript = script;
  TBand b;
  b.Name = QStringLiteral("Page1");
  b.Kind = TBandKind::Overlay;
  r.Bands.push_back(std::move(b));
  return r;
}

} // namespace

TReport makeGeometryLandscapeTemplate()
{
  TReport r = geometryTemplate("frGeometryLandScape", A4Landscape, landscapeScript);
  TBand& page = r.Bands.front();
  // The frame, its inner corner at (19, 72): the wide binding edge is at the top.
  const double left = 19, top = 72;
  page.add(line("TopLine", {left, top}, {left, top}));
  page.add(line("BottomLine", {left, top}, {left, top}));
  page.add(line("LeftLine", {left, top}, {left, top}));
  page.add(line("RightLine", {left, top}, {left, top}));
  addCommonObjects(page, s::LegendFuchsiaLandscape, 72);

  // The side strips lie along the binding edge, read from the left.
  const char* captions[3] = {str::check::SideCaptions[2], str::check::SideCaptions[1], str::check::SideCaptions[0]};
  double x = left;
  for (int i = 0; i < 3; ++i) {
    const QString n = QString::number(i + 1);
    const double length = StripLengths[2 - i];
    page.add(cell(QStringLiteral("SideCaption") + n, QRectF(x, top - StripCaption - StripField, length, StripCaption),
                  qs(captions[i])));
    page.add(cell(QStringLiteral("SideField") + n, QRectF(x, top - StripField, length, StripField), {}));
    x += length;
  }
  landscapeScript(r);
  return r;
}

TReport makeGeometryPortraitTemplate()
{
  TReport r = geometryTemplate("frGeometryPortrait", A4Portrait, portraitScript);
  TBand& page = r.Bands.front();
  // The frame, its inner corner at (71, 19): the wide binding edge is at the left.
  const double left = 71, top = 19;
  page.add(line("TopLine", {left, top}, {left, top}));
  page.add(line("BottomLine", {left, top}, {left, top}));
  page.add(line("LeftLine", {left, top}, {left, top}));
  page.add(line("RightLine", {left, top}, {left, top}));
  addCommonObjects(page, s::LegendFuchsiaPortrait, 28);

  // The side strips at the lower left outside the frame, captions reading upwards.
  double y = 0;
  for (int i = 0; i < 3; ++i) {
    const QString n = QString::number(i + 1);
    TMemo caption = cell(QStringLiteral("SideCaption") + n,
                         QRectF(left - StripCaption - StripField, y, StripCaption, StripLengths[i]),
                         qs(str::check::SideCaptions[i]));
    caption.Rotation = 90;
    page.add(caption);
    page.add(cell(QStringLiteral("SideField") + n, QRectF(left - StripField, y, StripField, StripLengths[i]), {}));
    y += StripLengths[i];
  }
  portraitScript(r);
  return r;
}

bool geometryIsPortrait(const TConstruction& section)
{
  return section.FParametrs.FRegionHeight > section.FParametrs.FRegionWidth;
}

QString geometryTitle(const TConstruction& section)
{
  return qs(s::PreviewTitle).arg(QString::fromStdString(section.FName)).trimmed();
}

TDrawingFit sheetFit(const TConstruction& section, QSizeF mapBox, const std::string& decimalSeparator)
{
  const double unit = UnitsPerInch / MapPixelsPerInch;  // report units per canvas pixel
  TQtCanvas metrics(nullptr, MapPixelsPerInch);
  // Measuring brings the markers' labels up to date, as painting them would; nothing else
  // of the section changes.
  return FitDrawing(const_cast<TConstruction&>(section), metrics, MapPixelsPerInch, section.FParametrs.FScale,
                    std::floor(mapBox.width() / unit), std::floor(mapBox.height() / unit), decimalSeparator);
}

std::int32_t sheetScale(const TConstruction& section, QSizeF mapBox) { return sheetFit(section, mapBox).Scale; }

QSizeF sheetMapBox(const TConstruction& section)
{
  TReport r = geometryIsPortrait(section) ? makeGeometryPortraitTemplate() : makeGeometryLandscapeTemplate();
  return std::get<TPicture>(*r.findObject(QStringLiteral("Map"))).Rect.size();
}

QString sheetScaleNotice(const TConstruction& section, const TDrawingFit& fit)
{
  if (!fit.Fits) return qs(s::DoesNotFit).arg(fit.Scale);
  const std::int32_t own = section.FParametrs.FScale;
  if (own > 0 && fit.Scale != own) return qs(s::ScaleChanged).arg(own).arg(fit.Scale);
  return {};
}

// --- the report module's runs --------------------------------------------------------

template <class F>
auto TReportModule::withGeometry(const TConstruction& section, TPicture::TDraw map, F&& f)
{
  TReport& report = geometryIsPortrait(section) ? frGeometryPortrait : frGeometryLandScape;
  // The run's project, section and drawing end with it, also when it ends in an error.
  struct TReset {
    TReportModule& M;
    TReport& R;
    ~TReset()
    {
      M.FRoom = nullptr;
      M.FGeometrySection = nullptr;
      M.FGeometryReport = nullptr;
      M.FFit.reset();
      if (auto* picture = std::get_if<TPicture>(R.findObject(QStringLiteral("Map")))) picture->Draw = nullptr;
    }
  } reset{*this, report};
  SONVELA_ASSERT(FRoom);
  // A seat indicator shown in the editor prints with its own legend, on a copy of the sheet.
  std::optional<TReport> seats;
  TReport* sheet = &report;
  if (seatLayer().Shows()) {
    seats.emplace(report);
    applySeatLegend(*seats);
    sheet = &*seats;
  }
  FGeometrySection = &section;
  FGeometryReport = sheet;
  if (auto* picture = std::get_if<TPicture>(sheet->findObject(QStringLiteral("Map")))) picture->Draw = std::move(map);
  return f(*sheet);
}

TPreparedReport TReportModule::prepareSheet(TReport& r, const TConstruction& section)
{
  // A new paper is a new box for the map: the fit is found again.
  FFit.reset();
  TPreparedReport p = prepareReport(r);
  // The preview says it when the sheet cannot keep the section's own scale.
  if (std::get_if<TPicture>(r.findObject(QStringLiteral("Map")))) p.setNotice(sheetScaleNotice(section, geometryFit()));
  return p;
}

TPreparedReport TReportModule::PrepareGeometryReport(const TConstruction& section, TPicture::TDraw map,
                                                      QSizeF pageSize)
{
  return withGeometry(section, std::move(map), [&](TReport& r) {
    r.PageSize = pageSize.isEmpty() ? (r.Name == frGeometryPortrait.Name ? A4Portrait : A4Landscape) : pageSize;
    return prepareSheet(r, section);
  });
}

void TReportModule::RunGeometryReport(QWidget* parent, const TConstruction& section, TPicture::TDraw map)
{
  const QString title = geometryTitle(section);
  withGeometry(section, std::move(map), [&](TReport& r) {
    showReportPreview(
        parent, title,
        [&](QSizeF pageSize) {
          r.PageSize = pageSize;
          return prepareSheet(r, section);
        },
        r.Name == frGeometryPortrait.Name ? QPageLayout::Portrait : QPageLayout::Landscape);
  });
}

void TReportModule::frGeometryLandScapeGetValue(const QString& name, QString& value) const
{
  if (FRoom == nullptr || FGeometrySection == nullptr) return;
  const TConstruction& section = *FGeometrySection;
  if (name == QLatin1String("FileName")) {
    value = QFileInfo(QString::fromStdString(FRoom->FFileName)).fileName();
  } else if (name == QLatin1String("Objectname")) {
    value = QString::fromStdString(FRoom->FName);
  } else if (name == QLatin1String("Sechenname")) {
    value = QString::fromStdString(section.FName);
  } else if (name == QLatin1String("Scale")) {
    value = QString::number(geometryFit().Scale);
  } else if (name == QLatin1String("Aprox")) {
    value = section.FReflectorsLargeEnough ? QStringLiteral(" ") : qs(s::Aprox);
    // The sheet itself says when it is not at the section's own scale, not the preview alone.
    const QString notice = sheetScaleNotice(section, geometryFit());
    if (!notice.isEmpty()) value = value.trimmed().isEmpty() ? notice + '.' : notice + QStringLiteral(". ") + value;
  }
}

TDrawingFit TReportModule::geometryFit() const
{
  QSizeF box;
  if (FGeometryReport)
    if (const auto* map = std::get_if<TPicture>(FGeometryReport->findObject(QStringLiteral("Map")))) box = map->Rect.size();
  // One fit for the variables of one preparation: finding it draws the section at each scale tried.
  if (!FFit || FFit->first != box) FFit.emplace(box, sheetFit(*FGeometrySection, box, decimalSeparator()));
  return FFit->second;
}

} // namespace sonvela::report
