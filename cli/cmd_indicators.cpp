// sonvela-cli indicators: the seat indicators and late reflections of one section of a project,
// as JSON or as a table.
#include "cli/calculated_section.h"
#include "cli/command.h"
#include "cli/output.h"
#include "cli/strings.h"
#include "core/csv.h"
#include "core/errors.h"
#include "core/strings.h"
#include "graphic/reflections.h"
#include "graphic/results_table.h"
#include "graphic/seat_indicators.h"
#include "graphic/strings.h"
#include "report/strings.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <string>

namespace sonvela::cli {

namespace {

using TJson = nlohmann::ordered_json;

// When the indicators are undefined the bands go out as six nulls rather than the stored values;
// otherwise each band value is copied in order.
TJson bandsJson(const std::array<double, BandCount>& values, bool defined)
{
  if (!defined) return TJson::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  TJson out = TJson::array();
  for (double v : values) out.push_back(v);
  return out;
}

// A point without a late reflection gives a JSON null; otherwise an object whose reflector is the
// pair [element, segment] of the wall that gives it.
TJson lateJson(const std::optional<TLateReflection>& late)
{
  if (!late) return nullptr;
  TJson out;
  out["Delay"] = late->Delay;
  out["Reflector"] = TJson::array({late->Element, late->Segment});
  out["ToDirect"] = late->ToDirect;
  out["ToReverberation"] = late->ToReverberation;
  return out;
}

// R is written even for undefined indicators, while every band array, ALcons and STI turn to null
// then; Late depends only on whether a late reflection was found.
TJson pointJson(const TSpectatorPoint& p, const TSeatIndicators& s, const std::optional<TLateReflection>& late)
{
  TJson out;
  out["X"] = static_cast<double>(p.Pos.X);
  out["Y"] = static_cast<double>(p.Pos.Y);
  out["R"] = s.R;
  out["G"] = bandsJson(s.G, s.Defined);
  out["C80"] = bandsJson(s.C80, s.Defined);
  out["C50"] = bandsJson(s.C50, s.Defined);
  out["D50"] = bandsJson(s.D50, s.Defined);
  out["ALcons"] = s.Defined ? TJson(s.ALcons) : TJson(nullptr);
  out["STI"] = s.Defined ? TJson(s.STI) : TJson(nullptr);
  out["Late"] = lateJson(late);
  return out;
}

// Writes `item` indented as an element of an array two levels down.
void writeNested(std::ostream& out, const TJson& item)
{
  // dump(2) starts every line at column zero, so four spaces go after each newline; with the four
  // the caller writes before the first line, the whole item sits two levels deep, inside "Lines"
  // inside the top object.
  const std::string text = item.dump(2);
  for (char c : text) {
    out.put(c);
    if (c == '\n') out << "    ";
  }
}

// The hall could not give its acoustics: the message is told once, before any output.
struct ERefused {
  // The refusal text from hallAcoustics, passed to fail with exit code 2.
  std::string Message;
};

// What every line needs: the hall's acoustics and the late reflections' search, made when the
// first line is done (the project is open then) or at the end for a section without lines.
struct TSeats {
  // Empty until Prepare succeeds; its presence is what makes later Prepare calls return at once.
  std::optional<THallAcoustics> Hall;
  // Made only when the section has a calculation source; the closing stage row checks for it and
  // gives no late reflection without it.
  std::optional<TLateReflectionFinder> Finder;

  // Runs its work once. It throws before start writes anything, so a refused hall leaves stdout
  // empty.
  void Prepare(TCalculatedSection& calculated)
  {
    if (Hall) return;
    std::string refusal;
    Hall = hallAcoustics(*calculated.Room, refusal);
    if (!Hall) throw ERefused{refusal};
    if (CalculationSource(*calculated.Section)) Finder.emplace(*calculated.Section, *Hall);
  }
};

struct TIndicatorsArgs {
  std::string Project;
  TSectionChoice Choice;
  bool Csv = false;
  // Empty means the locale's decimal mark, taken in runIndicators.
  std::optional<char> Decimal;
};

TCommandLine declareIndicators(TIndicatorsArgs& a)
{
  TCommandLine line("indicators", str::CliAboutIndicators);
  line.Positional("ПРОЕКТ.snv", str::CliHelpProject, textReader(a.Project), true, report::str::CliNoProject);
  addSectionRows(line, a.Choice, false)
      .Flag("--csv", str::CliHelpIndicatorsCsv, a.Csv)
      .Option("--decimal", ",|.", str::CliHelpCsvDecimal, decimalReader(a.Decimal));
  return line;
}

int runIndicators(TIndicatorsArgs& a)
{
  const bool csv = a.Csv;
  const TSectionChoice& choice = a.Choice;
  // choice is a reference to a.Choice, so it sees this flag too.
  a.Choice.NeedsSource = true;
  TCalculatedSection calculated;
  TSeats seats;
  const TResultsTableFormat format = ResultsTableFormat(a.Decimal.value_or(localeDecimalMark()));
  bool started = false;
  int lines = 0;
  // Both forms go out as each line is computed; the line's points are released at once.
  const auto start = [&] {
    if (started) return;
    started = true;
    seats.Prepare(calculated);
    if (csv) {
      std::vector<std::string> columns = ResultsColumns();
      const auto more = IndicatorColumns();
      columns.insert(columns.end(), more.begin(), more.end());
      std::cout << Utf8Bom << csvLine(columns, format.Separator);
      return;
    }
    TJson bands = TJson::array();
    for (double t : seats.Hall->ReverbTime) bands.push_back(t);
    std::cout << "{\n  \"Volume\": " << TJson(seats.Hall->Volume).dump() << ",\n  \"ReverbTime\": " << bands.dump()
              << ",\n  \"Lines\": [";
  };
  const auto line = [&](TSpectatorLine& l) {
    start();
    const TConstruction& section = *calculated.Section;
    // The line's index among the section's elements, used as "Element" in JSON and in the CSV row
    // cells.
    const int element = section.FElements.IndexOf(&l);
    // An uncalculated line writes nothing, but its points are still released below.
    if (l.FCalculated) {
      const auto late = seats.Finder->Line(l);
      TJson points = TJson::array();
      // Stops one short of SpectatorPointCount, so the last point of the line gets no row or JSON
      // entry.
      for (int i = 0; i < SpectatorPointCount - 1; ++i) {
        const TSpectatorPoint& p = l.FPoints[std::size_t(i)];
        const TSeatIndicators s = seatIndicators(seatDistance(section, p), *seats.Hall);
        if (csv) {
          std::vector<std::string> cells = ResultRowCells(section.FName, section.FParametrs.FUnit, element, i, p, format);
          const auto more = IndicatorCells(s, late[std::size_t(i)], format);
          cells.insert(cells.end(), more.begin(), more.end());
          std::cout << csvLine(cells, format.Separator);
        } else {
          points.push_back(pointJson(p, s, late[std::size_t(i)]));
        }
      }
      if (!csv) {
        TJson entry;
        entry["Element"] = element;
        entry["Points"] = std::move(points);
        // Only the first entry goes out without a leading comma.
        std::cout << (lines++ == 0 ? "\n    " : ",\n    ");
        writeNested(std::cout, entry);
      }
    }
    // Released after the line is written, so memory holds the points of one line at a time.
    l.FPoints.Release();
    checkOutput();
  };

  try {
    // A nonzero code from calculateSection is returned as it is, after calculateSection has told
    // the failure.
    if (const int failed = calculateSection(a.Project, choice, calculated, line)) return failed;
    // Writes the header here when no line triggered it.
    start();
    const std::optional<TLateReflection> stage =
        seats.Finder ? seats.Finder->Stage() : std::optional<TLateReflection>();
    if (csv) {
      // The source's own point closes the table: no seat, only its late reflection.
      std::vector<std::string> cells{calculated.Section->FName, strings::ColumnStage};
      cells.resize(ResultsColumns().size() + 1);
      const auto more = IndicatorCells(TSeatIndicators{}, stage, format);
      cells.insert(cells.end(), more.begin() + 1, more.end());
      std::cout << csvLine(cells, format.Separator);
    } else {
      TJson stageJson;
      stageJson["Late"] = lateJson(stage);
      // With entries the bracket closes on its own line; with none the array reads "[]".
      std::cout << (lines > 0 ? "\n  ]" : "]") << ",\n  \"Stage\": " << stageJson.dump() << "\n}\n";
    }
    checkOutput();
    return 0;
  } catch (const ERefused& e) {
    return fail(e.Message, 2);
  } catch (const EError& e) {
    // The search refuses sections beyond its coordinate bound.
    if (started) std::cout.flush();
    return fail(std::string(strings::CliCalculationFailed) + " " + choice.Text + ": " + e.what(), 1);
  }
}

// Registration happens during static initialisation of this file.
[[maybe_unused]] const bool registered = registerCommand(&declareIndicators, &runIndicators);

} // namespace

} // namespace sonvela::cli
