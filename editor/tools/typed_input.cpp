// Typed point input: editing the typed text and reading the point it stands for.
#include "editor/tools/typed_input.h"

#include "core/numeric.h"
#include "core/numreaders.h"
#include "editor/tools/strings.h"
#include "graphic/context.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace sonvela {

namespace {

std::string_view trim(std::string_view s)
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The number a part of the text holds, in thousandths: the decimal text is shifted by three
// places before it becomes a double, so "1,0025" is exactly 1002.5 and rounds to the even
// 1002 as a coordinate typed in model units would. Empty when the text is no number (with
// the reader's message in Message). A point and a comma both mark the decimals.
std::optional<double> readThousandths(std::string_view Part, const char* Label, char Sep, std::string& Message)
{
  std::string text(trim(Part));
  const double inf = std::numeric_limits<double>::infinity();
  const TNumberRead<double> read = parseFloat(text, Label, -inf, inf, Sep);
  if (!read.Ok()) {
    Message = read.Message;
    return std::nullopt;
  }
  // The same digits with '.' and the exponent raised by three.
  std::string mantissa;
  long exponent = 0;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '+') ++i;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i)
    mantissa += (text[i] == Sep || text[i] == ',') ? '.' : text[i];
  if (i < text.size()) {
    std::string_view e(text);
    e.remove_prefix(i + 1);
    if (!e.empty() && e.front() == '+') e.remove_prefix(1);
    const auto r = std::from_chars(e.data(), e.data() + e.size(), exponent);
    if (r.ec != std::errc()) return read.Value * 1000;  // an exponent beyond long: 0 or refused later
  }
  const std::string shifted = mantissa + "e" + std::to_string(exponent + 3);
  double v = 0;
  const auto r = std::from_chars(shifted.data(), shifted.data() + shifted.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return read.Value * 1000;
  return v;
}

} // namespace

TTypedInput::TKey TTypedInput::Key(std::uint16_t Code, std::string_view Text)
{
  if (Code == KeyBackspace) {
    if (FText.empty()) return TKey::Ignored;
    // A character may take several bytes (a Cyrillic letter typed by mistake): all of them go.
    while ((static_cast<unsigned char>(FText.back()) & 0xC0) == 0x80 && FText.size() > 1) FText.pop_back();
    FText.pop_back();
    FRefused = false;
    return TKey::Edited;
  }
  if (Code == KeyEnter) return FText.empty() ? TKey::Ignored : TKey::Enter;
  if (Code == KeyEscape) {
    if (FText.empty()) return TKey::Ignored;
    Clear();
    return TKey::Cleared;
  }
  // What the key types: one printable character (control characters come with Enter, Tab,
  // Ctrl+letter and the like, and are no text).
  if (Text.empty() || static_cast<unsigned char>(Text.front()) < 0x20 || Text.front() == 0x7F) return TKey::Ignored;
  if (Text == " " && (FText.empty() || FRefused)) return TKey::Ignored;
  if (FRefused) Clear();
  FText += Text;
  return TKey::Edited;
}

TTypedRead ReadTypedPoint(std::string_view Text, char DecimalSeparator)
{
  TTypedRead out;
  std::string_view s = trim(Text);
  TTypedPoint p;
  const bool relative = !s.empty() && s.front() == '@';
  if (relative) s.remove_prefix(1);
  const std::size_t semicolon = s.find(';');
  if (semicolon == std::string_view::npos) {
    if (relative) {
      // "@5" is no offset: the message names the missing second number.
      out.Message = malformedNumberMessage(strings::TypedDY);
      return out;
    }
    const auto length = readThousandths(s, strings::TypedLength, DecimalSeparator, out.Message);
    if (!length) return out;
    if (!(*length > 0)) {
      out.Message = strings::TypedLengthNotPositive;
      return out;
    }
    p.Kind = TTypedPoint::TKind::Length;
    p.A = *length;
  } else {
    p.Kind = relative ? TTypedPoint::TKind::Relative : TTypedPoint::TKind::Absolute;
    const auto a = readThousandths(s.substr(0, semicolon), relative ? strings::TypedDX : strings::TypedX,
                                   DecimalSeparator, out.Message);
    if (!a) return out;
    const auto b = readThousandths(s.substr(semicolon + 1), relative ? strings::TypedDY : strings::TypedY,
                                   DecimalSeparator, out.Message);
    if (!b) return out;
    p.A = *a;
    p.B = *b;
  }
  out.Point = p;
  return out;
}

TTypedPlace PlaceTypedPoint(const TTypedPoint& Typed, const std::optional<TPoint>& Previous, TPoint Toward)
{
  TTypedPlace out;
  if (Typed.Kind == TTypedPoint::TKind::Absolute) {
    out.Point = TPoint{roundToInt(Typed.A), roundToInt(Typed.B)};
    return out;
  }
  if (!Previous) {
    out.Message = strings::TypedNoPrevious;
    return out;
  }
  const TPoint from = *Previous;
  if (Typed.Kind == TTypedPoint::TKind::Relative) {
    // The coordinate rounds, not the offset: 1 + 0.5 is 2, as a point typed at 1.5 would be.
    out.Point = TPoint{roundToInt(from.X + Typed.A), roundToInt(from.Y + Typed.B)};
    return out;
  }
  const double dx = double(Toward.X) - from.X, dy = double(Toward.Y) - from.Y;
  const double d = std::hypot(dx, dy);
  if (d == 0) {
    out.Message = strings::TypedNoDirection;
    return out;
  }
  // The sum in doubles, rounded once: a far point is refused by the rounding, not wrapped.
  out.Point = TPoint{roundToInt(from.X + Typed.A * dx / d), roundToInt(from.Y + Typed.A * dy / d)};
  return out;
}

} // namespace sonvela
