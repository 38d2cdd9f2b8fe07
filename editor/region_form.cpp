// The region size dialog.
#include "editor/region_form.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "core/numreaders.h"
#include "editor/strings.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/strings.h"
#include "graphic/construction.h"
#include "ui/help.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sonvela {

namespace {

QString u8(const char* s)
{
  return QString::fromUtf8(s);
}

// Bounds of the region's width and height, in section units, both inclusive. A region is
// kept in thousandths of the unit in 32 bits: ten million units would not fit, and the
// number read would fail only after the reader had passed it.
constexpr double RegionMin = 5;
constexpr double RegionMax = 2000000;

} // namespace

TRegionSizeForm::TRegionSizeForm(QWidget* Parent) : QDialog(Parent)
{
  setWindowTitle(u8(edstr::RegionCaption));
  auto* grid = new QGridLayout(this);
  FEdIzmBox = new QComboBox(this);
  FEdIzmBox->setObjectName("EdIzmBox");
  FEdIzmBox->addItems({u8(edstr::UnitMm), u8(edstr::UnitCm), u8(edstr::UnitM)});
  FEdWidth = new QLineEdit(this);
  FEdWidth->setObjectName("EdWidth");
  FEdHeight = new QLineEdit(this);
  FEdHeight->setObjectName("EdHeight");
  FLEdIzm1 = new QLabel(this);
  FLEdIzm2 = new QLabel(this);
  grid->addWidget(FEdIzmBox, 0, 0);
  grid->addWidget(new QLabel(u8(edstr::RegionUnit), this), 0, 1, 1, 2);
  grid->addWidget(new QLabel(u8(edstr::RegionWidth), this), 1, 0);
  grid->addWidget(FEdWidth, 1, 1);
  grid->addWidget(FLEdIzm1, 1, 2);
  grid->addWidget(new QLabel(u8(edstr::RegionHeight), this), 2, 0);
  grid->addWidget(FEdHeight, 2, 1);
  grid->addWidget(FLEdIzm2, 2, 2);

  auto* buttons = new QHBoxLayout;
  FAccept = new QPushButton(u8(edstr::RegionAccept), this);
  FCancel = new QPushButton(u8(edstr::RegionCancel), this);
  FAuto = new QPushButton(u8(edstr::RegionAuto), this);
  FHelp = new QPushButton(u8(edstr::RegionHelp), this);
  FAccept->setDefault(true);
  for (QPushButton* b : {FAccept, FCancel, FAuto, FHelp}) buttons->addWidget(b);
  grid->addLayout(buttons, 3, 0, 1, 3);

  connect(FAccept, &QPushButton::clicked, this, [this] { guarded(this, [this] { AcceptClick(); }); });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FAuto, &QPushButton::clicked, this, [this] { guarded(this, [this] { AutoClick(); }); });
  connect(FHelp, &QPushButton::clicked, this, [this] { HelpClick(); });
  connect(FEdIzmBox, &QComboBox::currentIndexChanged, this, [this] { EdIzmBoxChange(); });
  auto* help = new QAction(this);
  help->setShortcut(Qt::Key_F1);
  connect(help, &QAction::triggered, this, [this] { HelpClick(); });
  addAction(help);

  FillFields();
}

void TRegionSizeForm::FillFields()
{
  const TConstruction* c = CurrentConstruction;
  if (c == nullptr) return;
  const TConstParametrs& p = c->FParametrs;
  FShownUnit = -1;
  FEdIzmBox->setCurrentIndex(p.FUnit <= luMetre ? p.FUnit : -1);
  EdIzmBoxChange();
  FEdWidth->setText(formatFixed(p.FRegionWidth / ModelUnitsPerUnit, 4));
  FEdHeight->setText(formatFixed(p.FRegionHeight / ModelUnitsPerUnit, 4));
  FShownUnit = p.FUnit;
}

void TRegionSizeForm::EdIzmBoxChange()
{
  FLEdIzm1->setText(FEdIzmBox->currentText());
  FLEdIzm2->setText(FEdIzmBox->currentText());
  // The drawing keeps its real size in another unit, and so do the sizes shown.
  const int box = FEdIzmBox->currentIndex();
  if (FShownUnit < 0 || box < 0 || box == FShownUnit) return;
  for (QLineEdit* field : {FEdWidth, FEdHeight}) {
    const auto read = parseFloat(field->text().toStdString(), "", -1e300, 1e300, decimalSeparator());
    if (read.Ok())
      field->setText(formatFixed(
          convertLength(read.Value, static_cast<std::uint8_t>(FShownUnit), static_cast<std::uint8_t>(box)), 4));
  }
  FShownUnit = box;
}

void TRegionSizeForm::AcceptClick()
{
  if (CurrentConstruction == nullptr) return;
  const int box = FEdIzmBox->currentIndex();
  const auto unit = static_cast<std::uint8_t>(box < 0 ? luMetre : box);
  // Each reader abandons the command with its message; nothing is changed before both pass.
  const double w = ReadFloat(FEdWidth->text(), edstr::RegionWidth, RegionMin, RegionMax, this);
  const double h = ReadFloat(FEdHeight->text(), edstr::RegionHeightRead, RegionMin, RegionMax, this);
  // A region that fits no scale is refused with its message; the dialog stays open.
  if (ApplyRegionSize(unit, roundToInt(w * ModelUnitsPerUnit), roundToInt(h * ModelUnitsPerUnit))) accept();
}

void TRegionSizeForm::AutoClick()
{
  RegionAutoSize();
  FillFields();
}

void TRegionSizeForm::HelpClick()
{
  ShowHelpTopic(u8(strings::HotHelpRegionSize));
}

} // namespace sonvela
