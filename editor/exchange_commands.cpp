// Export of the section to DXF and of its results to CSV from the editor window.
#include "editor/exchange_commands.h"

#include "editor/mainform.h"
#include "editor/strings.h"
#include "editor/trace_form.h"
#include "editor/tools/actions.h"
#include "graphic/construction.h"
#include "graphic/results_table.h"
#include "graphic/section_dxf.h"
#include "graphic/seat_layer.h"
#include "core/errors.h"
#include "ui/mnemonics.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace sonvela {

namespace {

QString u8(const char* s)
{
  return QString::fromUtf8(s);
}

// The section's name as a file name the dialog proposes.
QString proposedName(const TConstruction& Section, const char* Extension)
{
  // The section's own name, with surrounding spaces trimmed, is the base of the proposed file
  // name.
  QString name = QString::fromStdString(Section.FName).trimmed();
  // Each character that common file systems forbid, and each control character, becomes '_'. For
  // example, "Hall 1/2" gives "Hall 1_2".
  for (QChar& c : name)
    if (QStringLiteral("/\\:*?\"<>|").contains(c) || c < QChar(0x20)) c = QLatin1Char('_');
  // A name that is blank, or spaces only, proposes "section" with the extension.
  if (name.isEmpty()) name = QStringLiteral("section");
  return name + QLatin1Char('.') + QLatin1String(Extension);
}

bool calculationShown()
{
  // True only in the calculation mode, with a current section holding at least one spectator line
  // whose FCalculated is set. The menu's enabling and the results command both use this.
  if (RezimAction != TAction::AcCalc || CurrentConstruction == nullptr) return false;
  for (const TElement* e : CurrentConstruction->FElements.Items())
    if (auto* line = dynamic_cast<const TSpectatorLine*>(e); line && line->FCalculated) return true;
  return false;
}

} // namespace

void ExportDxfCommand(QWidget* Parent)
{
  guarded(Parent, [Parent] {
    if (CurrentConstruction == nullptr) return;
    const QString path = uiHooks().fileName(Parent, true, proposedName(*CurrentConstruction, "dxf"),
                                            u8(edstr::DxfExportFilter), QStringLiteral("dxf"));
    // An empty path writes nothing.
    if (path.isEmpty()) return;
    TSectionDxfOptions options;
    // Numbers in the drawing use the current locale's separator, such as a comma where the locale
    // writes 1,5.
    options.DecimalSeparator = QString(QLocale().decimalPoint()).toStdString();
    // Results go into the drawing whenever the mode is calculation, with no check that any line
    // was calculated.
    options.WithResults = RezimAction == TAction::AcCalc;
    ExportSectionDxf(*CurrentConstruction, path.toStdString(), options);
  });
}

void SaveResultsCommand(QWidget* Parent)
{
  guarded(Parent, [Parent] {
    if (CurrentConstruction == nullptr) return;
    // The warning comes before the dialog, so no file name is asked for when there is nothing to
    // save.
    if (!calculationShown()) {
      showMessage(Parent, u8(edstr::ResultsNone), TMessageKind::Warning);
      return;
    }
    const QString path = uiHooks().fileName(Parent, true, proposedName(*CurrentConstruction, "csv"),
                                            u8(edstr::ResultsFilter), QStringLiteral("csv"));
    if (path.isEmpty()) return;
    // The seat indicators' columns follow whenever the project's check gives the hall.
    const TSeatResults* seats = nullptr;
    // Only an EError from the seat layer is swallowed. The table is then saved with a null seat
    // pointer. Other exceptions reach guarded.
    try {
      seats = seatLayer().Results(*CurrentConstruction);
    } catch (const EError&) {
    }
    SaveResultsCsv(*CurrentConstruction, path.toStdString(), ResultsTableFormat(decimalSeparator()), seats);
  });
}

void AddExchangeCommands(TMainForm& Form)
{
  // Each action is a child of the window, so it lives and dies with it.
  auto* exportDxf = new QAction(u8(edstr::DxfExportCommand), &Form);
  exportDxf->setObjectName(QStringLiteral("AcExportDxf"));
  exportDxf->setStatusTip(u8(edstr::DxfExportHint));
  // The window is the connection's context, so the connection goes with the window and the
  // captured reference is not used after it.
  QObject::connect(exportDxf, &QAction::triggered, &Form, [&Form] { ExportDxfCommand(&Form); });

  auto* saveResults = new QAction(u8(edstr::ResultsSaveCommand), &Form);
  saveResults->setObjectName(QStringLiteral("AcSaveResults"));
  saveResults->setStatusTip(u8(edstr::ResultsSaveHint));
  saveResults->setToolTip(u8(edstr::ResultsSaveHint));
  saveResults->setIcon(Form.style()->standardIcon(QStyle::SP_DialogSaveButton));
  QObject::connect(saveResults, &QAction::triggered, &Form, [&Form] { SaveResultsCommand(&Form); });

  auto* trace = new QAction(u8(edstr::TraceCommand), &Form);
  trace->setObjectName(QStringLiteral("AcTraceUnderlay"));
  trace->setStatusTip(u8(edstr::TraceHint));
  trace->setToolTip(u8(edstr::TraceHint));
  trace->setIcon(Form.style()->standardIcon(QStyle::SP_ArrowDown));
  // The action starts disabled. UpdateExchangeCommands sets it from CanTraceUnderlay when the
  // window is idle.
  trace->setEnabled(false);
  QObject::connect(trace, &QAction::triggered, &Form, [&Form] { TraceUnderlayCommand(&Form); });

  // The file menu is taken to be the menu bar's first entry. Without it, the new actions reach
  // only the tool bars.
  if (QAction* fileItem = Form.menuBar()->actions().value(0); fileItem && fileItem->menu()) {
    QMenu* file = fileItem->menu();
    // CreateMenus adds Save and then Exit, so index 1 is Exit and the three items land between
    // them. A null from value() makes insertAction append.
    QAction* before = file->actions().value(1);  // after "Сохранить"
    file->insertAction(before, trace);
    file->insertAction(before, exportDxf);
    file->insertAction(before, saveResults);
    // The state is refreshed each time the menu opens, because the mode and the calculated lines
    // change without any signal here.
    QObject::connect(file, &QMenu::aboutToShow, saveResults, [saveResults] { saveResults->setEnabled(calculationShown()); });
    // Items that came after the window's letters were given get theirs.
    AddMnemonics(file);
  }
  // The calculation mode's bar is shown in that mode only.
  Form.Bar(TToolBar::EditFieldBar)->addAction(saveResults);
  // The main bar, beside the underlay button.
  Form.Bar(TToolBar::RezimBar)->addAction(trace);
}

void UpdateExchangeCommands(TMainForm& Form)
{
  // Looked up by the object name given when the action was made. If no action has that name,
  // nothing happens.
  if (auto* trace = Form.findChild<QAction*>(QStringLiteral("AcTraceUnderlay"))) trace->setEnabled(CanTraceUnderlay());
}

} // namespace sonvela
