// The hall check report: its template FrSonvela, the builder that feeds it the project's
// tables, and the report module that runs it.
#pragma once
#include "report/check_variables.h"
#include "report/engine.h"
#include "report/geometry_report.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace sonvela {
class TConstruction;
class TRoom;
}

namespace sonvela::report {

inline constexpr QSizeF A4Portrait{mm(210), mm(297)};

using TReportTable = std::vector<TReportRecord>;

// The FrSonvela template, without callbacks. Its page script lays out the drawing frame
// and the title block for the page size and hides the "Объект:" line of a nameless project.
TReport makeCheckReportTemplate();

// Where the report's T_опт comes from: the norm's curve of the hall type, and a note when
// the hall's volume lies beyond the curve's points. Empty for a type outside 0..7.
QString optimalTimeSourceText(const TRoom& room);

// Feeds one run of the check report: the project's surface and piece absorber tables and
// the row that the table bands print.
class TReportBuilder {
public:
  TReportBuilder(const TRoom& room, TReport& report);

  // Empties both tables and fills them from the project's surface list, in its order.
  void FillTables();
  // Resets the rows, shows each table (title and rows) only when it has rows, sets the row
  // counts, and prepares the report for the page size.
  TPreparedReport Prepare(QSizeF pageSize = A4Portrait);
  // Prepare, then the preview; returns when the preview is closed.
  void Run(QWidget* parent, const QString& title);

  // Band start: the table bands advance their row.
  void BeginBand(const TBand& band);
  // Values of the current rows (name_table1, freq3_2 ...); other names are left untouched.
  void GetTableValue(const QString& name, QString& value) const;

  const TRoom& FRoom;
  TReportTable FPieceTable;
  TReportTable FSurfaceTable;
  TReport& FReport;
  int FSurfaceRow = -1;
  int FPieceRow = -1;
  std::string FDecimalSeparator = ",";
};

// Holds the report templates; created once at start-up.
class TReportModule {
public:
  TReportModule();
  TReportModule(const TReportModule&) = delete;
  TReportModule& operator=(const TReportModule&) = delete;

  // The project reported: set just before each run, and cleared by the run however it ends.
  // The module outlives every project: "Новый" and "Открыть" delete the one it last reported.
  TRoom* FRoom = nullptr;
  TReport FrSonvela;
  TReport frGeometryLandScape;
  TReport frGeometryPortrait;
  TReportBuilder* ReportBuilder = nullptr;  // exists while the check report runs
  std::string FDecimalSeparator;            // empty: the user's locale's

  // The check report of FRoom (which must have been checked) in the preview window;
  // returns when the preview is closed. Errors propagate; the project is not changed.
  void RunCheckReport(QWidget* parent);
  // The same report prepared without a window (PDF files, tests).
  TPreparedReport PrepareCheckReport(QSizeF pageSize = A4Portrait);

  void FrSonvelaGetValue(const QString& name, QString& value) const;
  void FrSonvelaBeginBand(const TBand& band);

  // The geometry sheet of `section` of FRoom in the preview window, portrait when the
  // section's region is taller than wide, landscape otherwise; `map` draws the section into
  // the picture Map at print time. Returns when the preview is closed; FRoom is cleared
  // however the run ends. Errors propagate; neither the project nor the section changes.
  void RunGeometryReport(QWidget* parent, const TConstruction& section, TPicture::TDraw map);
  // The same sheet prepared without a window, for a page size in report units (empty: A4 in
  // the template's orientation).
  TPreparedReport PrepareGeometryReport(const TConstruction& section, TPicture::TDraw map, QSizeF pageSize = {});
  // Variables of both geometry templates: FileName, Objectname, Sechenname, Scale, Aprox.
  void frGeometryLandScapeGetValue(const QString& name, QString& value) const;

private:
  template <class F> auto withBuilder(F&& f);
  template <class F> auto withGeometry(const TConstruction& section, TPicture::TDraw map, F&& f);
  std::string decimalSeparator() const;
  TPreparedReport prepareSheet(TReport& r, const TConstruction& section);
  TVariableMap FVariables;
  // The section and the template of the geometry run, while it runs.
  const TConstruction* FGeometrySection = nullptr;
  // The drawing's fit on the sheet for the map box it was found for, kept while one sheet is
  // prepared (finding it draws the section at every scale it tries).
  mutable std::optional<std::pair<QSizeF, TDrawingFit>> FFit;
  TDrawingFit geometryFit() const;
  TReport* FGeometryReport = nullptr;
};

} // namespace sonvela::report
