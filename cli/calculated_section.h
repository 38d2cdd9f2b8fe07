// The section the reflections and geometry commands work on, with its first reflections calculated.
#pragma once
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
};

// Reads the section number and the range in metres (the bounds of the source type dialog).
// Returns 0, or tells the refusal on stderr and returns 2.
int parseSectionChoice(const std::string& sectionText, const std::string& rangeText, TSectionChoice& choice);

// A project opened for one of its sections; the section is the current one while this lives.
struct TCalculatedSection {
  TMaterialBase Base; // re-linking must not touch the user's base
  std::unique_ptr<TRoom> Room;
  TConstruction* Section = nullptr;
  std::optional<TCurrentConstructionGuard> Current;
};

// Opens the project, takes the chosen section, sets the range of its source when given and
// calculates its first reflections. Returns 0, or tells the failure on stderr and returns 1
// (the project cannot be read, the calculation failed) or 2 (no such section).
// lineDone, when given, sees each spectator line right after its computation.
int calculateSection(const std::string& project, const TSectionChoice& choice, TCalculatedSection& out,
                     const std::function<void(TSpectatorLine&)>& lineDone = {});

} // namespace sonvela::cli
