// Copies of a section for the calculations: the same drawing, optionally laid out on the
// calculation's grid (graphic/units.h), and the results of its spectator lines carried back.
#pragma once
#include <cstdint>
#include <memory>

namespace sonvela {

class TConstruction;
class TSpectatorLine;

// A copy of the section with the same nodes, elements, dimensions, markers, source settings
// and region, for a calculation to change and compute. With onGrid the copy is in the
// calculation's unit (a section in "м" is copied as it is). The original's modification
// marks are left as they were.
std::unique_ptr<TConstruction> workingCopy(const TConstruction& section, bool onGrid);

// The computed points of `from`, a line of a copy on the calculation's grid, as points of
// `to`, the same line of a section in `unit`: positions and reflection points in its model
// units, delays and classes as they are. The start and end nodes are `to`'s own.
void carryLineResults(const TSpectatorLine& from, TSpectatorLine& to, std::uint8_t unit);

} // namespace sonvela
