// The calculation mode's tools: placing and deleting control markers, and their highlights.
#pragma once
#include "editor/tools/pointing.h"

#include <cstdint>

namespace sonvela {

class TMarker;
class TSpectatorLine;

// The marker tool's pointer: jumps along the nearest spectator line from one computed point
// to the next and shows the sound paths to the point in the colour of its result.
class THilightNodeOnSpectatorLineCNTX : public THilightPointCNTX {
public:
  using THilightPointCNTX::THilightPointCNTX;

  void Draw() override;
  void Locate() override;
  bool Accept() const { return true; }

  TSpectatorLine* FLine = nullptr;
  std::int32_t FIndex = 0;
};

// Shows the marker within the pick radius of the pointer, or whose flag it is on, in red, over
// the drawing rather than in NOT-XOR.
class THilightNearestMarkerCNTX : public THilightPointCNTX {
public:
  using THilightPointCNTX::THilightPointCNTX;

  void Draw() override;
  void Erase() override;
  void Locate() override;
  // Repaints only when another marker becomes the nearest.
  void Update() override;

  TMarker* FMarker = nullptr;
};

// Places control markers on the computed points; the right button ends it.
class TInputMarkerCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// Deletes picked markers until another tool or mode is chosen.
class TDelMarkerCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

} // namespace sonvela
