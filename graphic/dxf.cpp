// The DXF underlay: reading group pairs into entity, layer and line type records, breaking
// polylines and placed blocks into lines and arcs, and painting.
#include "graphic/dxf.h"

#include "core/cp1251.h"
#include "core/errors.h"
#include "core/numeric.h"
#include "graphic/strings.h"

#include <algorithm>
#include <cctype>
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

// Texts are kept in UTF-8 whole, whatever their length.
std::string decodeText(std::string_view raw)
{
  return isValidUtf8(raw) ? std::string(raw) : fromCp1251(raw);
}

void appendUtf8(std::string& out, std::uint32_t cp)
{
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

// A text as it reads: "\U+XXXX" characters and the "%%" codes of diameter, degree and
// plus-minus resolved; for an MTEXT also its formatting codes dropped, "\P" a new line and
// stacked fractions written with a slash.
std::string plainText(std::string_view s, bool mtext)
{
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\\' && i + 6 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+' &&
        isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]) && isHex(s[i + 6])) {
      appendUtf8(out, static_cast<std::uint32_t>(std::stoul(std::string(s.substr(i + 3, 4)), nullptr, 16)));
      i += 7;
      continue;
    }
    if (c == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      const char k = s[i + 2];
      if (k == 'c' || k == 'C') out += "\xC3\x98";  // Ø
      else if (k == 'd' || k == 'D') out += "\xC2\xB0";  // °
      else if (k == 'p' || k == 'P') out += "\xC2\xB1";  // ±
      else if (k == '%') out += '%';
      else if (isDigit(k)) {
        std::size_t j = i + 2;
        std::uint32_t code = 0;
        while (j < s.size() && j < i + 5 && isDigit(s[j])) code = code * 10 + std::uint32_t(s[j++] - '0');
        appendUtf8(out, code);
        i = j;
        continue;
      }
      // Underline, overline and strike-through switches draw nothing here.
      i += 3;
      continue;
    }
    if (!mtext) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      out += c;
      ++i;
      continue;
    }
    const char k = s[i + 1];
    switch (k) {
    case 'P': case 'X': out += '\n'; i += 2; break;
    case '~': out += ' '; i += 2; break;
    case '\\': case '{': case '}': out += k; i += 2; break;
    case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N': i += 2; break;
    case 'S': {
      // A stacked fraction up to ';': "1^2", "1/2" and "1#2" read as "1/2".
      const std::size_t end = s.find(';', i + 2);
      const std::string_view body = s.substr(i + 2, end == std::string_view::npos ? std::string_view::npos : end - i - 2);
      for (char b : body) out += (b == '^' || b == '#') ? '/' : b;
      i = end == std::string_view::npos ? s.size() : end + 1;
      break;
    }
    default: {
      // \f…; \H…; \W…; \Q…; \T…; \A…; \C…; \c…; \p…; and the like: a setting up to ';'.
      const std::size_t end = s.find(';', i + 2);
      i = end == std::string_view::npos ? s.size() : end + 1;
      break;
    }
    }
  }
  return out;
}

namespace {

// The sheets of the layouts: "*Paper_Space", "*Paper_Space0", … in any letter case.
bool isPaperSpaceBlock(std::string_view name)
{
  static constexpr std::string_view prefix = "*paper_space";
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
  return true;
}

enum class TValueKind { String, Real, Integer, Ignored };

TValueKind valueKind(std::int32_t code)
{
  if ((code >= 0 && code <= 9) || (code >= 999 && code <= 1009)) return TValueKind::String;
  if ((code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 210 && code <= 239) ||
      (code >= 1010 && code <= 1059))
    return TValueKind::Real;
  // 90-99: the 32-bit counts and flags of hatch boundaries.
  if ((code >= 60 && code <= 79) || (code >= 90 && code <= 99) || (code >= 170 && code <= 175) ||
      (code >= 1060 && code <= 1075))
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

enum class TSourceKind {
  Line, Circle, Arc, LwPolyline, Polyline, Insert,
  Text, Attrib, MText, Dimension, Ellipse, Spline, Solid, Hatch, Point
};

std::optional<TSourceKind> sourceKind(std::string_view name)
{
  if (name == "LINE") return TSourceKind::Line;
  if (name == "CIRCLE") return TSourceKind::Circle;
  if (name == "ARC") return TSourceKind::Arc;
  if (name == "LWPOLYLINE") return TSourceKind::LwPolyline;
  if (name == "POLYLINE") return TSourceKind::Polyline;
  if (name == "INSERT") return TSourceKind::Insert;
  if (name == "TEXT") return TSourceKind::Text;
  if (name == "ATTRIB") return TSourceKind::Attrib;
  if (name == "MTEXT") return TSourceKind::MText;
  if (name == "DIMENSION") return TSourceKind::Dimension;
  if (name == "ELLIPSE") return TSourceKind::Ellipse;
  if (name == "SPLINE") return TSourceKind::Spline;
  if (name == "SOLID" || name == "TRACE") return TSourceKind::Solid;
  if (name == "HATCH") return TSourceKind::Hatch;
  if (name == "POINT") return TSourceKind::Point;
  return std::nullopt;
}

struct TVertex {
  float X = 0, Y = 0, Bulge = 0;  // a spline's control point keeps its weight in Bulge
};

// The points of a curve that is not a line or an arc: a spline's control and fit points
// and knots. A hatch keeps its boundary as parts of the kinds above.
struct TSourceEntity;
struct TCurve {
  int Degree = 3;
  std::vector<double> Knots;
  std::vector<TVertex> Fit;
  std::vector<TSourceEntity> Parts;  // hatch boundary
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
  // Colour number: 256 by layer, 0 by block, 1..255 the colour itself.
  std::int16_t Color = 256;
  // Texts: the string, the height, the turn, where the text stands on its point. A text
  // whose string never came is no text at all.
  static constexpr std::uint32_t NoString = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t String = NoString;
  float Height = 0;
  TTextHAlign HAlign = TTextHAlign::Left;
  TTextVAlign VAlign = TTextVAlign::Baseline;
  std::int16_t Justify = 0;  // TEXT: horizontal justification; MTEXT: attachment point
  bool HasDirection = false;  // MTEXT: X2, Y2 give the text's direction
  std::vector<TVertex> Vertices;  // polylines, solids, spline control points
  std::unique_ptr<TPlacement> Placement;  // INSERT and DIMENSION only
  std::unique_ptr<TCurve> Curve;  // SPLINE and HATCH only
  // MTEXT: its lines, each kept as a string of its own.
  std::vector<std::uint32_t> Lines;
};

struct TBlock {
  std::string Name;
  double BaseX = 0, BaseY = 0;
  bool PaperSpace = false;  // a layout's sheet, never part of the plan
  std::vector<TSourceEntity> Entities;
};

} // namespace

// One pass over a DXF stream into a fresh drawing; the state of the group-pair reader.
// LINE, CIRCLE and ARC of the ENTITIES section become entity records as they are read;
// polylines and placed blocks are broken into lines and arcs when they are complete, with
// the blocks' contents kept as read until then.
class TDxfReader {
public:
  TDxfReader(std::istream& stream, TDxf& out, const TDxfProgress& progress = {}, std::uint64_t totalBytes = 0)
    : FLines(stream), FOut(out), FProgress(progress), FTotalBytes(totalBytes)
  {
  }

  void Read()
  {
    // Comments may precede the first section.
    bool any = ReadGroup();
    while (any && FCode == 999) any = ReadGroup();
    if (!any || FCode != 0 || FString != "SECTION") throw EReadError(strings::DxfInvalidFile, FCodeOffset);
    bool more = true;
    while (more && Handle()) more = ReadGroup();
    // A file cut short still gives what it holds, and says so.
    if (!more) {
      FinishItem();
      FinishPolyline();
      FOut.FTruncated = true;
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
      if (FLines.LineStart() == 0 && FLine.starts_with("AutoCAD Binary DXF"))
        throw EReadError(strings::DxfBinary, 0);
      code = parseInteger(trimBlanks(FLine));
    }
    if (!FLines.ReadLine(FLine)) return false;
    if ((++FGroups & 0x3FFF) == 0) Tick();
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
      FinishEntity();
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
        if (FSource.Kind == TSourceKind::Hatch) FinishHatch(FSource);
        if (FSource.Kind == TSourceKind::Spline && FWeights.size() == FSource.Vertices.size())
          for (std::size_t i = 0; i < FWeights.size(); ++i) FSource.Vertices[i].Bulge = static_cast<float>(FWeights[i]);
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
      FBlock.PaperSpace = isPaperSpaceBlock(FBlock.Name);
      FBlockIndex.emplace(FBlock.Name, FBlocks.size());
      FBlocks.push_back(std::move(FBlock));
      FBlockOpen = true;
      break;
    }
    FItem = TItem::None;
  }

  // A LINE, CIRCLE or ARC of the ENTITIES section. One in the drawing's plane is kept as it
  // stands; one with a coordinate system of its own (a mirrored one) is carried into the
  // drawing like the entities of a block.
  void FinishEntity()
  {
    if (FRawPaper || LayerHidden(FEntity.Layer)) {
      Skip();
      return;
    }
    if (FRawN[0] == 0 && FRawN[1] == 0 && FRawN[2] > 0) {
      FEmitOffset = FCodeOffset;
      FEntity.Color = ResolveColor(FRawColor, FEntity.Layer, 7);
      Emit(FEntity);
      return;
    }
    TSourceEntity e;
    e.Kind = FEntity.Kind == TDxfEntityKind::Line ? TSourceKind::Line
           : FEntity.Kind == TDxfEntityKind::Circle ? TSourceKind::Circle : TSourceKind::Arc;
    e.Layer = FEntity.Layer;
    e.Color = FRawColor;
    e.X1 = Single(double(FEntity.X1) + FOrigin.X);
    e.Y1 = Single(double(FEntity.Y1) + FOrigin.Y);
    e.Z1 = Single(double(FEntity.Z1) + FOrigin.Z);
    e.Nx = FRawN[0], e.Ny = FRawN[1], e.Nz = FRawN[2];
    if (e.Kind == TSourceKind::Line) {
      // A line's ends are in the drawing's own coordinates.
      e.X2 = Single(double(FEntity.X2) + FOrigin.X);
      e.Y2 = Single(double(FEntity.Y2) + FOrigin.Y);
      e.Nx = 0, e.Ny = 0, e.Nz = 1;
    } else {
      e.Radius = FEntity.X2;
      // The angles as the drawing reads them (angle base and direction), made true angles.
      const bool clockwise = FOut.FAngDir == 1;
      e.Start = static_cast<float>((clockwise ? -double(FEntity.Y2) : double(FEntity.Y2)) + FOut.FAngBase);
      e.End = static_cast<float>((clockwise ? -double(FEntity.Z2) : double(FEntity.Z2)) + FOut.FAngBase);
    }
    FEmitOffset = FCodeOffset;
    Flatten(e, TAffine::Translate(-double(FOrigin.X), -double(FOrigin.Y)), e.Layer, 7, 0);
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
    const bool placement = e.Kind == TSourceKind::Insert || e.Kind == TSourceKind::Dimension;
    if (e.PaperSpace || LayerHidden(e.Layer, placement) || Stringless(e)) {
      Skip();
      return;
    }
    FEmitOffset = offset;
    Flatten(e, TAffine::Translate(-double(FOrigin.X), -double(FOrigin.Y)), e.Layer, 7, 0);
  }

  // A TEXT or ATTRIB without its string, an MTEXT without its lines: nothing to draw.
  static bool Stringless(const TSourceEntity& e)
  {
    if (e.Kind == TSourceKind::Text || e.Kind == TSourceKind::Attrib) return e.String == TSourceEntity::NoString;
    return e.Kind == TSourceKind::MText && e.Lines.empty();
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
      FKind = NoKind;
      if (entities && FCode == 0 && FN != "VERTEX" && FN != "SEQEND" && FN != "ENDSEC") {
        CountKind(FN);
        if (!kind) Skip();
      }
      if (entities && kind) Count(*kind);
      if (entities && IsEntityName()) {
        FItem = TItem::Entity;
        FEntity = {};
        FRawColor = 256;
        FRawPaper = false;
        FRawN[0] = 0, FRawN[1] = 0, FRawN[2] = 1;
        FEntity.Kind = FN == "LINE" ? TDxfEntityKind::Line
                     : FN == "CIRCLE" ? TDxfEntityKind::Circle : TDxfEntityKind::Arc;
      } else if (kind && (entities || (FS == "BLOCKS" && FBlockOpen))) {
        FItem = TItem::Source;
        FSource = {};
        FSource.Kind = *kind;
        if (*kind == TSourceKind::Insert || *kind == TSourceKind::Dimension)
          FSource.Placement = std::make_unique<TPlacement>();
        if (*kind == TSourceKind::Spline || *kind == TSourceKind::Hatch) FSource.Curve = std::make_unique<TCurve>();
        if (*kind == TSourceKind::Ellipse) FSource.End = static_cast<float>(2 * std::numbers::pi);
        if (*kind == TSourceKind::Solid) FSource.Vertices.resize(4);
        if (*kind == TSourceKind::MText) FSource.Justify = 1;
        FHatchStage = 0;
        FHatchPart = nullptr;
        FHatchPolyline = false;
        FWeights.clear();
        FMText.clear();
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
      else if (InEntity()) FRawColor = FInteger;
      break;
    case 67:
      if (InEntity()) FRawPaper = FInteger != 0;
      break;
    case 70:
      if (header && FN == "$ANGBASE") FOut.FAngDir = static_cast<std::int16_t>(FInteger);
      else if (header && FN == "$INSUNITS") FOut.FInsUnits = FInteger;
      else if (InLayer()) FLayer.Frozen = (FInteger & 1) != 0;
      break;
    case 210: case 220: case 230:
      if (InEntity()) FRawN[FCode / 10 - 21] = Single();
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
    default: break;
    }
  }

  // Counts an entity of the ENTITIES section by the name it stands under.
  void CountKind(const std::string& name)
  {
    // A file cannot make the list endless with invented names.
    static constexpr std::size_t MaxKinds = 255;
    auto it = FKindIndex.find(name);
    if (it == FKindIndex.end()) {
      const std::string& key = FOut.FKindCounts.size() < MaxKinds ? name : OtherKinds;
      it = FKindIndex.find(key);
      if (it == FKindIndex.end()) {
        it = FKindIndex.emplace(key, FOut.FKindCounts.size()).first;
        FOut.FKindCounts.push_back({key, 0, 0});
      }
    }
    FKind = it->second;
    ++FOut.FKindCounts[FKind].Count;
  }

  // The entity of the ENTITIES section being read is left out.
  void Skip()
  {
    if (FKind < FOut.FKindCounts.size()) ++FOut.FKindCounts[FKind].Skipped;
    FKind = NoKind;
  }

  bool LayerHidden(std::int16_t layer, bool onlyFrozen = false) const
  {
    if (layer < 0 || static_cast<std::size_t>(layer) >= FOut.FLayers.size()) return false;
    const TDxfLayer& l = FOut.FLayers[layer];
    return onlyFrozen ? l.Frozen : l.Hidden();
  }

  // A colour number through the layer and the placement: by layer, by block, or its own.
  std::uint8_t ResolveColor(int color, std::int16_t layer, std::uint8_t parent) const
  {
    if (color < 0) color = -color;
    if (color == 0) return parent == 0 ? 7 : parent;
    if (color >= 1 && color <= 255) return static_cast<std::uint8_t>(color);
    if (layer >= 0 && static_cast<std::size_t>(layer) < FOut.FLayers.size()) {
      const int c = std::abs(int(FOut.FLayers[layer].Color));
      if (c >= 1 && c <= 255) return static_cast<std::uint8_t>(c);
    }
    return 7;
  }

  // The text of a TEXT or MTEXT as it reads, kept once per distinct string.
  std::uint32_t Intern(const std::string& text)
  {
    const auto it = FStringIndex.find(text);
    if (it != FStringIndex.end()) return it->second;
    FTextBytes += text.size();
    if (FTextBytes > TDxf::MaxTextBytes) throw EReadError(strings::DxfTooManyObjects, FCodeOffset);
    const auto index = static_cast<std::uint32_t>(FOut.FStrings.size());
    FOut.FStrings.push_back(text);
    FStringIndex.emplace(text, index);
    return index;
  }

  void HandleSource()
  {
    TSourceEntity& e = FSource;
    const TSourceKind k = e.Kind;
    // What every kind shares.
    switch (FCode) {
    case 8:
      // Inside a block, what stands on layer 0 takes the layer of the INSERT placing it.
      e.Layer = FSourceInBlock && decodeName(FString) == "0" ? TSourceEntity::InheritLayer
                                                              : Lookup(FLayerIndex, FString);
      return;
    case 62: e.Color = static_cast<std::int16_t>(std::clamp(FInteger, -32768, 32767)); return;
    case 67: e.PaperSpace = FInteger != 0; return;
    case 210: e.Nx = Single(); return;
    case 220: e.Ny = Single(); return;
    case 230: e.Nz = Single(); return;
    default: break;
    }
    switch (k) {
    case TSourceKind::Text:
    case TSourceKind::Attrib: HandleText(e); return;
    case TSourceKind::MText: HandleMText(e); return;
    case TSourceKind::Ellipse: HandleEllipse(e); return;
    case TSourceKind::Spline: HandleSpline(e); return;
    case TSourceKind::Solid: HandleSolid(e); return;
    case TSourceKind::Hatch: HandleHatch(e); return;
    case TSourceKind::Point:
      if (FCode == 10) e.X1 = Single();
      else if (FCode == 20) e.Y1 = Single();
      return;
    case TSourceKind::Dimension:
      if (FCode == 2) e.Placement->Block = decodeName(FString);
      return;
    default: break;
    }
    const bool lw = k == TSourceKind::LwPolyline;
    const bool round = k == TSourceKind::Circle || k == TSourceKind::Arc;
    TPlacement* insert = e.Placement.get();
    switch (FCode) {
    case 2:
      if (insert) insert->Block = decodeName(FString);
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
    case 70:
      if (insert) insert->Columns = FInteger;
      else e.Flags = FInteger;
      break;
    case 71:
      if (insert) insert->Rows = FInteger;
      break;
    default: break;
    }
  }

  static TTextVAlign verticalOf(std::int32_t code)
  {
    switch (code) {
    case 1: return TTextVAlign::Bottom;
    case 2: return TTextVAlign::Middle;
    case 3: return TTextVAlign::Top;
    default: return TTextVAlign::Baseline;
    }
  }

  void HandleText(TSourceEntity& e)
  {
    switch (FCode) {
    case 1: e.String = Intern(plainText(decodeText(FString), false)); break;
    case 10: e.X1 = Single(); break;
    case 20: e.Y1 = Single(); break;
    case 30: e.Z1 = Single(); break;
    case 11: e.X2 = Single(); break;
    case 21: e.Y2 = Single(); break;
    case 40: e.Height = Single(); break;
    case 50: e.Start = Single(); break;
    case 70: e.Flags = FInteger; break;  // ATTRIB: 1 invisible
    case 72: e.Justify = static_cast<std::int16_t>(std::clamp(FInteger, 0, 5)); break;
    case 73:
      if (e.Kind == TSourceKind::Text) e.VAlign = verticalOf(FInteger);
      break;
    case 74:
      if (e.Kind == TSourceKind::Attrib) e.VAlign = verticalOf(FInteger);
      break;
    default: break;
    }
  }

  void HandleMText(TSourceEntity& e)
  {
    switch (FCode) {
    case 3:
    case 1:
      // Long texts come in pieces of group 3 before the last piece in group 1.
      if (FMText.size() < TDxf::MaxLineLength) FMText += FString;
      if (FCode == 1) {
        const std::string text = plainText(decodeText(FMText), true);
        FMText.clear();
        e.Lines.clear();
        std::size_t from = 0;
        for (;;) {
          const std::size_t end = text.find('\n', from);
          e.Lines.push_back(Intern(text.substr(from, end == std::string::npos ? std::string::npos : end - from)));
          if (end == std::string::npos) break;
          from = end + 1;
        }
      }
      break;
    case 10: e.X1 = Single(); break;
    case 20: e.Y1 = Single(); break;
    case 30: e.Z1 = Single(); break;
    case 11: e.X2 = Single(), e.HasDirection = true; break;
    case 21: e.Y2 = Single(), e.HasDirection = true; break;
    case 40: e.Height = Single(); break;
    case 44: e.Radius = Single(); break;  // line spacing factor
    case 50: e.Start = Single(); break;
    case 71: e.Justify = static_cast<std::int16_t>(std::clamp(FInteger, 1, 9)); break;
    default: break;
    }
  }

  void HandleEllipse(TSourceEntity& e)
  {
    switch (FCode) {
    case 10: e.X1 = Single(); break;
    case 20: e.Y1 = Single(); break;
    case 11: e.X2 = Single(); break;
    case 21: e.Y2 = Single(); break;
    case 40: e.Radius = Single(); break;  // minor to major axis
    case 41: e.Start = Single(); break;  // parameters, radians
    case 42: e.End = Single(); break;
    default: break;
    }
  }

  void AddVertex(std::vector<TVertex>& list, float x)
  {
    if (list.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, FCodeOffset);
    Store(0);
    list.push_back({x, 0, 1});
  }

  void HandleSpline(TSourceEntity& e)
  {
    TCurve& c = *e.Curve;
    switch (FCode) {
    case 70: e.Flags = FInteger; break;
    case 71: c.Degree = FInteger; break;
    case 40:
      if (c.Knots.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, FCodeOffset);
      c.Knots.push_back(FReal);
      break;
    case 41:
      if (FWeights.size() < TDxf::MaxVertices) FWeights.push_back(FReal);
      break;
    case 10: AddVertex(e.Vertices, Single()); break;
    case 20:
      if (!e.Vertices.empty()) e.Vertices.back().Y = Single();
      break;
    case 11: AddVertex(c.Fit, Single()); break;
    case 21:
      if (!c.Fit.empty()) c.Fit.back().Y = Single();
      break;
    default: break;
    }
  }

  void HandleSolid(TSourceEntity& e)
  {
    const int corner = FCode % 10;
    const int axis = FCode / 10;
    if (corner > 3 || axis < 1 || axis > 3) return;
    if (axis == 3) {
      if (corner == 0) e.Z1 = Single();
      return;
    }
    TVertex& v = e.Vertices[corner];
    (axis == 1 ? v.X : v.Y) = Single();
    if (corner == 3) e.Flags |= 1;
  }

  // A hatch's boundary paths: polylines, or edges that are lines, arcs, elliptic arcs and
  // splines. What follows the paths (pattern, seed points) is not drawn.
  void HandleHatch(TSourceEntity& e)
  {
    TCurve& c = *e.Curve;
    if (FHatchStage == 0) {
      if (FCode == 30) e.Z1 = Single();
      else if (FCode == 91) FHatchStage = 1;
      return;
    }
    if (FHatchStage == 2) return;
    if (FCode == 75) {
      FHatchStage = 2;
      return;
    }
    if (FCode == 92) {
      FHatchPolyline = (FInteger & 2) != 0;
      if (FHatchPolyline) NewHatchPart(c, TSourceKind::LwPolyline);
      else FHatchPart = nullptr;
      return;
    }
    if (FHatchPolyline) {
      TSourceEntity* part = FHatchPart;
      if (!part) return;
      switch (FCode) {
      case 73: if (FInteger) part->Flags |= 1; break;
      case 10: AddVertex(part->Vertices, Single()); part->Vertices.back().Bulge = 0; break;
      case 20: if (!part->Vertices.empty()) part->Vertices.back().Y = Single(); break;
      case 42: if (!part->Vertices.empty()) part->Vertices.back().Bulge = Single(); break;
      default: break;
      }
      return;
    }
    if (FCode == 72) {
      switch (FInteger) {
      case 1: NewHatchPart(c, TSourceKind::Line); break;
      case 2: NewHatchPart(c, TSourceKind::Arc); break;
      case 3: NewHatchPart(c, TSourceKind::Ellipse); break;
      case 4: NewHatchPart(c, TSourceKind::Spline); break;
      default: FHatchPart = nullptr; break;
      }
      return;
    }
    TSourceEntity* part = FHatchPart;
    if (!part) return;
    switch (part->Kind) {
    case TSourceKind::Line:
      if (FCode == 10) part->X1 = Single();
      else if (FCode == 20) part->Y1 = Single();
      else if (FCode == 11) part->X2 = Single();
      else if (FCode == 21) part->Y2 = Single();
      break;
    case TSourceKind::Arc:
    case TSourceKind::Ellipse:
      if (FCode == 10) part->X1 = Single();
      else if (FCode == 20) part->Y1 = Single();
      else if (FCode == 11) part->X2 = Single();
      else if (FCode == 21) part->Y2 = Single();
      else if (FCode == 40) part->Radius = Single();
      else if (FCode == 50) part->Start = Single();
      else if (FCode == 51) part->End = Single();
      else if (FCode == 73) part->Flags = FInteger;  // 1 counterclockwise
      break;
    case TSourceKind::Spline:
      if (FCode == 94) part->Curve->Degree = FInteger;
      else if (FCode == 40 && part->Curve->Knots.size() < TDxf::MaxVertices) part->Curve->Knots.push_back(FReal);
      else if (FCode == 10) AddVertex(part->Vertices, Single());
      else if (FCode == 20 && !part->Vertices.empty()) part->Vertices.back().Y = Single();
      else if (FCode == 42 && !part->Vertices.empty()) part->Vertices.back().Bulge = Single();
      else if (FCode == 11) AddVertex(part->Curve->Fit, Single());
      else if (FCode == 21 && !part->Curve->Fit.empty()) part->Curve->Fit.back().Y = Single();
      break;
    default: break;
    }
  }

  void NewHatchPart(TCurve& c, TSourceKind kind)
  {
    Store(1);
    if (c.Parts.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, FCodeOffset);
    TSourceEntity part;
    part.Kind = kind;
    part.Layer = TSourceEntity::InheritLayer;
    part.Color = 0;
    if (kind == TSourceKind::Spline) part.Curve = std::make_unique<TCurve>();
    if (kind == TSourceKind::Ellipse) part.End = 360;
    part.Flags = kind == TSourceKind::LwPolyline ? 0 : 1;
    c.Parts.push_back(std::move(part));
    FHatchPart = &c.Parts.back();
  }

  // Hatch edges as the breaking up takes them: arcs and elliptic arcs counterclockwise in
  // degrees, elliptic ones with their parameters in radians.
  static void FinishHatch(TSourceEntity& e)
  {
    for (TSourceEntity& part : e.Curve->Parts) {
      if (part.Kind != TSourceKind::Arc && part.Kind != TSourceKind::Ellipse) continue;
      if (!(part.Flags & 1)) {
        // A clockwise edge keeps its angles measured clockwise: the same curve runs
        // counterclockwise from the mirrored end to the mirrored start.
        const float start = part.Start;
        part.Start = 360 - part.End;
        part.End = 360 - start;
      }
      if (part.Kind == TSourceKind::Ellipse) {
        part.Start = static_cast<float>(radians(part.Start));
        part.End = static_cast<float>(radians(part.End));
      }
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

  // One more item visited while breaking up; the budget bounds the whole reading.
  void Work(std::uint64_t n = 1)
  {
    FOut.FWork += n;
    if (FOut.FWork > TDxf::MaxWork) throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
    if ((FOut.FWork & 0xFFFF) < n) Tick();
  }

  // Tells the caller how far the reading is; it may stop it.
  void Tick()
  {
    if (!FProgress) return;
    double done = FTotalBytes > 0 ? double(FLines.LineStart()) / double(FTotalBytes) : 0.0;
    done = std::clamp(std::max(done, double(FOut.FWork) / double(TDxf::MaxWork)), 0.0, 1.0);
    if (!FProgress(done)) throw EDxfCancelled();
  }

  // Breaking up, with T carrying the entity's points into the drawing; parentLayer and
  // parentColor are what layer "0" and colour "by block" stand for.
  void Flatten(const TSourceEntity& e, const TAffine& t, std::int16_t parentLayer, std::uint8_t parentColor,
               int depth)
  {
    Work();
    const std::int16_t layer = e.Layer == TSourceEntity::InheritLayer ? parentLayer : e.Layer;
    // A frozen layer hides a whole placement; a switched-off one only what stands on it.
    const bool placement = e.Kind == TSourceKind::Insert || e.Kind == TSourceKind::Dimension;
    if (LayerHidden(layer, placement)) return;
    const std::uint8_t color = ResolveColor(e.Color, layer, parentColor);
    FColor = color;
    switch (e.Kind) {
    case TSourceKind::Line:
      EmitLine(t.X(e.X1, e.Y1), t.Y(e.X1, e.Y1), t.X(e.X2, e.Y2), t.Y(e.X2, e.Y2), layer);
      break;
    case TSourceKind::Point:
      EmitLine(t.X(e.X1, e.Y1), t.Y(e.X1, e.Y1), t.X(e.X1, e.Y1), t.Y(e.X1, e.Y1), layer);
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
    case TSourceKind::Solid: {
      // Corners 1, 2, 4, 3 in that order around; a triangle repeats its third.
      const TAffine m = t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1);
      const TVertex& c3 = e.Vertices[2];
      const TVertex& c4 = (e.Flags & 1) ? e.Vertices[3] : e.Vertices[2];
      const TVertex* ring[4] = {&e.Vertices[0], &e.Vertices[1], &c4, &c3};
      for (int i = 0; i < 4; ++i) EmitSegment(m, *ring[i], *ring[(i + 1) % 4], 0, layer);
      break;
    }
    case TSourceKind::Ellipse:
      EmitEllipse(t, e.X1, e.Y1, e.X2, e.Y2, e.Radius, e.Start, e.End, e.Nz < 0, layer);
      break;
    case TSourceKind::Spline:
      EmitSpline(t, e, layer);
      break;
    case TSourceKind::Hatch: {
      const TAffine m = t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1);
      for (const TSourceEntity& part : e.Curve->Parts) Flatten(part, m, layer, color, depth);
      break;
    }
    case TSourceKind::Text:
    case TSourceKind::Attrib:
      FlattenText(e, t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1), layer);
      break;
    case TSourceKind::MText:
      FlattenMText(e, t, layer);
      break;
    case TSourceKind::Insert:
    case TSourceKind::Dimension:
      Expand(e, t, layer, color, depth);
      break;
    }
  }

  void FlattenText(const TSourceEntity& e, const TAffine& m, std::int16_t layer)
  {
    if (e.Kind == TSourceKind::Attrib && (e.Flags & 1)) return;  // invisible
    // Justified texts stand on their second point; aligned and fitted ones run from the
    // first to the second.
    TTextHAlign h = TTextHAlign::Left;
    TTextVAlign v = e.VAlign;
    double x = e.X1, y = e.Y1, rotation = e.Start;
    switch (e.Justify) {
    case 1: h = TTextHAlign::Center; break;
    case 2: h = TTextHAlign::Right; break;
    case 3:
    case 5:
      if (e.X2 != e.X1 || e.Y2 != e.Y1) rotation = degrees(std::atan2(double(e.Y2) - e.Y1, double(e.X2) - e.X1));
      v = TTextVAlign::Baseline;
      break;
    case 4: h = TTextHAlign::Center, v = TTextVAlign::Middle; break;
    default: break;
    }
    if ((e.Justify == 1 || e.Justify == 2 || e.Justify == 4) || (e.Justify == 0 && v != TTextVAlign::Baseline))
      x = e.X2, y = e.Y2;
    EmitText(m, x, y, e.Height, rotation, h, v, e.String, layer);
  }

  void FlattenMText(const TSourceEntity& e, const TAffine& m, std::int16_t layer)
  {
    const double height = e.Height;
    if (!(height > 0) || e.Lines.empty()) return;
    const double rotation =
      e.HasDirection && (e.X2 != 0 || e.Y2 != 0) ? degrees(std::atan2(double(e.Y2), double(e.X2))) : double(e.Start);
    const int attachment = std::clamp<int>(e.Justify, 1, 9) - 1;
    const TTextHAlign h = attachment % 3 == 0 ? TTextHAlign::Left
                        : attachment % 3 == 1 ? TTextHAlign::Center : TTextHAlign::Right;
    const double factor = e.Radius > 0 && e.Radius <= 4 ? double(e.Radius) : 1.0;
    const double spacing = height * 5 / 3 * factor;
    const double block = height + spacing * double(e.Lines.size() - 1);
    const double top = attachment / 3 == 0 ? 0.0 : attachment / 3 == 1 ? block / 2 : block;
    const double c = std::cos(radians(rotation)), s = std::sin(radians(rotation));
    for (std::size_t k = 0; k < e.Lines.size(); ++k) {
      if (FOut.FStrings[e.Lines[k]].empty()) continue;
      const double dy = top - double(k) * spacing;
      EmitText(m, e.X1 - s * dy, e.Y1 + c * dy, height, rotation, h, TTextVAlign::Top, e.Lines[k], layer);
    }
  }

  // A text carried by M: its point mapped, its height across the mapped direction. A
  // mirroring map keeps the text readable, standing on the other side of its point.
  void EmitText(const TAffine& m, double x, double y, double height, double rotation, TTextHAlign h,
                TTextVAlign v, std::uint32_t string, std::int16_t layer)
  {
    if (!(height > 0) || string >= FOut.FStrings.size() || FOut.FStrings[string].empty()) return;
    const double c = std::cos(radians(rotation)), s = std::sin(radians(rotation));
    double dx = m.A * c + m.B * s, dy = m.C * c + m.D * s;
    const double length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length)) return;
    const double det = m.Det();
    if (det < 0) {
      dx = -dx, dy = -dy;
      if (h == TTextHAlign::Left) h = TTextHAlign::Right;
      else if (h == TTextHAlign::Right) h = TTextHAlign::Left;
    }
    if (FOut.FEntities.size() + FOut.FTexts.size() >= TDxf::MaxEntities)
      throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
    Work();
    TDxfText t;
    t.X = Finite(m.X(x, y));
    t.Y = Finite(m.Y(x, y));
    t.Height = Finite(height * std::fabs(det) / length);
    t.Rotation = static_cast<float>(degrees(std::atan2(dy, dx)));
    t.String = string;
    t.Layer = layer;
    t.Color = FColor;
    t.HAlign = h;
    t.VAlign = v;
    FOut.FTexts.push_back(t);
  }

  // Points of a curve given by a function of k = 0..steps, joined by lines.
  template <class F>
  void EmitChain(const TAffine& m, int steps, F point, std::int16_t layer)
  {
    double x0 = 0, y0 = 0;
    point(0, x0, y0);
    for (int k = 1; k <= steps; ++k) {
      double x1 = 0, y1 = 0;
      point(k, x1, y1);
      EmitLine(m.X(x0, y0), m.Y(x0, y0), m.X(x1, y1), m.Y(x1, y1), layer);
      x0 = x1, y0 = y1;
    }
  }

  // An ellipse in the drawing's coordinates: centre, end of the major axis from it, minor
  // to major ratio, parameters in radians; the minor axis turns with the extrusion.
  void EmitEllipse(const TAffine& m, double cx, double cy, double mx, double my, double ratio, double start,
                   double end, bool flipped, std::int16_t layer)
  {
    if (!std::isfinite(start) || !std::isfinite(end)) return;
    const double turn = 2 * std::numbers::pi;
    // Parameters come as singles: a full turn may read a hair more or less than 2π.
    double sweep = std::fabs(end - start) >= turn - 1e-5 ? turn : std::fmod(end - start, turn);
    if (sweep <= 1e-9) sweep += turn;
    const double nx = flipped ? my : -my, ny = flipped ? -mx : mx;
    const int steps = std::clamp(static_cast<int>(std::ceil(sweep / (turn / TDxf::MaxArcSegments))), 1,
                                 TDxf::MaxArcSegments);
    EmitChain(m, steps, [&](int k, double& px, double& py) {
      const double a = start + sweep * k / steps;
      px = cx + mx * std::cos(a) + ratio * nx * std::sin(a);
      py = cy + my * std::cos(a) + ratio * ny * std::sin(a);
    }, layer);
  }

  // A spline through its control points (rational when weighted), else its fit points, else
  // its control polygon.
  void EmitSpline(const TAffine& m, const TSourceEntity& e, std::int16_t layer)
  {
    const std::vector<TVertex>& control = e.Vertices;
    const TCurve& c = *e.Curve;
    const std::size_t n = control.size();
    const int p = c.Degree;
    if (n >= 2 && p >= 1 && p <= 16 && c.Knots.size() == n + std::size_t(p) + 1) {
      const double from = c.Knots[std::size_t(p)], to = c.Knots[n];
      if (to > from) {
        static constexpr std::size_t StepsPerPoint = 8, MaxSteps = 1024;
        const int steps = static_cast<int>(std::min(MaxSteps, n * StepsPerPoint));
        Work(std::uint64_t(steps) * std::uint64_t(p));
        std::vector<double> wx(std::size_t(p) + 1), wy(wx.size()), ww(wx.size());
        EmitChain(m, steps, [&](int k, double& px, double& py) {
          const double u = k == steps ? to : from + (to - from) * k / steps;
          // The knot span holding u, then de Boor's recursion in homogeneous coordinates.
          std::size_t span = std::size_t(p);
          while (span + 1 < n && c.Knots[span + 1] <= u) ++span;
          for (int j = 0; j <= p; ++j) {
            const TVertex& v = control[span - std::size_t(p) + std::size_t(j)];
            const double w = v.Bulge > 0 ? v.Bulge : 1.0;
            wx[j] = v.X * w, wy[j] = v.Y * w, ww[j] = w;
          }
          for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
              const std::size_t i = span - std::size_t(p) + std::size_t(j);
              const double den = c.Knots[i + std::size_t(p) + 1 - std::size_t(r)] - c.Knots[i];
              const double alpha = den > 0 ? (u - c.Knots[i]) / den : 0.0;
              wx[j] = (1 - alpha) * wx[j - 1] + alpha * wx[j];
              wy[j] = (1 - alpha) * wy[j - 1] + alpha * wy[j];
              ww[j] = (1 - alpha) * ww[j - 1] + alpha * ww[j];
            }
          const double w = ww[std::size_t(p)] != 0 ? ww[std::size_t(p)] : 1.0;
          px = wx[std::size_t(p)] / w, py = wy[std::size_t(p)] / w;
        }, layer);
        return;
      }
    }
    const std::vector<TVertex>& points = c.Fit.size() >= 2 ? c.Fit : control;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) EmitSegment(m, points[i], points[i + 1], 0, layer);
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
        Emit({layer, TDxfEntityKind::Circle, Finite(x), Finite(y), 0, Finite(radius), 0, 0, FColor});
        return;
      }
      // A mirroring map turns the arc around: its end becomes the counterclockwise start.
      const double from = radians(m.Det() < 0 ? start + sweep : start);
      const double dx = m.A * std::cos(from) + m.B * std::sin(from), dy = m.C * std::cos(from) + m.D * std::sin(from);
      const double a1 = degrees(std::atan2(dy, dx));
      Emit({layer, TDxfEntityKind::Arc, Finite(x), Finite(y), 0, Finite(radius), Finite(a1), Finite(a1 + sweep),
            FColor});
      FTrueArcs.push_back(FOut.FEntities.size() - 1);
      return;
    }
    const int steps =
      std::clamp(static_cast<int>(std::ceil(sweep / (360.0 / TDxf::MaxArcSegments))), 1, TDxf::MaxArcSegments);
    EmitChain(m, steps, [&](int k, double& px, double& py) {
      const double a = radians(start + sweep * k / steps);
      px = cx + r * std::cos(a), py = cy + r * std::sin(a);
    }, layer);
  }

  void EmitLine(double x1, double y1, double x2, double y2, std::int16_t layer)
  {
    Emit({layer, TDxfEntityKind::Line, Finite(x1), Finite(y1), 0, Finite(x2), Finite(y2), 0, FColor});
  }

  void Emit(const TDxfEntity& e)
  {
    if (FOut.FEntities.size() + FOut.FTexts.size() >= TDxf::MaxEntities)
      throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
    Work();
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

  // A placement of a block, repeated over its columns and rows; a dimension places its
  // block of lines, arrows and figures as it stands.
  void Expand(const TSourceEntity& e, const TAffine& t, std::int16_t layer, std::uint8_t color, int depth)
  {
    if (depth >= TDxf::MaxInsertDepth || !e.Placement) return;
    const TPlacement& p = *e.Placement;
    const auto found = FBlockIndex.find(p.Block);
    if (found == FBlockIndex.end()) return;
    const std::size_t index = found->second;
    if (FExpanding.size() < FBlocks.size()) FExpanding.resize(FBlocks.size(), false);
    if (FExpanding[index]) return;  // a block that places itself
    const TBlock& block = FBlocks[index];
    if (block.PaperSpace) return;
    TAffine place = t, shape;
    std::int32_t rows = 1, columns = 1;
    if (e.Kind == TSourceKind::Insert) {
      place = t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1) * TAffine::Translate(e.X1, e.Y1) * TAffine::Rotate(p.Rotation);
      shape = TAffine::Scale(p.ScaleX, p.ScaleY) * TAffine::Translate(-block.BaseX, -block.BaseY);
      rows = std::max(p.Rows, 1), columns = std::max(p.Columns, 1);
    }
    FExpanding[index] = true;
    for (std::int32_t row = 0; row < rows; ++row)
      for (std::int32_t column = 0; column < columns; ++column) {
        // Placements cost even when the block is empty: a file may not make endless ones.
        if (++FPlacements > TDxf::MaxEntities) throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
        Work();
        const TAffine m =
          place * TAffine::Translate(column * double(p.ColumnSpacing), row * double(p.RowSpacing)) * shape;
        for (const TSourceEntity& inner : block.Entities) Flatten(inner, m, layer, color, depth + 1);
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

  static constexpr std::size_t NoKind = std::size_t(-1);
  static inline const std::string OtherKinds = "...";

  TDxfLineSource FLines;
  TDxf& FOut;
  TDxfProgress FProgress;
  std::uint64_t FTotalBytes = 0;
  std::uint64_t FGroups = 0;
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
  std::uint8_t FColor = 7;  // of what is being emitted
  // The LINE, CIRCLE or ARC being read: colour, paper space, extrusion.
  std::int32_t FRawColor = 256;
  bool FRawPaper = false;
  float FRawN[3] = {0, 0, 1};
  // Entities of the ENTITIES section by kind.
  std::unordered_map<std::string, std::size_t> FKindIndex;
  std::size_t FKind = NoKind;
  // Texts.
  std::unordered_map<std::string, std::uint32_t> FStringIndex;
  std::size_t FTextBytes = 0;
  std::string FMText;
  // The spline's weights, the hatch's boundary being read.
  std::vector<double> FWeights;
  int FHatchStage = 0;  // 0 before the boundary paths, 1 in them, 2 after
  bool FHatchPolyline = false;
  TSourceEntity* FHatchPart = nullptr;
};

namespace {

// The colours of the 256 colour numbers as 0xRRGGBB.
constexpr std::uint32_t IndexColors[256] = {
0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF,
0x808080, 0xC0C0C0, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F,
0x4C0000, 0x4C2626, 0x260000, 0x261313, 0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752,
0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713, 0xFF7F00, 0xFFBF7F,
0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926, 0x261300, 0x261C13,
0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226,
0x261C00, 0x262113, 0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F,
0x4C4C00, 0x4C4C26, 0x262600, 0x262613, 0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552,
0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x1C2600, 0x212613, 0x7FFF00, 0xBFFF7F,
0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C2613,
0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26,
0x092600, 0x172613, 0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F,
0x004C00, 0x264C26, 0x002600, 0x132613, 0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567,
0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x002609, 0x135817, 0x00FF7F, 0x7FFFBF,
0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13581C,
0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42,
0x00261C, 0x135858, 0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F,
0x004C4C, 0x264C4C, 0x002626, 0x135858, 0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5,
0x005F7F, 0x3F6F7F, 0x00394C, 0x26427E, 0x001C26, 0x135858, 0x007FFF, 0x7FBFFF,
0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26397E, 0x001326, 0x131C58,
0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F7E,
0x000926, 0x131758, 0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F,
0x00004C, 0x26267E, 0x000026, 0x131358, 0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5,
0x1F007F, 0x4F3F7F, 0x13004C, 0x2F267E, 0x090026, 0x171358, 0x7F00FF, 0xBF7FFF,
0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39267E, 0x130026, 0x1C1358,
0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C,
0x1C0026, 0x581358, 0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F,
0x4C004C, 0x4C264C, 0x260026, 0x581358, 0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291,
0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0x26001C, 0x581358, 0xFF007F, 0xFF7FBF,
0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639, 0x260013, 0x58131C,
0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F,
0x260009, 0x581317, 0x000000, 0x656565, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF};

// Metres per unit of the $INSUNITS codes 0..24.
constexpr double UnitMetres[25] = {
  0, 0.0254, 0.3048, 1609.344, 0.001, 0.01, 1, 1000, 2.54e-8, 2.54e-5, 0.9144, 1e-10, 1e-9, 1e-6, 0.1, 10, 100,
  1e9, 1.495978707e11, 9.4607304725808e15, 3.0856775814913673e16, 1200.0 / 3937, 100.0 / 3937, 3600.0 / 3937,
  6336000.0 / 3937};

constexpr const char* UnitNames[25] = {
  "", "дюйм", "фут", "миля", "мм", "см", "м", "км", "микродюйм", "мил", "ярд", "ангстрем", "нм", "мкм", "дм",
  "дам", "гм", "Гм", "а. е.", "св. год", "пк", "амер. фут", "амер. дюйм", "амер. ярд", "амер. миля"};

TColor toTColor(std::uint32_t rgb)
{
  return TColor((rgb >> 16) & 0xFF) | TColor((rgb >> 8) & 0xFF) << 8 | TColor(rgb & 0xFF) << 16;
}

// A pen colour for the underlay: too light a colour for white paper darkened, then every
// colour taken a good part of the way to white, so the drawing stays behind the section.
TColor underlayPen(TColor c)
{
  double r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
  if (luminance > 160) {
    const double k = 160 / luminance;
    r *= k, g *= k, b *= k;
  }
  constexpr double towardsWhite = 0.4;
  const auto lift = [](double v) { return TColor(std::lround(v + (255 - v) * towardsWhite)); };
  return lift(r) | lift(g) << 8 | lift(b) << 16;
}

} // namespace

double dxfUnitMetres(int insUnits)
{
  return insUnits >= 0 && insUnits < 25 ? UnitMetres[insUnits] : 0.0;
}

const char* dxfUnitName(int insUnits)
{
  return insUnits >= 0 && insUnits < 25 ? UnitNames[insUnits] : "";
}

std::uint32_t dxfIndexColor(int index)
{
  return index >= 0 && index < 256 ? IndexColors[index] : IndexColors[7];
}

TDxf::TDxf()
{
  SetSystemColors(clBlack, clNavy);
}

void TDxf::SetSystemColors(TColor windowText, TColor highlight)
{
  for (std::size_t i = 0; i < FColors.size(); ++i) FColors[i] = (i == 3 || i == 4) ? highlight : windowText;
  // Colour 7 is black on white paper and white on black: the window's text colour.
  for (std::size_t i = 0; i < FPens.size(); ++i)
    FPens[i] = underlayPen(i == 7 || i == 0 ? windowText : toTColor(IndexColors[i]));
}

void TDxf::Clear()
{
  FEntities.clear();
  FLineTypes.clear();
  FLayers.clear();
  FTexts.clear();
  FStrings.clear();
  FKindCounts.clear();
  FEntityCounts = {};
  FExtentsSource = TDxfExtentsSource::Header;
  FInsUnits = -1;
  FTruncated = false;
  FWork = 0;
  FEmpty = true;
  FWidth = 0;
  FHeight = 0;
}

void TDxf::TakeDrawing(const TDxf& d)
{
  FEntities = d.FEntities;
  FLineTypes = d.FLineTypes;
  FLayers = d.FLayers;
  FTexts = d.FTexts;
  FStrings = d.FStrings;
  FKindCounts = d.FKindCounts;
  FAngBase = d.FAngBase;
  FAngDir = d.FAngDir;
  FHeaderMin = d.FHeaderMin;
  FHeaderMax = d.FHeaderMax;
  FMin = d.FMin;
  FMax = d.FMax;
  FEntityCounts = d.FEntityCounts;
  FExtentsSource = d.FExtentsSource;
  FInsUnits = d.FInsUnits;
  FTruncated = d.FTruncated;
  FWork = d.FWork;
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
bool entityExtents(const std::vector<TDxfEntity>& entities, const std::vector<TDxfText>& texts,
                   const std::vector<std::string>& strings, double angBase, bool clockwise, TDxfPoint& min,
                   TDxfPoint& max)
{
  if (entities.empty() && texts.empty()) return false;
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
  // A text by the box its characters take at about the width of Arial's.
  for (const TDxfText& t : texts) {
    std::size_t chars = 0;
    for (unsigned char c : strings[t.String]) chars += (c & 0xC0) != 0x80;
    const double w = t.Height * 0.8 * double(chars), h = t.Height;
    double x0 = 0, y0 = 0;
    if (t.HAlign == TTextHAlign::Center) x0 = -w / 2;
    else if (t.HAlign == TTextHAlign::Right) x0 = -w;
    if (t.VAlign == TTextVAlign::Middle) y0 = -h / 2;
    else if (t.VAlign == TTextVAlign::Top) y0 = -h;
    const double c = std::cos(radians(t.Rotation)), s = std::sin(radians(t.Rotation));
    for (const double dx : {x0, x0 + w})
      for (const double dy : {y0, y0 + h}) add(t.X + c * dx - s * dy, t.Y + s * dx + c * dy, 0);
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
  LoadFromStream(stream, {}, 0);
}

void TDxf::LoadFromStream(std::istream& stream, const TDxfProgress& Progress, std::uint64_t TotalBytes)
{
  // Read into a fresh drawing so that a failure leaves this one as it was.
  TDxf fresh;
  TDxfReader reader(stream, fresh, Progress, TotalBytes);
  reader.Read();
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
  // The extents are those of what is drawn: a header box may be stale (a CAD program keeps
  // it after objects are erased), a writer's default or a placeholder. Only a drawing with
  // nothing drawn keeps the header's, when it has usable ones.
  const bool headerGiven = reader.HeaderHasExtents() && usableExtents(fresh.FHeaderMin, fresh.FHeaderMax);
  fresh.FMin = headerGiven ? fresh.FHeaderMin : TDxfPoint{0, 0, 0};
  fresh.FMax = headerGiven ? fresh.FHeaderMax : TDxfPoint{1, 1, 1};
  fresh.FExtentsSource = TDxfExtentsSource::Header;
  TDxfPoint lo, hi;
  if (entityExtents(fresh.FEntities, fresh.FTexts, fresh.FStrings, fresh.FAngBase, fresh.FAngDir == 1, lo, hi)) {
    fresh.FMin = lo;
    fresh.FMax = hi;
    fresh.FExtentsSource = TDxfExtentsSource::Entities;
  }
  TakeDrawing(fresh);
  FEmpty = false;
  UpdateSize();
  Changed();
}

void TDxf::LoadFromFile(const std::filesystem::path& path, const TDxfProgress& Progress)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReadError(std::string(strings::DxfCannotOpen) + " " + path.string(), 0);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  LoadFromStream(in, Progress, ec ? 0 : std::uint64_t(size));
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
  TakeDrawing(*dxf);
  FScale = dxf->FScale;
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
  const double sx = (double(r.Right) - r.Left - 1) / extent(FMin.X, FMax.X);
  const double sy = (double(r.Top) - r.Bottom + 1) / extent(FMin.Y, FMax.Y);
  DrawMapped(canvas, sx, sy, r.Left - FMin.X * sx, r.Bottom - FMin.Y * sy - 1);
}

void TDxf::DrawMapped(TCanvas& canvas, double sx, double sy, double ox, double oy) const
{
  if (FEmpty) return;
  TDxfMapping m{sx, sy, ox, oy};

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
  std::uint8_t penColor = 0;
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

    // The pen follows the layer and the colour; skipped entities leave it as the last drawn
    // one set it.
    if (!penSet || e.Layer != penLayer || e.Color != penColor) {
      penSet = true;
      penLayer = e.Layer;
      penColor = e.Color;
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
      canvas.Pen.Color = e.Color != 0 ? FPens[e.Color] : FColors[color];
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
  DrawTexts(canvas, m.sx, m.sy, m.ox, m.oy);
}

void TDxf::DrawTexts(TCanvas& canvas, double sx, double sy, double ox, double oy) const
{
  if (FTexts.empty()) return;
  // Texts smaller than this cannot be read and only cost time: a whole drawing in view
  // shows its lines, a closer look its texts.
  constexpr double MinTextPixels = 3;
  // Nor can a text taller than any screen, and its glyphs would cost much to make.
  constexpr double MaxTextPixels = 4000;
  const double scale = std::fabs(sy);
  const TRect clip = canvas.ClipRect();
  const TFont font = canvas.Font;
  canvas.Font.Name = "Arial";
  canvas.Font.Bold = false;
  canvas.Font.Italic = false;
  for (const TDxfText& t : FTexts) {
    const double h = double(t.Height) * scale;
    if (!(h >= MinTextPixels) || h > MaxTextPixels) continue;
    const double x = ox + sx * t.X, y = oy + sy * t.Y;
    if (!withinLimit(x) || !withinLimit(y)) continue;
    // Within a circle about its point as wide as its characters at most can be.
    const std::string& text = FStrings[t.String];
    const double reach = h * (1.2 * double(text.size()) + 2);
    if (x + reach < clip.Left || x - reach > clip.Right || y + reach < clip.Top || y - reach > clip.Bottom) continue;
    canvas.Font.Color = FPens[t.Color];
    canvas.ScaledText(x, y, h, t.Rotation, t.HAlign, t.VAlign, text);
  }
  canvas.Font = font;
}

} // namespace sonvela
