// Tracing the DXF underlay into the current section from the editor.
#include "editor/trace_form.h"

#include "core/numreaders.h"
#include "editor/strings.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/shell.h"
#include "graphic/construction.h"
#include "graphic/dxf.h"
#include "graphic/strings.h"
#include "graphic/underlay.h"
#include "ui/uihooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace sonvela {

namespace {

// Turns the UTF-8 string constants used for captions and messages into QString.
QString u8(const char* s)
{
  return QString::fromUtf8(s);
}

// The combo box index is cast straight to TTraceRole and stored in the settings, so this order
// sets the role numbers; OkClick treats index 0 as "no role".
constexpr std::array<const char*, 4> RoleNames = {edstr::TraceRoleNone, edstr::TraceRoleWalls, edstr::TraceRoleFloor,
                                                  edstr::TraceRoleSeats};

// The constructor and OkClick open the same per-user INI store, so roles saved on "OK" are offered
// again the next time the dialog opens.
QSettings roleSettings()
{
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sonvela"), QStringLiteral("sonvela"));
}

// The layer name is hex-encoded so that any characters in it form one key under the group; for
// example, the layer "A1" becomes "TraceRoles/4131".
QString roleKey(const std::string& layer)
{
  return QStringLiteral("TraceRoles/") + QString::fromUtf8(QByteArray::fromStdString(layer).toHex());
}

// Uses the locale's decimal point only when it is a single ASCII character, and a comma otherwise;
// parseFloat takes it so that a tolerance typed the way QLocale shows it can be read.
char decimalMark()
{
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 0x80 ? char(point[0].unicode()) : ',';
}

} // namespace

TTraceForm::TTraceForm(const TDxf& Dxf, bool CanReplace, QWidget* Parent) : QDialog(Parent), FDxf(Dxf)
{
  setWindowTitle(u8(edstr::TraceCaption));
  auto* column = new QVBoxLayout(this);
  auto* prompt = new QLabel(u8(edstr::TracePrompt), this);
  prompt->setWordWrap(true);
  column->addWidget(prompt);

  // Entities and texts on each layer.
  std::vector<int> counts(Dxf.Layers().size(), 0);
  // An entity or text whose Layer is negative or beyond the layer table is counted on no row.
  for (const TDxfEntity& e : Dxf.Entities())
    if (e.Layer >= 0 && std::size_t(e.Layer) < counts.size()) ++counts[std::size_t(e.Layer)];
  for (const TDxfText& t : Dxf.Texts())
    if (t.Layer >= 0 && std::size_t(t.Layer) < counts.size()) ++counts[std::size_t(t.Layer)];

  // Has one row per drawing layer; column 3 holds a combo box widget that OkClick finds again
  // through cellWidget(row, 3).
  FLayers = new QTableWidget(int(Dxf.Layers().size()), 4, this);
  FLayers->setObjectName(QStringLiteral("Layers"));
  FLayers->setHorizontalHeaderLabels({u8(edstr::TraceColumnLayer), u8(edstr::TraceColumnColor),
                                      u8(edstr::TraceColumnCount), u8(edstr::TraceColumnRole)});
  FLayers->verticalHeader()->hide();
  FLayers->setSelectionMode(QAbstractItemView::NoSelection);
  const QSettings settings = roleSettings();
  for (int row = 0; row < FLayers->rowCount(); ++row) {
    const TDxfLayer& layer = Dxf.Layers()[std::size_t(row)];
    auto* name = new QTableWidgetItem(QString::fromStdString(layer.Name));
    // Enabled only, so the cell can be neither selected nor edited.
    name->setFlags(Qt::ItemIsEnabled);
    FLayers->setItem(row, 0, name);
    // Folds any colour number into 0..255 before the palette lookup: -7 gives 7, and 300 gives 44.
    const int index = std::abs(int(layer.Color)) % 256;
    const std::uint32_t rgb = dxfIndexColor(index);
    auto* color = new QTableWidgetItem(QString::number(index));
    color->setFlags(Qt::ItemIsEnabled);
    color->setBackground(QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)));
    // Uses white text on a dark swatch (grey level below 128) and black text otherwise.
    color->setForeground(qGray(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)) < 128 ? Qt::white : Qt::black);
    FLayers->setItem(row, 1, color);
    auto* count = new QTableWidgetItem(QString::number(counts[std::size_t(row)]));
    count->setFlags(Qt::ItemIsEnabled);
    count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLayers->setItem(row, 2, count);
    auto* role = new QComboBox(FLayers);
    for (const char* r : RoleNames) role->addItem(u8(r));
    // A missing key gives 0, and a stored value outside the list is clamped to the nearest entry.
    role->setCurrentIndex(std::clamp(settings.value(roleKey(layer.Name), 0).toInt(), 0, int(RoleNames.size()) - 1));
    FLayers->setCellWidget(row, 3, role);
  }
  FLayers->resizeColumnsToContents();
  FLayers->horizontalHeader()->setStretchLastSection(true);
  column->addWidget(FLayers, 1);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(u8(edstr::TraceTolerance), this));
  // Matches the default of FToleranceMm and is written in the locale's format.
  FTolerance = new QLineEdit(QLocale().toString(5), this);
  FTolerance->setObjectName(QStringLiteral("Tolerance"));
  row->addWidget(FTolerance);
  row->addStretch(1);
  column->addLayout(row);
  FReplace = new QCheckBox(u8(edstr::TraceReplace), this);
  FReplace->setObjectName(QStringLiteral("Replace"));
  // With nothing earlier to replace, the box is unchecked and disabled, and OkClick ignores it.
  FReplace->setEnabled(CanReplace);
  FReplace->setChecked(CanReplace);
  column->addWidget(FReplace);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(u8(edstr::TraceCancel));
  column->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { guarded(this, [this] { OkClick(); }); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(560, 420);
}

void TTraceForm::OkClick()
{
  // Accepts a tolerance from 0 to 1000 mm; a refused text leaves the dialog open with the reader's
  // message.
  const auto tolerance = parseFloat(FTolerance->text().toStdString(), strings::LabelTraceTolerance, 0, 1000, decimalMark());
  if (!tolerance.Ok()) {
    showMessage(this, QString::fromStdString(tolerance.Message), TMessageKind::Error);
    return;
  }
  std::vector<TTraceRole> roles;
  bool any = false;
  for (int row = 0; row < FLayers->rowCount(); ++row) {
    const int role = static_cast<QComboBox*>(FLayers->cellWidget(row, 3))->currentIndex();
    // currentIndex is -1 when the combo box has no current item, and that is counted as no role.
    roles.push_back(static_cast<TTraceRole>(std::max(role, 0)));
    any = any || role > 0;
  }
  // At least one layer must have a role; otherwise the dialog stays open.
  if (!any) {
    showMessage(this, u8(strings::TraceNothingChosen), TMessageKind::Error);
    return;
  }
  QSettings settings = roleSettings();
  for (std::size_t k = 0; k < roles.size(); ++k) {
    const QString key = roleKey(FDxf.Layers()[k].Name);
    // Layers set to no role lose their key, so the store only keeps chosen roles, and those still
    // reopen as index 0.
    if (roles[k] == TTraceRole::None)
      settings.remove(key);
    else
      settings.setValue(key, int(roles[k]));
  }
  FRoles = std::move(roles);
  FToleranceMm = tolerance.Value;
  // Replacing needs the box both enabled and checked.
  FReplacePrevious = FReplace->isEnabled() && FReplace->isChecked();
  accept();
}

bool CanTraceUnderlay()
{
  const TConstruction* s = CurrentConstruction;
  // Needs a current section whose underlay is a DXF that has loaded and is not empty.
  return s != nullptr && s->FUnderlay && s->FUnderlay->FIsDxf && s->FUnderlay->FLoaded && !s->FUnderlay->FDxf.GetEmpty();
}

void TraceUnderlayCommand(QWidget* Parent)
{
  guarded(Parent, [Parent] {
    if (!CanTraceUnderlay()) {
      showMessage(Parent, u8(edstr::TraceNoUnderlay), TMessageKind::Warning);
      return;
    }
    // The section's own underlay, which the command keeps alive while it works.
    const std::shared_ptr<TUnderlay> underlay = CurrentConstruction->FUnderlay;
    // Replacing is offered only when the section remembers elements from an earlier transfer.
    TTraceForm form(underlay->FDxf, !CurrentConstruction->FLastTrace.empty(), Parent);
    if (runModal(form) != QDialog::Accepted) return;
    TConstruction& section = *CurrentConstruction;
    TTraceOptions options;
    options.LayerRoles = form.FRoles;
    options.Placement = TracePlacementOf(*underlay);  // where the view paints the drawing
    // The tolerance is typed in millimetres but tracing works in the section's model units.
    options.Tolerance = form.FToleranceMm * ModelUnitsPerMillimetre(section.FParametrs.FUnit);
    TTraceResult traced;
    try {
      traced = TraceUnderlay(underlay->FDxf, options);
    } catch (const ERangeError&) {
      showMessage(Parent, u8(strings::TraceOutOfRange), TMessageKind::Error);
      return;
    }
    if (traced.Elements.empty()) {
      showMessage(Parent, u8(strings::TraceNothingFound), TMessageKind::Error);
      return;
    }
    const TRect bounds = TracedBounds(traced);
    const TRect& region = section.FParametrs.FRegion;
    // Every side of the traced bounds must lie within the section's region, or the whole result is
    // refused.
    if (bounds.Left < region.Left || bounds.Right > region.Right || bounds.Top < region.Top ||
        bounds.Bottom > region.Bottom) {
      showMessage(Parent, u8(strings::TraceOutOfRegion), TMessageKind::Error);
      return;
    }
    // One step of the history; between two runs of the mode, so no tool holds the section.
    const std::uint64_t serial = section.FSerial;
    // These values are copied into the task, which checks by serial that the same section is still
    // current before touching it.
    const bool replace = form.FReplacePrevious;
    QueueBetweenModes([traced, serial, replace] {
      if (CurrentConstruction == nullptr || CurrentConstruction->FSerial != serial) return;
      TConstruction& s = *CurrentConstruction;
      // The step covers both the removal of the earlier trace and the addition, so one undo takes
      // back the whole transfer.
      TEditStep step(std::make_unique<TUndoAll>());
      if (replace) RemoveTracedElements(s, s.FLastTrace);
      AddTracedElements(s, traced);
      // Remembers this transfer's elements so that a later run can replace them.
      s.FLastTrace = traced.Elements;
      step.Commit();
    });
    // A kind that nothing was skipped for is absent from the map and counts as 0.
    auto skipped = [&traced](const char* kind) {
      const auto it = traced.Skipped.find(kind);
      return it == traced.Skipped.end() ? 0 : it->second;
    };
    // The placeholders are filled in order: walls, floor and seats made, then skipped texts,
    // circles, arcs and degenerate entities.
    showMessage(Parent,
                u8(edstr::TraceDone)
                    .arg(traced.Count(TTraceRole::Walls))
                    .arg(traced.Count(TTraceRole::Floor))
                    .arg(traced.Count(TTraceRole::Seats))
                    .arg(skipped("Text"))
                    .arg(skipped("Circle"))
                    .arg(skipped("Arc"))
                    .arg(skipped("Degenerate")));
  });
}

} // namespace sonvela
