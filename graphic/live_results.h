// The results cache of live reflections: the first reflections of a section kept while what
// they depend on stays as it was, so painting after every editing step (or pointer move of a
// drag) calculates only when the drawing changed.
#pragma once
#include <cstdint>

namespace sonvela {

class TConstruction;

// A fingerprint of everything the calculation reads: the section, its elements' kinds and
// nodes in list order, the source with its radius. Equal fingerprints give equal results.
std::uint64_t reflectionInputs(const TConstruction& section);

class TResultsCache {
public:
  // The section's results describe its drawing as it is now.
  bool Fresh(const TConstruction& section) const;
  // Calculates the section unless its results are fresh; true when it calculated. A section
  // that cannot be calculated is left as it is (and reported by CanCalculate).
  bool Ensure(TConstruction& section);
  // The next Ensure calculates: the editing-step choke point and undo call it, so a step is
  // never missed even where the fingerprint would tell the same.
  void MarkStale() { FValid = false; }
  // The section was just calculated by someone else (the calculation mode's entry).
  void Remember(const TConstruction& section);

private:
  bool FValid = false;
  std::uint64_t FSection = 0;
  std::uint64_t FInputs = 0;
};

// The one cache of the editor (results of one section at a time).
TResultsCache& resultsCache();

} // namespace sonvela
