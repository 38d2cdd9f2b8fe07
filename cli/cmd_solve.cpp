// sonvela-cli solve: how much of a material or piece absorber brings a project's hall to T_опт.
#include "cli/base_file.h"
#include "cli/command.h"
#include "cli/strings.h"
#include "core/check_inputs.h"
#include "core/errors.h"
#include "core/project.h"
#include "core/solver.h"
#include "core/strings.h"
#include "graphic/construction.h"
#include "report/strings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>

namespace sonvela::cli {

namespace {

std::optional<std::int64_t> parseId(const std::string& s)
{
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

struct TSolveArgs {
  std::string Project, BaseFile, ApplyTo;
  std::optional<std::int64_t> Material, Absorber, Covers;
};

// An identifier of the base, or an entry of the project: a whole number from 0.
TReader idReader(const char* option, std::optional<std::int64_t>& into)
{
  return [option, &into](const std::string& text) -> std::optional<std::string> {
    const auto id = parseId(text);
    if (!id || *id < 0) return std::string(str::CliBadId) + ": " + option + " " + text;
    into = id;
    return std::nullopt;
  };
}

TCommandLine declareSolve(TSolveArgs& a)
{
  TCommandLine line("solve", str::CliAboutSolve);
  line.Positional("ПРОЕКТ.snv", str::CliHelpProject, textReader(a.Project), true, report::str::CliNoProject)
      .Option("--material", "ID", str::CliHelpMaterial, idReader("--material", a.Material))
      .Option("--absorber", "ID", str::CliHelpAbsorber, idReader("--absorber", a.Absorber))
      .OneOf({"--material", "--absorber"}, str::CliMaterialOrAbsorber, str::CliMaterialOrAbsorber)
      .Option("--covers", "N", str::CliHelpCovers, idReader("--covers", a.Covers))
      .Option("--base", "BASE.dat", str::CliHelpBase, textReader(a.BaseFile))
      .Option("--apply", "ВЫХОД.snv", str::CliHelpApply, textReader(a.ApplyTo));
  return line;
}

int runSolve(TSolveArgs& a)
{
  useGraphicSections();  // project files carry sections of the drawing model

  TMaterialBase base;
  try {
    loadCliBase(base, a.BaseFile);
  } catch (const EReadError& e) {
    return fail(std::string(str::BaseUnreadable) + " " + a.BaseFile + ": " + e.what(), 1);
  }
  std::unique_ptr<TRoom> room;
  try {
    room = loadProject(a.Project, base);
  } catch (const EReadError& e) {
    return fail(std::string(str::ProjectUnreadable) + " " + a.Project + ": " + e.what(), 1);
  }
  // The solver runs the check, which accepts what the check window accepts.
  if (const auto refused = refusedCheckInput(*room, '.')) return fail(*refused, 2);

  const bool isSurface = a.Material.has_value();
  TMaterial* m = base.ListFor(isSurface).FindById(isSurface ? *a.Material : *a.Absorber);
  if (!m || m == base.ListFor(isSurface).Root())
    return fail(std::string(isSurface ? str::CliNoMaterial : str::CliNoAbsorber) + " " +
                  std::to_string(isSurface ? *a.Material : *a.Absorber), 2);
  TSolverChoice choice;
  choice.Coef = m->FCoef;
  choice.IsSurface = isSurface;
  choice.Covers = a.Covers ? static_cast<int>(std::min<std::int64_t>(*a.Covers, 1000000000)) : -1;
  TSolverResult r;
  try {
    r = solveAbsorber(*room, choice);
  } catch (const EError& e) {
    return fail(e.what(), 2);
  }

  if (!a.ApplyTo.empty()) {
    // The project as "Добавить в проект" leaves it, with the averages as the check window
    // shows them after the absorption window: its check prints the times promised below.
    if (!(r.FAmount > 0)) return fail(str::CliSolveNothingToAdd, 2);
    try {
      applySolution(*room, *m, choice, r.FAmount, freeEntryName(*room->FSurfaces, m->FName));
      room->FAlpha = shownAverages(room->FAlpha);
      saveProject(*room, a.ApplyTo);
    } catch (const EError& e) {
      return fail(std::string(str::CliWriteFailed) + " " + a.ApplyTo + ": " + e.what(), 1);
    }
  }

  nlohmann::ordered_json out;
  out["Amount"] = r.FAmount;
  out["Reached"] = r.FReached;
  auto times = nlohmann::ordered_json::array();
  for (const auto& t : r.FReverbTime) times.push_back(t ? nlohmann::ordered_json(*t) : nlohmann::ordered_json(nullptr));
  out["ReverbTime"] = std::move(times);
  out["ReverbOk"] = r.FReverbOk;
  std::cout << out.dump(2) << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand(&declareSolve, &runSolve);

} // namespace

} // namespace sonvela::cli
