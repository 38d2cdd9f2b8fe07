// The band report engine: preparation of a template into pages, and painting of a page.
#include "report/engine.h"

#include "core/binary.h"
#include "core/errors.h"
#include "report/pagination.h"
#include "report/strings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QBuffer>
#include <QFile>
#include <map>

namespace sonvela::report {

namespace {

// Stand-ins for the page fields until the page is painted.
constexpr char16_t PageNumberMark = u'\uE000';
// Private-use code points, so filled text is unlikely to contain them by chance. They wait in the
// runs until painting, when the total page count is known.
constexpr char16_t TotalPagesMark = u'\uE001';

// Pens on the edge of the data area stay whole.
constexpr double ClipSlack = 2;

// The page index is 0-based and the printed number is 1-based: page 0 of 3 reads "1" and "3".
QString fillPageMarks(QString text, int page, int total)
{
  text.replace(QChar(PageNumberMark), QString::number(page + 1));
  text.replace(QChar(TotalPagesMark), QString::number(total));
  return text;
}

TRichText fillPageMarks(TRichText runs, int page, int total)
{
  for (TTextRun& r : runs) r.Text = fillPageMarks(r.Text, page, total);
  return runs;
}

// The rectangle the text of a memo is laid out in, before rotation.
QRectF textBox(const TMemo& m)
{
  // A memo turned by 90 degrees lays its text out along the rectangle's height, so the two sides
  // are swapped. Padding is taken off every edge.
  const QSizeF size = m.Rotation == 90 ? QSizeF(m.Rect.height(), m.Rect.width()) : m.Rect.size();
  return QRectF(m.Padding, m.Padding, size.width() - 2 * m.Padding, size.height() - 2 * m.Padding);
}

TTextLayout memoLayout(const TMemo& m, const TRichText& runs)
{
  return layoutText(runs, m.Font, textBox(m).width(), m.WordWrap, m.Rich);
}

// A line moves both of its end points; every other object type moves its Rect.
void translateObject(TReportObject& o, QPointF d)
{
  std::visit(
      [d](auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, TLine>) {
          x.From += d;
          x.To += d;
        } else {
          x.Rect.translate(d);
        }
      },
      o);
}

// The box of a line is widened on every side by its pen width, and normalized so that it works
// whichever way the line runs.
QRectF bounds(const TReportObject& o)
{
  return std::visit(
      [](const auto& x) -> QRectF {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, TLine>)
          return QRectF(x.From, x.To).normalized().adjusted(-x.Width, -x.Width, x.Width, x.Width);
        else
          return x.Rect;
      },
      o);
}

bool isVisible(const TReportObject& o)
{
  return std::visit([](const auto& x) { return x.Visible; }, o);
}

// One print of a band: its objects in band coordinates, with the height after growth.
struct TBandPrint {
  QString Band;
  std::vector<TPreparedObject> Objects;  // band coordinates
  double Height = 0;
};

// A line's top is its higher end point, without the pen width that bounds() adds. Lines therefore
// sort and move by their geometry alone.
double topOf(const TReportObject& o)
{
  if (const auto* l = std::get_if<TLine>(&o)) return std::min(l->From.y(), l->To.y());
  return bounds(o).top();
}

double neededHeight(const TMemo& m, const TRichText& runs)
{
  // The padding sits above and below the text, so it is added twice.
  return memoLayout(m, runs).Height + 2 * m.Padding;
}

// Shrinks in 0.5 pt steps until the text fits both the width and the height of the box with no
// word broken. It stops at 5 pt even if the text still does not fit. A font that starts at 5 pt or
// smaller is left unchanged.
void shrinkToFit(TMemo& m, const TRichText& runs)
{
  constexpr double MinSize = 5;
  while (m.Font.Size > MinSize) {
    const TTextLayout layout = memoLayout(m, runs);
    if (layout.Height <= textBox(m).height() && layout.Width <= textBox(m).width() && !layout.BrokenWords) break;
    m.Font.Size = std::max(MinSize, m.Font.Size - 0.5);
  }
}

TBandPrint printBand(const TReport& report, const TBand& band)
{
  constexpr double Eps = 0.01;
  // Each field lookup goes through the report's OnGetValue callback.
  const auto value = [&report](const QString& name) { return report.variable(name); };
  TBandPrint print{band.Name, {}, band.Height};
  std::vector<double> growth;
  for (const TReportObject& object : band.Objects) {
    if (!isVisible(object)) continue;
    // A copy of the template object, so growth and moves never change the template itself.
    TPreparedObject prepared{object, {}, {}};
    double g = 0;
    if (auto* memo = std::get_if<TMemo>(&prepared.Object)) {
      if (memo->Rich) {
        // Markup is parsed before fields are filled, so a value that contains "_{" or "^{" prints
        // literally and is not read as a subscript.
        prepared.Runs = parseRichMarkup(memo->Text);
        for (TTextRun& r : prepared.Runs) r.Text = fillFields(r.Text, value);
      } else {
        prepared.Runs = plainRuns(fillFields(memo->Text, value));
      }
      // Shrinking comes first: a memo that both shrinks and stretches grows only by what the
      // smallest font still needs.
      if (memo->ShrinkToFit) shrinkToFit(*memo, prepared.Runs);
      // Rotated memos never stretch, and growth is never negative, so a memo never gets shorter
      // than its template.
      if (memo->Stretch && memo->Rotation == 0)
        g = std::max(0.0, neededHeight(*memo, prepared.Runs) - memo->Rect.height());
    }
    print.Objects.push_back(std::move(prepared));
    // growth has one entry per element of print.Objects, in the same order.
    growth.push_back(g);
  }

  // An object moves down by the growth of every stretching memo that ends above it, and by
  // what moved those memos; the band grows by the largest such move.
  const std::size_t n = print.Objects.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // A stable sort, so objects with the same top keep the order they have in the band.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return topOf(print.Objects[a].Object) < topOf(print.Objects[b].Object);
  });
  std::vector<double> shift(n, 0);
  std::vector<std::size_t> stretched;  // memos that grew, in order of their tops
  double bandGrowth = 0;
  for (std::size_t i : order) {
    TPreparedObject& o = print.Objects[i];
    const auto* memo = std::get_if<TMemo>(&o.Object);
    if (memo && memo->StretchToBand) {  // spans the band: grows it, never moves
      bandGrowth = std::max(bandGrowth, growth[i]);
      continue;
    }
    const double top = topOf(o.Object);
    for (std::size_t j : stretched)
      if (bounds(print.Objects[j].Object).bottom() <= top + Eps) shift[i] = std::max(shift[i], shift[j] + growth[j]);
    bandGrowth = std::max(bandGrowth, shift[i] + growth[i]);
    if (growth[i] > 0) stretched.push_back(i);
  }
  // Moves are applied only after every shift is known, because the test above needs the unmoved
  // positions.
  for (std::size_t i = 0; i < n; ++i) {
    TPreparedObject& o = print.Objects[i];
    auto* memo = std::get_if<TMemo>(&o.Object);
    if (memo && memo->StretchToBand) {
      // Stretch-to-band memos keep their place and take on the whole growth of the band, so the
      // cells of a row stay the same height.
      memo->Rect.setHeight(memo->Rect.height() + bandGrowth);
      continue;
    }
    translateObject(o.Object, QPointF(0, shift[i]));
    if (memo) memo->Rect.setHeight(memo->Rect.height() + growth[i]);
  }
  print.Height += bandGrowth;
  return print;
}

// Takes the print by value and moves its objects into the page. Each object goes from band to page
// coordinates and gets the clip of where it was placed.
void placeBand(TPreparedPage& page, TBandPrint print, QPointF at, const QRectF& clip)
{
  for (TPreparedObject& o : print.Objects) {
    translateObject(o.Object, at);
    o.Clip = clip;
    page.Objects.push_back(std::move(o));
  }
  page.Bands.push_back(print.Band);
}

void drawFrame(QPainter& p, const QRectF& r, unsigned sides, double width)
{
  if (sides == FrameNone) return;
  // Square caps make the frame's sides meet fully at the corners.
  p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
  if (sides & FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
  if (sides & FrameTop) p.drawLine(r.topLeft(), r.topRight());
  if (sides & FrameRight) p.drawLine(r.topRight(), r.bottomRight());
  if (sides & FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintMemo(QPainter& p, const TMemo& m, const TRichText& runs)
{
  drawFrame(p, m.Rect, m.Frame, m.FrameWidth);
  p.save();
  // A form field keeps even text that cannot shrink enough inside its box.
  if (m.ShrinkToFit) p.setClipRect(m.Rect, Qt::IntersectClip);
  p.setPen(Qt::black);
  if (m.Rotation == 90) {
    // Turning by -90 degrees about the lower left corner makes the text read upwards. The swapped
    // textBox then matches the turned axes.
    p.translate(m.Rect.bottomLeft());
    p.rotate(-90);
  } else {
    p.translate(m.Rect.topLeft());
  }
  paintTextLayout(p, memoLayout(m, runs), m.Font, textBox(m), m.HAlign, m.VAlign);
  p.restore();
}

void paintObject(QPainter& p, const TPreparedObject& o, int page, int total)
{
  if (const auto* m = std::get_if<TMemo>(&o.Object)) {
    // Page marks are filled only now, when the page index and the total page count are known.
    paintMemo(p, *m, fillPageMarks(o.Runs, page, total));
  } else if (const auto* l = std::get_if<TLine>(&o.Object)) {
    p.setPen(QPen(l->Color, l->Width, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(l->From, l->To);
  } else if (const auto* r = std::get_if<TRectangle>(&o.Object)) {
    // A zero or negative width draws the fill without any outline.
    p.setPen(r->Width > 0 ? QPen(r->Color, r->Width) : QPen(Qt::NoPen));
    p.setBrush(r->Fill);
    p.drawRect(r->Rect);
    // The brush is reset, so later shapes painted on this painter are not filled.
    p.setBrush(Qt::NoBrush);
  } else if (const auto* pic = std::get_if<TPicture>(&o.Object)) {
    if (pic->Draw) {
      p.save();
      // The picture is clipped to its rectangle; its frame is drawn after the restore, so the
      // frame is never clipped.
      p.setClipRect(pic->Rect, Qt::IntersectClip);
      p.setPen(Qt::black);
      pic->Draw(p, pic->Rect);
      p.restore();
    }
    drawFrame(p, pic->Rect, pic->Frame, pic->FrameWidth);
  }
}

} // namespace

const QString& objectName(const TReportObject& o)
{
  return std::visit([](const auto& x) -> const QString& { return x.Name; }, o);
}

// Returns a reference into Objects; a later add may reallocate the vector and invalidate it.
TMemo& TBand::add(TMemo m) { return std::get<TMemo>(Objects.emplace_back(std::move(m))); }
TLine& TBand::add(TLine l) { return std::get<TLine>(Objects.emplace_back(std::move(l))); }
TRectangle& TBand::add(TRectangle r) { return std::get<TRectangle>(Objects.emplace_back(std::move(r))); }
TPicture& TBand::add(TPicture p) { return std::get<TPicture>(Objects.emplace_back(std::move(p))); }

TBand* TReport::findBand(const QString& name)
{
  for (TBand& b : Bands)
    if (b.Name == name) return &b;
  return nullptr;
}

// Searches the bands in order and returns the first object with the name, or nullptr.
TReportObject* TReport::findObject(const QString& name)
{
  for (TBand& b : Bands)
    for (TReportObject& o : b.Objects)
      if (objectName(o) == name) return &o;
  return nullptr;
}

QString TReport::variable(const QString& name) const
{
  QString value;
  // Without a callback, or for a name the callback leaves alone, the value is empty.
  if (OnGetValue) OnGetValue(name, value);
  return value;
}

QString fillFields(const QString& text, const std::function<QString(const QString&)>& value)
{
  // Names are made of ASCII letters, digits, '_' and '#'. A bracket that does not fit this pattern
  // is copied unchanged.
  static const QRegularExpression field(QStringLiteral(R"(\[([A-Za-z0-9_#]+)\])"));
  QString out;
  qsizetype last = 0;
  for (auto it = field.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(text).mid(last, m.capturedStart() - last);
    const QString name = m.captured(1);
    // "[PAGE#] / [TOTALPAGES#]" becomes the two marks; "[Scale]" becomes value("Scale").
    if (name == PageNumberField)
      out += QChar(PageNumberMark);
    else if (name == TotalPagesField)
      out += QChar(TotalPagesMark);
    else
      out += value(name);
    last = m.capturedEnd();
  }
  out += QStringView(text).mid(last);
  return out;
}

TPreparedReport::TPreparedReport(QSizeF pageSize, std::vector<TPreparedPage> pages)
    : FPageSize(pageSize), FPages(std::move(pages))
{
}

void TPreparedReport::paintPage(int n, QPainter& p) const
{
  const QPaintDevice* device = p.device();
  // Scales report units to the device's logical resolution; when the painter has no device, the
  // scale is 1.
  paintPage(n, p, device ? device->logicalDpiX() / UnitsPerInch : 1.0);
}

void TPreparedReport::paintPage(int n, QPainter& p, double scale) const
{
  const TPreparedPage& pg = page(n);
  p.save();
  p.scale(scale, scale);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  for (const TPreparedObject& o : pg.Objects) {
    // A null clip means no clipping. Clipping is set only for an object that actually reaches
    // outside its area.
    const bool clip = !o.Clip.isNull() && !o.Clip.contains(bounds(o.Object));
    if (clip) {
      p.save();
      p.setClipRect(o.Clip, Qt::IntersectClip);
    }
    paintObject(p, o, n, pageCount());
    if (clip) p.restore();
  }
  p.restore();
}

std::vector<QString> TPreparedReport::pageTexts(int n) const
{
  std::vector<QString> texts;
  for (const TPreparedObject& o : page(n).Objects)
    if (std::holds_alternative<TMemo>(o.Object)) texts.push_back(fillPageMarks(runsText(o.Runs), n, pageCount()));
  return texts;
}

std::vector<TPreparedReport::TTextHit> TPreparedReport::findText(const QString& text) const
{
  std::vector<TTextHit> hits;
  const QString wanted = text.simplified();
  // simplified() folds line breaks and runs of spaces into one space, so a phrase split across
  // memo lines still matches. A blank query finds nothing.
  if (wanted.isEmpty()) return hits;
  for (int n = 0; n < pageCount(); ++n)
    for (const TPreparedObject& o : page(n).Objects)
      if (const auto* m = std::get_if<TMemo>(&o.Object)) {
        // Lines of a memo read as one text, as a reader sees them.
        const QString memoText = fillPageMarks(runsText(o.Runs), n, pageCount()).simplified();
        if (memoText.contains(wanted, Qt::CaseInsensitive)) hits.push_back({n, m->Rect});
      }
  return hits;
}

std::vector<QString> TPreparedReport::overflowingMemos() const
{
  constexpr double Slack = 0.5;
  std::vector<QString> names;
  for (int n = 0; n < pageCount(); ++n)
    for (const TPreparedObject& o : page(n).Objects) {
      const auto* m = std::get_if<TMemo>(&o.Object);
      if (!m) continue;
      const TTextLayout layout = memoLayout(*m, fillPageMarks(o.Runs, n, pageCount()));
      const QRectF box = textBox(*m);
      // Half a unit of tolerance is allowed. A memo that lies outside its clip area is reported as
      // well, even if its text fits its box.
      if (layout.Height > box.height() + Slack || layout.Width > box.width() + Slack
          || (!o.Clip.isNull() && !o.Clip.adjusted(-Slack, -Slack, Slack, Slack).contains(m->Rect)))
        names.push_back(m->Name);
    }
  return names;
}

TPreparedReport prepareReport(TReport& report)
{
  // The script runs first, so the sizes, positions and visibility it sets apply to this
  // preparation.
  if (report.PageScript) report.PageScript(report);

  std::vector<TBandPrint> prints;
  std::vector<TFlowItem> flow;
  std::map<QString, int> lastPrint;  // band name -> its latest item in the flow
  for (const TBand& band : report.Bands) {
    if (!band.Visible || band.Kind == TBandKind::Overlay) continue;
    // A data band prints RecordCount times, and a negative count prints nothing; other flowing
    // bands print once.
    const int count = band.Kind == TBandKind::MasterData ? std::max(0, band.RecordCount) : 1;
    for (int record = 0; record < count; ++record) {
      // Called before every print, so OnGetValue can answer for the current record.
      if (report.OnBeginBand) report.OnBeginBand(band);
      prints.push_back(printBand(report, band));
      // Index of the latest print of the named header band so far, or -1 if it has none yet or it
      // has not printed.
      const auto header = band.RepeatHeader.isEmpty() ? lastPrint.end() : lastPrint.find(band.RepeatHeader);
      flow.push_back({prints.back().Height, band.KeepWithNext, header == lastPrint.end() ? -1 : header->second});
      lastPrint[band.Name] = static_cast<int>(flow.size()) - 1;
    }
  }

  const QRectF area = report.DataArea;
  const QRectF pageRect(QPointF(0, 0), report.PageSize);
  const QRectF dataClip = area.adjusted(-ClipSlack, -ClipSlack, ClipSlack, ClipSlack);
  std::vector<TPreparedPage> pages;
  // prints and flow are filled together, so a placement's Item indexes both.
  for (const TPageLayout& layout : paginate(flow, area.height())) {
    TPreparedPage page;
    for (const TBand& band : report.Bands) {
      // Overlays are printed again for every page, with their own OnBeginBand call. They are
      // placed before the flowing bands and are painted in that order, so they end up underneath.
      if (!band.Visible || band.Kind != TBandKind::Overlay) continue;
      if (report.OnBeginBand) report.OnBeginBand(band);
      placeBand(page, printBand(report, band), QPointF(0, 0), pageRect);
    }
    for (const TPlacement& placement : layout)
      placeBand(page, prints[static_cast<std::size_t>(placement.Item)], area.topLeft() + QPointF(0, placement.Top),
                dataClip);
    pages.push_back(std::move(page));
  }
  return TPreparedReport(report.PageSize, std::move(pages));
}

void writePdf(const TPreparedReport& prepared, const QString& path, const QString& title)
{
  const auto fail = [&path] { throw EWriteError(QString::fromUtf8(str::CannotWriteFile).arg(path).toStdString()); };
  // The document is made in memory and saved as every file of the program is: a new
  // temporary file beside the target, renamed over it (core's writeFileAtomic).
  QByteArray pdf;
  QBuffer buffer(&pdf);
  // fail() throws, so nothing after a failed open runs.
  if (!buffer.open(QIODevice::WriteOnly)) fail();
  {
    QPdfWriter writer(&buffer);
    // A high resolution; paintPage scales report units to it through the device DPI.
    writer.setResolution(1200);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Sonvela"));
    // Report units are converted to millimetres at 25.4 mm per inch.
    const QSizeF size = prepared.pageSize() * (25.4 / UnitsPerInch);
    const bool landscape = size.width() > size.height();
    // The size is given in portrait form, with the orientation set separately; FuzzyMatch may snap
    // it to a nearby standard size.
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(),
                             QPageSize::FuzzyMatch);
    writer.setPageLayout(QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) fail();
    for (int n = 0; n < prepared.pageCount(); ++n) {
      if (n > 0) writer.newPage();
      prepared.paintPage(n, painter);
    }
    // The writer goes out of scope before the buffer closes, so the bytes in pdf are complete when
    // they are saved.
    painter.end();
  }
  buffer.close();
  try {
    writeFileAtomic(QFile::encodeName(path).toStdString(),
                    std::span(reinterpret_cast<const std::uint8_t*>(pdf.constData()), static_cast<std::size_t>(pdf.size())));
  } catch (const EWriteError& e) {
    // The report's own text, then why: "... "a.pdf". Нет места на диске (No space left on device)."
    QString why = QString::fromStdString(e.reason());
    // With no reason to add, the original error is rethrown unchanged.
    if (why.isEmpty()) throw;
    why[0] = why[0].toUpper();
    // The reason is kept as the new error's second argument.
    throw EWriteError((QString::fromUtf8(str::CannotWriteFile).arg(path) + QLatin1Char(' ') + why + QLatin1Char('.')).toStdString(),
                      e.reason());
  }
}

} // namespace sonvela::report
