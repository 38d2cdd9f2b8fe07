// Typed points: what each text reads as, where it puts the point, and the keys that edit it.
#include "editor/tools/typed_input.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sonvela {
namespace {

struct TReadCase {
  const char* Text;
  char Separator;
  std::optional<TPoint> Expected;  // placed from (1, 1) towards (1, 1001)
  const char* Message;             // when it does not read or place
};

void PrintTo(const TReadCase& c, std::ostream* os)
{
  *os << '"' << c.Text << "\" with '" << c.Separator << '\'';
}

class TypedReadTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(TypedReadTest, ReadsAndPlaces)
{
  const TReadCase c = GetParam();
  const TTypedRead read = ReadTypedPoint(c.Text, c.Separator);
  std::string message = read.Message;
  std::optional<TPoint> placed;
  if (read.Point) {
    const TTypedPlace place = PlaceTypedPoint(*read.Point, TPoint{1, 1}, TPoint{1, 1001});
    placed = place.Point;
    message = place.Message;
  }
  EXPECT_EQ(placed, c.Expected);
  EXPECT_EQ(message, c.Message);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedReadTest,
    ::testing::Values(
        // A length goes along the direction, here straight up.
        TReadCase{"5", ',', TPoint{1, 5001}, ""}, TReadCase{"2,5", ',', TPoint{1, 2501}, ""},
        TReadCase{"2.5", ',', TPoint{1, 2501}, ""}, TReadCase{"2.5", '.', TPoint{1, 2501}, ""},
        TReadCase{" 1e-3 ", '.', TPoint{1, 2}, ""},
        // Coordinates and offsets; the point is taken for the comma of the locale too.
        TReadCase{"-2;1,5", ',', TPoint{-2000, 1500}, ""}, TReadCase{"-2;1.5", ',', TPoint{-2000, 1500}, ""},
        TReadCase{"@0;3", '.', TPoint{1, 3001}, ""}, TReadCase{"@ -1,5 ; +0,25", ',', TPoint{-1499, 251}, ""},
        // Halves go to the even model unit: of the coordinate, not of the offset or length.
        TReadCase{"0,0005;0,0015", ',', TPoint{0, 2}, ""}, TReadCase{"1,0025;-1,0025", ',', TPoint{1002, -1002}, ""},
        TReadCase{"@0,0005;0,0005", ',', TPoint{2, 2}, ""}, TReadCase{"0,0005", ',', TPoint{1, 2}, ""},
        // Texts that do not read get the number reader's message, naming the part.
        TReadCase{"5,,2", ',', std::nullopt, "Число \"Длина\" записано неверно"},
        TReadCase{"2,5", '.', TPoint{1, 2501}, ""},  // the comma marks decimals under any locale
        TReadCase{"1e3;5", '.', TPoint{1000000, 5000}, ""},
        TReadCase{"1x;5", '.', std::nullopt, "Число \"X\" записано неверно"},
        TReadCase{"-2", ',', std::nullopt, "Длина должна быть больше нуля"},
        TReadCase{"0", ',', std::nullopt, "Длина должна быть больше нуля"},
        TReadCase{"1;", ',', std::nullopt, "Число \"Y\" записано неверно"},
        TReadCase{";1", ',', std::nullopt, "Число \"X\" записано неверно"},
        TReadCase{"1;2;3", ',', std::nullopt, "Число \"Y\" записано неверно"},
        TReadCase{"@5", ',', std::nullopt, "Число \"DY\" записано неверно"},
        TReadCase{"@x;1", ',', std::nullopt, "Число \"DX\" записано неверно"},
        TReadCase{"1e999", '.', std::nullopt, "Число \"Длина\" записано неверно"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TypedPlaceTest, ALengthOrOffsetNeedsAPreviousPointAndADirection)
{
  const auto length = ReadTypedPoint("5", ',').Point;
  const auto offset = ReadTypedPoint("@1;1", ',').Point;
  const auto absolute = ReadTypedPoint("1;1", ',').Point;
  ASSERT_TRUE(length && offset && absolute);
  for (const auto& p : {length, offset}) {
    const TTypedPlace place = PlaceTypedPoint(*p, std::nullopt, TPoint{5, 5});
    EXPECT_FALSE(place.Point);
    EXPECT_EQ(place.Message, "Нет предыдущей точки: введите координаты X;Y");
  }
  EXPECT_EQ(PlaceTypedPoint(*absolute, std::nullopt, TPoint{}).Point, (TPoint{1000, 1000}));
  const TTypedPlace still = PlaceTypedPoint(*length, TPoint{7, 7}, TPoint{7, 7});
  EXPECT_FALSE(still.Point);
  EXPECT_EQ(still.Message, "Нет направления: отведите указатель от предыдущей точки");
  // Along a slant: 5000 * (3, 4) / 5.
  EXPECT_EQ(PlaceTypedPoint(*length, TPoint{0, 0}, TPoint{-3, 4}).Point, (TPoint{-3000, 4000}));
}

TEST(TypedPlaceTest, APointBeyond32BitsIsARangeError)
{
  EXPECT_THROW(PlaceTypedPoint(*ReadTypedPoint("3000000;0", '.').Point, std::nullopt, TPoint{}), ERangeError);
  EXPECT_THROW(PlaceTypedPoint(*ReadTypedPoint("@1;0", '.').Point, TPoint{2147483000, 0}, TPoint{}), ERangeError);
  EXPECT_THROW(PlaceTypedPoint(*ReadTypedPoint("1", '.').Point, TPoint{2147483000, 0}, TPoint{2147483647, 0}),
               ERangeError);
}

TEST(TypedInputTest, KeysEditTheTextAndLeaveTheRestToOthers)
{
  using K = TTypedInput::TKey;
  TTypedInput t;
  EXPECT_EQ(t.Key(0x0D, "\r"), K::Ignored) << "Enter with no text is the tool's";
  EXPECT_EQ(t.Key(0x1B, "\x1b"), K::Ignored) << "so is Esc";
  EXPECT_EQ(t.Key(0x08, "\b"), K::Ignored);
  EXPECT_EQ(t.Key(0x20, " "), K::Ignored) << "space turns a dimension";
  EXPECT_EQ(t.Key(0x72, ""), K::Ignored) << "F3";
  EXPECT_EQ(t.Key(0x09, "\t"), K::Ignored) << "a control character is no text";
  for (const char* c : {"@", "-", "1", ".", "5", ";", "2", ","})
    EXPECT_EQ(t.Key(0, c), K::Edited) << c;  // the text counts, not the code
  EXPECT_EQ(t.Text(), "@-1.5;2,");
  EXPECT_EQ(t.Key(0x08, "\b"), K::Edited);
  EXPECT_EQ(t.Text(), "@-1.5;2");
  EXPECT_EQ(t.Key(0x0D, "\r"), K::Enter);
  EXPECT_EQ(t.Text(), "@-1.5;2") << "Enter reads the text; the reader clears it";
  EXPECT_EQ(t.Key(0x1B, "\x1b"), K::Cleared);
  EXPECT_TRUE(t.Empty());
}

// Every character typed counts, letters too, so a text that is no number is refused whole; a
// refused text gives way to the next character typed, or is mended with Backspace.
TEST(TypedInputTest, LettersAreTakenAndARefusedTextGivesWayToTheNext)
{
  using K = TTypedInput::TKey;
  TTypedInput t;
  for (const char* c : {"a", "1", " ", "\xD0\xB6"})  // a Cyrillic letter is one character of two bytes
    EXPECT_EQ(t.Key(0, c), K::Edited) << c;
  EXPECT_EQ(t.Text(), "a1 \xD0\xB6");
  EXPECT_EQ(t.Key(0x08, "\b"), K::Edited);
  EXPECT_EQ(t.Text(), "a1 ");
  t.Refuse();
  EXPECT_EQ(t.Key(0, "5"), K::Edited);
  EXPECT_EQ(t.Text(), "5") << "typed afresh";
  EXPECT_EQ(t.Key(0, "2"), K::Edited);
  t.Refuse();
  EXPECT_EQ(t.Key(0x08, "\b"), K::Edited);
  EXPECT_EQ(t.Key(0, "7"), K::Edited);
  EXPECT_EQ(t.Text(), "57") << "Backspace mends the refused text";
}

} // namespace
} // namespace sonvela
