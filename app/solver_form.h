// The absorber solver's dialog: which material, how much of it, and what the hall then gives.
#pragma once
#include "core/solver.h"

#include <QDialog>
#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QRadioButton;

namespace sonvela {

class TMaterial;
class TReverbChart;
class TRoom;

class TSolverForm : public QDialog {
  Q_OBJECT
public:
  // The materials come from MaterialBase; the project is changed only by "Добавить в проект".
  TSolverForm(TRoom& room, QWidget* parent = nullptr);

  // Shows the base's tree of the chosen kind and solves for its first material.
  void ApplyKind();
  // Chooses a material of the tree (none: no choice); a heading cannot be chosen.
  bool ChooseMaterial(const TMaterial* material);
  // Solves for the current choice and shows the result.
  void Solve();
  // Adds the entry (shrinking the covered one) and closes with OK.
  void ApplyClick();

  QRadioButton* SurfaceRadio;
  QRadioButton* PieceRadio;
  // The materials base's tree of the kind: headings (items with children) are not selectable.
  QTreeWidget* MaterialTree;
  QLabel* MaterialCaption;  // "Материал:" or "Поглотитель:"
  QLabel* MaterialName;     // the chosen material's full name, never cut
  QComboBox* CoversCombo;
  QPushButton* ApplyButton;

  const TSolverResult& Result() const { return FResult; }
  TMaterial* Material() const;
  QString AmountText() const;
  QString StatusText() const;
  QString TimeText(int band) const;
  QString VerdictText(int band) const;
  TReverbChart* Chart() const { return FChart; }

private:
  TSolverChoice choice() const;

  TRoom& FRoom;
  QTreeWidgetItem* itemOf(const TMaterial* material) const;
  std::vector<int> FSurfaceEntries;    // project indices behind CoversCombo items 1..
  TSolverResult FResult;
  bool FSolved = false;
  QLabel* FAmountCaption;
  QLabel* FAmount;
  QLabel* FStatus;
  std::array<QLabel*, 6> FTimes{};
  std::array<QLabel*, 6> FVerdicts{};
  TReverbChart* FChart;
};

} // namespace sonvela
