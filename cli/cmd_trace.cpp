// sonvela-cli trace: the walls, floors and seat lines of a DXF drawing's layers as a section.
#include "cli/command.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/numeric.h"
#include "core/numreaders.h"
#include "core/project.h"
#include "core/strings.h"
#include "graphic/construction.h"
#include "graphic/dxf.h"
#include "graphic/strings.h"
#include "graphic/trace.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <optional>
#include <sstream>

namespace sonvela::cli {

namespace {

std::vector<std::string> splitNames(const std::string& list)
{
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string name; std::getline(in, name, ',');)
    if (!name.empty()) out.push_back(name);
  return out;
}

int runTrace(const std::vector<std::string>& args)
{
  std::string drawing, walls, floor, seats, toleranceText = "5", project, sectionName, out;
  std::optional<std::string> unitsText;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string* value = a == "--walls"       ? &walls
                         : a == "--floor"     ? &floor
                         : a == "--seats"     ? &seats
                         : a == "--tolerance" ? &toleranceText
                         : a == "--project"   ? &project
                         : a == "--section"   ? &sectionName
                         : a == "--out"       ? &out
                                              : nullptr;
    if (a == "--units") value = &unitsText.emplace();
    if (value) {
      if (i + 1 >= args.size()) return fail(std::string(str::CliMissingValue) + " " + a, 2);
      *value = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      return fail(std::string(str::CliUnknownOption) + ": " + a, 2);
    } else if (drawing.empty()) {
      drawing = a;
    } else {
      return fail(std::string(str::CliExtraArgument) + ": " + a, 2);
    }
  }
  if (drawing.empty() || out.empty()) return fail(std::string("Использование: sonvela-cli ") + strings::CliUsageTrace, 2);
  if (walls.empty() && floor.empty() && seats.empty()) return fail(strings::TraceNothingChosen, 2);
  const auto tolerance = parseFloat(toleranceText, strings::LabelTraceTolerance, 0, 1000, '.');
  if (!tolerance.Ok()) return fail(tolerance.Message, 2);
  const int unitsCode = unitsText ? DrawingUnitsCode(*unitsText) : -1;
  if (unitsText && unitsCode < 0) return fail(std::string(strings::TraceBadUnits) + ": " + *unitsText, 2);

  TDxf dxf;
  try {
    dxf.LoadFromFile(drawing);
  } catch (const EError& e) {
    return fail(std::string(strings::DxfCannotRead) + " " + drawing + ": " + e.what(), 1);
  }

  useGraphicSections();
  TMaterialBase base;  // re-linking must not touch the user's base
  std::unique_ptr<TRoom> room;
  if (!project.empty()) {
    try {
      room = loadProject(project, base);
    } catch (const EReadError& e) {
      return fail(std::string(str::ProjectUnreadable) + " " + project + ": " + e.what(), 1);
    }
  } else {
    room = std::make_unique<TRoom>();
  }
  auto* sections = dynamic_cast<TConstructionList*>(room->FSections.get());
  if (!sections) return fail(std::string(str::ProjectUnreadable) + " " + project, 1);

  TTraceOptions options;
  options.LayerRoles.assign(dxf.Layers().size(), TTraceRole::None);
  for (const auto& [list, role] : {std::pair{&walls, TTraceRole::Walls}, std::pair{&floor, TTraceRole::Floor},
                                   std::pair{&seats, TTraceRole::Seats}})
    for (const std::string& name : splitNames(*list)) {
      bool found = false;
      for (std::size_t k = 0; k < dxf.Layers().size(); ++k)
        if (dxf.Layers()[k].Name == name) {
          options.LayerRoles[k] = role;
          found = true;
        }
      if (!found) return fail(std::string(strings::TraceNoSuchLayer) + ": " + name, 2);
    }

  if (sectionName.empty()) sectionName = std::filesystem::path(drawing).stem().string();
  TConstruction* section = nullptr;
  for (int i = 0; i < sections->Count() && !section; ++i)
    if ((*sections)[i]->FName == sectionName) section = (*sections)[i];
  const std::uint8_t unit = section ? section->FParametrs.FUnit : std::uint8_t(luMetre);
  options.Placement = RealSizePlacement(dxf, unit, unitsCode);
  options.Tolerance = tolerance.Value * ModelUnitsPerMillimetre(unit);

  TTraceResult traced;
  TRect region;
  try {
    traced = TraceUnderlay(dxf, options);
    // The region: the drawing's extents, and the traced nodes should they stray beyond.
    const TTracePlacement& m = options.Placement;
    const TRect nodes = TracedBounds(traced);
    region = {std::min(roundToInt(m.Ox + m.Sx * dxf.Min().X), nodes.Left),
              std::min(roundToInt(m.Oy + m.Sy * dxf.Min().Y), nodes.Top),
              std::max(roundToInt(m.Ox + m.Sx * dxf.Max().X), nodes.Right),
              std::max(roundToInt(m.Oy + m.Sy * dxf.Max().Y), nodes.Bottom)};
    checkedAdd(checkedSub(region.Right, region.Left), 1);
    checkedAdd(checkedSub(region.Bottom, region.Top), 1);
  } catch (const ERangeError&) {
    return fail(strings::TraceOutOfRange, 2);
  }
  if (traced.Elements.empty()) return fail(strings::TraceNothingFound, 2);

  if (section) {
    section->Clear();
  } else {
    section = sections->AddSection(sectionName);
  }
  TCurrentConstructionGuard current(section);
  AddTracedElements(*section, traced);
  section->FParametrs.FRegion = region;
  section->FParametrs.FRegionWidth = region.Right - region.Left + 1;
  section->FParametrs.FRegionHeight = region.Bottom - region.Top + 1;
  try {
    saveProject(*room, out);
  } catch (const EError& e) {
    return fail(e.what(), 1);
  }

  nlohmann::ordered_json report;
  report["Walls"] = traced.Count(TTraceRole::Walls);
  report["Floors"] = traced.Count(TTraceRole::Floor);
  report["Seats"] = traced.Count(TTraceRole::Seats);
  report["Skipped"] = nlohmann::ordered_json::object();
  for (const auto& [kind, count] : traced.Skipped) report["Skipped"][kind] = count;
  std::cout << report.dump(2) << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand("trace", {&runTrace, strings::CliUsageTrace});

} // namespace

} // namespace sonvela::cli
