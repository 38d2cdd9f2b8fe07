// CSV cells, lines and numbers.
#include "core/csv.h"

#include <charconv>
#include <cmath>

namespace sonvela {

std::string csvField(std::string_view text, char separator)
{
  if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string csvLine(const std::vector<std::string>& cells, char separator)
{
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += separator;
    out += csvField(cells[i], separator);
  }
  out += "\r\n";
  return out;
}

std::string csvNumber(double value, int decimals, char decimalMark)
{
  if (!std::isfinite(value)) return {};
  char buf[400];  // any double in plain notation
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  std::string text(buf, res.ptr);
  // No "-0.00" for a value that rounds to zero.
  if (text.find_first_of("123456789") == std::string::npos && text[0] == '-') text.erase(0, 1);
  if (const auto dot = text.find('.'); dot != std::string::npos) text[dot] = decimalMark;
  return text;
}

} // namespace sonvela
