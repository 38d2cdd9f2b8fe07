// sonvela-cli reflections: the first-reflection calculation of one section of a project, as JSON.
#include "cli/calculated_section.h"
#include "cli/command.h"
#include "cli/output.h"
#include "cli/strings.h"
#include "core/strings.h"
#include "graphic/reflections.h"
#include "graphic/results_table.h"
#include "graphic/strings.h"
#include "report/strings.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <string>

namespace sonvela::cli {

namespace {

// The single-precision positions go out as the doubles they convert to, which read back
// as the same floats. A point without a reflection has no delay: its computed value is only
// the search's "nothing found" length, so it goes out as null like its reflection point.
nlohmann::ordered_json pointJson(const TSpectatorPoint& p, bool withResult)
{
  nlohmann::ordered_json out;
  out["X"] = static_cast<double>(p.Pos.X);
  out["Y"] = static_cast<double>(p.Pos.Y);
  if (!withResult) return out;
  out["Delay"] = p.Found ? nlohmann::ordered_json(p.Delay) : nlohmann::ordered_json(nullptr);
  out["Found"] = p.Found;
  out["DirectVisible"] = p.DirectVisible;
  out["InDirectZone"] = p.InDirectZone;
  out["Reflection"] = p.Found ? nlohmann::ordered_json::array({p.Reflection.X, p.Reflection.Y}) : nullptr;
  out["Reflector"] = p.Found ? nlohmann::ordered_json::array({p.ReflectorElement, p.ReflectorSegment}) : nullptr;
  return out;
}

// The document goes out line by line as each spectator line is computed, and the line's
// points are released at once: a section of many lines needs the memory of one, whatever
// the size of the output. The flag that needs every line comes last.
class TLineWriter {
public:
  explicit TLineWriter(std::ostream& out) : FOut(out) { FOut << "{\n  \"Lines\": ["; }

  void Line(int element, TSpectatorLine& line)
  {
    if (line.FCalculated) {
      nlohmann::ordered_json points = nlohmann::ordered_json::array();
      for (std::size_t k = 0; k < line.FPoints.size(); ++k)
        points.push_back(pointJson(line.FPoints[k], k + 1 < line.FPoints.size()));
      nlohmann::ordered_json entry;
      entry["Element"] = element;
      entry["Points"] = std::move(points);
      // Indented as an item of the array two levels down.
      const std::string text = entry.dump(2);
      FOut << (FLines++ == 0 ? "\n    " : ",\n    ");
      for (char c : text) {
        FOut.put(c);
        if (c == '\n') FOut << "    ";
      }
    }
    line.FPoints.Release();
  }

  void Finish(bool reflectorsLargeEnough)
  {
    FOut << (FLines > 0 ? "\n  ]" : "]") << ",\n  \"ReflectorsLargeEnough\": " << (reflectorsLargeEnough ? "true" : "false")
         << "\n}\n";
    FOut.flush();
  }

private:
  std::ostream& FOut;
  int FLines = 0;
};

struct TReflectionsArgs {
  std::string Project;
  TSectionChoice Choice;
  bool Csv = false;
  std::optional<char> Decimal;
};

TCommandLine declareReflections(TReflectionsArgs& a)
{
  TCommandLine line("reflections", str::CliAboutReflections);
  line.Positional("ПРОЕКТ.snv", str::CliHelpProject, textReader(a.Project), true, report::str::CliNoProject);
  addSectionRows(line, a.Choice)
      .Flag("--csv", str::CliHelpCsv, a.Csv)
      .Option("--decimal", ",|.", str::CliHelpCsvDecimal, decimalReader(a.Decimal));
  return line;
}

// The table streams too: its rows go out as each line is computed.
int writeCsv(TReflectionsArgs& a)
{
  const TResultsTableFormat format = ResultsTableFormat(a.Decimal.value_or(localeDecimalMark()));
  TCalculatedSection calculated;
  bool started = false;
  const auto start = [&] {
    if (!started) std::cout << ResultsCsvHeader(format);
    started = true;
  };
  const int failed = calculateSection(a.Project, a.Choice, calculated, [&](TSpectatorLine& line) {
    start();
    const TConstruction& section = *calculated.Section;
    std::cout << ResultsCsvRows(section, section.FElements.IndexOf(&line), line, format);
    line.FPoints.Release();
    checkOutput();
  });
  if (failed) return failed;
  start();
  return 0;
}

int runReflections(TReflectionsArgs& a)
{
  a.Choice.NeedsSource = true;
  if (a.Csv) return writeCsv(a);
  TCalculatedSection calculated;
  std::optional<TLineWriter> writer;
  const int failed = calculateSection(a.Project, a.Choice, calculated, [&](TSpectatorLine& line) {
    if (!writer) writer.emplace(std::cout);
    writer->Line(calculated.Section->FElements.IndexOf(&line), line);
    checkOutput();
  });
  if (failed) return failed;
  if (!writer) writer.emplace(std::cout);
  writer->Finish(calculated.Section->FReflectorsLargeEnough);
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand(&declareReflections, &runReflections);

} // namespace

} // namespace sonvela::cli
