// Reading typed numbers: accepted forms, inclusive bounds and the exact message texts.
#include "core/numreaders.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sonvela;

namespace {
// The label holds a comma, the same character as one of the decimal marks, so the message tests
// also show that a label goes into the text unchanged whichever mark is passed.
const char* Label = "Длина зала по его центральной оси, м";
}

TEST(NumberReaders, FloatFormsWithEitherDecimalMark)
{
  // The value is compared only for Ok and OutOfRange rows, so Malformed rows carry a placeholder
  // 0.
  struct Case { const char* text; char sep; TNumberStatus status; double value; };
  // Every row is read against bounds 1 and 60, both accepted. For example ",5" reads as 0.5, which
  // is below 1, so the result is OutOfRange and the value is still 0.5; "-,5e1" reads as −5.
  const Case cases[] = {
    {"60", ',', TNumberStatus::Ok, 60},
    {"1", ',', TNumberStatus::Ok, 1},            // both bounds are inside
    {" 12,5 ", ',', TNumberStatus::Ok, 12.5},
    {"+7,", ',', TNumberStatus::Ok, 7},
    {",5", ',', TNumberStatus::OutOfRange, 0.5},
    {"2,5e1", ',', TNumberStatus::Ok, 25},
    {"12.5", '.', TNumberStatus::Ok, 12.5},
    // The point and the comma both mark the decimals, whichever the locale's is.
    {"12.5", ',', TNumberStatus::Ok, 12.5},
    {"12,5", '.', TNumberStatus::Ok, 12.5},
    {"-,5e1", '.', TNumberStatus::OutOfRange, -5},
    {"1.2,3", ',', TNumberStatus::Malformed, 0},
    {"1,2.3", '.', TNumberStatus::Malformed, 0},
    {"1,000,000", '.', TNumberStatus::Malformed, 0},  // no thousands separators
    {"", ',', TNumberStatus::Malformed, 0},
    {" ", ',', TNumberStatus::Malformed, 0},
    {",", ',', TNumberStatus::Malformed, 0},
    {"1,2,3", ',', TNumberStatus::Malformed, 0},
    {"12a", ',', TNumberStatus::Malformed, 0},
    {"1e", ',', TNumberStatus::Malformed, 0},
    {"+-3", ',', TNumberStatus::Malformed, 0},
    {"nan", ',', TNumberStatus::Malformed, 0},
    {"inf", ',', TNumberStatus::Malformed, 0},
    {"1e400", ',', TNumberStatus::Malformed, 0},  // beyond a double
    {"0x10", ',', TNumberStatus::Malformed, 0},
    {"60,5", ',', TNumberStatus::OutOfRange, 60.5},
    {"0,999", ',', TNumberStatus::OutOfRange, 0.999},
    {"-3", ',', TNumberStatus::OutOfRange, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The arguments are the text, the label for messages, the lower and upper bounds, and the
    // decimal mark to print in messages.
    const auto r = parseFloat(c.text, Label, 1, 60, c.sep);
    EXPECT_EQ(r.Status, c.status);
    // A Malformed result has no number to check, so only the status and message are compared.
    if (c.status != TNumberStatus::Malformed) {
      EXPECT_EQ(r.Value, c.value);
    }
    // Malformed and OutOfRange both give a message, and Ok gives an empty one.
    EXPECT_EQ(r.Message.empty(), c.status == TNumberStatus::Ok);
  }
}

// Float bounds are printed with three decimals in a field eight characters wide, using the given
// decimal mark; 1 becomes "   1,000". A wider number such as 10000000.000 is printed without
// padding. Integer bounds are printed plain.
TEST(NumberReaders, MessagesAreFormattedExactly)
{
  EXPECT_EQ(parseFloat("60,5", Label, 1, 60, ',').Message,
            "Число \"Длина зала по его центральной оси, м\" должно быть больше, чем    1,000 и меньше, чем   60,000");
  EXPECT_EQ(parseFloat("-1", "Площадь", 1, 10000000, '.').Message,
            "Число \"Площадь\" должно быть больше, чем    1.000 и меньше, чем 10000000.000");
  EXPECT_EQ(parseFloat("x", Label, 1, 60, ',').Message, "Число \"Длина зала по его центральной оси, м\" записано неверно");
  // parseInteger takes no decimal mark, so its messages never contain one.
  EXPECT_EQ(parseInteger("12a", "Количество зрительских мест", 1, 1000000).Message,
            "Число \"Количество зрительских мест\" записано неверно");
  EXPECT_EQ(parseInteger("0", "Количество зрительских мест", 1, 1000000).Message,
            "Число \"Количество зрительских мест\" должно быть больше, чем 1 и меньше, чем 1000000");
  // A label that looks like a format stays text.
  EXPECT_EQ(malformedNumberMessage("%d %s"), "Число \"%d %s\" записано неверно");
  // Also where bounds follow: they go into the pattern's places, never into the label's.
  EXPECT_EQ(floatRangeMessage("КПД, %8.3f", 0, 1, ','),
            "Число \"КПД, %8.3f\" должно быть больше, чем    0,000 и меньше, чем    1,000");
  EXPECT_EQ(integerRangeMessage("доля, %d %", 1, 9), "Число \"доля, %d %\" должно быть больше, чем 1 и меньше, чем 9");
  // Bounds both accepted are named so; without an upper bound only the lower one.
  EXPECT_EQ(integerBoundsMessage("Тип зала", 0, 7), "Число \"Тип зала\" должно быть не меньше 0 и не больше 7");
  // INT32_MAX as the upper bound counts as having no upper bound, so only the lower bound is
  // named.
  EXPECT_EQ(integerBoundsMessage("Номер, %d", 0, INT32_MAX), "Число \"Номер, %d\" должно быть не меньше 0");
  // Without a width argument no padding is added, only the requested decimals.
  EXPECT_EQ(formatFixed(300, 6, ','), "300,000000");
  EXPECT_EQ(formatFixed(0.0005, 3, '.', 8), "   0.001");  // printf rounding of a tie below
}

TEST(NumberReaders, SoftReadingKeepsTheValueOutOfRange)
{
  // The upper bound 0.9999 is printed as "1,000" after rounding to three decimals. The value 1.2
  // is still returned with the OutOfRange status.
  const auto r = parseFloat("1,2", "125 Гц", 0, 0.9999, ',');
  EXPECT_EQ(r.Status, TNumberStatus::OutOfRange);
  EXPECT_EQ(r.Value, 1.2);
  EXPECT_EQ(r.Message, "Число \"125 Гц\" должно быть больше, чем    0,000 и меньше, чем    1,000");
}

TEST(NumberReaders, IntegerForms)
{
  struct Case { const char* text; TNumberStatus status; int value; };
  const Case cases[] = {
    {"300", TNumberStatus::Ok, 300},
    {" 1 ", TNumberStatus::Ok, 1},
    {"+1000000", TNumberStatus::Ok, 1000000},
    {"1000001", TNumberStatus::OutOfRange, 1000001},
    {"-5", TNumberStatus::OutOfRange, -5},
    {"1,0", TNumberStatus::Malformed, 0},
    {"1e3", TNumberStatus::Malformed, 0},
    {"+-1", TNumberStatus::Malformed, 0},
    {"- 1", TNumberStatus::Malformed, 0},
    {"", TNumberStatus::Malformed, 0},
    {"99999999999", TNumberStatus::Malformed, 0},  // beyond 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every integer row is read against bounds 1 and 1000000, both accepted.
    const auto r = parseInteger(c.text, "N", 1, 1000000);
    EXPECT_EQ(r.Status, c.status);
    if (c.status != TNumberStatus::Malformed) {
      EXPECT_EQ(r.Value, c.value);
    }
  }
}
