// Writing DXF: a drawing as release 12 text (AC1009) that every CAD program opens, in
// millimetres, its names and texts in Windows-1251.
#pragma once
#include "graphic/types.h"

#include <string>
#include <vector>

namespace sonvela {

// The AutoCAD colour index nearest to a colour among the seven plain colours, the two greys
// and the half-bright hues (teal gives 134, dark green 94); black gives 7, which CAD programs
// show black on a light background and white on a dark one.
int AciColor(TColor color);
// The colour an entity takes from its layer.
constexpr int AciByLayer = 256;

// A point of the drawing, millimetres.
struct TDxfOutPoint {
  double X = 0;
  double Y = 0;
  friend bool operator==(const TDxfOutPoint&, const TDxfOutPoint&) = default;
};

// Collects layers and entities and writes the whole file: header (version, code page, units,
// extents measured over the entities), the line type, layer and text style tables, an empty
// block section and the entities. Names and texts are UTF-8 here and written in 1251; the
// numbers go out in their shortest exact form, so whole millimetres stay whole.
class TDxfWriter {
public:
  // A layer of the given colour, solid lines. Layer "0" is always there.
  void AddLayer(const std::string& name, int aci);
  void Line(const std::string& layer, TDxfOutPoint a, TDxfOutPoint b, int aci = AciByLayer);
  // An open or closed polyline of straight segments (two points at least; fewer write nothing).
  void Polyline(const std::string& layer, const std::vector<TDxfOutPoint>& points, bool closed,
                int aci = AciByLayer);
  void Circle(const std::string& layer, TDxfOutPoint centre, double radius, int aci = AciByLayer);
  // A one-line text with its baseline starting at `at`, `height` the height of its capitals;
  // `width` is how far it runs, for the extents.
  void Text(const std::string& layer, TDxfOutPoint at, double height, double width, const std::string& text,
            int aci = AciByLayer);

  bool Empty() const { return FCount == 0; }
  // Extents of what was written (the origin when nothing was).
  TDxfOutPoint Min() const { return FMin; }
  TDxfOutPoint Max() const { return FMax; }
  // The file, lines ending in CR LF.
  std::string Finish() const;

private:
  void Group(std::string& out, int code, const std::string& value) const;
  void Number(std::string& out, int code, double value) const;
  void Begin(const char* kind, const std::string& layer, int aci);
  void Extend(TDxfOutPoint p);

  struct TLayer {
    std::string Name;
    int Aci;
  };
  std::vector<TLayer> FLayers;
  std::string FEntities;
  std::size_t FCount = 0;
  bool FHasExtent = false;
  TDxfOutPoint FMin, FMax;
};

} // namespace sonvela
