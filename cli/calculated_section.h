// The section the reflections and geometry commands work on, with its first reflections calculated.
#pragma once
#include "cli/options.h"
#include "core/materials.h"
#include "core/room.h"
#include "graphic/construction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sonvela::cli {

// --section and --range as typed, and what they say.
struct TSectionChoice {
  std::string Text = "0";
  std::int32_t Index = 0;
  std::optional<double> Range; // the source's range in metres, when given
  // The command reports on the source's sound: a section without a source is refused.
  bool NeedsSource = false;
};

// Model units of a length in metres in a section of the given unit (a model unit is a
// thousandth of the section's unit): the command line's one conversion of coordinates.
double modelUnitsOfMetres(double metres, std::uint8_t unit);

// Readers of --section (a number from 0) and --range (metres, the bounds of the source type
// dialog less the ends, which the message names as refused).
TReader sectionReader(TSectionChoice& choice);
TReader rangeReader(TSectionChoice& choice);

// The --section and --range rows of a command's table.
TCommandLine& addSectionRows(TCommandLine& line, TSectionChoice& choice, bool withRange = true);

// A project opened for one of its sections; the section is the current one while this lives.
struct TCalculatedSection {
  TMaterialBase Base; // re-linking must not touch the user's base
  std::unique_ptr<TRoom> Room;
  TConstruction* Section = nullptr;
  std::optional<TCurrentConstructionGuard> Current;
};

// Opens the project, takes the chosen section, sets the range of its source when given and
// calculates its first reflections. Returns 0, or tells the failure on stderr and returns 1
// (the project cannot be read, the calculation failed) or 2 (no such section, or no source
// where the choice needs one).
// lineDone, when given, sees each spectator line right after its computation.
int calculateSection(const std::string& project, const TSectionChoice& choice, TCalculatedSection& out,
                     const std::function<void(TSpectatorLine&)>& lineDone = {});

} // namespace sonvela::cli
