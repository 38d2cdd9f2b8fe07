// The check window: the input frame of the space-planning and reverberation check, its menu and tool bar.
#pragma once
#include "report/reverb_chart.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace sonvela {

class TReverbChart;
class TRoom;

namespace report {
class TReportModule;
}

// The input frame: one edit per input of the check, the calculators' buttons and the
// button of the absorption window.
class TFrame1 : public QWidget {
  Q_OBJECT
public:
  explicit TFrame1(QWidget* parent = nullptr);

  // The project the frame edits; set before FillFields.
  TRoom* FRoom = nullptr;

  // Project -> edits. Like any change of a field, this marks the project changed.
  void FillFields();
  // Edits -> project, in the fixed order; each value is stored as soon as it passes, and
  // a refused one throws EAbort after its message.
  void ReadFields();
  // The coefficient edits, three decimals each.
  void ShowCoefficients();

  QLineEdit* NameEdit;
  QComboBox* TypeCombo;
  QLineEdit* LEdit;
  QLineEdit* SpolEdit;
  QToolButton* Button8;
  QLineEdit* VEdit;
  QToolButton* Button9;
  QLineEdit* SogrEdit;
  QLineEdit* SpecNumEdit;
  QPushButton* BtnCalcCoef;
  std::array<QLineEdit*, 6> AEdits{};
  QPushButton* BtnCalc;

  // Every field as typed (the type as its index): what a calculation was made from.
  QStringList FieldTexts() const;

signals:
  // A field was changed, by the user or by the program.
  void Changed();

private:
  void FieldChanged();
};


// The report module created at start-up; the check report runs through it.
void SetReportModule(report::TReportModule* module);

// Runs the check report of a project whose check has just been computed. The default
// shows the report module's preview; tests replace it.
using TCheckReportRunner = std::function<void(QWidget* parent, TRoom& room)>;
TCheckReportRunner& checkReportRunner();

class TGabaritCalcForm : public QDialog {
  Q_OBJECT
public:
  // saveProject is the start window's "Сохранить"; it returns whether the project was written.
  TGabaritCalcForm(TRoom& room, std::function<bool()> saveProject, QWidget* parent = nullptr);

  TFrame1* Frame() const { return FFrame; }
  // T per band against the norm, hidden until the first calculation.
  TReverbChart* Chart() const { return FChart; }

  void BtnCalcClick();
  void SaveClick();
  void BtnCalcCoefClick();
  void Button8Click();
  void Button9Click();

private:
  // The chart shows the last calculation while the fields still hold what it was made
  // from; after a change it is cleared with a note until the next calculation.
  void FollowFields();
  // As large as the contents want, no larger than the screen's free area.
  void FitToScreen();

  TFrame1* FFrame;
  TReverbChart* FChart;
  std::function<bool()> FSaveProject;
  QStringList FCalculatedFrom;
  report::TReverbChartData FCalculated;
};

// Opens the check window on the project modally; closing it copies nothing back.
void OpenCheckWindow(TRoom& room, const std::function<bool()>& saveProject, QWidget* parent);

} // namespace sonvela
