// The dimension value dialog: the length a dimension shall have, in the section's unit.
#pragma once
#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sonvela {

class TInputValueForm : public QDialog {
  Q_OBJECT
public:
  // Value in model units; the current section gives the unit and the bounds.
  explicit TInputValueForm(std::int32_t Value, QWidget* Parent = nullptr);

  QLineEdit* VEdit() const { return FVEdit; }
  QLabel* LEdIzm() const { return FLEdIzm; }
  QPushButton* AcceptButton() const { return FAccept; }
  QPushButton* CancelButton() const { return FCancel; }

  // Reads the field within ± the larger region side; a refused text keeps the dialog open.
  void AcceptClick();

  std::int32_t FValue;

private:
  QLineEdit* FVEdit;
  QLabel* FLEdIzm;
  QPushButton* FAccept;
  QPushButton* FCancel;
};

// Shows the dialog on Value: true and the new value when it was accepted.
bool InputSizeValue(std::int32_t& Value, QWidget* Parent);

} // namespace sonvela
