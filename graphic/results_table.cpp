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

std::string ResultsCsv(const TConstruction& section, const TResultsTableFormat& format)
{
  std::string out = ResultsCsvHeader(format);
  const auto& items = section.FElements.Items();
  for (std::size_t k = 0; k < items.size(); ++k)
    if (auto* line = dynamic_cast<const TSpectatorLine*>(items[k]))
      out += ResultsCsvRows(section, static_cast<int>(k), *line, format);
  return out;
}

void SaveResultsCsv(const TConstruction& section, const std::filesystem::path& path, const TResultsTableFormat& format)
{
  const std::string text = ResultsCsv(section, format);
  writeFileAtomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace sonvela
