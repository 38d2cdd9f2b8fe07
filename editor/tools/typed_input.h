// Typed point input: the text typed while a point is awaited (a length, "X;Y" or "@dx;dy"),
// edited key by key, and the point it stands for.
#pragma once
#include "graphic/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonvela {

// The text typed so far. Every character a key types is taken, letters too, so that a text
// that is no number is refused whole rather than read without the characters it should not
// have; a space only within a text (before one it is a key of the tools). Keys that type
// nothing are left to the contexts below.
class TTypedInput {
public:
  enum class TKey : std::uint8_t {
    Ignored,  // not for the typed text: pass the key on
    Edited,   // a character added or taken back
    Enter,    // Enter on a text: read it
    Cleared,  // Esc on a text: it is gone, and the key with it
  };

  // One key: its code (EventKey) and what it types (EventText).
  TKey Key(std::uint16_t Code, std::string_view Text);
  const std::string& Text() const { return FText; }
  bool Empty() const { return FText.empty(); }
  void Clear()
  {
    FText.clear();
    FRefused = false;
  }
  // The text was read and refused: it stays shown with its message until the next key; a
  // character then starts a new text, Backspace edits the refused one.
  void Refuse() { FRefused = true; }
  bool Refused() const { return FRefused; }

private:
  std::string FText;
  bool FRefused = false;
};

// What a typed text stands for, in model units (thousandths of the section's unit).
struct TTypedPoint {
  enum class TKind : std::uint8_t { Length, Absolute, Relative };
  TKind Kind = TKind::Length;
  double A = 0;  // the length, or X (dX)
  double B = 0;  // Y (dY)
};

// The text read: a number is a length, "X;Y" a point, "@dx;dy" a point relative to the
// previous one; numbers in the section's unit with a point or a comma for the decimals. A
// text that does not read gets the number reader's message naming the part that failed; a
// length must be above zero (the direction is the pointer's, never the opposite one).
struct TTypedRead {
  std::optional<TTypedPoint> Point;
  std::string Message;
};
TTypedRead ReadTypedPoint(std::string_view Text, char DecimalSeparator);

// Where the typed point lies: a length goes from Previous towards Toward; a relative point
// from Previous. Coordinates round half to even. Fails (with its message) for a length or a
// relative point without a previous point and for a length with no direction (Toward on
// Previous); a point beyond 32-bit coordinates raises ERangeError.
struct TTypedPlace {
  std::optional<TPoint> Point;
  std::string Message;
};
TTypedPlace PlaceTypedPoint(const TTypedPoint& Typed, const std::optional<TPoint>& Previous, TPoint Toward);

} // namespace sonvela
