// The dialog of "Перенести подложку в разрез": a role for each layer of the DXF underlay and
// the tolerance within which ends meet.
#pragma once
#include "graphic/trace.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace sonvela {

class TDxf;

// Lists the drawing's layers (name, colour, entities on it) with a role each, "не
// переносить" unless the layer's name had a role the last time; "OK" checks that some
// layer has a role and the tolerance, and remembers the roles by layer name.
class TTraceForm : public QDialog {
  Q_OBJECT
public:
  // CanReplace: the section holds what an earlier transfer made, which this one may replace
  // ("заменить предыдущий перенос", checked then).
  explicit TTraceForm(const TDxf& Dxf, bool CanReplace = false, QWidget* Parent = nullptr);

  QTableWidget* Layers() const { return FLayers; }
  QLineEdit* Tolerance() const { return FTolerance; }
  QCheckBox* Replace() const { return FReplace; }
  void OkClick();

  // After "OK": the role of each layer, by layer index, the tolerance in millimetres and
  // whether the previous transfer's elements go.
  std::vector<TTraceRole> FRoles;
  double FToleranceMm = 5;
  bool FReplacePrevious = false;

private:
  const TDxf& FDxf;
  QTableWidget* FLayers;
  QLineEdit* FTolerance;
  QCheckBox* FReplace;
};

// The command: the dialog over the current section's DXF underlay, then the traced elements
// added to the section (in place of what the previous transfer made, when asked) as one step
// that "Откат" takes back, and what was made and skipped told. Bad input (nothing chosen or found, a result beyond the coordinates or the region) is
// told and changes nothing.
void TraceUnderlayCommand(QWidget* Parent);
// The command is there while the view shows a DXF underlay.
bool CanTraceUnderlay();

} // namespace sonvela
