// Lines, code/value pairs and text decoding of a DXF stream.
#include "graphic/dxf/tags.h"

#include "core/cp1251.h"
#include "core/errors.h"
#include "graphic/dxf.h"
#include "graphic/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>

namespace sonvela::dxf {

namespace {

// Counted in characters, not bytes: decodeName counts only UTF-8 lead bytes, so a Cyrillic name
// may take up to twice this many bytes.
constexpr std::size_t MaxNameLength = 255;  // characters

std::string_view trimBlanks(std::string_view s)
{
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

enum class TValueKind { String, Real, Integer, Ignored };

// The group code alone decides how the value line is read. Codes outside every range stay Ignored,
// so their pair keeps an empty string and zero numbers. For example, 40 reads as a real, 70 as an
// integer and 330 is ignored.
TValueKind valueKind(std::int32_t code)
{
  if ((code >= 0 && code <= 9) || (code >= 999 && code <= 1009)) return TValueKind::String;
  // 100-102: subclass and embedded object markers.
  if (code >= 100 && code <= 102) return TValueKind::String;
  if ((code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 210 && code <= 239) ||
      (code >= 1010 && code <= 1059))
    return TValueKind::Real;
  // 90-99: the 32-bit counts and flags of hatch boundaries.
  if ((code >= 60 && code <= 79) || (code >= 90 && code <= 99) || (code >= 170 && code <= 175) ||
      (code >= 1060 && code <= 1075))
    return TValueKind::Integer;
  return TValueKind::Ignored;
}

// Only the UTF-8 byte order mark is removed, and ReadLine calls this for the first line only.
void stripByteOrderMark(std::string& line)
{
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
}

} // namespace

// from_chars takes no '+', so one leading '+' is dropped here and a second one ("++5") is refused.
// Blanks are not trimmed; callers trim. Overflow beyond 32 bits, trailing characters and an empty
// string all give nullopt.
std::optional<std::int32_t> parseInteger(std::string_view s)
{
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Infinities, NaN and hexadecimal forms are no numbers. A number beyond the double range
// comes back as an infinity of its sign, one too small as zero, so that only values actually
// used can be refused for their size.
std::optional<double> parseReal(std::string_view text)
{
  // A copy lets a decimal comma be read as a point: "1,5" reads as 1.5.
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', '.');
  std::size_t i = 0;
  bool negative = false;
  // The sign is taken here and applied after conversion, so from_chars only ever sees digits, a
  // point and an exponent.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissaStart = i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
  std::size_t point = std::string::npos;
  if (i < s.size() && s[i] == '.') {
    point = i++;
    while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
  }
  // At least one digit is needed, so "." and "e5" are refused.
  if (intDigits + fracDigits == 0) return std::nullopt;
  const std::size_t mantissaEnd = i;
  long long exponent = 0;
  // The exponent is parsed only to find the order of a value out of range. It is clamped at 1e9 so
  // that a very long run of digits cannot overflow.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
    for (; i < s.size() && isDigit(s[i]); ++i)
      exponent = std::min<long long>(exponent * 10 + (s[i] - '0'), 1'000'000'000);
    if (expNegative) exponent = -exponent;
  }
  // Any character left over refuses the text. This is how "inf", "nan" and "0x1p3" fail: "0x1p3"
  // stops at 'x'.
  if (i != s.size()) return std::nullopt;

  double v = 0;
  const char* first = s.data() + mantissaStart;
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec == std::errc() && end == s.data() + s.size()) return negative ? -v : v;
  // Only a result out of range goes on to the sign-of-order test below.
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

// Overlong forms, surrogates, code points above U+10FFFF, stray continuation bytes, lead bytes F8
// and up, and sequences cut short all make the text invalid. For example, C0 80 decodes to 0,
// which is below the two-byte minimum of 0x80.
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
    // The last continuation byte, at i + n, must lie inside the string.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // This is indexed by the number of continuation bytes: the smallest code point that length may
    // carry.
    static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// NUL, surrogates and values above U+10FFFF become U+FFFD, so the output stays valid UTF-8 without
// embedded NULs (a "%%0" code yields U+FFFD).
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

// Newer files are UTF-8 already, older ones carry Windows-1251.
std::string decodeName(std::string_view raw)
{
  // Plain ASCII is valid UTF-8 and passes unchanged. Only text that fails the check is taken as
  // Windows-1251.
  std::string s = isValidUtf8(raw) ? std::string(raw) : fromCp1251(raw);
  std::size_t chars = 0;
  // Continuation bytes are skipped, so the cut falls before the lead byte of the 256th character
  // and never splits a character. For example, 300 two-byte letters are cut at byte 510.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (chars++ == MaxNameLength) {
      s.resize(i);
      break;
    }
  }
  return s;
}

std::string decodeText(std::string_view raw)
{
  return isValidUtf8(raw) ? std::string(raw) : fromCp1251(raw);
}

// Returns false only when the stream is exhausted before any byte of this line. A last line
// without a terminator still returns true, and an empty line between terminators returns true with
// an empty string.
bool TLineSource::ReadLine(std::string& line)
{
  line.clear();
  FLineStart = FOffset;
  bool any = false;
  for (;;) {
    if (FPos == FFill && !Fill()) {
      if (FFirstLine) stripByteOrderMark(line);
      FFirstLine = false;
      return any;
    }
    const char c = static_cast<char>(FBuffer[FPos++]);
    ++FOffset;
    // The line feed of a CR LF pair may come on the next call or in the next buffer. It is
    // swallowed, and the line start moves past it, so offsets point at the line's first character.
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
      if (FFirstLine) stripByteOrderMark(line);
      FFirstLine = false;
      return true;
    }
    // Bounds the memory for one line. The error carries the offset where the overlong line began.
    if (line.size() >= TDxf::MaxLineLength) throw EReadError(strings::DxfInvalidFile, FLineStart);
    line.push_back(c);
  }
}

// The whole stream is read block by block. The size limit is checked after each block, so the
// error comes once the total read passes MaxFileBytes. A short final read sets eof, and the next
// call returns false.
bool TLineSource::Fill()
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

// Up to two lines that are not integers (blank lines, for instance) are skipped before a code. A
// third throws, with the offset of the first line tried, since CodeOffset is set on the first try
// only.
bool TTagReader::Next()
{
  std::optional<std::int32_t> code;
  for (int tries = 0; !code; ++tries) {
    if (tries == 3) throw EReadError(strings::DxfInvalidFile, Tag.CodeOffset);
    if (!FLines.ReadLine(FLine)) return false;
    if (tries == 0) Tag.CodeOffset = FLines.LineStart();
    // A binary DXF is recognised only by its very first line, at offset 0.
    if (FLines.LineStart() == 0 && FLine.starts_with("AutoCAD Binary DXF")) throw EReadError(strings::DxfBinary, 0);
    code = parseInteger(trimBlanks(FLine));
  }
  // A code line with no value line after it ends the data.
  if (!FLines.ReadLine(FLine)) return false;
  ++FGroups;
  Tag.Code = *code;
  Tag.ValueOffset = FLines.LineStart();
  const std::string_view value = trimBlanks(FLine);
  // All three values are cleared so that a value from the previous pair never shows through under
  // a code of another kind.
  Tag.String.clear();
  Tag.Real = 0;
  Tag.Integer = 0;
  switch (valueKind(Tag.Code)) {
  case TValueKind::String: Tag.String = value; break;
  // An unreadable real becomes 0. Values beyond the double range arrive as infinities and are
  // refused later by Single.
  case TValueKind::Real: Tag.Real = parseReal(value).value_or(0.0); break;
  case TValueKind::Integer: Tag.Integer = parseInteger(value).value_or(0); break;
  case TValueKind::Ignored: break;
  }
  return true;
}

// The negated comparison also refuses NaN, as well as the infinities parseReal returns for huge
// numbers. The error points at the value line.
float TTagReader::Single(double v) const
{
  if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
    throw EReadError(strings::DxfNumberOutOfRange, Tag.ValueOffset);
  return static_cast<float>(v);
}

} // namespace sonvela::dxf
