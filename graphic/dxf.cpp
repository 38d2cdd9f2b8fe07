// The DXF underlay: reading group pairs into entity, layer and line type records, breaking
// polylines and placed blocks into lines and arcs, and painting.
#include "graphic/dxf.h"

#include "core/cp1251.h"
#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace sonvela {

namespace {

constexpr std::size_t BufferSize = 16384;
constexpr std::size_t MaxNameLength = 255;  // characters

std::string_view trimBlanks(std::string_view s)
{
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole decimal integer with an optional sign, within 32 bits.
std::optional<std::int32_t> parseInteger(std::string_view s)
{
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A decimal number written with "." or "," and an optional exponent. Infinities, NaN and
// hexadecimal forms are no numbers. A number beyond the double range comes back as an
// infinity of its sign, one too small as zero, so that only values actually used can be
// refused for their size.
std::optional<double> parseReal(std::string_view text)
{
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', '.');
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissaStart = i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
  std::size_t point = std::string::npos;
  if (i < s.size() && s[i] == '.') {
    point = i++;
    while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return std::nullopt;
  const std::size_t mantissaEnd = i;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
    for (; i < s.size() && isDigit(s[i]); ++i)
      exponent = std::min<long long>(exponent * 10 + (s[i] - '0'), 1'000'000'000);
    if (expNegative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  double v = 0;
  const char* first = s.data() + mantissaStart;
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec == std::errc() && end == s.data() + s.size()) return negative ? -v : v;
  if (ec != std::errc::result_out_of_range) return std::nullopt;

  // Out of the double range: the decimal order of the leading digit tells which way.
  long long order = exponent;
  const std::string_view mantissa(s.data() + mantissaStart, mantissaEnd - mantissaStart);
  const std::size_t firstNonZero = mantissa.find_first_of("123456789");
  if (firstNonZero == std::string_view::npos) return negative ? -0.0 : 0.0;
  const std::size_t pointPos = point == std::string::npos ? mantissa.size() : point - mantissaStart;
  order += firstNonZero < pointPos ? static_cast<long long>(pointPos - firstNonZero) - 1
                                   : -static_cast<long long>(firstNonZero - pointPos);
  const double big = std::numeric_limits<double>::infinity();
  if (order > 0) return negative ? -big : big;
  return negative ? -0.0 : 0.0;
}

bool isValidUtf8(std::string_view s)
{
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = s[i];
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
    else return false;
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// Names are kept in UTF-8: newer files are UTF-8 already, older ones carry Windows-1251.
// Cut to the 255 characters a name record holds.
std::string decodeName(std::string_view raw)
{
  std::string s = isValidUtf8(raw) ? std::string(raw) : fromCp1251(raw);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (chars++ == MaxNameLength) {
      s.resize(i);
      break;
    }
  }
  return s;
}

enum class TValueKind { String, Real, Integer, Ignored };

TValueKind valueKind(std::int32_t code)
{
  if ((code >= 0 && code <= 9) || (code >= 999 && code <= 1009)) return TValueKind::String;
  if ((code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 210 && code <= 239) ||
      (code >= 1010 && code <= 1059))
    return TValueKind::Real;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 175) || (code >= 1060 && code <= 1075))
    return TValueKind::Integer;
  return TValueKind::Ignored;
}

} // namespace

// Reads the lines of a DXF stream through a fixed buffer. A line ends at a carriage
// return, a line feed or the pair of both, so files from any system read alike.
class TDxfLineSource {
public:
  explicit TDxfLineSource(std::istream& stream) : FStream(stream) {}

  // False when no byte is left.
  bool ReadLine(std::string& line)
  {
    line.clear();
    FLineStart = FOffset;
    bool any = false;
    for (;;) {
      if (FPos == FFill && !Fill()) {
        if (FFirstLine) StripByteOrderMark(line);
        FFirstLine = false;
        return any;
      }
      const char c = static_cast<char>(FBuffer[FPos++]);
      ++FOffset;
      if (FSkipLineFeed) {
        FSkipLineFeed = false;
        if (c == '\n') {
          FLineStart = FOffset;
          continue;
        }
      }
      any = true;
      if (c == '\r' || c == '\n') {
        FSkipLineFeed = c == '\r';
        if (FFirstLine) StripByteOrderMark(line);
        FFirstLine = false;
        return true;
      }
      if (line.size() >= TDxf::MaxLineLength) throw EReadError(strings::DxfInvalidFile, FLineStart);
      line.push_back(c);
    }
  }

  // Byte offset of the start of the line read last.
  std::uint64_t LineStart() const { return FLineStart; }

private:
  bool Fill()
  {
    if (FStream.bad() || FStream.eof()) return false;
    FStream.read(reinterpret_cast<char*>(FBuffer.data()), BufferSize);
    if (FStream.bad()) throw EReadError(strings::DxfCannotRead, FOffset);
    FFill = static_cast<std::size_t>(FStream.gcount());
    FPos = 0;
    FTotal += FFill;
    if (FTotal > TDxf::MaxFileBytes) throw EReadError(strings::DxfFileTooLarge, TDxf::MaxFileBytes);
    return FFill > 0;
  }

  static void StripByteOrderMark(std::string& line)
  {
    if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  }

  std::istream& FStream;
  std::array<std::uint8_t, BufferSize> FBuffer{};
  std::size_t FFill = 0;
  std::size_t FPos = 0;
  std::uint64_t FOffset = 0;
  std::uint64_t FTotal = 0;
  std::uint64_t FLineStart = 0;
  bool FSkipLineFeed = false;
  bool FFirstLine = true;
};

namespace {

// A plane affine map (x, y) -> (A x + B y + E, C x + D y + F): how a placed block, or an
// entity's own coordinate system, carries its points into the drawing.
struct TAffine {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

  double X(double x, double y) const { return A * x + B * y + E; }
  double Y(double x, double y) const { return C * x + D * y + F; }
  // This map applied after inner.
  TAffine operator*(const TAffine& in) const
  {
    return {A * in.A + B * in.C, A * in.B + B * in.D, C * in.A + D * in.C, C * in.B + D * in.D,
            A * in.E + B * in.F + E, C * in.E + D * in.F + F};
  }
  double Det() const { return A * D - B * C; }
  // Circles stay circles: the columns are orthogonal and equally long (rotation, uniform
  // scale, mirroring).
  bool Conformal() const
  {
    const double l1 = A * A + C * C, l2 = B * B + D * D, tolerance = 1e-9 * (l1 + l2);
    return std::fabs(A * B + C * D) <= tolerance && std::fabs(l1 - l2) <= tolerance;
  }

  static TAffine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static TAffine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static TAffine Rotate(double degrees)
  {
    // Quarter turns exactly, so that a block turned by 90° keeps whole coordinates.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360;
    double c = 0, s = 0;
    if (turn == 0) c = 1;
    else if (turn == 90) s = 1;
    else if (turn == 180) c = -1;
    else if (turn == 270) s = -1;
    else c = std::cos(turn * std::numbers::pi / 180), s = std::sin(turn * std::numbers::pi / 180);
    return {c, -s, s, c, 0, 0};
  }
};

// From an entity's own coordinate system, given by its extrusion direction (the arbitrary
// axis rule of the format) and elevation, to the drawing's plane. A direction of (0, 0, -1),
// which mirrored entities carry, flips X.
TAffine objectToWorld(double nx, double ny, double nz, double elevation)
{
  const double m = std::max({std::fabs(nx), std::fabs(ny), std::fabs(nz)});
  if (!(m > 0) || !std::isfinite(m)) return {};
  nx /= m, ny /= m, nz /= m;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= len, ny /= len, nz /= len;
  if (nx == 0 && ny == 0 && nz > 0) return {};
  double ax = 0, ay = 0, az = 0;
  if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) ax = nz, az = -nx;  // Y × N
  else ax = -ny, ay = nx;  // Z × N
  const double alen = std::sqrt(ax * ax + ay * ay + az * az);
  ax /= alen, ay /= alen, az /= alen;
  const double bx = ny * az - nz * ay, by = nz * ax - nx * az;  // N × Ax
  return {ax, bx, ay, by, nx * elevation, ny * elevation};
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

// The counterclockwise sweep from start to end in degrees, in (0, 360]: equal angles make
// a full turn.
double sweepOf(double start, double end)
{
  double sweep = std::fmod(end - start, 360.0);
  if (sweep <= 0) sweep += 360;
  return sweep;
}

enum class TSourceKind { Line, Circle, Arc, LwPolyline, Polyline, Insert };

std::optional<TSourceKind> sourceKind(std::string_view name)
{
  if (name == "LINE") return TSourceKind::Line;
  if (name == "CIRCLE") return TSourceKind::Circle;
  if (name == "ARC") return TSourceKind::Arc;
  if (name == "LWPOLYLINE") return TSourceKind::LwPolyline;
  if (name == "POLYLINE") return TSourceKind::Polyline;
  if (name == "INSERT") return TSourceKind::Insert;
  return std::nullopt;
}

struct TVertex {
  float X = 0, Y = 0, Bulge = 0;
};

// What an INSERT adds to an entity.
struct TPlacement {
  std::string Block;
  float ScaleX = 1, ScaleY = 1, Rotation = 0;
  std::int32_t Columns = 1, Rows = 1;
  float ColumnSpacing = 0, RowSpacing = 0;
};

// An entity kept as read, to be broken into lines and arcs: every entity of a block, and
// the polylines and placements of the ENTITIES section. Kept small, since blocks may hold
// many of them.
struct TSourceEntity {
  static constexpr std::int16_t InheritLayer = -1;  // layer "0" inside a block

  TSourceKind Kind = TSourceKind::Line;
  bool PaperSpace = false;
  std::int16_t Layer = 0;
  std::int32_t Flags = 0;  // polylines: 1 closed, 8 3D, 16 polygon mesh, 64 polyface mesh
  // Line start, circle or arc centre, insertion point; Z1 is the elevation.
  float X1 = 0, Y1 = 0, Z1 = 0;
  float X2 = 0, Y2 = 0;  // line end
  float Radius = 0, Start = 0, End = 0;
  float Nx = 0, Ny = 0, Nz = 1;  // extrusion direction
  std::vector<TVertex> Vertices;
  std::unique_ptr<TPlacement> Placement;  // INSERT only
};

struct TBlock {
  std::string Name;
  double BaseX = 0, BaseY = 0;
  std::vector<TSourceEntity> Entities;
};

} // namespace

// One pass over a DXF stream into a fresh drawing; the state of the group-pair reader.
// LINE, CIRCLE and ARC of the ENTITIES section become entity records as they are read;
// polylines and placed blocks are broken into lines and arcs when they are complete, with
// the blocks' contents kept as read until then.
class TDxfReader {
public:
  TDxfReader(std::istream& stream, TDxf& out) : FLines(stream), FOut(out) {}

  void Read()
  {
    // Comments may precede the first section.
    bool any = ReadGroup();
    while (any && FCode == 999) any = ReadGroup();
    if (!any || FCode != 0 || FString != "SECTION") throw EReadError(strings::DxfInvalidFile, FCodeOffset);
    bool more = true;
    while (more && Handle()) more = ReadGroup();
    // A file cut short still gives what it holds.
    if (!more) {
      FinishItem();
      FinishPolyline();
    }
    AngleArcs();
  }

  TDxfPoint Origin() const { return FOrigin; }
  bool HeaderHasExtents() const { return FExtMinSeen && FExtMaxSeen; }

private:
  enum class TItem { None, Entity, LineType, Layer, Source, Vertex, Block };

  // A code line and a value line. False at the end of the data.
  bool ReadGroup()
  {
    std::optional<std::int32_t> code;
    for (int tries = 0; !code; ++tries) {
      if (tries == 3) throw EReadError(strings::DxfInvalidFile, FCodeOffset);
      if (!FLines.ReadLine(FLine)) return false;
      if (tries == 0) FCodeOffset = FLines.LineStart();
      code = parseInteger(trimBlanks(FLine));
    }
    if (!FLines.ReadLine(FLine)) return false;
    FCode = *code;
    FValueOffset = FLines.LineStart();
    const std::string_view value = trimBlanks(FLine);
    FString.clear();
    FReal = 0;
    FInteger = 0;
    switch (valueKind(FCode)) {
    case TValueKind::String: FString = value; break;
    case TValueKind::Real: FReal = parseReal(value).value_or(0.0); break;
    case TValueKind::Integer: FInteger = parseInteger(value).value_or(0); break;
    case TValueKind::Ignored: break;
    }
    return true;
  }

  // The value as a single, refused when it does not fit.
  float Single(double v) const
  {
    if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
      throw EReadError(strings::DxfNumberOutOfRange, FValueOffset);
    return static_cast<float>(v);
  }
  float Single() const { return Single(FReal); }
  float MinusOrigin(float origin) const { return Single(double(Single()) - double(origin)); }

  bool IsEntityName() const { return FN == "LINE" || FN == "CIRCLE" || FN == "ARC"; }
  bool InEntity() const { return FS == "ENTITIES" && FItem == TItem::Entity && IsEntityName(); }
  bool InLayer() const { return FT == "LAYER" && FN == "LAYER" && FItem == TItem::Layer; }
  bool InLineType() const { return FT == "LTYPE" && FN == "LTYPE" && FItem == TItem::LineType; }

  void FinishItem()
  {
    switch (FItem) {
    case TItem::None: break;
    case TItem::Entity:
      if (FOut.FEntities.size() >= TDxf::MaxEntities) throw EReadError(strings::DxfTooManyObjects, FCodeOffset);
      FOut.FEntities.push_back(FEntity);
      break;
    case TItem::LineType:
      Append(FOut.FLineTypes, FLineTypeIndex, FLineType);
      break;
    case TItem::Layer:
      Append(FOut.FLayers, FLayerIndex, FLayer);
      break;
    case TItem::Source:
      if (FSource.Kind == TSourceKind::Polyline) {
        // Its vertices follow as entities of their own, up to SEQEND.
        FPolyline = std::move(FSource);
        FPolylineOpen = true;
        FPolylineInBlock = FSourceInBlock;
        FPolylineOffset = FItemOffset;
      } else {
        Place(FSource, FSourceInBlock, FItemOffset);
      }
      break;
    case TItem::Vertex:
      // Control points of a spline frame are not on the curve.
      if (FPolylineOpen && !(FVertexFlags & 16)) {
        if (FPolyline.Vertices.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, FCodeOffset);
        FPolyline.Vertices.push_back(FVertex);
      }
      break;
    case TItem::Block:
      Store(1);
      FBlockIndex.emplace(FBlock.Name, FBlocks.size());
      FBlocks.push_back(std::move(FBlock));
      FBlockOpen = true;
      break;
    }
    FItem = TItem::None;
  }

  void FinishPolyline()
  {
    if (!FPolylineOpen) return;
    FPolylineOpen = false;
    Place(FPolyline, FPolylineInBlock, FPolylineOffset);
  }

  // A complete entity goes into the block being defined, or is broken up into the drawing.
  void Place(TSourceEntity& e, bool inBlock, std::uint64_t offset)
  {
    if (inBlock) {
      if (!FBlockOpen || FBlocks.empty()) return;
      Store(1 + e.Vertices.size());
      FBlocks.back().Entities.push_back(std::move(e));
      return;
    }
    // Paper space holds the sheet's frame and title block, not the plan.
    if (e.PaperSpace) return;
    FEmitOffset = offset;
    Flatten(e, TAffine::Translate(-double(FOrigin.X), -double(FOrigin.Y)), e.Layer, 0);
  }

  // Counts what the block definitions keep.
  void Store(std::size_t n)
  {
    FStored += n;
    if (FStored > TDxf::MaxBlockItems) throw EReadError(strings::DxfTooManyObjects, FCodeOffset);
  }

  template <class T>
  void Append(std::vector<T>& list, std::unordered_map<std::string, std::int16_t>& index, const T& item)
  {
    if (list.size() >= TDxf::MaxTableItems) throw EReadError(strings::DxfTooManyObjects, FCodeOffset);
    index.emplace(item.Name, static_cast<std::int16_t>(list.size()));
    list.push_back(item);
  }

  static std::int16_t Lookup(const std::unordered_map<std::string, std::int16_t>& index, const std::string& raw)
  {
    const auto it = index.find(decodeName(raw));
    return it == index.end() ? 0 : it->second;
  }

  // False when reading ends here.
  bool Handle()
  {
    if (FCode == 0 || FCode == 9) {
      FinishItem();
      FN = FString;
      if (FPolylineOpen && !(FCode == 0 && FN == "VERTEX")) FinishPolyline();
      if (FCode == 0) {
        if (FN == "EOF") return false;
        if (FN == "ENDSEC") FS.clear(), FBlockOpen = false;
        if (FN == "ENDTAB") FT.clear();
      }
      FItemOffset = FCodeOffset;
      const bool entities = FS == "ENTITIES";
      const std::optional<TSourceKind> kind = sourceKind(FN);
      if (entities && kind) Count(*kind);
      if (entities && IsEntityName()) {
        FItem = TItem::Entity;
        FEntity = {};
        FEntity.Kind = FN == "LINE" ? TDxfEntityKind::Line
                     : FN == "CIRCLE" ? TDxfEntityKind::Circle : TDxfEntityKind::Arc;
      } else if (kind && (entities || (FS == "BLOCKS" && FBlockOpen))) {
        FItem = TItem::Source;
        FSource = {};
        FSource.Kind = *kind;
        if (*kind == TSourceKind::Insert) FSource.Placement = std::make_unique<TPlacement>();
        FSourceInBlock = !entities;
        FSource.Layer = entities ? 0 : TSourceEntity::InheritLayer;
      } else if (FPolylineOpen && FN == "VERTEX") {
        FItem = TItem::Vertex;
        FVertex = {};
        FVertexFlags = 0;
      } else if (FS == "BLOCKS" && FN == "BLOCK") {
        FItem = TItem::Block;
        FBlock = {};
      } else if (FS == "BLOCKS" && FN == "ENDBLK") {
        FBlockOpen = false;
      } else if (FS == "TABLES" && FN == "LTYPE") {
        FItem = TItem::LineType;
        FLineType = {};
      } else if (FS == "TABLES" && FN == "LAYER") {
        FItem = TItem::Layer;
        FLayer = {};
      }
      return true;
    }
    switch (FItem) {
    case TItem::Source: HandleSource(); return true;
    case TItem::Vertex: HandleVertex(); return true;
    case TItem::Block: HandleBlock(); return true;
    default: break;
    }
    const bool header = FS == "HEADER";
    switch (FCode) {
    case 2:
      if (FN == "SECTION") FS = FString;
      else if (FN == "TABLE") FT = FString;
      else if (InLineType()) FLineType.Name = decodeName(FString);
      else if (InLayer()) FLayer.Name = decodeName(FString);
      break;
    case 6:
      if (InLayer()) FLayer.LineType = Lookup(FLineTypeIndex, FString);
      break;
    case 8:
      if (InEntity()) FEntity.Layer = Lookup(FLayerIndex, FString);
      break;
    case 10: case 20: case 30: {
      const int axis = FCode / 10 - 1;
      if (header) {
        TDxfPoint* p = FN == "$EXTMAX" ? &FOut.FHeaderMax
                     : FN == "$EXTMIN" ? &FOut.FHeaderMin
                     : FN == "$UCSORG" ? &FOrigin : nullptr;
        if (p) (axis == 0 ? p->X : axis == 1 ? p->Y : p->Z) = Single();
        if (p == &FOut.FHeaderMax) FExtMaxSeen = true;
        if (p == &FOut.FHeaderMin) FExtMinSeen = true;
      } else if (InEntity()) {
        float& f = axis == 0 ? FEntity.X1 : axis == 1 ? FEntity.Y1 : FEntity.Z1;
        f = MinusOrigin(axis == 0 ? FOrigin.X : axis == 1 ? FOrigin.Y : FOrigin.Z);
      }
      break;
    }
    case 11: case 21: case 31:
      if (InEntity() && FEntity.Kind == TDxfEntityKind::Line) {
        const int axis = FCode / 10 - 1;
        float& f = axis == 0 ? FEntity.X2 : axis == 1 ? FEntity.Y2 : FEntity.Z2;
        f = MinusOrigin(axis == 0 ? FOrigin.X : axis == 1 ? FOrigin.Y : FOrigin.Z);
      }
      break;
    case 40:
      if (InEntity() && FEntity.Kind != TDxfEntityKind::Line) FEntity.X2 = Single();
      break;
    case 50:
      if (InEntity() && FEntity.Kind == TDxfEntityKind::Arc) FEntity.Y2 = Single();
      else if (header && FN == "$ANGBASE") FOut.FAngBase = Single();
      break;
    case 51:
      if (InEntity() && FEntity.Kind == TDxfEntityKind::Arc) FEntity.Z2 = Single();
      break;
    case 62:
      if (InLayer()) FLayer.Color = static_cast<std::int16_t>(FInteger);
      break;
    case 70:
      if (header && FN == "$ANGBASE") FOut.FAngDir = static_cast<std::int16_t>(FInteger);
      break;
    case 73:
      if (InLineType()) FLineType.PenStyle = FInteger != 0 ? 2 : 0;
      break;
    default:
      break;
    }
    return true;
  }

  void Count(TSourceKind kind)
  {
    TDxfEntityCounts& c = FOut.FEntityCounts;
    switch (kind) {
    case TSourceKind::Line: ++c.Line; break;
    case TSourceKind::Circle: ++c.Circle; break;
    case TSourceKind::Arc: ++c.Arc; break;
    case TSourceKind::LwPolyline: ++c.LwPolyline; break;
    case TSourceKind::Polyline: ++c.Polyline; break;
    case TSourceKind::Insert: ++c.Insert; break;
    }
  }

  void HandleSource()
  {
    TSourceEntity& e = FSource;
    const TSourceKind k = e.Kind;
    const bool lw = k == TSourceKind::LwPolyline;
    const bool round = k == TSourceKind::Circle || k == TSourceKind::Arc;
    TPlacement* insert = e.Placement.get();
    switch (FCode) {
    case 2:
      if (insert) insert->Block = decodeName(FString);
      break;
    case 8:
      // Inside a block, what stands on layer 0 takes the layer of the INSERT placing it.
      e.Layer = FSourceInBlock && decodeName(FString) == "0" ? TSourceEntity::InheritLayer
                                                              : Lookup(FLayerIndex, FString);
      break;
    case 10:
      if (lw) {
        // Each X starts a vertex; its Y and bulge follow.
        if (e.Vertices.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, FCodeOffset);
        e.Vertices.push_back({Single(), 0, 0});
      } else if (k != TSourceKind::Polyline) {
        e.X1 = Single();
      }
      break;
    case 20:
      if (lw) {
        if (!e.Vertices.empty()) e.Vertices.back().Y = Single();
      } else if (k != TSourceKind::Polyline) {
        e.Y1 = Single();
      }
      break;
    case 30:
      if (!lw) e.Z1 = Single();
      break;
    case 38:
      if (lw) e.Z1 = Single();
      break;
    case 11:
      if (k == TSourceKind::Line) e.X2 = Single();
      break;
    case 21:
      if (k == TSourceKind::Line) e.Y2 = Single();
      break;
    case 40:
      if (round) e.Radius = Single();
      break;
    case 41:
      if (insert) insert->ScaleX = Single();
      break;
    case 42:
      if (insert) insert->ScaleY = Single();
      else if (lw && !e.Vertices.empty()) e.Vertices.back().Bulge = Single();
      break;
    case 44:
      if (insert) insert->ColumnSpacing = Single();
      break;
    case 45:
      if (insert) insert->RowSpacing = Single();
      break;
    case 50:
      if (k == TSourceKind::Arc) e.Start = Single();
      else if (insert) insert->Rotation = Single();
      break;
    case 51:
      if (k == TSourceKind::Arc) e.End = Single();
      break;
    case 67:
      e.PaperSpace = FInteger != 0;
      break;
    case 70:
      if (insert) insert->Columns = FInteger;
      else e.Flags = FInteger;
      break;
    case 71:
      if (insert) insert->Rows = FInteger;
      break;
    case 210: e.Nx = Single(); break;
    case 220: e.Ny = Single(); break;
    case 230: e.Nz = Single(); break;
    default: break;
    }
  }

  void HandleVertex()
  {
    switch (FCode) {
    case 10: FVertex.X = Single(); break;
    case 20: FVertex.Y = Single(); break;
    case 42: FVertex.Bulge = Single(); break;
    case 70: FVertexFlags = FInteger; break;
    default: break;
    }
  }

  void HandleBlock()
  {
    switch (FCode) {
    case 2: FBlock.Name = decodeName(FString); break;
    case 10: FBlock.BaseX = Single(); break;
    case 20: FBlock.BaseY = Single(); break;
    default: break;
    }
  }

  // Breaking up, with T carrying the entity's points into the drawing.
  void Flatten(const TSourceEntity& e, const TAffine& t, std::int16_t parentLayer, int depth)
  {
    const std::int16_t layer = e.Layer == TSourceEntity::InheritLayer ? parentLayer : e.Layer;
    switch (e.Kind) {
    case TSourceKind::Line:
      EmitLine(t.X(e.X1, e.Y1), t.Y(e.X1, e.Y1), t.X(e.X2, e.Y2), t.Y(e.X2, e.Y2), layer);
      break;
    case TSourceKind::Circle:
      EmitArc(t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1), e.X1, e.Y1, e.Radius, 0, 360, true, layer);
      break;
    case TSourceKind::Arc:
      EmitArc(t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1), e.X1, e.Y1, e.Radius, e.Start, sweepOf(e.Start, e.End),
              false, layer);
      break;
    case TSourceKind::LwPolyline:
    case TSourceKind::Polyline: {
      // Meshes are surfaces, not outlines; a 3D polyline has its points in the drawing's
      // own coordinates.
      if (e.Kind == TSourceKind::Polyline && (e.Flags & (16 | 64))) break;
      const bool flat3d = e.Kind == TSourceKind::Polyline && (e.Flags & 8);
      const TAffine m = flat3d ? t : t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1);
      const std::size_t n = e.Vertices.size();
      if (n < 2) break;
      const std::size_t segments = (e.Flags & 1) ? n : n - 1;
      for (std::size_t i = 0; i < segments; ++i) {
        const TVertex& a = e.Vertices[i];
        const TVertex& b = e.Vertices[(i + 1) % n];
        EmitSegment(m, a, b, flat3d ? 0 : a.Bulge, layer);
      }
      break;
    }
    case TSourceKind::Insert:
      Expand(e, t, layer, depth);
      break;
    }
  }

  // A polyline segment: a line, or with a bulge (the tangent of a quarter of the included
  // angle, positive counterclockwise) an arc from a to b.
  void EmitSegment(const TAffine& m, const TVertex& a, const TVertex& b, double bulge, std::int16_t layer)
  {
    if (a.X == b.X && a.Y == b.Y) return;
    if (std::fabs(bulge) < 1e-9) {
      EmitLine(m.X(a.X, a.Y), m.Y(a.X, a.Y), m.X(b.X, b.Y), m.Y(b.X, b.Y), layer);
      return;
    }
    const double dx = b.X - a.X, dy = b.Y - a.Y, chord = std::hypot(dx, dy);
    const double angle = 4 * std::atan(bulge);  // within (-2π, 2π)
    // The centre lies on the chord's perpendicular, to the left of a -> b for a
    // counterclockwise arc of less than a half turn.
    const double toCentre = chord / 2 / std::tan(angle / 2);
    const double cx = (a.X + b.X) / 2 - dy / chord * toCentre, cy = (a.Y + b.Y) / 2 + dx / chord * toCentre;
    const double radius = chord / 2 / std::fabs(std::sin(angle / 2));
    const TVertex& from = angle > 0 ? a : b;
    EmitArc(m, cx, cy, radius, degrees(std::atan2(from.Y - cy, from.X - cx)), degrees(std::fabs(angle)), false, layer);
  }

  // A circle or a counterclockwise arc of the given sweep. A map that keeps circles round
  // gives a circle or an arc; any other gives a chain of lines.
  void EmitArc(const TAffine& m, double cx, double cy, double r, double start, double sweep, bool full,
               std::int16_t layer)
  {
    if (r < 0) r = -r, start += 180;
    if (m.Conformal()) {
      const double x = m.X(cx, cy), y = m.Y(cx, cy), radius = r * std::sqrt(std::fabs(m.Det()));
      if (full) {
        Emit({layer, TDxfEntityKind::Circle, Finite(x), Finite(y), 0, Finite(radius), 0, 0});
        return;
      }
      // A mirroring map turns the arc around: its end becomes the counterclockwise start.
      const double from = radians(m.Det() < 0 ? start + sweep : start);
      const double dx = m.A * std::cos(from) + m.B * std::sin(from), dy = m.C * std::cos(from) + m.D * std::sin(from);
      const double a1 = degrees(std::atan2(dy, dx));
      Emit({layer, TDxfEntityKind::Arc, Finite(x), Finite(y), 0, Finite(radius), Finite(a1), Finite(a1 + sweep)});
      FTrueArcs.push_back(FOut.FEntities.size() - 1);
      return;
    }
    const int steps =
      std::clamp(static_cast<int>(std::ceil(sweep / (360.0 / TDxf::MaxArcSegments))), 1, TDxf::MaxArcSegments);
    const auto point = [&](int k, double& px, double& py) {
      const double a = radians(start + sweep * k / steps);
      const double lx = cx + r * std::cos(a), ly = cy + r * std::sin(a);
      px = m.X(lx, ly), py = m.Y(lx, ly);
    };
    double x0 = 0, y0 = 0;
    point(0, x0, y0);
    for (int k = 1; k <= steps; ++k) {
      double x1 = 0, y1 = 0;
      point(k, x1, y1);
      EmitLine(x0, y0, x1, y1, layer);
      x0 = x1, y0 = y1;
    }
  }

  void EmitLine(double x1, double y1, double x2, double y2, std::int16_t layer)
  {
    Emit({layer, TDxfEntityKind::Line, Finite(x1), Finite(y1), 0, Finite(x2), Finite(y2), 0});
  }

  void Emit(const TDxfEntity& e)
  {
    if (FOut.FEntities.size() >= TDxf::MaxEntities) throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
    FOut.FEntities.push_back(e);
  }

  // A computed coordinate as a single; a placement that carries it out of range makes the
  // file unreadable like a number out of range in it.
  float Finite(double v) const
  {
    if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
      throw EReadError(strings::DxfNumberOutOfRange, FEmitOffset);
    return static_cast<float>(v);
  }

  // A placement of a block, repeated over its columns and rows.
  void Expand(const TSourceEntity& e, const TAffine& t, std::int16_t layer, int depth)
  {
    if (depth >= TDxf::MaxInsertDepth || !e.Placement) return;
    const TPlacement& p = *e.Placement;
    const auto found = FBlockIndex.find(p.Block);
    if (found == FBlockIndex.end()) return;
    const std::size_t index = found->second;
    if (FExpanding.size() < FBlocks.size()) FExpanding.resize(FBlocks.size(), false);
    if (FExpanding[index]) return;  // a block that places itself
    const TBlock& block = FBlocks[index];
    const TAffine place = t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1) * TAffine::Translate(e.X1, e.Y1) *
                          TAffine::Rotate(p.Rotation);
    const TAffine shape = TAffine::Scale(p.ScaleX, p.ScaleY) * TAffine::Translate(-block.BaseX, -block.BaseY);
    const std::int32_t rows = std::max(p.Rows, 1), columns = std::max(p.Columns, 1);
    FExpanding[index] = true;
    for (std::int32_t row = 0; row < rows; ++row)
      for (std::int32_t column = 0; column < columns; ++column) {
        // Placements cost even when the block is empty: a file may not make endless ones.
        if (++FPlacements > TDxf::MaxEntities) throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
        const TAffine m =
          place * TAffine::Translate(column * double(p.ColumnSpacing), row * double(p.RowSpacing)) * shape;
        for (const TSourceEntity& inner : block.Entities) Flatten(inner, m, layer, depth + 1);
      }
    FExpanding[index] = false;
  }

  // Arcs made from polylines and blocks carry their true angles; the drawing adds the angle
  // base and direction of the header to every arc, so they are stored with that taken back.
  void AngleArcs()
  {
    const double base = FOut.FAngBase;
    const bool clockwise = FOut.FAngDir == 1;
    for (std::size_t i : FTrueArcs) {
      TDxfEntity& e = FOut.FEntities[i];
      const auto stored = [&](float a) {
        return static_cast<float>(clockwise ? base - double(a) : double(a) - base);
      };
      e.Y2 = stored(e.Y2);
      e.Z2 = stored(e.Z2);
    }
  }

  TDxfLineSource FLines;
  TDxf& FOut;
  std::string FLine;
  // The current group pair.
  std::int32_t FCode = 0;
  std::string FString;
  double FReal = 0;
  std::int32_t FInteger = 0;
  std::uint64_t FCodeOffset = 0;
  std::uint64_t FValueOffset = 0;
  // Section, table and item names.
  std::string FS, FT, FN;
  TDxfPoint FOrigin;
  bool FExtMinSeen = false, FExtMaxSeen = false;
  TItem FItem = TItem::None;
  std::uint64_t FItemOffset = 0;  // where the item under construction starts
  TDxfEntity FEntity;
  TDxfLineType FLineType;
  TDxfLayer FLayer;
  std::unordered_map<std::string, std::int16_t> FLayerIndex;
  std::unordered_map<std::string, std::int16_t> FLineTypeIndex;
  // Entities kept as read, and the polyline collecting its vertices.
  TSourceEntity FSource;
  bool FSourceInBlock = false;
  TSourceEntity FPolyline;
  bool FPolylineOpen = false, FPolylineInBlock = false;
  std::uint64_t FPolylineOffset = 0;
  TVertex FVertex;
  std::int32_t FVertexFlags = 0;
  // Block definitions; the first of a name counts.
  TBlock FBlock;
  std::vector<TBlock> FBlocks;
  std::unordered_map<std::string, std::size_t> FBlockIndex;
  bool FBlockOpen = false;
  std::size_t FStored = 0;
  // Breaking up.
  std::uint64_t FEmitOffset = 0;
  std::size_t FPlacements = 0;
  std::vector<bool> FExpanding;
  std::vector<std::size_t> FTrueArcs;
};

TDxf::TDxf()
{
  SetSystemColors(clBlack, clNavy);
}

void TDxf::SetSystemColors(TColor windowText, TColor highlight)
{
  for (std::size_t i = 0; i < FColors.size(); ++i) FColors[i] = (i == 3 || i == 4) ? highlight : windowText;
}

void TDxf::Clear()
{
  FEntities.clear();
  FLineTypes.clear();
  FLayers.clear();
  FEntityCounts = {};
  FExtentsSource = TDxfExtentsSource::Header;
  FEmpty = true;
  FWidth = 0;
  FHeight = 0;
}

namespace {

// Header extents that a drawing can be fitted to: both corners given, no placeholder of
// the ±1e20 kind that writers leave when they do not measure, and the minimum not above
// the maximum.
bool usableExtents(TDxfPoint min, TDxfPoint max)
{
  // Compared as singles, so that a header value written 1e19 counts.
  for (float v : {min.X, min.Y, max.X, max.Y})
    if (std::fabs(v) >= static_cast<float>(TDxf::PlaceholderExtent)) return false;
  return min.X <= max.X && min.Y <= max.Y;
}

// The box of what the entities draw, arcs measured along their sweep as they are drawn
// (with the angle base and direction applied). False when there is no entity.
bool entityExtents(const std::vector<TDxfEntity>& entities, double angBase, bool clockwise, TDxfPoint& min,
                   TDxfPoint& max)
{
  if (entities.empty()) return false;
  const double inf = std::numeric_limits<double>::infinity();
  double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
  const auto add = [&](double x, double y, double z) {
    const double v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
  };
  for (const TDxfEntity& e : entities) {
    switch (e.Kind) {
    case TDxfEntityKind::Line:
      add(e.X1, e.Y1, e.Z1);
      add(e.X2, e.Y2, e.Z2);
      break;
    case TDxfEntityKind::Circle:
    case TDxfEntityKind::Arc: {
      double r = e.X2, a1 = 0, sweep = 360;
      if (e.Kind == TDxfEntityKind::Arc) {
        a1 = (clockwise ? -double(e.Y2) : double(e.Y2)) + angBase;
        const double a2 = (clockwise ? -double(e.Z2) : double(e.Z2)) + angBase;
        sweep = sweepOf(a1, a2);
      }
      if (r < 0) r = -r, a1 += 180;
      if (sweep >= 360) {
        add(e.X1 - r, e.Y1 - r, e.Z1);
        add(e.X1 + r, e.Y1 + r, e.Z1);
        break;
      }
      a1 = std::fmod(a1, 360.0);
      if (a1 < 0) a1 += 360;
      const auto at = [&](double a) { add(e.X1 + r * std::cos(radians(a)), e.Y1 + r * std::sin(radians(a)), e.Z1); };
      at(a1);
      at(a1 + sweep);
      // The axis points the sweep passes, exactly.
      static constexpr double axisX[4] = {1, 0, -1, 0}, axisY[4] = {0, 1, 0, -1};
      for (int k = static_cast<int>(std::ceil(a1 / 90)); k * 90.0 <= a1 + sweep; ++k)
        add(e.X1 + r * axisX[k % 4], e.Y1 + r * axisY[k % 4], e.Z1);
      break;
    }
    }
  }
  const auto single = [](double v) {
    const double top = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -top, top));
  };
  min = {single(lo[0]), single(lo[1]), single(lo[2])};
  max = {single(hi[0]), single(hi[1]), single(hi[2])};
  return true;
}

} // namespace

void TDxf::LoadFromStream(std::istream& stream)
{
  // Read into a fresh drawing so that a failure leaves this one as it was.
  TDxf fresh;
  TDxfReader reader(stream, fresh);
  reader.Read();
  const bool headerUsable = reader.HeaderHasExtents() && usableExtents(fresh.FHeaderMin, fresh.FHeaderMax);
  const TDxfPoint o = reader.Origin();
  const auto relative = [&](TDxfPoint p) {
    const auto sub = [&](float v, float origin) {
      const double d = double(v) - double(origin);
      if (!(std::fabs(d) <= std::numeric_limits<float>::max())) throw EReadError(strings::DxfNumberOutOfRange, 0);
      return static_cast<float>(d);
    };
    return TDxfPoint{sub(p.X, o.X), sub(p.Y, o.Y), sub(p.Z, o.Z)};
  };
  fresh.FHeaderMin = relative(fresh.FHeaderMin);
  fresh.FHeaderMax = relative(fresh.FHeaderMax);
  // Many writers leave the header's extents out or as placeholders; fitting (0, 0)-(1, 1)
  // then would make the drawing unusable, so the entities are measured instead.
  fresh.FMin = fresh.FHeaderMin;
  fresh.FMax = fresh.FHeaderMax;
  fresh.FExtentsSource = TDxfExtentsSource::Header;
  if (!headerUsable &&
      entityExtents(fresh.FEntities, fresh.FAngBase, fresh.FAngDir == 1, fresh.FMin, fresh.FMax))
    fresh.FExtentsSource = TDxfExtentsSource::Entities;

  FEntities = std::move(fresh.FEntities);
  FLineTypes = std::move(fresh.FLineTypes);
  FLayers = std::move(fresh.FLayers);
  FAngBase = fresh.FAngBase;
  FAngDir = fresh.FAngDir;
  FHeaderMin = fresh.FHeaderMin;
  FHeaderMax = fresh.FHeaderMax;
  FMin = fresh.FMin;
  FMax = fresh.FMax;
  FEntityCounts = fresh.FEntityCounts;
  FExtentsSource = fresh.FExtentsSource;
  FEmpty = false;
  UpdateSize();
  Changed();
}

void TDxf::LoadFromFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReadError(std::string(strings::DxfCannotOpen) + " " + path.string(), 0);
  LoadFromStream(in);
}

void TDxf::Assign(const TGraphic& source)
{
  const auto* dxf = dynamic_cast<const TDxf*>(&source);
  if (!dxf) throw EError(strings::DxfAssignOnlyDxf);
  if (dxf == this) return;
  Clear();
  if (dxf->FEmpty) {
    Changed();
    return;
  }
  FEntities = dxf->FEntities;
  FLineTypes = dxf->FLineTypes;
  FLayers = dxf->FLayers;
  FAngBase = dxf->FAngBase;
  FAngDir = dxf->FAngDir;
  FHeaderMin = dxf->FHeaderMin;
  FHeaderMax = dxf->FHeaderMax;
  FMin = dxf->FMin;
  FMax = dxf->FMax;
  FScale = dxf->FScale;
  FEntityCounts = dxf->FEntityCounts;
  FExtentsSource = dxf->FExtentsSource;
  FEmpty = false;
  UpdateSize();
  Changed();
}

namespace {

// An extent of the drawing; a flat one counts as one drawing unit so that nothing divides
// by zero.
double extent(float from, float to)
{
  const double d = double(to) - double(from);
  return d == 0 ? 1.0 : d;
}

int clampSize(double v)
{
  if (!(v > 0)) return 0;
  if (v >= TDxf::MaxSize) return TDxf::MaxSize;
  return roundToInt(v);
}

} // namespace

void TDxf::UpdateSize()
{
  FHeight = clampSize(std::fabs(double(FMax.Y) - double(FMin.Y)) * FScale);
  FWidth = clampSize(std::fabs(double(FMax.X) - double(FMin.X)) * FScale);
}

static float scaleFor(int pixels, double units)
{
  const double s = pixels / std::fabs(units);
  const double top = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(s, -top, top));
}

void TDxf::SetWidth(int value)
{
  FScale = scaleFor(value, extent(FMin.X, FMax.X));
  UpdateSize();
  Changed();
}

void TDxf::SetHeight(int value)
{
  FScale = scaleFor(value, extent(FMin.Y, FMax.Y));
  UpdateSize();
  Changed();
}

void TDxf::SaveToStream(std::ostream&) const { throw EError(strings::DxfNoSaveToStream); }
void TDxf::SaveToClipboardFormat() const { throw EError(strings::DxfNoSaveToClipboard); }
void TDxf::LoadFromClipboardFormat() { throw EError(strings::DxfNoLoadFromClipboard); }

namespace {

struct TDxfMapping {
  double sx, sy, ox, oy;
  double X(double x) const { return ox + sx * x; }
  double Y(double y) const { return oy + sy * y; }
};

bool withinLimit(double v) { return std::fabs(v) <= TDxf::DrawLimit; }

// Cuts the segment to the square of DrawLimit (Liang-Barsky). False when nothing is left;
// endClipped tells whether the end point moved.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, bool& endClipped)
{
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 + TDxf::DrawLimit, TDxf::DrawLimit - x1, y1 + TDxf::DrawLimit, TDxf::DrawLimit - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  endClipped = t1 < 1;
  const double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
  if (endClipped) x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
  x1 = nx1;
  y1 = ny1;
  // Rounding error of the cut must not carry a coordinate past the limit.
  for (double* v : {&x1, &y1, &x2, &y2}) *v = std::clamp(*v, -TDxf::DrawLimit, TDxf::DrawLimit);
  return true;
}

TPoint pixel(double x, double y) { return {roundToInt(x), roundToInt(y)}; }

} // namespace

void TDxf::Draw(TCanvas& canvas, const TRect& r) const
{
  if (FEmpty) return;
  TDxfMapping m;
  m.sx = (double(r.Right) - r.Left - 1) / extent(FMin.X, FMax.X);
  m.sy = (double(r.Top) - r.Bottom + 1) / extent(FMin.Y, FMax.Y);
  m.ox = r.Left - FMin.X * m.sx;
  m.oy = r.Bottom - FMin.Y * m.sy - 1;

  // A drawing fitted to a large region is mostly outside the visible part of the canvas:
  // an entity whose pixel box misses the clip rectangle (widened by the pen) is skipped
  // before anything else is done with it.
  const TRect clip = canvas.ClipRect();
  const double margin = std::max(canvas.Pen.Width, 1) + 1;
  const double clipLeft = clip.Left - margin, clipRight = clip.Right + margin;
  const double clipTop = clip.Top - margin, clipBottom = clip.Bottom + margin;
  const auto misses = [&](double xa, double ya, double xb, double yb) {
    return std::max(xa, xb) < clipLeft || std::min(xa, xb) > clipRight || std::max(ya, yb) < clipTop ||
           std::min(ya, yb) > clipBottom;
  };

  canvas.Brush.Style = TBrushStyle::Clear;
  bool penSet = false;
  std::int16_t penLayer = 0;
  for (const TDxfEntity& e : FEntities) {
    // Both figures are within their boxes: a line's ends, a circle's or arc's full circle.
    double x1, y1, x2, y2;
    if (e.Kind == TDxfEntityKind::Line) {
      x1 = m.X(e.X1), y1 = m.Y(e.Y1), x2 = m.X(e.X2), y2 = m.Y(e.Y2);
    } else {
      x1 = m.X(double(e.X1) - e.X2), x2 = m.X(double(e.X1) + e.X2);
      y1 = m.Y(double(e.Y1) - e.X2), y2 = m.Y(double(e.Y1) + e.X2);
    }
    if (misses(x1, y1, x2, y2)) continue;

    // The pen follows the layer; skipped entities leave it as the last drawn one set it.
    if (!penSet || e.Layer != penLayer) {
      penSet = true;
      penLayer = e.Layer;
      // A drawing without a layer table, or a layer naming no line type, draws solid in
      // the colour of number 0.
      int color = 0;
      TPenStyle style = TPenStyle::Solid;
      if (e.Layer >= 0 && static_cast<std::size_t>(e.Layer) < FLayers.size()) {
        const TDxfLayer& layer = FLayers[e.Layer];
        color = std::abs(layer.Color % 16);
        if (layer.LineType >= 0 && static_cast<std::size_t>(layer.LineType) < FLineTypes.size() &&
            FLineTypes[layer.LineType].PenStyle == 2)
          style = TPenStyle::Dot;
      }
      canvas.Pen.Style = style;
      canvas.Pen.Color = FColors[color];
    }
    switch (e.Kind) {
    case TDxfEntityKind::Line: {
      bool endClipped = false;
      if (!clipSegment(x1, y1, x2, y2, endClipped)) break;
      const TPoint a = pixel(x1, y1), b = pixel(x2, y2);
      canvas.MoveTo(a.X, a.Y);
      canvas.LineTo(b.X, b.Y);
      if (!endClipped) canvas.SetPixel(b.X, b.Y, canvas.Pen.Color);
      break;
    }
    case TDxfEntityKind::Circle:
    case TDxfEntityKind::Arc: {
      const double cx = e.X1, cy = e.Y1, rad = e.X2;
      const double left = x1, right = x2, bottom = y1, top = y2;
      double sx = 0, sy = 0, ex = 0, ey = 0;
      if (e.Kind == TDxfEntityKind::Arc) {
        double a1 = e.Y2, a2 = e.Z2;
        if (FAngDir == 1) a1 = -a1, a2 = -a2;
        a1 = (a1 + FAngBase) * std::numbers::pi / 180;
        a2 = (a2 + FAngBase) * std::numbers::pi / 180;
        sx = m.X(cx + rad * std::cos(a1));
        sy = m.Y(cy + rad * std::sin(a1));
        ex = m.X(cx + rad * std::cos(a2));
        ey = m.Y(cy + rad * std::sin(a2));
      }
      // A figure too far off to draw is left out rather than distorted.
      bool fits = true;
      for (double v : {left, right, bottom, top, sx, sy, ex, ey}) fits = fits && withinLimit(v);
      if (!fits) break;
      const TPoint p1 = pixel(left, top), p2 = pixel(right, bottom);
      const TRect box{std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X), std::max(p1.Y, p2.Y)};
      if (e.Kind == TDxfEntityKind::Circle) canvas.Ellipse(box);
      else canvas.Arc(box, pixel(sx, sy), pixel(ex, ey));
      break;
    }
    }
  }
}

} // namespace sonvela
