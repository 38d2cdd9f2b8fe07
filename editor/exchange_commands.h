// The editor's exchange with other programs: the section out as a DXF drawing, the results
// out as a table, and a DXF underlay traced into the section.
#pragma once

class QWidget;

namespace sonvela {

class TMainForm;

// Adds the commands to the window: "Экспорт в DXF…" to the file menu (any mode), "Сохранить
// результаты…" to the file menu and the calculation mode's tool bar (enabled in that mode).
// "Перенести подложку в разрез…" goes to the file menu and the main tool bar.
void AddExchangeCommands(TMainForm& Form);
// Enables the tracing while the view shows a DXF underlay; the window calls it when idle.
void UpdateExchangeCommands(TMainForm& Form);

// The current section as a DXF drawing; in the calculation mode with its results.
void ExportDxfCommand(QWidget* Parent);
// The results of the current section as a CSV table; only in the calculation mode, where
// they describe the drawing as it stands.
void SaveResultsCommand(QWidget* Parent);

} // namespace sonvela
