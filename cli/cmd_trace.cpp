// sonvela-cli trace: the walls, floors and seat lines of a DXF drawing's layers as a section.
#include "cli/calculated_section.h"
#include "cli/command.h"
#include "cli/drawing_file.h"
#include "cli/strings.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/numeric.h"
#include "core/numreaders.h"
#include "core/project.h"
#include "core/strings.h"
#include "graphic/construction.h"
#include "graphic/dxf.h"
#include "graphic/elements.h"
#include "graphic/strings.h"
#include "graphic/trace.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <optional>
#include <sstream>

namespace sonvela::cli {

namespace {

// Commas split the list and empty names are dropped: "A,,B," gives A and B.
std::vector<std::string> splitNames(const std::string& list)
{
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string name; std::getline(in, name, ',');)
    if (!name.empty()) out.push_back(name);
  return out;
}

// --source X;Y[;ТИП;РАДИУС]: where the source stands, in metres from the drawing's origin,
// its type and its range. Without a type and range, speech at what the source type dialog
// proposes for it.
struct TTraceSource {
  double X = 0, Y = 0;
  bool Music = false;
  // Speech within 8 metres is what a source gets when only X;Y is given.
  double RangeMetres = 8;
};

TReader sourceReader(std::optional<TTraceSource>& into)
{
  return [&into](const std::string& text) -> std::optional<std::string> {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ';');) parts.push_back(part);
    // getline yields no final empty piece, so one is added back: "1;2;" counts three parts and is
    // refused, and "1;2;music;" keeps an empty range that its reader refuses.
    if (!text.empty() && text.back() == ';') parts.push_back("");
    if (parts.size() != 2 && parts.size() != 4) return std::string(str::CliBadSource);
    TTraceSource source;
    // Each coordinate is bounded to ±1e6 metres.
    if (auto refusal = numberBetweenReader(str::LabelSourceX, -1e6, 1e6, source.X)(parts[0])) return refusal;
    if (auto refusal = numberBetweenReader(str::LabelSourceY, -1e6, 1e6, source.Y)(parts[1])) return refusal;
    if (parts.size() == 4) {
      if (parts[2] != "speech" && parts[2] != "music") return std::string(str::CliBadSource);
      source.Music = parts[2] == "music";
      if (auto refusal = numberBetweenReader(strings::LabelSoundRange, 0, 1000, source.RangeMetres)(parts[3]))
        return refusal;
    }
    // The source is stored only after every part is accepted.
    into = source;
    return std::nullopt;
  };
}

struct TTraceArgs {
  std::string Drawing, Walls, Floor, Seats, Project, Out;
  // Millimetres, turned into model units of the section's unit in runTrace.
  double Tolerance = 5;
  // Empty means the drawing's file name without its extension.
  std::optional<std::string> SectionName;
  std::optional<TTraceSource> Source;
  int UnitsCode = -1;  // the drawing's own units unless --units names others
};

TCommandLine declareTrace(TTraceArgs& a)
{
  TCommandLine line("trace", str::CliAboutTrace);
  line.Positional("ЧЕРТЕЖ.dxf", str::CliHelpDrawing, textReader(a.Drawing))
      .Option("--walls", "СЛОЙ[,СЛОЙ...]", str::CliHelpWalls, textReader(a.Walls))
      .Option("--floor", "СЛОЙ[,СЛОЙ...]", str::CliHelpFloorLayers, textReader(a.Floor))
      .Option("--seats", "СЛОЙ[,СЛОЙ...]", str::CliHelpSeatLayers, textReader(a.Seats))
      .Option("--tolerance", "ММ", str::CliHelpTolerance,
              numberBetweenReader(strings::LabelTraceTolerance, 0, 1000, a.Tolerance))
      .Option("--units", "mm|cm|m|in|ft", str::CliHelpUnits,
              [&a](const std::string& text) -> std::optional<std::string> {
                // A negative code marks a units name DrawingUnitsCode does not know.
                a.UnitsCode = DrawingUnitsCode(text);
                if (a.UnitsCode < 0) return std::string(strings::TraceBadUnits) + ": " + text;
                return std::nullopt;
              })
      .Option("--project", "ВХОД.snv", str::CliHelpTraceProject, textReader(a.Project))
      .Option("--section", "ИМЯ", str::CliHelpSectionName,
              [&a](const std::string& text) -> std::optional<std::string> {
                // A section without a name cannot be told from the others in the list.
                if (text.find_first_not_of(" \t") == std::string::npos) return std::string(str::CliEmptySectionName);
                a.SectionName = text;
                return std::nullopt;
              })
      .Option("--source", "X;Y[;ТИП;РАДИУС]", str::CliHelpSource, sourceReader(a.Source))
      .Option("--out", "ВЫХОД.snv", str::CliHelpTraceOut, textReader(a.Out))
      .Required();
  return line;
}

// Places the source in the section, the current one, at a point in model units.
void addSource(TConstruction& section, const TTraceSource& source, TPoint at)
{
  // The raw pointer is kept so FSound can name the same element after release hands it to the
  // list.
  auto owned = std::make_unique<TSound>();
  TSound* sound = owned.get();
  sound->CreateNode(at);
  sound->FMusic = source.Music;
  // The range is turned from metres into model units of the section's unit.
  sound->FRange = modelUnitsOfMetres(source.RangeMetres, section.FParametrs.FUnit);
  section.FElements.Add(owned.release());
  section.FElements.FSound = sound;
}

int runTrace(TTraceArgs& a)
{
  // Refused before the drawing is read when no layer list was given.
  if (a.Walls.empty() && a.Floor.empty() && a.Seats.empty()) return fail(strings::TraceNothingChosen, 2);

  TDxf dxf;
  if (const int failed = loadDrawing(a.Drawing, dxf)) return failed;

  useGraphicSections();
  TMaterialBase base;  // re-linking must not touch the user's base
  std::unique_ptr<TRoom> room;
  if (!a.Project.empty()) {
    try {
      room = loadProject(a.Project, base);
    } catch (const EReadError& e) {
      return fail(std::string(str::ProjectUnreadable) + " " + a.Project + ": " + e.what(), 1);
    }
  } else {
    // Without --project the section goes into a new, empty room.
    room = std::make_unique<TRoom>();
  }
  // Sections of any other list type cannot take a traced section, and the command fails with code
  // 1.
  auto* sections = dynamic_cast<TConstructionList*>(room->FSections.get());
  if (!sections) return fail(std::string(str::ProjectUnreadable) + " " + a.Project, 1);

  TTraceOptions options;
  // One role per drawing layer, None for layers no list names.
  options.LayerRoles.assign(dxf.Layers().size(), TTraceRole::None);
  // The lists are applied as walls, floor, seats, so a layer named in two lists takes the later
  // role; every layer bearing a matching name gets it.
  for (const auto& [list, role] : {std::pair{&a.Walls, TTraceRole::Walls}, std::pair{&a.Floor, TTraceRole::Floor},
                                   std::pair{&a.Seats, TTraceRole::Seats}})
    for (const std::string& name : splitNames(*list)) {
      bool found = false;
      for (std::size_t k = 0; k < dxf.Layers().size(); ++k)
        if (dxf.Layers()[k].Name == name) {
          options.LayerRoles[k] = role;
          found = true;
        }
      // A name that matches no layer stops the command with code 2 before anything is traced.
      if (!found) return fail(std::string(strings::TraceNoSuchLayer) + ": " + name, 2);
    }

  // For "plans/hall.dxf" without --section the name is "hall".
  const std::string sectionName = a.SectionName.value_or(std::filesystem::path(a.Drawing).stem().string());
  TConstruction* section = nullptr;
  // The first section with that name is reused; none found means a new one is added later.
  for (int i = 0; i < sections->Count() && !section; ++i)
    if ((*sections)[i]->FName == sectionName) section = (*sections)[i];
  // A new section is measured in metres; an existing one keeps its unit.
  const std::uint8_t unit = section ? section->FParametrs.FUnit : std::uint8_t(luMetre);
  options.Placement = RealSizePlacement(dxf, unit, a.UnitsCode);
  // With the default 5 mm, the tolerance is 5 times the model units of one millimetre in that
  // unit.
  options.Tolerance = a.Tolerance * ModelUnitsPerMillimetre(unit);

  TTraceResult traced;
  TRect region;
  TPoint sourceAt{};
  try {
    traced = TraceUnderlay(dxf, options);
    // The region: the drawing's extents, and the traced nodes and the source should they
    // stray beyond.
    const TTracePlacement& m = options.Placement;
    // Drawing extents are mapped through the placement as O + S × coordinate before being joined
    // with the node bounds.
    TRect nodes = TracedBounds(traced);
    if (a.Source) {
      sourceAt = {roundToInt(modelUnitsOfMetres(a.Source->X, unit)), roundToInt(modelUnitsOfMetres(a.Source->Y, unit))};
      nodes = {std::min(nodes.Left, sourceAt.X), std::min(nodes.Top, sourceAt.Y), std::max(nodes.Right, sourceAt.X),
               std::max(nodes.Bottom, sourceAt.Y)};
    }
    region = {std::min(roundToInt(m.Ox + m.Sx * dxf.Min().X), nodes.Left),
              std::min(roundToInt(m.Oy + m.Sy * dxf.Min().Y), nodes.Top),
              std::max(roundToInt(m.Ox + m.Sx * dxf.Max().X), nodes.Right),
              std::max(roundToInt(m.Oy + m.Sy * dxf.Max().Y), nodes.Bottom)};
    // These checked sums throw ERangeError when the width or height plus one would overflow, so
    // the sizes stored at 930 and 931 fit.
    checkedAdd(checkedSub(region.Right, region.Left), 1);
    checkedAdd(checkedSub(region.Bottom, region.Top), 1);
  } catch (const ERangeError&) {
    return fail(strings::TraceOutOfRange, 2);
  }
  // Nothing is saved when no element was traced, so an existing project file is left unchanged.
  if (traced.Elements.empty()) return fail(strings::TraceNothingFound, 2);

  if (section) {
    // An existing section is cleared and refilled in place rather than added a second time.
    section->Clear();
  } else {
    section = sections->AddSection(sectionName);
  }
  // The guard makes this section the current one while elements and the source are added.
  TCurrentConstructionGuard current(section);
  AddTracedElements(*section, traced);
  if (a.Source) addSource(*section, *a.Source, sourceAt);
  section->FParametrs.FRegion = region;
  // Width and height count both edges: Left 0 and Right 9 give 10.
  section->FParametrs.FRegionWidth = region.Right - region.Left + 1;
  section->FParametrs.FRegionHeight = region.Bottom - region.Top + 1;
  try {
    saveProject(*room, a.Out);
  } catch (const EError& e) {
    return fail(e.what(), 1);
  }

  nlohmann::ordered_json report;
  report["Walls"] = traced.Count(TTraceRole::Walls);
  report["Floors"] = traced.Count(TTraceRole::Floor);
  report["Seats"] = traced.Count(TTraceRole::Seats);
  report["Skipped"] = nlohmann::ordered_json::object();
  // Each skipped kind goes out with its count under "Skipped".
  for (const auto& [kind, count] : traced.Skipped) report["Skipped"][kind] = count;
  std::cout << report.dump(2) << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand(&declareTrace, &runTrace);

} // namespace

} // namespace sonvela::cli
