// The box of what a drawing shows: lines, arcs measured along their sweep, and texts by
// the box their characters take.
#pragma once
#include "graphic/dxf.h"

namespace sonvela::dxf {

// Header extents that a drawing can be fitted to: both corners finite and no placeholder
// of the ±1e20 kind, the minimum not above the maximum.
bool usableExtents(TDxfPoint min, TDxfPoint max);

// The box of a text's characters, from the depth of its descenders to the top of its
// capitals: four corners, counterclockwise from the lower left of its first character.
void textCorners(const TDxfText& t, const std::string& text, double x[4], double y[4]);

// The box of what the entities and texts draw; false when nothing is drawn.
bool drawnExtents(const TDxf& d, TDxfPoint& min, TDxfPoint& max);

} // namespace sonvela::dxf
