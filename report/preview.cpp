// The preview window of a report.
#include "report/preview.h"

#include "core/errors.h"
#include "report/strings.h"
#include "ui/help.h"
#include "ui/uihooks.h"

#include <QAction>
#include <QBoxLayout>
#include <algorithm>
#include <QGuiApplication>
#include <QScreen>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPrintPreviewWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QToolBar>

namespace sonvela::report {

namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }

// The paper of the printer in report units, as the page set-up left it.
QSizeF paperSize(const QPrinter& printer)
{
  return printer.pageLayout().fullRectPoints().size() * (UnitsPerInch / 72.0);
}

bool sameSize(QSizeF a, QSizeF b) { return std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5; }

} // namespace

std::function<QString(QWidget*, const QString&)> TReportPreview::AskPdfFileName =
    [](QWidget* w, const QString& suggested) {
      const QString path = QFileDialog::getSaveFileName(w, qs(str::SavePdfDialog), FileDialogStart(suggested), qs(str::PdfFilter));
      RememberFileFolder(path);
      return path;
    };

std::function<void(QWidget*, const QString&)> TReportPreview::ShowError = [](QWidget* w, const QString& message) {
  QMessageBox::critical(w, qs(str::ErrorCaption), message);
};

std::function<void(TReportPreview&)> TReportPreview::Exec = [](TReportPreview& preview) { preview.exec(); };

TReportPreview::TReportPreview(QWidget* parent, const QString& title, TPrepareReport prepare,
                               QPageLayout::Orientation orientation)
    : QPrintPreviewDialog(&FPrinter, parent), FTitle(title), FPrepare(std::move(prepare))
{
  setWindowTitle(title.isEmpty() ? qs(str::PreviewCaption) : qs(str::PreviewCaption) + QStringLiteral(" — ") + title);
  FPrinter.setFullPage(true);
  FPrinter.setDocName(title);
  FPrinter.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0)));
  const TPreparedReport& first = pages();
  if (first.pageSize().width() > first.pageSize().height()) FPrinter.setPageOrientation(QPageLayout::Landscape);

  FSavePdf = new QAction(qs(str::SavePdf), this);
  FSavePdf->setToolTip(qs(str::SavePdfHint));
  connect(FSavePdf, &QAction::triggered, this, &TReportPreview::savePdfClicked);
  auto* help = new QAction(qs(str::PreviewHelp), this);
  help->setToolTip(qs(str::PreviewHelpHint));
  help->setShortcut(Qt::Key_F1);
  connect(help, &QAction::triggered, this, [] { ShowHelpTopic(qs(str::PreviewHelpTopic)); });
  auto* close = new QAction(qs(str::PreviewClose), this);
  close->setToolTip(qs(str::PreviewCloseHint));
  connect(close, &QAction::triggered, this, &QDialog::reject);
  // The notice of the preparation (a sheet at another scale than its section's) stands in
  // the tool bar, for as long as the pages it speaks of.
  FNotice = new QLabel(this);
  FNotice->setObjectName(QStringLiteral("PreviewNotice"));
  FNotice->setStyleSheet(QStringLiteral("QLabel { color: #a00000; padding: 4px 8px; }"));
  FNotice->setWordWrap(true);
  FNotice->setVisible(false);
  // "Найти": the text typed in the tool bar; Enter and F3 go on to the next place.
  FFindEdit = new QLineEdit(this);
  FFindEdit->setPlaceholderText(qs(str::PreviewFind));
  FFindEdit->setToolTip(qs(str::PreviewFindHint));
  FFindEdit->setClearButtonEnabled(true);
  FFindEdit->setMaximumWidth(200);
  FFindResult = new QLabel(this);
  auto* findAction = new QAction(QIcon::fromTheme(QStringLiteral("edit-find")), qs(str::PreviewFind), this);
  findAction->setToolTip(qs(str::PreviewFindHint));
  findAction->setShortcuts({QKeySequence::Find, QKeySequence::FindNext});
  connect(findAction, &QAction::triggered, this, [this] {
    // Ctrl+F first takes the user to the field; once there, it finds the next place.
    if (FFindEdit->text().isEmpty() || (!FFindEdit->hasFocus() && FFound != FFindEdit->text())) {
      FFindEdit->setFocus();
      FFindEdit->selectAll();
      if (FFindEdit->text().isEmpty()) return;
    }
    find(FFindEdit->text());
  });
  connect(FFindEdit, &QLineEdit::returnPressed, this, [this] { find(FFindEdit->text()); });
  if (auto* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addWidget(FFindEdit);
    bar->addAction(findAction);
    bar->addWidget(FFindResult);
    bar->addSeparator();
    bar->addAction(FSavePdf);
    bar->addSeparator();
    bar->addAction(help);
    bar->addAction(close);
  }
  // The notice stands on a line of its own with the pages: at the end of the tool bar it would
  // fall into the bar's overflow menu and never be seen.
  if (auto* column = qobject_cast<QBoxLayout*>(layout()))
    column->insertWidget(1, FNotice);
  else if (auto* bar = findChild<QToolBar*>())
    FNoticeAction = bar->addWidget(FNotice);  // a widget on a tool bar shows through its action
  showNotice();
  // The shortcuts work also where the tool bar is not found.
  addActions({FSavePdf, help, close, findAction});
  // Wide enough for the whole tool bar, and a page large enough to read, within the screen.
  const QScreen* screen = parent != nullptr && parent->screen() != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QSize room = screen->availableGeometry().size() * 0.9;
    resize(std::min(1100, room.width()), std::min(850, room.height()));
  }
  connect(this, &QPrintPreviewDialog::paintRequested, this, &TReportPreview::paintPages);
}

const TPreparedReport& TReportPreview::pages()
{
  const QSizeF paper = paperSize(FPrinter);
  if (!FPages || !sameSize(FPages->pageSize(), paper)) {
    FPages = FPrepare(paper);
    showNotice();
    // Places found on other pages than these are gone.
    FHits.clear();
    FCurrentHit = -1;
    FFound.clear();
    if (FFindResult) FFindResult->clear();
  }
  return *FPages;
}

void TReportPreview::showNotice()
{
  if (FNotice == nullptr) return;
  const QString text = FPages ? FPages->notice() : QString();
  FNotice->setText(text);
  FNotice->setToolTip(text);
  if (FNoticeAction != nullptr)
    FNoticeAction->setVisible(!text.isEmpty());
  else
    FNotice->setVisible(!text.isEmpty());
}

int TReportPreview::find(const QString& text)
{
  const TPreparedReport& prepared = pages();
  if (text != FFound || FHits.empty()) {
    FFound = text;
    FHits = prepared.findText(text);
    FCurrentHit = -1;
  }
  if (FHits.empty()) {
    FFindResult->setText(text.isEmpty() ? QString() : qs(str::PreviewNotFound));
  } else {
    FCurrentHit = (FCurrentHit + 1) % int(FHits.size());
    FFindResult->setText(qs(str::PreviewFound).arg(FCurrentHit + 1).arg(FHits.size()));
  }
  if (auto* view = findChild<QPrintPreviewWidget*>()) {
    view->updatePreview();
    if (FCurrentHit >= 0) view->setCurrentPage(FHits[std::size_t(FCurrentHit)].Page + 1);
  }
  return int(FHits.size());
}

QString TReportPreview::notice() const { return FNotice != nullptr ? FNotice->text() : QString(); }

void TReportPreview::paintPages(QPrinter* printer)
{
  // No exception may leave a Qt slot: a failure ends the painting with a message.
  try {
    const TPreparedReport& prepared = pages();
    QPainter painter;
    if (!painter.begin(printer)) return;
    // The places found are marked in the preview only: its pages are recorded as pictures,
    // paper and PDF are not.
    const bool preview = painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::Picture;
    for (int n = 0; n < prepared.pageCount(); ++n) {
      if (n > 0) printer->newPage();
      prepared.paintPage(n, painter);
      if (!preview) continue;
      const double scale = printer->logicalDpiX() / UnitsPerInch;
      for (std::size_t i = 0; i < FHits.size(); ++i) {
        if (FHits[i].Page != n) continue;
        const QColor mark = int(i) == FCurrentHit ? QColor(255, 140, 0, 110) : QColor(255, 230, 0, 90);
        painter.fillRect(QRectF(FHits[i].Rect.topLeft() * scale, FHits[i].Rect.size() * scale), mark);
      }
    }
    painter.end();
  } catch (const std::exception& e) {
    if (ShowError) ShowError(this, QString::fromStdString(e.what()));
  }
}

bool TReportPreview::savePdf(const QString& path)
{
  try {
    writePdf(pages(), path, FTitle);
    return true;
  } catch (const std::exception& e) {
    if (ShowError) ShowError(this, QString::fromStdString(e.what()));
    return false;
  }
}

void TReportPreview::savePdfClicked()
{
  const QString suggested = (FTitle.isEmpty() ? QStringLiteral("report") : FTitle) + QStringLiteral(".pdf");
  QString path = AskPdfFileName ? AskPdfFileName(this, suggested) : QString();
  if (path.isEmpty()) return;
  if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  savePdf(path);
}

void showReportPreview(QWidget* parent, const QString& title, TPrepareReport prepare,
                       QPageLayout::Orientation orientation)
{
  TReportPreview preview(parent, title, std::move(prepare), orientation);
  TReportPreview::Exec(preview);
}

} // namespace sonvela::report
