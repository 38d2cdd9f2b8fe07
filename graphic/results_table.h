// The first reflections of a section as a table: one row per computed point, for
// spreadsheets (CSV) and for any writer that streams the results point by point.
#pragma once
#include "graphic/reflections.h"
#include "graphic/seat_indicators.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sonvela {

class TConstruction;

// The label of a point's class in the table: "ОПЗ", "ЗПЗ", "НО", "<25", "25-35", ">35".
const char* FieldClassLabel(TFieldClass c);

// How numbers and cells are written: semicolons and the decimal comma of a Russian locale
// by default; the window passes its locale's decimal mark.
struct TResultsTableFormat {
  char Separator = ';';
  char DecimalMark = ',';
};

// The table's format for a decimal mark, one rule for the window and the command line (each
// passes the locale's mark, or the one the user chose): cells parted by semicolons, or by
// commas should the mark itself be a semicolon.
TResultsTableFormat ResultsTableFormat(char decimalMark);

// The column titles: section, seat line, point, X and Y in metres, delay in ms, class,
// reflecting element, segment.
std::vector<std::string> ResultsColumns();

// The cells of one computed point (index 0..199) of the seat line at position `lineElement`
// of the section's element list: X and Y in metres (the section's unit converted), the delay
// in milliseconds (empty when no reflection reaches the point), the class, and the
// reflecting element and its segment (empty when none).
std::vector<std::string> ResultRowCells(const std::string& sectionName, std::uint8_t unit, int lineElement, int index,
                                        const TSpectatorPoint& point, const TResultsTableFormat& format = {});

// The table's head: the byte-order mark and the column titles.
std::string ResultsCsvHeader(const TResultsTableFormat& format);
// The rows of one seat line at position `lineElement` of the section's list: none unless it is
// calculated. A writer that streams the table writes the head, then each line as it is done.
std::string ResultsCsvRows(const TConstruction& section, int lineElement, const TSpectatorLine& line,
                           const TResultsTableFormat& format);
// The seat indicators' columns: the direct distance R in metres, G, C80, C50, D50 of every
// band, %ALcons, STI, and the late reflection's delay, element, segment and two levels.
std::vector<std::string> IndicatorColumns();
// Their cells for one point; empty where a value is not defined (at the source itself, or
// no late reflection).
std::vector<std::string> IndicatorCells(const TSeatIndicators& seat, const std::optional<TLateReflection>& late,
                                        const TResultsTableFormat& format = {});

// The whole table of the section's calculated seat lines, as text: the byte-order mark, the
// column titles and a row per computed point, lines in list order. With the seat results of
// the section each row carries the indicators' columns too.
std::string ResultsCsv(const TConstruction& section, const TResultsTableFormat& format = {},
                       const TSeatResults* seats = nullptr);
// Writes it atomically (EWriteError on failure, the old file intact).
void SaveResultsCsv(const TConstruction& section, const std::filesystem::path& path,
                    const TResultsTableFormat& format = {}, const TSeatResults* seats = nullptr);

} // namespace sonvela
