// The dimension value dialog: what it shows, the bounds of the region, both decimal
// separators, rounding to whole model units, Enter and "Отказаться".
#include "editor/value_form.h"

#include "graphic/construction.h"
#include "ui/scripted_ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace sonvela {
namespace {

// Each test gets a section with a 50000 x 20000 region, made current for the test's lifetime, and
// a scripted UI that records messages and answers modal dialogs from queued scripts.
class ValueFormTest : public ::testing::Test {
protected:
  ValueFormTest()
  {
    Section.FParametrs.SetRegionSize(50000, 20000);
  }

  TConstruction Section;
  // Declared after Section, so the guard is built after the section it points at and destroyed
  // before it.
  TCurrentConstructionGuard Current{&Section};
  test::TScriptedUi Ui;
};

TEST_F(ValueFormTest, ShowsTheValueInTheShortestFormWithTheUnit)
{
  // One shown unit is 1000 model units, so 12345 shows as "12,345" and 40000 as "40", with no
  // trailing zeros.
  TInputValueForm form(12345);
  EXPECT_EQ(form.windowTitle(), "Ввод значения размера");
  EXPECT_EQ(form.VEdit()->text(), "12,345");
  EXPECT_EQ(form.LEdIzm()->text(), QString::fromStdString(Section.FParametrs.UnitName()));
  EXPECT_EQ(form.AcceptButton()->text(), "Принять");
  EXPECT_EQ(form.CancelButton()->text(), "Отказаться");
  TInputValueForm whole(40000);
  EXPECT_EQ(whole.VEdit()->text(), "40");
}

// One typed text, whether the dialog accepts it, and the model value it then holds.
struct TValueCase {
  const char* Text;
  bool Accepted;
  std::int32_t Value;  // when accepted
};

class ValueBoundsTest : public ValueFormTest, public ::testing::WithParamInterface<TValueCase> {};

TEST_P(ValueBoundsTest, ReadsWithinTheLargerRegionSide)
{
  const TValueCase c = GetParam();
  // Each case starts from 1000, so a refusal can be seen leaving FValue untouched.
  TInputValueForm form(1000);
  form.VEdit()->setText(QString::fromUtf8(c.Text));
  form.AcceptButton()->click();
  EXPECT_EQ(form.result() == QDialog::Accepted, c.Accepted) << c.Text;
  if (c.Accepted) {
    EXPECT_EQ(form.FValue, c.Value) << c.Text;
    EXPECT_TRUE(Ui.messages.isEmpty());
  } else {
    EXPECT_EQ(Ui.messages.size(), 1) << "the reader's message, and the dialog stays open";
    EXPECT_EQ(form.FValue, 1000);
  }
}

// The larger region side, 50000, bounds the value, so "50" is accepted and "50,001" is refused.
// Spaces are trimmed and the value is rounded: " 12,3456 " is 12345.6 units, which gives 12346.
// "0,0015" gives 2, while "0,0005" comes to nought and is refused.
INSTANTIATE_TEST_SUITE_P(Texts, ValueBoundsTest,
                         ::testing::Values(TValueCase{"50", true, 50000}, TValueCase{"-50", false, 0},
                                           TValueCase{"50,001", false, 0}, TValueCase{"-50,001", false, 0},
                                           TValueCase{" 12,3456 ", true, 12346}, TValueCase{"12,3454", true, 12345},
                                           // A length is positive: nought, below, or rounding to nought.
                                           TValueCase{"0", false, 0}, TValueCase{"-0,001", false, 0},
                                           TValueCase{"0,0005", false, 0}, TValueCase{"0,0015", true, 2},
                                           // A point marks the decimals as the locale's comma does,
                                           // as in every number field.
                                           TValueCase{"12.5", true, 12500}, TValueCase{"1.2,3", false, 0},
                                           TValueCase{"десять", false, 0},
                                           TValueCase{"", false, 0}));

TEST_F(ValueFormTest, EnterAcceptsAndCancelGivesNothing)
{
  {
    TInputValueForm form(1000);
    form.show();
    form.VEdit()->setText("7,5");
    // Return is sent straight to the line edit of the shown dialog and accepts it with the typed
    // 7,5, giving 7500.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(form.VEdit(), &press);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.FValue, 7500);
  }
  // The next modal dialog opened goes to this script, and the script's returned result stands for
  // that dialog's outcome.
  Ui.modals.push_back([](QDialog& d) {
    auto& form = dynamic_cast<TInputValueForm&>(d);
    form.VEdit()->setText("3");
    form.CancelButton()->click();
    return d.result();
  });
  std::int32_t value = 1000;
  // A cancelled dialog makes InputSizeValue return false and leaves the caller's value as it was.
  EXPECT_FALSE(InputSizeValue(value, nullptr));
  EXPECT_EQ(value, 1000);
  Ui.modals.push_back([](QDialog& d) {
    auto& form = dynamic_cast<TInputValueForm&>(d);
    form.VEdit()->setText("3");
    form.AcceptButton()->click();
    return d.result();
  });
  // An accepted dialog writes the converted value back: "3" becomes 3000.
  EXPECT_TRUE(InputSizeValue(value, nullptr));
  EXPECT_EQ(value, 3000);
}

} // namespace
} // namespace sonvela
