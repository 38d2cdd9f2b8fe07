// The calculation mode's reflector tilt finder: pick a wall and its pivot, let the finder's
// dialog sweep the angles, apply the chosen one as one editing step.
#pragma once
#include "editor/tools/pointing.h"
#include "graphic/tilt.h"

#include <functional>
#include <optional>

namespace sonvela {

class TConstruction;
class TWallPolyLine;

// What the finder's dialog works on.
struct TTiltRequest {
  TConstruction* Section = nullptr;
  int Element = -1;
  TTiltPivot Pivot;
};

// Runs the sweep and shows its chart; answers the angle to apply, or none (closed,
// cancelled, or the drawing kept as it is), and leaves in the request's Pivot the pivot that
// angle turns about (the user may type another). The editor window installs it; tests
// install a scripted one. Without it the tool picks and does nothing more.
using TTiltDialog = std::function<std::optional<double>(TTiltRequest&)>;
extern TTiltDialog TiltDialog;

// Marks the reflecting wall nearest to the pointer (walls and ceilings; no floor).
class THilightReflectorCNTX : public THilightNearestElementCNTX {
public:
  using THilightNearestElementCNTX::THilightNearestElementCNTX;
  bool Accept(const TElement* Candidate) const override;
};

// Marks the node of one wall nearest to the pointer.
class THilightWallNodeCNTX : public THilightNearestNodeCNTX {
public:
  explicit THilightWallNodeCNTX(const TWallPolyLine* Wall) : FWall(Wall) {}
  bool Accept(const TNode* Candidate) const override;

private:
  const TWallPolyLine* FWall;
};

// Picks a wall, then its pivot (a node; the right button: the middle of the chord, the
// centroid of a closed outline), asks the dialog and turns the wall by the answer about the
// pivot the dialog answers with. The right button at the wall ends the tool.
class TTiltReflectorCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// Turns the section's element about the pivot as one editing step (undone by "Откат") and
// calculates the section again.
void ApplyTiltStep(TConstruction& Section, int Element, TTiltPivot Pivot, double Angle);

} // namespace sonvela
