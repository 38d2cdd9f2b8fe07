// The first stage of reading a DXF: lines through a fixed buffer, code/value pairs with
// their values typed by the code, text decoding (UTF-8 or Windows-1251) and the checks that
// keep a hostile file within bounds.
#pragma once
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace sonvela::dxf {

// A whole decimal integer with an optional sign, within 32 bits.
std::optional<std::int32_t> parseInteger(std::string_view s);
// A decimal number written with "." or ","; beyond the double range an infinity of its
// sign, below it zero.
std::optional<double> parseReal(std::string_view text);
bool isValidUtf8(std::string_view s);
void appendUtf8(std::string& out, std::uint32_t cp);
// Names are kept in UTF-8 and cut to the 255 characters a name record holds; texts whole.
std::string decodeName(std::string_view raw);
std::string decodeText(std::string_view raw);

// Reads the lines of a DXF stream through a fixed buffer. A line ends at a carriage
// return, a line feed or the pair of both, so files from any system read alike.
class TLineSource {
public:
  explicit TLineSource(std::istream& stream) : FStream(stream) {}
  // False when no byte is left.
  bool ReadLine(std::string& line);
  // Byte offset of the start of the line read last.
  std::uint64_t LineStart() const { return FLineStart; }

private:
  static constexpr std::size_t BufferSize = 16384;
  bool Fill();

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

// One code/value pair: the value kept as the code's type says (string, real or integer).
struct TTag {
  std::int32_t Code = 0;
  std::string String;
  double Real = 0;
  std::int32_t Integer = 0;
  std::uint64_t CodeOffset = 0;  // where the code line starts
  std::uint64_t ValueOffset = 0;
};

class TTagReader {
public:
  explicit TTagReader(std::istream& stream) : FLines(stream) {}
  // The next pair into Tag. False at the end of the data.
  bool Next();
  // The real value as a single, refused when it does not fit.
  float Single() const { return Single(Tag.Real); }
  float Single(double v) const;
  std::uint64_t LineStart() const { return FLines.LineStart(); }
  std::uint64_t Groups() const { return FGroups; }

  TTag Tag;

private:
  TLineSource FLines;
  std::string FLine;
  std::uint64_t FGroups = 0;
};

} // namespace sonvela::dxf
