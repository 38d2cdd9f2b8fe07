// Writing DXF release 12 text: header, tables, entities.
#include "graphic/dxf_writer.h"

#include "core/cp1251.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace sonvela {

namespace {

// A colour index number paired with its colour.
struct TAciEntry {
  int Index;
  TColor Color;  // 0x00BBGGRR
};

// Red goes in the low byte, matching the 0x00BBGGRR layout of TColor.
constexpr TColor rgb(unsigned r, unsigned g, unsigned b)
{
  return TColor(r | g << 8 | b << 16);
}

// The plain colours of the index and the half-bright hues, as CAD programs show them.
constexpr std::array<TAciEntry, 15> AciTable = {{
    {1, rgb(255, 0, 0)},    {2, rgb(255, 255, 0)},  {3, rgb(0, 255, 0)},   {4, rgb(0, 255, 255)},
    {5, rgb(0, 0, 255)},    {6, rgb(255, 0, 255)},  {7, rgb(255, 255, 255)}, {8, rgb(128, 128, 128)},
    {9, rgb(192, 192, 192)}, {14, rgb(127, 0, 0)},  {54, rgb(127, 127, 0)}, {94, rgb(0, 127, 0)},
    {134, rgb(0, 127, 127)}, {174, rgb(0, 0, 127)}, {214, rgb(127, 0, 127)},
}};

// Shift 0 gives red, 8 gives green and 16 gives blue.
int channel(TColor c, int shift)
{
  return int((c >> shift) & 0xFF);
}

// Names and texts: 1251, on one line, without the characters DXF reserves.
std::string dxfText(const std::string& utf8)
{
  // Control characters, CR and LF among them, become blanks, since a line break inside a value
  // would split the group in two.
  std::string s = toCp1251(utf8);
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  return s;
}

} // namespace

// Picks the table entry nearest by squared RGB distance, and the earlier entry wins a tie. For
// example, rgb(200, 0, 0) is 55² = 3025 from index 1 and 73² = 5329 from index 14, giving 1. Black
// is sent to 7, where it would otherwise land on 14.
int AciColor(TColor color)
{
  // Only the low three bytes take part in the match.
  color &= 0xFFFFFF;
  if (color == clBlack) return 7;
  int best = 7;
  long bestDistance = std::numeric_limits<long>::max();
  for (const TAciEntry& e : AciTable) {
    long d = 0;
    for (int shift : {0, 8, 16}) {
      const long k = channel(color, shift) - channel(e.Color, shift);
      d += k * k;
    }
    if (d < bestDistance) {
      bestDistance = d;
      best = e.Index;
    }
  }
  return best;
}

// Codes are right-aligned to three columns: 8 becomes "  8", 62 becomes " 62", and 1000 stays as
// it is. Every line ends in CR LF.
void TDxfWriter::Group(std::string& out, int code, const std::string& value) const
{
  // Group codes right-aligned in three columns, as CAD programs write them.
  std::string c = std::to_string(code);
  if (c.size() < 3) out.append(3 - c.size(), ' ');
  out += c;
  out += "\r\n";
  out += value;
  out += "\r\n";
}

// NaN and infinities are written as 0, and -0 as 0. The shortest round-trip form is used, and an
// exponent form is redone in fixed notation: 1e20 becomes "100000000000000000000.0". A whole
// number such as 5 is written "5.0".
void TDxfWriter::Number(std::string& out, int code, double value) const
{
  if (!std::isfinite(value)) value = 0;
  if (value == 0) value = 0;  // no "-0"
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, res.ptr);
  // Some readers want a decimal point in a real, and none take an exponent.
  if (text.find_first_of("eE") != std::string::npos) {
    const auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    text.assign(buf, fixed.ptr);
  }
  if (text.find('.') == std::string::npos) text += ".0";
  Group(out, code, text);
}

// The first point sets both corners; later points only widen the box.
void TDxfWriter::Extend(TDxfOutPoint p)
{
  if (!FHasExtent) {
    FMin = FMax = p;
    FHasExtent = true;
  } else {
    FMin = {std::min(FMin.X, p.X), std::min(FMin.Y, p.Y)};
    FMax = {std::max(FMax.X, p.X), std::max(FMax.Y, p.Y)};
  }
}

// A name already listed is ignored, so the first colour given for a layer is the one kept.
void TDxfWriter::AddLayer(const std::string& name, int aci)
{
  for (const TLayer& l : FLayers)
    if (l.Name == name) return;
  FLayers.push_back({name, aci});
}

// Group 62 is left out for AciByLayer, so the entity takes its layer's colour.
void TDxfWriter::Begin(const char* kind, const std::string& layer, int aci)
{
  Group(FEntities, 0, kind);
  Group(FEntities, 8, dxfText(layer));
  if (aci != AciByLayer) Group(FEntities, 62, std::to_string(aci));
}

void TDxfWriter::Line(const std::string& layer, TDxfOutPoint a, TDxfOutPoint b, int aci)
{
  Begin("LINE", layer, aci);
  Number(FEntities, 10, a.X);
  Number(FEntities, 20, a.Y);
  Number(FEntities, 30, 0);
  Number(FEntities, 11, b.X);
  Number(FEntities, 21, b.Y);
  Number(FEntities, 31, 0);
  ++FCount;
  Extend(a);
  Extend(b);
}

// Fewer than two points write nothing and are not counted. Group 66 says vertices follow, and the
// header's point carries only the zero elevation. The polyline counts as one entity however many
// vertices it has, and SEQEND closes the sequence.
void TDxfWriter::Polyline(const std::string& layer, const std::vector<TDxfOutPoint>& points, bool closed, int aci)
{
  if (points.size() < 2) return;
  Begin("POLYLINE", layer, aci);
  Group(FEntities, 66, "1");
  Number(FEntities, 10, 0);
  Number(FEntities, 20, 0);
  Number(FEntities, 30, 0);
  Group(FEntities, 70, closed ? "1" : "0");
  ++FCount;
  for (const TDxfOutPoint& p : points) {
    Group(FEntities, 0, "VERTEX");
    Group(FEntities, 8, dxfText(layer));
    Number(FEntities, 10, p.X);
    Number(FEntities, 20, p.Y);
    Number(FEntities, 30, 0);
    Extend(p);
  }
  Group(FEntities, 0, "SEQEND");
  Group(FEntities, 8, dxfText(layer));
}

void TDxfWriter::Circle(const std::string& layer, TDxfOutPoint centre, double radius, int aci)
{
  Begin("CIRCLE", layer, aci);
  Number(FEntities, 10, centre.X);
  Number(FEntities, 20, centre.Y);
  Number(FEntities, 30, 0);
  Number(FEntities, 40, radius);
  ++FCount;
  // The extent takes the circle's bounding square.
  Extend({centre.X - radius, centre.Y - radius});
  Extend({centre.X + radius, centre.Y + radius});
}

// The width only widens the extent and is not written. The box runs from the insertion point right
// by the width and up by the height.
void TDxfWriter::Text(const std::string& layer, TDxfOutPoint at, double height, double width,
                      const std::string& text, int aci)
{
  Begin("TEXT", layer, aci);
  Number(FEntities, 10, at.X);
  Number(FEntities, 20, at.Y);
  Number(FEntities, 30, 0);
  Number(FEntities, 40, height);
  Group(FEntities, 1, dxfText(text));
  ++FCount;
  Extend(at);
  Extend({at.X + width, at.Y + height});
}

// Being const, this can be called more than once. It wraps the entities gathered so far in a
// header, tables and an empty BLOCKS section, with the limits and extents taken from Min and Max.
std::string TDxfWriter::Finish() const
{
  std::string out;
  out.reserve(FEntities.size() + 4096);
  auto point = [&](int code, TDxfOutPoint p) {
    Number(out, code, p.X);
    Number(out, code + 10, p.Y);
    Number(out, code + 20, 0);
  };
  const TDxfOutPoint lo = Min(), hi = Max();

  Group(out, 0, "SECTION");
  Group(out, 2, "HEADER");
  Group(out, 9, "$ACADVER");
  Group(out, 1, "AC1009");
  Group(out, 9, "$DWGCODEPAGE");
  // The code page matches the Windows-1251 encoding dxfText gives names and texts.
  Group(out, 3, "ANSI_1251");
  Group(out, 9, "$INSBASE");
  point(10, {});
  Group(out, 9, "$EXTMIN");
  point(10, lo);
  Group(out, 9, "$EXTMAX");
  point(10, hi);
  Group(out, 9, "$LIMMIN");
  Number(out, 10, lo.X);
  Number(out, 20, lo.Y);
  Group(out, 9, "$LIMMAX");
  Number(out, 10, hi.X);
  Number(out, 20, hi.Y);
  Group(out, 9, "$INSUNITS");
  // A value of 4 means millimetres, and $MEASUREMENT 1 means metric.
  Group(out, 70, "4");
  Group(out, 9, "$MEASUREMENT");
  Group(out, 70, "1");
  Group(out, 0, "ENDSEC");

  Group(out, 0, "SECTION");
  Group(out, 2, "TABLES");
  Group(out, 0, "TABLE");
  Group(out, 2, "LTYPE");
  Group(out, 70, "1");
  Group(out, 0, "LTYPE");
  Group(out, 2, "CONTINUOUS");
  Group(out, 70, "0");
  Group(out, 3, "Solid line");
  Group(out, 72, "65");
  Group(out, 73, "0");
  Number(out, 40, 0);
  Group(out, 0, "ENDTAB");

  std::vector<TLayer> layers;
  // Layer "0" always comes first with colour 7. A caller's own "0" is skipped, so the layer is
  // listed once and that colour is not used.
  layers.push_back({"0", 7});
  for (const TLayer& l : FLayers)
    if (l.Name != "0") layers.push_back(l);
  Group(out, 0, "TABLE");
  Group(out, 2, "LAYER");
  // Group 70 holds the number of entries that follow.
  Group(out, 70, std::to_string(layers.size()));
  for (const TLayer& l : layers) {
    Group(out, 0, "LAYER");
    Group(out, 2, dxfText(l.Name));
    Group(out, 70, "0");
    Group(out, 62, std::to_string(l.Aci));
    Group(out, 6, "CONTINUOUS");
  }
  Group(out, 0, "ENDTAB");

  Group(out, 0, "TABLE");
  Group(out, 2, "STYLE");
  Group(out, 70, "1");
  Group(out, 0, "STYLE");
  Group(out, 2, "STANDARD");
  Group(out, 70, "0");
  Number(out, 40, 0);
  Number(out, 41, 1);
  Number(out, 50, 0);
  Group(out, 71, "0");
  Number(out, 42, 2.5);
  Group(out, 3, "txt");
  Group(out, 4, "");
  Group(out, 0, "ENDTAB");
  Group(out, 0, "ENDSEC");

  Group(out, 0, "SECTION");
  // Left empty: this writer defines no blocks.
  Group(out, 2, "BLOCKS");
  Group(out, 0, "ENDSEC");

  Group(out, 0, "SECTION");
  Group(out, 2, "ENTITIES");
  out += FEntities;
  Group(out, 0, "ENDSEC");
  Group(out, 0, "EOF");
  return out;
}

} // namespace sonvela
