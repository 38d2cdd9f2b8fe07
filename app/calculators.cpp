// The two small calculators of the check window.
#include "app/calculators.h"

#include "app/strings.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonvela {

// Builds one row per edit in the order width, length, height, so 2 gives width and length and 3
// adds height; edits may not exceed 3, the size of the label table. Each edit starts at "10".
TCalculatorForm::TCalculatorForm(const char* caption, int edits, QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QString::fromUtf8(caption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* form = new QFormLayout;
  const char* labels[3] = {appstr::CalcWidth, appstr::CalcLength, appstr::CalcHeight};
  for (int i = 0; i < edits; ++i) {
    FEdits[i] = new QLineEdit(QStringLiteral("10"), this);
    FEdits[i]->setFixedWidth(100);
    form->addRow(QString::fromUtf8(labels[i]), FEdits[i]);
  }
  auto* ok = new QPushButton(QString::fromUtf8(appstr::Ok), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(ok, 0, Qt::AlignCenter);
  // The window is fixed at the size its rows ask for, so it cannot be resized.
  setFixedSize(sizeHint());
}

namespace {
// Every dimension is accepted from 1 to 10000 inclusive, and ReadFloat reports anything outside
// that range.
constexpr double MinDimension = 1;
constexpr double MaxDimension = 10000;

double readDimension(QLineEdit* edit, const char* label, QWidget* parent)
{
  return ReadFloat(edit->text(), label, MinDimension, MaxDimension, parent);
}
} // namespace

// The fields are read however the dialog was closed, because the result of runModal is not
// checked. With both defaults of 10 the area is 10 × 10 = 100.
double CalcFloorArea(QWidget* parent)
{
  TCalculatorForm form(appstr::AreaCaption, 2, parent);
  runModal(form);
  const double width = readDimension(form.WidthEdit(), appstr::MsgWidth, parent);
  const double length = readDimension(form.LengthEdit(), appstr::MsgCalcLength, parent);
  return width * length;
}

// The fields are read in the order width, length, height, so the first refused value is the one
// reported. With the defaults the volume is 10 × 10 × 10 = 1000.
double CalcVolume(QWidget* parent)
{
  TCalculatorForm form(appstr::VolumeCaption, 3, parent);
  runModal(form);
  const double width = readDimension(form.WidthEdit(), appstr::MsgWidth, parent);
  const double length = readDimension(form.LengthEdit(), appstr::MsgCalcLength, parent);
  const double height = readDimension(form.HeightEdit(), appstr::MsgHeight, parent);
  return width * length * height;
}

} // namespace sonvela
