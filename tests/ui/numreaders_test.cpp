// The windows' number readers: the locale's separator, the message box, abandoning the operation.
#include "core/errors.h"
#include "scripted_ui.h"
#include "ui/numreaders.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace sonvela;

namespace {

// ReadFloat accepts both bounds: "60" with a maximum of 60 returns 60. "60,5" is above the maximum
// and throws EAbort after exactly one message, which prints the bounds with three decimals and the
// comma, padded on the left.
TEST(NumberReaders, FloatBoundsAreInclusiveAndTheRangeMessageShowsThem)
{
  test::TScriptedUi ui;
  // Depends on the test process running in a locale whose decimal separator is a comma.
  EXPECT_EQ(decimalSeparator(), ','); // the tests run in a Russian locale
  EXPECT_EQ(ReadFloat("60", "Длина", 1, 60), 60.0);
  EXPECT_EQ(ReadFloat("1", "Длина", 1, 60), 1.0);
  EXPECT_EQ(ReadFloat(" 12,25 ", "Длина", 1, 60), 12.25);
  // Both the point and the locale's comma are read as the decimal mark, and surrounding spaces are
  // ignored.
  EXPECT_EQ(ReadFloat("12.25", "Длина", 1, 60), 12.25);  // a point is a decimal mark too
  EXPECT_TRUE(ui.messages.isEmpty());

  EXPECT_THROW(ReadFloat("60,5", "Длина зала по его центральной оси, м", 1, 60), EAbort);
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_EQ(ui.messages[0], QString::fromUtf8("Число \"Длина зала по его центральной оси, м\" должно быть больше, "
                                              "чем    1,000 и меньше, чем   60,000"));
}

TEST(NumberReaders, MalformedTextsAbandonAfterOneMessage)
{
  test::TScriptedUi ui;
  // A trailing letter, empty text, a trailing point and repeated separators of either kind all
  // count as malformed and give the same single message.
  for (const char* text : {"12a", "", "60.5.", "1,2,3", "1.2,3"}) {
    ui.messages.clear();
    EXPECT_THROW(ReadFloat(text, "Поле", 0, 100), EAbort) << text;
    ASSERT_EQ(ui.messages.size(), 1) << text;
    EXPECT_EQ(ui.messages[0], QString::fromUtf8("Число \"Поле\" записано неверно"));
  }
  ui.messages.clear();
  EXPECT_THROW(ReadInteger("12a", "Количество зрительских мест", 1, 1000000), EAbort);
  EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8("Число \"Количество зрительских мест\" записано неверно")});
  ui.messages.clear();
  // ReadInteger prints its bounds as plain integers; 0 is below the minimum of 1, so it aborts.
  EXPECT_THROW(ReadInteger("0", "Места", 1, 1000000), EAbort);
  EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8("Число \"Места\" должно быть больше, чем 1 и меньше, чем 1000000")});
}

TEST(NumberReaders, SoftReaderReturnsOutOfRangeValuesAfterTheMessage)
{
  test::TScriptedUi ui;
  // The soft reader returns 1.2 although it exceeds 0.9999, after one range message; only
  // malformed text throws. The upper bound prints as 1,000 because it is rounded to three
  // decimals.
  EXPECT_DOUBLE_EQ(ReadFloatSoft("1,2", "125 Гц", 0, 0.9999), 1.2);
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages[0].contains("    0,000"));
  EXPECT_TRUE(ui.messages[0].contains("    1,000")); // 0.9999 with three decimals
  EXPECT_THROW(ReadFloatSoft("x", "125 Гц", 0, 0.9999), EAbort);
  EXPECT_EQ(ui.messages.size(), 2);
}

TEST(NumberReaders, NumbersAreWrittenWithTheLocaleSeparator)
{
  EXPECT_EQ(formatFixed(300, 6), "300,000000");
  // 0.0625 is exact in binary, so at three decimals it is a tie; round-half-to-even gives 0,062.
  EXPECT_EQ(formatFixed(0.0625, 3), "0,062"); // halves of the printed digit go to even, as printf does
  struct Case { double v; const char* text; };
  // Integers are written without decimals or an exponent, even 1e8. 0.1 + 0.2 is written with
  // every digit needed to read the same double back.
  for (const Case& c : {Case{1000, "1000"}, Case{100000000, "100000000"}, Case{0.5, "0,5"},
                        Case{0.1 + 0.2, "0,30000000000000004"}, Case{20.25, "20,25"}})
    EXPECT_EQ(formatShortest(c.v), QString(c.text)) << c.v;
}

TEST(NumberReaders, PointLocaleReadsAndWritesPoints)
{
  // Keeps the default locale so it can be restored at the end; later tests expect the comma.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  test::TScriptedUi ui;
  EXPECT_EQ(decimalSeparator(), '.');
  EXPECT_EQ(ReadFloat("60.5", "L", 1, 100), 60.5);
  // Under a point locale a comma is still read as the decimal mark.
  EXPECT_EQ(ReadFloat("60,5", "L", 1, 100), 60.5);  // the comma a Russian user types
  EXPECT_THROW(ReadFloat("60,5", "L", 1, 60), EAbort);
  EXPECT_TRUE(ui.messages.back().contains("   60.000")) << "the message keeps the locale's mark";
  EXPECT_EQ(formatFixed(1.5, 2), "1.50");
  QLocale::setDefault(saved);
}

} // namespace
