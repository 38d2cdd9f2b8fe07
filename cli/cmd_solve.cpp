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

#include <nlohmann/json.hpp>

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

int runSolve(const std::vector<std::string>& args)
{
  std::string project, baseFile, applyTo;
  std::optional<std::int64_t> material, absorber;
  int covers = -1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--base" || a == "--material" || a == "--absorber" || a == "--covers" || a == "--apply") {
      if (i + 1 >= args.size()) return fail(std::string(str::CliMissingValue) + " " + a, 2);
      const std::string& v = args[++i];
      if (a == "--base" || a == "--apply") {
        (a == "--base" ? baseFile : applyTo) = v;
        continue;
      }
      const auto id = parseId(v);
      if (!id || *id < 0) return fail(std::string(str::CliBadId) + ": " + a + " " + v, 2);
      if (a == "--material") material = id;
      else if (a == "--absorber") absorber = id;
      else covers = *id > 1000000000 ? 1000000000 : static_cast<int>(*id);
    } else if (a.rfind("--", 0) == 0) {
      return fail(std::string(str::CliUnknownOption) + ": " + a, 2);
    } else if (project.empty()) {
      project = a;
    } else {
      return fail(std::string(str::CliExtraArgument) + ": " + a, 2);
    }
  }
  if (project.empty()) return fail(std::string("Использование: sonvela-cli ") + str::CliUsageSolve, 2);
  if (material.has_value() == absorber.has_value()) return fail(str::CliMaterialOrAbsorber, 2);
  useGraphicSections();  // project files carry sections of the drawing model

  TMaterialBase base;
  try {
    loadCliBase(base, baseFile);
  } catch (const EReadError& e) {
    return fail(std::string(str::BaseUnreadable) + " " + baseFile + ": " + e.what(), 1);
  }
  std::unique_ptr<TRoom> room;
  try {
    room = loadProject(project, base);
  } catch (const EReadError& e) {
    return fail(std::string(str::ProjectUnreadable) + " " + project + ": " + e.what(), 1);
  }
  // The solver runs the check, which accepts what the check window accepts.
  if (const auto refused = refusedCheckInput(*room, '.')) return fail(*refused, 2);

  const bool isSurface = material.has_value();
  TMaterial* m = base.ListFor(isSurface).FindById(isSurface ? *material : *absorber);
  if (!m || m == base.ListFor(isSurface).Root())
    return fail(std::string(isSurface ? str::CliNoMaterial : str::CliNoAbsorber) + " " +
                  std::to_string(isSurface ? *material : *absorber), 2);
  TSolverChoice choice;
  choice.Coef = m->FCoef;
  choice.IsSurface = isSurface;
  choice.Covers = covers;
  TSolverResult r;
  try {
    r = solveAbsorber(*room, choice);
  } catch (const EError& e) {
    return fail(e.what(), 2);
  }

  if (!applyTo.empty()) {
    // The project as "Добавить в проект" leaves it, with the averages as the check window
    // shows them after the absorption window: its check prints the times promised below.
    if (!(r.FAmount > 0)) return fail(str::CliSolveNothingToAdd, 2);
    try {
      applySolution(*room, *m, choice, r.FAmount, freeEntryName(*room->FSurfaces, m->FName));
      room->FAlpha = shownAverages(room->FAlpha);
      saveProject(*room, applyTo);
    } catch (const EError& e) {
      return fail(std::string(str::CliWriteFailed) + " " + applyTo + ": " + e.what(), 1);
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

[[maybe_unused]] const bool registered = registerCommand("solve", {&runSolve, str::CliUsageSolve});

} // namespace

} // namespace sonvela::cli
