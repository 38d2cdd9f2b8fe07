// The dialog of "Перенести подложку в разрез": a role for each layer of the DXF underlay and
// the tolerance within which ends meet.
#pragma once
#include "graphic/trace.h"

#include <QDialog>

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
  explicit TTraceForm(const TDxf& Dxf, QWidget* Parent = nullptr);

  QTableWidget* Layers() const { return FLayers; }
  QLineEdit* Tolerance() const { return FTolerance; }
  void OkClick();

  // After "OK": the role of each layer, by layer index, and the tolerance in millimetres.
  std::vector<TTraceRole> FRoles;
  double FToleranceMm = 5;

private:
  const TDxf& FDxf;
  QTableWidget* FLayers;
  QLineEdit* FTolerance;
};

// The command: the dialog over the current section's DXF underlay, then the traced elements
// added to the section as one step that "Откат" takes back, and what was made and skipped
// told. Bad input (nothing chosen or found, a result beyond the coordinates or the region) is
// told and changes nothing.
void TraceUnderlayCommand(QWidget* Parent);
// The command is there while the view shows a DXF underlay.
bool CanTraceUnderlay();

} // namespace sonvela
