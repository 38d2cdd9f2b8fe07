// Rows of the results table and the CSV file.
#include "graphic/results_table.h"

#include "core/binary.h"
#include "core/csv.h"
#include "graphic/construction.h"
#include "graphic/section_dxf.h"
#include "graphic/strings.h"

namespace sonvela {

const char* FieldClassLabel(TFieldClass c)
{
  switch (c) {
  case TFieldClass::Obstructed: return strings::MarkerObstructed;
  case TFieldClass::DirectZone: return strings::MarkerDirectZone;
  case TFieldClass::NoReflection: return strings::MarkerNoReflection;
  case TFieldClass::Good: return strings::ClassGood;
  case TFieldClass::Fair: return strings::ClassFair;
  case TFieldClass::Late: break;
  }
  return strings::ClassLate;
}

std::vector<std::string> ResultsColumns()
{
  return {strings::ColumnSection, strings::ColumnSeatLine, strings::ColumnPoint,   strings::ColumnX,
          strings::ColumnY,       strings::ColumnDelay,    strings::ColumnClass,   strings::ColumnReflector,
          strings::ColumnSegment};
}

std::vector<std::string> ResultRowCells(const std::string& sectionName, std::uint8_t unit, int lineElement, int index,
                                        const TSpectatorPoint& point, const TResultsTableFormat& format)
{
  const double metres = metresPerModelUnit(unit);
  const char mark = format.DecimalMark;
  return {sectionName,
          std::to_string(lineElement),
          std::to_string(index),
          csvNumber(double(point.Pos.X) * metres, 4, mark),
          csvNumber(double(point.Pos.Y) * metres, 4, mark),
          point.Found ? csvNumber(point.Delay, 2, mark) : std::string(),
          FieldClassLabel(ClassifyFieldPoint(point)),
          point.Found ? std::to_string(point.ReflectorElement) : std::string(),
          point.Found ? std::to_string(point.ReflectorSegment) : std::string()};
}

TResultsTableFormat ResultsTableFormat(char decimalMark)
{
  return {decimalMark == ';' ? ',' : ';', decimalMark};
}

std::string ResultsCsvHeader(const TResultsTableFormat& format)
{
  return std::string(Utf8Bom) + csvLine(ResultsColumns(), format.Separator);
}

std::string ResultsCsvRows(const TConstruction& section, int lineElement, const TSpectatorLine& line,
                           const TResultsTableFormat& format)
{
  std::string out;
  if (!line.FCalculated) return out;
  for (int i = 0; i < SpectatorPointCount - 1; ++i)
    out += csvLine(ResultRowCells(section.FName, section.FParametrs.FUnit, lineElement, i,
                                  line.FPoints[static_cast<std::size_t>(i)], format),
                   format.Separator);
  return out;
}

std::vector<std::string> IndicatorColumns()
{
  std::vector<std::string> out{strings::ColumnDistance};
  for (const char* name : {strings::ColumnG, strings::ColumnC80, strings::ColumnC50, strings::ColumnD50})
    for (const char* band : strings::SeatBands) out.push_back(std::string(name) + " " + band);
  for (const char* name : {strings::ColumnALcons, strings::ColumnSti, strings::ColumnLateDelay, strings::ColumnLateElement,
                           strings::ColumnLateSegment, strings::ColumnLateToDirect, strings::ColumnLateToReverberation})
    out.push_back(name);
  return out;
}

std::vector<std::string> IndicatorCells(const TSeatIndicators& seat, const std::optional<TLateReflection>& late,
                                        const TResultsTableFormat& format)
{
  const char mark = format.DecimalMark;
  std::vector<std::string> out{csvNumber(seat.R, 3, mark)};
  for (const auto* values : {&seat.G, &seat.C80, &seat.C50, &seat.D50})
    for (double v : *values) out.push_back(seat.Defined ? csvNumber(v, values == &seat.D50 ? 3 : 2, mark) : "");
  out.push_back(seat.Defined ? csvNumber(seat.ALcons, 2, mark) : "");
  out.push_back(seat.Defined ? csvNumber(seat.STI, 3, mark) : "");
  if (late) {
    for (std::string cell : {csvNumber(late->Delay, 2, mark), std::to_string(late->Element),
                             std::to_string(late->Segment), csvNumber(late->ToDirect, 2, mark),
                             csvNumber(late->ToReverberation, 2, mark)})
      out.push_back(cell);
  } else {
    out.insert(out.end(), 5, "");
  }
  return out;
}

std::string ResultsCsv(const TConstruction& section, const TResultsTableFormat& format, const TSeatResults* seats)
{
  std::string out(Utf8Bom);
  std::vector<std::string> columns = ResultsColumns();
  if (seats) {
    const auto more = IndicatorColumns();
    columns.insert(columns.end(), more.begin(), more.end());
  }
  out += csvLine(columns, format.Separator);
  const auto& items = section.FElements.Items();
  for (std::size_t k = 0; k < items.size(); ++k) {
    auto* line = dynamic_cast<const TSpectatorLine*>(items[k]);
    if (!line || !line->FCalculated) continue;
    for (int i = 0; i < SpectatorPointCount - 1; ++i) {
      const TSpectatorPoint& point = line->FPoints[static_cast<std::size_t>(i)];
      std::vector<std::string> cells =
          ResultRowCells(section.FName, section.FParametrs.FUnit, static_cast<int>(k), i, point, format);
      if (seats) {
        const auto* late = seats->LateAt(static_cast<std::int32_t>(k), i);
        const auto more = IndicatorCells(seatIndicators(seatDistance(section, point), seats->Hall),
                                         late ? *late : std::optional<TLateReflection>(), format);
        cells.insert(cells.end(), more.begin(), more.end());
      }
      out += csvLine(cells, format.Separator);
    }
  }
  return out;
}

void SaveResultsCsv(const TConstruction& section, const std::filesystem::path& path, const TResultsTableFormat& format,
                    const TSeatResults* seats)
{
  const std::string text = ResultsCsv(section, format, seats);
  writeFileAtomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace sonvela
