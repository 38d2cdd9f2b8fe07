// sonvela-cli reflections: the first-reflection calculation of one section of a project, as JSON.
#include "cli/calculated_section.h"
#include "cli/command.h"
#include "core/strings.h"
#include "graphic/reflections.h"
#include "graphic/results_table.h"
#include "graphic/strings.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace sonvela::cli {

namespace {

// The single-precision positions go out as the doubles they convert to, which read back
// as the same floats.
nlohmann::ordered_json pointJson(const TSpectatorPoint& p, bool withResult)
{
  nlohmann::ordered_json out;
  out["X"] = static_cast<double>(p.Pos.X);
  out["Y"] = static_cast<double>(p.Pos.Y);
  if (!withResult) return out;
  out["Delay"] = p.Delay;
  out["Found"] = p.Found;
  out["DirectVisible"] = p.DirectVisible;
  out["InDirectZone"] = p.InDirectZone;
  out["Reflection"] = p.Found ? nlohmann::ordered_json::array({p.Reflection.X, p.Reflection.Y}) : nullptr;
  out["Reflector"] = p.Found ? nlohmann::ordered_json::array({p.ReflectorElement, p.ReflectorSegment}) : nullptr;
  return out;
}

int runReflections(const std::vector<std::string>& args)
{
  std::string project, sectionText = "0", rangeText;
  bool csv = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--csv") {
      csv = true;
    } else if (args[i] == "--section" || args[i] == "--range") {
      if (i + 1 >= args.size()) return fail(std::string(str::CliMissingValue) + " " + args[i], 2);
      (args[i] == "--section" ? sectionText : rangeText) = args[i + 1];
      ++i;
    } else if (args[i].rfind("--", 0) == 0) {
      return fail(std::string(str::CliUnknownOption) + ": " + args[i], 2);
    } else if (project.empty()) {
      project = args[i];
    } else {
      return fail(std::string(str::CliExtraArgument) + ": " + args[i], 2);
    }
  }
  if (project.empty()) return fail(std::string("Использование: sonvela-cli ") + strings::CliUsageReflections, 2);

  TSectionChoice choice;
  if (const int refused = parseSectionChoice(sectionText, rangeText, choice)) return refused;
  TCalculatedSection calculated;
  if (const int failed = calculateSection(project, choice, calculated)) return failed;
  const TConstruction& section = *calculated.Section;
  if (csv) {
    std::cout << ResultsCsv(section);
    return 0;
  }

  nlohmann::ordered_json out;
  out["ReflectorsLargeEnough"] = section.FReflectorsLargeEnough;
  out["Lines"] = nlohmann::ordered_json::array();
  for (int i = 0; i < section.FElements.Count(); ++i) {
    auto* line = dynamic_cast<const TSpectatorLine*>(section.FElements[i]);
    if (!line || !line->FCalculated) continue;
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (std::size_t k = 0; k < line->FPoints.size(); ++k)
      points.push_back(pointJson(line->FPoints[k], k + 1 < line->FPoints.size()));
    nlohmann::ordered_json entry;
    entry["Element"] = i;
    entry["Points"] = std::move(points);
    out["Lines"].push_back(std::move(entry));
  }
  std::cout << out.dump(2) << "\n";
  return 0;
}

[[maybe_unused]] const bool registered =
  registerCommand("reflections", {&runReflections, strings::CliUsageReflections});

} // namespace

} // namespace sonvela::cli
