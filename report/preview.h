// The preview window of a report: zoom, page set-up, printing and saving as PDF.
#pragma once
#include "report/engine.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;

namespace sonvela::report {

// Prepares the report for a page size in report units (the page set-up may change it).
using TPrepareReport = std::function<TPreparedReport(QSizeF pageSize)>;

namespace detail {
// Owns the printer, which the preview dialog needs before it is built.
struct TPrinterHolder {
  QPrinter FPrinter{QPrinter::HighResolution};
};
} // namespace detail

class TReportPreview : private detail::TPrinterHolder, public QPrintPreviewDialog {
public:
  // The paper starts as A4 in the given orientation; page set-up may change it.
  TReportPreview(QWidget* parent, const QString& title, TPrepareReport prepare,
                 QPageLayout::Orientation orientation = QPageLayout::Portrait);

  QAction* savePdfAction() const { return FSavePdf; }
  // Finds the text in the prepared pages: every place is highlighted in the preview (not on
  // paper) and the first one at or after the current place is shown. Again with the same
  // text, the next one. Returns the number of places.
  int find(const QString& text);
  // The places of the last find and the one shown.
  const std::vector<TPreparedReport::TTextHit>& hits() const { return FHits; }
  int currentHit() const { return FCurrentHit; }
  QLineEdit* findEdit() const { return FFindEdit; }
  // The prepared report's notice, shown in the tool bar; empty when there is none.
  QString notice() const;
  // Writes the pages as last prepared; a failure shows an error message and returns false.
  bool savePdf(const QString& path);
  // The pages for the printer's current paper, prepared again when the paper changed.
  const TPreparedReport& pages();

  // How the preview asks for a file name and shows errors; replaceable in tests.
  static std::function<QString(QWidget*, const QString& suggested)> AskPdfFileName;
  static std::function<void(QWidget*, const QString& message)> ShowError;
  // Runs the preview for showReportPreview: modally, until it is closed.
  static std::function<void(TReportPreview&)> Exec;

private:
  void paintPages(QPrinter* printer);
  void showNotice();
  void savePdfClicked();

  QString FTitle;
  TPrepareReport FPrepare;
  std::optional<TPreparedReport> FPages;
  QAction* FSavePdf = nullptr;
  QLabel* FNotice = nullptr;
  QAction* FNoticeAction = nullptr;  // the notice's place on the tool bar
  QLineEdit* FFindEdit = nullptr;
  QLabel* FFindResult = nullptr;
  QString FFound;  // the text of the last find
  std::vector<TPreparedReport::TTextHit> FHits;
  int FCurrentHit = -1;
};

// Shows the preview modally; returns when it is closed.
void showReportPreview(QWidget* parent, const QString& title, TPrepareReport prepare,
                       QPageLayout::Orientation orientation = QPageLayout::Portrait);

} // namespace sonvela::report
