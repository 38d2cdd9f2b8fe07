// The one snap engine every point input asks: a node, the middle of a segment, the nearest
// point on a segment, then the grid.
#pragma once
#include "graphic/types.h"

#include <cstdint>
#include <string>

namespace sonvela {

class TConstruction;
class TViewBase;

enum class TSnapKind : std::uint8_t { None, Node, Middle, Nearest, Grid };

struct TSnap {
  TSnapKind Kind = TSnapKind::None;
  TPoint Point;
};

// What the snaps look for; the element mode's keys switch them (F3 the objects, F9 the
// grid, which the modes also switch with the grid's visibility).
struct TSnapSettings {
  bool Objects = false;
  // Model units within which an object snap takes the pointer (8 screen pixels).
  double Radius = 0;
  bool Grid = false;
  std::int32_t GridStep = 0;
  TPoint GridOrigin;
};

// Where p goes: the nearest node within the radius; else the nearest middle of a segment
// within it; else the nearest point on a segment within it; else the nearest grid point
// (halves to the even multiple); else p itself. Segments are those of the outlines and
// lines of the section's elements.
TSnap FindSnap(const TConstruction& Section, TPoint P, const TSnapSettings& Settings);

// P projected onto the direction from Anchor at the nearest multiple of 15 degrees
// (coordinates rounded half to even).
TPoint LockAngle(TPoint Anchor, TPoint P);

// The snap's name for the status line; empty for none.
std::string SnapName(TSnapKind Kind);

// The snap's mark around a pixel: a square for a node, a triangle for a middle, a cross for
// the nearest point; in NOT-XOR, so that drawing it again erases it. Nothing for the grid.
void DrawSnapMark(TViewBase& View, const TSnap& Snap);

// The settings of the editor's run: the object snaps stay as the user left them.
extern bool ObjectSnapsOn;

} // namespace sonvela
