// The sound type dialog.
#include "editor/sound_form.h"

#include "editor/strings.h"
#include "graphic/construction.h"
#include "graphic/elements.h"
#include "graphic/source_settings.h"
#include "graphic/units.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sonvela {

namespace {

QString u8(const char* s)
{
  return QString::fromUtf8(s);
}

// Bounds of the radius, metres, both inclusive.
constexpr double RangeMin = 0;
constexpr double RangeMax = 1000;

} // namespace

// Speech is checked first as the default. For an existing source, the radio buttons and radius
// then come from the source, with the radius converted from model units to metres.
TSoundForm::TSoundForm(TSound& Source, QWidget* Parent, bool Existing) : QDialog(Parent), FSource(Source)
{
  setWindowTitle(u8(edstr::SoundCaption));
  auto* layout = new QVBoxLayout(this);
  FRadioGroup1 = new QGroupBox(u8(edstr::SoundKind), this);
  FRadioGroup1->setObjectName("RadioGroup1");
  auto* items = new QVBoxLayout(FRadioGroup1);
  FSpeech = new QRadioButton(u8(edstr::SoundSpeech), FRadioGroup1);
  FMusic = new QRadioButton(u8(edstr::SoundMusic), FRadioGroup1);
  items->addWidget(FSpeech);
  items->addWidget(FMusic);
  layout->addWidget(FRadioGroup1);
  layout->addWidget(new QLabel(u8(edstr::SoundRange), this));
  // The field starts with the speech default text.
  FLabeledEdit1 = new QLineEdit(u8(edstr::SoundRangeSpeech), this);
  FLabeledEdit1->setObjectName("LabeledEdit1");
  layout->addWidget(FLabeledEdit1);
  FButton1 = new QPushButton(u8(edstr::SoundOk), this);
  FButton1->setObjectName("Button1");
  FButton1->setDefault(true);
  layout->addWidget(FButton1, 0, Qt::AlignHCenter);

  FSpeech->setChecked(true);
  if (Existing) {
    // Both buttons are set explicitly so exactly one of them ends up checked.
    FMusic->setChecked(Source.FMusic);
    FSpeech->setChecked(!Source.FMusic);
    FLabeledEdit1->setText(formatShortest(modelToMetres(Source.FRange, Unit())));
  } else {
    // A new source closed without "ОК" keeps the default radius, in its section's unit.
    FSource.FRange = defaultSourceRange(Unit());
  }
  // The handler is connected to clicked, which setChecked does not emit. So the constructor's
  // setup keeps the loaded radius, and only a user's click replaces it.
  for (QRadioButton* b : {FSpeech, FMusic})
    connect(b, &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
  connect(FButton1, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button1Click(); }); });
}

std::uint8_t TSoundForm::Unit() const
{
  const TConstruction* section = FSource.Section();
  // A source with no section is treated as measured in metres.
  return section != nullptr ? section->FParametrs.FUnit : luMetre;
}

int TSoundForm::ItemIndex() const
{
  return FMusic->isChecked() ? 1 : 0;
}

void TSoundForm::RadioGroup1Click()
{
  // Any click on a kind overwrites the typed radius with that kind's default text.
  FLabeledEdit1->setText(u8(ItemIndex() == 0 ? edstr::SoundRangeSpeech : edstr::SoundRangeMusic));
}

void TSoundForm::Button1Click()
{
  // The type is stored before the radius is read.
  FSource.FMusic = ItemIndex() != 0;
  // A refused text ends the click with its message; the dialog stays open.
  FSource.FRange = metresToModel(ReadFloat(FLabeledEdit1->text(), edstr::SoundRange, RangeMin, RangeMax, this), Unit());
  // This line is reached only after the radius was read and stored.
  accept();
}

} // namespace sonvela
