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
struct TUnderlayPlacement;

enum class TTraceRole : std::uint8_t { None, Walls, Floor, Seats };

// Where a drawing point (x, y) goes in the section: model point (Ox + Sx x, Oy + Sy y), in
// model units before rounding. An underlay placed at its lower-left corner (X, Y) with one
// scale k for both axes is {k, k, X − k·MinX, Y − k·MinY}, MinX and MinY its extents' minimum.
struct TTracePlacement {
  double Sx = 1, Sy = 1, Ox = 0, Oy = 0;
};

// The placement a DXF underlay is painted with: its extents' minimum at the placement's
// corner, one scale for both axes. The editor's transfer and the command line's trace both
// place the drawing through it, so the same underlay gives the same nodes.
TTracePlacement TracePlacementOf(const TDxf& dxf, const TUnderlayPlacement& placement);
TTracePlacement TracePlacementOf(const TUnderlay& underlay);
// Where a drawing lies at `scale` model units per drawing unit with its own coordinates kept
// (the architect's: drawing point (x, y) at model point (scale x, scale y)), as an underlay
// placement: its extents' minimum times the scale.
TUnderlayPlacement DrawingOriginPlacement(const TDxf& dxf, double scale);
// Model units per drawing unit of a drawing in real size in a section of the given unit,
// for drawing units of `unitMetres` metres (0: millimetres, as for a drawing without units).
double RealSizeScale(double unitMetres, std::uint8_t unit);
// The drawing in real size in a section of the given unit, its own coordinates kept: its
// units by `unitsCode` (an $INSUNITS code) when that is 0 or above, else by its $INSUNITS,
// else millimetres.
TTracePlacement RealSizePlacement(const TDxf& dxf, std::uint8_t unit, int unitsCode = -1);
// Model units of one millimetre in a section of the given unit.
double ModelUnitsPerMillimetre(std::uint8_t unit);

// The units a drawing may be told it is in when its $INSUNITS is missing or wrong, by the
// names the command line takes ("mm", "cm", "m", "in", "ft"), as $INSUNITS codes.
struct TDrawingUnitsChoice {
  const char* Name;
  int Code;
};
inline constexpr TDrawingUnitsChoice DrawingUnitsChoices[] = {{"mm", 4}, {"cm", 5}, {"m", 6}, {"in", 1}, {"ft", 2}};
// The $INSUNITS code of a name of DrawingUnitsChoices; -1 for any other text.
int DrawingUnitsCode(const std::string& name);
// Metres per drawing unit: by `unitsCode` when it is 0 or above, else by the drawing's
// $INSUNITS (0 when it names none).
double DrawingUnitMetres(const TDxf& dxf, int unitsCode);
// The length of the drawing's longest line, in drawing units (0 without lines): a length
// the user knows, to tell whether the units are right.
double LongestLine(const TDxf& dxf);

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

// Merges the straight pieces of one role that lie along each other (each end of the shorter
// within the tolerance of the longer's line) and overlap by more than the tolerance: a line
// drawn twice, or a wall traced over a piece of itself, gives one piece covering both.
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

// Deletes from the section, for each of `elements`, one element of its role's kind with
// exactly its nodes (an element changed since, or deleted, is left alone); returns how many
// were deleted. A transfer that replaces the previous one takes away what that one made.
int RemoveTracedElements(TConstruction& section, const std::vector<TTracedElement>& elements);

} // namespace sonvela
