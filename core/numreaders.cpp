// Reading typed numbers: parsing, inclusive bounds and the readers' messages.
#include "core/numreaders.h"

#include "core/strings.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace sonvela {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s)
{
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Replaces the first "%s" of a message format by the label; the label is never a format.
// Fills the pattern's placeholders (%s, %d, %8.3f) in order from values, in one pass: text
// put in is never scanned again, so a '%' in a label cannot take a bound's place.
std::string fillPlaceholders(std::string_view pattern, std::initializer_list<std::string> values)
{
  static constexpr std::string_view marks[] = {"%8.3f", "%s", "%d"};
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size();) {
    bool filled = false;
    if (pattern[i] == '%' && next != values.end()) {
      for (std::string_view m : marks) {
        if (pattern.substr(i, m.size()) != m) continue;
        out += *next++;
        i += m.size();
        filled = true;
        break;
      }
    }
    if (!filled) out += pattern[i++];
  }
  return out;
}

// The text rewritten with '.' as the separator, or empty when it is not a decimal number
// of the accepted form. The point and the comma both mark the decimals, whatever the locale
// says: a Russian user types a comma under any locale, and a number here never has a
// thousands separator for either to be mistaken for.
std::string normalizeFloat(std::string_view s, char sep)
{
  const auto isMark = [sep](char c) { return c == sep || c == '.' || c == ','; };
  std::string out;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
  int digits = 0;
  while (i < s.size() && isDigit(s[i])) { out += s[i++]; ++digits; }
  if (i < s.size() && isMark(s[i])) {
    out += '.';
    ++i;
    while (i < s.size() && isDigit(s[i])) { out += s[i++]; ++digits; }
  }
  if (digits == 0) return {};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    out += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    int expDigits = 0;
    while (i < s.size() && isDigit(s[i])) { out += s[i++]; ++expDigits; }
    if (expDigits == 0) return {};
  }
  if (i != s.size()) return {};
  return out;
}

} // namespace

std::string formatFixed(double v, int decimals, char decimalSeparator, int width)
{
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string s = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("?");
  for (char& c : s)
    if (c == '.') c = decimalSeparator;
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string malformedNumberMessage(std::string_view label)
{
  return fillPlaceholders(str::NumberMalformed, {std::string(label)});
}

std::string floatRangeMessage(std::string_view label, double min, double max, char decimalSeparator)
{
  return fillPlaceholders(str::FloatOutOfRange, {std::string(label), formatFixed(min, 3, decimalSeparator, 8),
                                                 formatFixed(max, 3, decimalSeparator, 8)});
}

std::string integerRangeMessage(std::string_view label, std::int32_t min, std::int32_t max)
{
  return fillPlaceholders(str::IntegerOutOfRange, {std::string(label), std::to_string(min), std::to_string(max)});
}

std::string integerBoundsMessage(std::string_view label, std::int32_t min, std::int32_t max)
{
  if (max == std::numeric_limits<std::int32_t>::max())
    return fillPlaceholders(str::IntegerBelowBound, {std::string(label), std::to_string(min)});
  return fillPlaceholders(str::IntegerOutOfBounds, {std::string(label), std::to_string(min), std::to_string(max)});
}

TNumberRead<double> parseFloat(std::string_view text, std::string_view label, double min, double max,
                               char decimalSeparator)
{
  TNumberRead<double> r;
  const std::string n = normalizeFloat(trimBlanks(text), decimalSeparator);
  double v = 0;
  const char* first = n.data();
  if (!n.empty() && n.front() == '+') ++first;  // from_chars takes no plus sign
  const auto res = std::from_chars(first, n.data() + n.size(), v);
  if (n.empty() || res.ec != std::errc() || res.ptr != n.data() + n.size() || !std::isfinite(v)) {
    r.Message = malformedNumberMessage(label);
    return r;
  }
  r.Value = v;
  if (v >= min && v <= max) {
    r.Status = TNumberStatus::Ok;
  } else {
    r.Status = TNumberStatus::OutOfRange;
    r.Message = floatRangeMessage(label, min, max, decimalSeparator);
  }
  return r;
}

TNumberRead<std::int32_t> parseInteger(std::string_view text, std::string_view label, std::int32_t min,
                                       std::int32_t max)
{
  TNumberRead<std::int32_t> r;
  std::string_view s = trimBlanks(text);
  const bool plus = !s.empty() && s.front() == '+';
  if (plus) s.remove_prefix(1);  // from_chars takes no plus sign
  std::int32_t v = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || (plus && s.front() == '-') || res.ec != std::errc() || res.ptr != s.data() + s.size()) {
    r.Message = malformedNumberMessage(label);
    return r;
  }
  r.Value = v;
  if (v >= min && v <= max) {
    r.Status = TNumberStatus::Ok;
  } else {
    r.Status = TNumberStatus::OutOfRange;
    r.Message = integerRangeMessage(label, min, max);
  }
  return r;
}

} // namespace sonvela
