// The results cache of live reflections.
#include "graphic/live_results.h"

#include "graphic/construction.h"
#include "graphic/reflections.h"

#include <bit>
#include <cstring>

namespace sonvela {

namespace {

// FNV-1a over 64-bit words: fast, and a changed coordinate changes the fingerprint.
class THash {
public:
  // Mixes in the eight bytes of v, lowest byte first: each is XORed into the value, which is then
  // multiplied by the FNV prime.
  void Add(std::uint64_t v)
  {
    for (int i = 0; i < 8; ++i) {
      FValue ^= (v >> (8 * i)) & 0xFF;
      FValue *= 1099511628211ull;
    }
  }
  // Hashes the bit pattern, so 0.0 and -0.0 give different fingerprints.
  void Add(double v) { Add(std::bit_cast<std::uint64_t>(v)); }
  std::uint64_t Value() const { return FValue; }

private:
  std::uint64_t FValue = 14695981039346656037ull;
};

} // namespace

std::uint64_t reflectionInputs(const TConstruction& section)
{
  THash h;
  // The serial ties the fingerprint to one section.
  h.Add(section.FSerial);
  h.Add(std::uint64_t(section.FParametrs.FUnit));
  h.Add(std::uint64_t(section.FElements.Count()));
  const TSound* source = CalculationSource(section);
  h.Add(std::uint64_t(section.FElements.IndexOf(source)));
  if (source) h.Add(source->FRange);
  for (const TElement* e : section.FElements.Items()) {
    // The kind goes above the opacity bit: an opaque kind-3 wall adds 3 << 1 | 1 = 7.
    h.Add(std::uint64_t(e->GetKind()) << 1 | (e->FOpaque ? 1 : 0));
    if (const auto* poly = dynamic_cast<const TPolygon*>(e)) {
      // The count comes before the points, so different splits of the same points into elements
      // hash differently.
      h.Add(std::uint64_t(poly->FNodes.size()));
      for (const TNode* n : poly->FNodes)
        h.Add(std::uint64_t(std::uint32_t(n->FPoint.X)) << 32 | std::uint32_t(n->FPoint.Y));
    } else if (const auto* circle = dynamic_cast<const TCircle*>(e)) {
      h.Add(std::uint64_t(std::uint32_t(circle->FRadius)));
      if (circle->FCentre)
        h.Add(std::uint64_t(std::uint32_t(circle->FCentre->FPoint.X)) << 32 | std::uint32_t(circle->FCentre->FPoint.Y));
    } else if (const auto* point = dynamic_cast<const TPointElement*>(e); point && point->FNode) {
      h.Add(std::uint64_t(std::uint32_t(point->FNode->FPoint.X)) << 32 | std::uint32_t(point->FNode->FPoint.Y));
    }
  }
  return h.Value();
}

bool TResultsCache::Fresh(const TConstruction& section) const
{
  return FValid && FSection == section.FSerial && FInputs == reflectionInputs(section);
}

bool TResultsCache::Ensure(TConstruction& section)
{
  const std::uint64_t inputs = reflectionInputs(section);
  // This is Fresh's test, but it reuses the inputs computed once above so they can be stored
  // below.
  if (FValid && FSection == section.FSerial && FInputs == inputs) return false;
  // Cleared before the CanCalculate check, so a section that cannot be calculated stays stale and
  // the next Ensure tries again.
  FValid = false;
  if (!section.CanCalculate()) return false;
  section.FElements.CalcReflections();
  FValid = true;
  FSection = section.FSerial;
  FInputs = inputs;
  return true;
}

void TResultsCache::Remember(const TConstruction& section)
{
  // A section that cannot be calculated is remembered as not valid.
  FValid = section.CanCalculate();
  FSection = section.FSerial;
  FInputs = reflectionInputs(section);
}

TResultsCache& resultsCache()
{
  static TResultsCache cache;
  return cache;
}

} // namespace sonvela
