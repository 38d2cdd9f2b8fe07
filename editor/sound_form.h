// The sound type dialog: speech or music, and the radius of action of the direct sound.
#pragma once
#include <QDialog>

#include <cstdint>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sonvela {

class TSound;

// Set up on a new source (speech, "8"), or on an existing one showing its type and radius.
// "ОК" stores the type and the radius (read in metres, 0 to 1000) and closes; a refused
// radius is reported and the dialog stays open. The close box leaves the source as it is.
class TSoundForm : public QDialog {
  Q_OBJECT
public:
  explicit TSoundForm(TSound& Source, QWidget* Parent = nullptr, bool Existing = false);

  QGroupBox* RadioGroup1() const { return FRadioGroup1; }
  QRadioButton* SpeechButton() const { return FSpeech; }
  QRadioButton* MusicButton() const { return FMusic; }
  QLineEdit* LabeledEdit1() const { return FLabeledEdit1; }
  QPushButton* Button1() const { return FButton1; }
  // 0 speech, 1 music.
  int ItemIndex() const;

  void RadioGroup1Click();
  void Button1Click();

private:
  // The unit of the source's section ("м" for a source of none): the radius is shown and
  // read in metres whatever the unit.
  std::uint8_t Unit() const;

  TSound& FSource;
  QGroupBox* FRadioGroup1;
  QRadioButton* FSpeech;
  QRadioButton* FMusic;
  QLineEdit* FLabeledEdit1;
  QPushButton* FButton1;
};

} // namespace sonvela
