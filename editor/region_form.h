// The region size dialog: unit, width and height of the drawing region.
#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sonvela {

// Works on the current section. "Принять" sets the unit and the region and scales the view
// to it; "Авто" fits the region to the drawing at once (that stays even if the dialog is
// then cancelled).
class TRegionSizeForm : public QDialog {
  Q_OBJECT
public:
  explicit TRegionSizeForm(QWidget* Parent = nullptr);

  QComboBox* EdIzmBox() const { return FEdIzmBox; }
  QLineEdit* EdWidth() const { return FEdWidth; }
  QLineEdit* EdHeight() const { return FEdHeight; }
  QPushButton* AcceptButton() const { return FAccept; }
  QPushButton* AutoButton() const { return FAuto; }
  QPushButton* HelpButton() const { return FHelp; }

  // Fills the fields from the current section.
  void FillFields();
  void AcceptClick();
  void AutoClick();
  void HelpClick();

private:
  void EdIzmBoxChange();

  QComboBox* FEdIzmBox;
  QLineEdit* FEdWidth;
  QLineEdit* FEdHeight;
  // The unit the two sizes are shown in; -1 while the fields are being filled.
  int FShownUnit = -1;
  QLabel* FLEdIzm1;
  QLabel* FLEdIzm2;
  QPushButton* FAccept;
  QPushButton* FCancel;
  QPushButton* FAuto;
  QPushButton* FHelp;
};

} // namespace sonvela
