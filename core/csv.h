// Tables for spreadsheets: CSV lines with a chosen separator and decimal mark, UTF-8 text that
// starts with a byte-order mark so that office programs take it for UTF-8.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sonvela {

inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// One cell: quoted (quotes doubled) when it holds the separator, a quote or a line break.
std::string csvField(std::string_view text, char separator);
// One line of cells, ended by CR LF.
std::string csvLine(const std::vector<std::string>& cells, char separator);
// A number with `decimals` digits after the decimal mark, in plain notation.
std::string csvNumber(double value, int decimals, char decimalMark);

} // namespace sonvela
