// The last stage: entities as read, and the blocks they place, broken into the lines,
// arcs, circles and texts the drawing keeps.
#pragma once
#include "graphic/dxf.h"
#include "graphic/dxf/source.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sonvela::dxf {

// The block definitions of a drawing; the first of a name counts.
struct TBlocks {
  std::vector<TBlock> List;
  std::unordered_map<std::string, std::size_t> Index;
};

class TFlattener {
public:
  // Tick is called now and then while breaking up (to tell progress, and to stop).
  TFlattener(TDxf& out, const TBlocks& blocks, std::function<void()> tick)
    : FOut(out), FBlocks(blocks), FTick(std::move(tick))
  {
  }

  // An entity of the ENTITIES section with the UCS origin taken off; Offset is where it
  // stands in the file, for the errors it may raise.
  void Top(const TSourceEntity& e, TDxfPoint origin, std::uint64_t offset);
  // Arcs made from polylines and blocks carry their true angles; the drawing adds the angle
  // base and direction of the header to every arc, so they are stored with that taken back.
  void AngleArcs();
  // Switched off or frozen; onlyFrozen for a placement, which a switched-off layer keeps.
  bool LayerHidden(std::int16_t layer, bool onlyFrozen = false) const;

private:
  void Flatten(const TSourceEntity& e, const TAffine& t, std::int16_t parentLayer, std::uint8_t parentColor,
               int depth);
  void FlattenPolyline(const TSourceEntity& e, const TAffine& t, std::int16_t layer);
  void FlattenSolid(const TSourceEntity& e, const TAffine& t, std::int16_t layer);
  void FlattenText(const TSourceEntity& e, const TAffine& m, std::int16_t layer);
  void Expand(const TSourceEntity& e, const TAffine& t, std::int16_t layer, std::uint8_t color,
              std::int16_t parentLayer, std::uint8_t parentColor, int depth);
  void EmitText(const TAffine& m, double x, double y, double rotation, const TTextLine& line, double oblique,
                std::int16_t layer);
  template <class F>
  void EmitChain(const TAffine& m, int steps, F point, std::int16_t layer);
  void EmitEllipse(const TAffine& m, const TSourceEntity& e, std::int16_t layer);
  void EmitSpline(const TAffine& m, const TSourceEntity& e, std::int16_t layer);
  void EmitSegment(const TAffine& m, const TVertex& a, const TVertex& b, double bulge, std::int16_t layer);
  void EmitArc(const TAffine& m, double cx, double cy, double r, double start, double sweep, bool full,
               std::int16_t layer);
  void EmitLine(double x1, double y1, double x2, double y2, std::int16_t layer);
  void Emit(const TDxfEntity& e);
  void Work(std::uint64_t n = 1);
  float Finite(double v) const;
  std::uint8_t ResolveColor(int color, std::int16_t layer, std::uint8_t parent) const;

  TDxf& FOut;
  const TBlocks& FBlocks;
  std::function<void()> FTick;
  std::uint64_t FEmitOffset = 0;
  std::size_t FPlacements = 0;
  std::vector<bool> FExpanding;
  std::vector<std::size_t> FTrueArcs;
  std::uint8_t FColor = 7;  // of what is being emitted
};

} // namespace sonvela::dxf
