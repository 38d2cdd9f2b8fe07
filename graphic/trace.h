// Tracing a DXF underlay by its layers: the lines and arcs of the layers given a role become
// walls, absorbing floors and seat lines of a section.
#pragma once
#include "graphic/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sonvela {

class TConstParametrs;
class TConstruction;
class TDxf;
class TUnderlay;

enum class TTraceRole : std::uint8_t { None, Walls, Floor, Seats };

// Where a drawing point (x, y) goes in the section: model point (Ox + Sx x, Oy + Sy y), in
// model units before rounding. An underlay placed at its lower-left corner (X, Y) with one
// scale k for both axes is {k, k, X − k·MinX, Y − k·MinY}, MinX and MinY its extents' minimum.
struct TTracePlacement {
  double Sx = 1, Sy = 1, Ox = 0, Oy = 0;
};

// The placement a section's DXF underlay is painted with: its extents' minimum at the
// placement's corner, one scale for both axes.
TTracePlacement TracePlacementOf(const TUnderlay& underlay);
// The drawing in real size in a section of the given unit: its own units by $INSUNITS, or
// millimetres when it names none; drawing origin on the model origin.
TTracePlacement RealSizePlacement(const TDxf& dxf, std::uint8_t unit);
// Model units of one millimetre in a section of the given unit.
double ModelUnitsPerMillimetre(std::uint8_t unit);

// Consecutive nodes closer than this (model units) are merged: closer than the end tolerance
// of the segment tests, two nodes are one point to the calculation.
constexpr double TraceMinNodeDistance = 25;

struct TTraceOptions {
  // Role of each layer of the drawing, by layer index; layers beyond the list take none.
  std::vector<TTraceRole> LayerRoles;
  TTracePlacement Placement;
  // Model units: ends closer than this meet, and an arc's chords stray from it no further.
  double Tolerance = 5;
};

struct TTracedElement {
  TTraceRole Role = TTraceRole::None;
  std::vector<TPoint> Nodes;  // a closed chain ends on its first node again
  friend bool operator==(const TTracedElement&, const TTracedElement&) = default;
};

struct TTraceResult {
  // Walls, then floors, each in the order of their first piece in the file, then the seat lines.
  std::vector<TTracedElement> Elements;
  // What the chosen layers held that makes no element, by kind: "Text", "Circle", "Arc" (on a
  // seat layer), "Degenerate" (a piece or chain shorter than the node distance).
  std::map<std::string, int> Skipped;
  int Count(TTraceRole role) const;
};

// Chains the lines and arcs of each role's layers where their ends meet within the tolerance
// (a chain runs on through a meeting point of exactly two ends), turns arcs into chords,
// rounds the nodes half to even to model units and merges consecutive nodes closer than
// TraceMinNodeDistance; on seat layers every straight piece is a seat line. ERangeError when
// a node falls beyond 32-bit model coordinates.
TTraceResult TraceUnderlay(const TDxf& dxf, const TTraceOptions& options);

// The bounding box of the traced nodes (Right < Left when there are none).
TRect TracedBounds(const TTraceResult& result);

// Appends the traced elements to the section: walls, absorbing floors, seat lines.
void AddTracedElements(TConstruction& section, const TTraceResult& result);

} // namespace sonvela
