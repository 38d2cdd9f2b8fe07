// The reflector tilt finder's dialog: the sweep with its progress, a chart of the seat points
// of each colour against the angle, the current, best and chosen angles, "Применить".
#pragma once
#include "graphic/tilt.h"

#include <QDialog>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sonvela {

struct TTiltRequest;

// Counts per class against the angle; unusable angles shaded. A click or the arrow keys
// choose the nearest usable angle.
class TTiltChart : public QWidget {
  Q_OBJECT
public:
  TTiltChart(const TTiltSweep& Sweep, QWidget* Parent = nullptr);

  // Position of the chosen angle in the sweep; none when no angle is usable.
  std::optional<std::size_t> Chosen() const { return FChosen; }
  void Choose(std::size_t Index);
  // The usable angle nearest to pixel column X; none when no angle is usable.
  std::optional<std::size_t> UsableNear(int X) const;
  // The pixel column of an angle.
  int ColumnOf(double Angle) const;
  QSize sizeHint() const override { return {560, 260}; }

signals:
  void chosenChanged();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  QRect Plot() const;
  int RowOf(double Count) const;
  void Step(int Direction);

  const TTiltSweep& FSweep;
  std::optional<std::size_t> FChosen;
  int FMaxCount = 1;
};

class TTiltForm : public QDialog {
  Q_OBJECT
public:
  // The sweep must outlive the form.
  TTiltForm(const TTiltSweep& Sweep, const QString& What, QWidget* Parent = nullptr);

  TTiltChart* Chart() const { return FChart; }
  QPushButton* ApplyButton() const { return FApply; }
  QLabel* CurrentLabel() const { return FCurrent; }
  QLabel* BestLabel() const { return FBest; }
  QLabel* ChosenLabel() const { return FChosenLabel; }
  // The angle "Применить" answers; none before it is pressed.
  std::optional<double> Answer() const { return FAnswer; }

  // The pivot row: the point the sweep turned about, in the section's unit (1000 model
  // units), and the unit's name. "Пересчитать" reads the typed point "X;Y" (a comma or a
  // point for decimals), closes the form with NewPivot set, or tells what is wrong and stays.
  void SetPivot(TTiltPoint Point, const QString& UnitName);
  QLineEdit* PivotEdit() const { return FPivotEdit; }
  QPushButton* PivotButton() const { return FPivotButton; }
  // The typed pivot in model units; none unless "Пересчитать" closed the form.
  std::optional<TTiltPoint> NewPivot() const { return FNewPivot; }

private:
  void ShowChosen();
  void PivotClick();

  const TTiltSweep& FSweep;
  TTiltChart* FChart;
  QLabel* FCurrent;
  QLabel* FBest;
  QLabel* FChosenLabel;
  QPushButton* FApply;
  std::optional<double> FAnswer;
  QLabel* FPivotLabel;
  QLineEdit* FPivotEdit;
  QPushButton* FPivotButton;
  std::optional<TTiltPoint> FNewPivot;
};

// The finder over the request: the standard sweep (-30..30 by 0.5) with a progress window
// shown when it takes longer than 0.3 s (Esc or "Отмена" cancels: nothing is applied), then
// the dialog; a pivot typed there sweeps again about it. Answers the angle to apply, or none;
// Pivot, when given, receives the pivot that angle turns about.
std::optional<double> RunTiltFinder(const TTiltRequest& Request, QWidget* Parent, TTiltPivot* Pivot = nullptr);

} // namespace sonvela
