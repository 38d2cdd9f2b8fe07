// The dimension value dialog.
#include "editor/value_form.h"

#include "core/numeric.h"
#include "core/numreaders.h"
#include "editor/strings.h"
#include "graphic/construction.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace sonvela {

namespace {

QString u8(const char* s)
{
  return QString::fromUtf8(s);
}

} // namespace

TInputValueForm::TInputValueForm(std::int32_t Value, QWidget* Parent) : QDialog(Parent), FValue(Value)
{
  setWindowTitle(u8(edstr::ValueCaption));
  auto* grid = new QGridLayout(this);
  FVEdit = new QLineEdit(this);
  FVEdit->setObjectName("VEdit");
  FLEdIzm = new QLabel(this);
  grid->addWidget(new QLabel(u8(edstr::ValueLabel), this), 0, 0);
  grid->addWidget(FVEdit, 0, 1);
  grid->addWidget(FLEdIzm, 0, 2);
  auto* buttons = new QHBoxLayout;
  FAccept = new QPushButton(u8(edstr::ValueAccept), this);
  FCancel = new QPushButton(u8(edstr::ValueCancel), this);
  // Enter in the field accepts, as the button does.
  FAccept->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(FAccept);
  buttons->addWidget(FCancel);
  grid->addLayout(buttons, 1, 0, 1, 3);
  connect(FAccept, &QPushButton::clicked, this, [this] { guarded(this, [this] { AcceptClick(); }); });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

  if (CurrentConstruction != nullptr) FLEdIzm->setText(QString::fromStdString(CurrentConstruction->FParametrs.UnitName()));
  FVEdit->setText(formatShortest(FValue / 1000.0));
  FVEdit->selectAll();
}

void TInputValueForm::AcceptClick()
{
  double side = 0;
  if (CurrentConstruction != nullptr) {
    const TConstParametrs& p = CurrentConstruction->FParametrs;
    side = std::max(p.FRegionWidth, p.FRegionHeight) / 1000.0;
  }
  // A length is positive: a value of nought or below (or one that rounds to nought model
  // units) would turn the drawing inside out, and gets the reader's range message too.
  const double v = ReadFloat(FVEdit->text(), edstr::ValueName, 0, side, this);
  const std::int32_t value = roundToInt(v * 1000);
  if (value <= 0) {
    showMessage(this, QString::fromStdString(floatRangeMessage(edstr::ValueName, 0, side, decimalSeparator())),
                TMessageKind::Warning);
    return;
  }
  FValue = value;
  accept();
}

bool InputSizeValue(std::int32_t& Value, QWidget* Parent)
{
  TInputValueForm form(Value, Parent);
  if (runModal(form) != QDialog::Accepted) return false;
  Value = form.FValue;
  return true;
}

} // namespace sonvela
