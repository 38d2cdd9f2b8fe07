// The absorber solver's dialog: which material, how much of it, and what the hall then gives.
#include "app/solver_form.h"

#include "app/reverb_chart.h"
#include "app/strings.h"
#include "core/materials.h"
#include "core/room.h"
#include "core/strings.h"
#include "core/surfaces.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <set>

namespace sonvela {

namespace {

// The application's strings are UTF-8 byte strings; each one passes through here on its way to a
// Qt widget.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Uses the full name when the material has one and the short name otherwise; it feeds both the
// tool tip and the label under the tree.
QString materialTitle(const TMaterial* m)
{
  return QString::fromStdString(m->FFullName.empty() ? m->FName : m->FFullName);
}

} // namespace

// Builds the widgets, lists the project's surface entries and connects the handlers; the closing
// ApplyKind fills the tree and solves once, so the dialog opens with a result.
TSolverForm::TSolverForm(TRoom& room, QWidget* parent) : QDialog(parent), FRoom(room)
{
  setWindowTitle(u8(appstr::SolverCaption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* intro = new QLabel(u8(appstr::SolverIntro), this);
  intro->setWordWrap(true);

  SurfaceRadio = new QRadioButton(u8(appstr::KindSurfaces), this);
  PieceRadio = new QRadioButton(u8(appstr::KindPieces), this);
  // The radio is checked before its signal is connected, so the tree is not built twice during
  // construction.
  SurfaceRadio->setChecked(true);
  auto* kinds = new QHBoxLayout;
  kinds->addWidget(SurfaceRadio);
  kinds->addWidget(PieceRadio);
  kinds->addStretch(1);
  // The base's tree, as the materials window shows it; a long name reads in full below it
  // and in the item's tool tip.
  MaterialTree = new QTreeWidget(this);
  MaterialTree->setHeaderHidden(true);
  MaterialTree->setColumnCount(1);
  MaterialTree->setMinimumSize(380, 200);
  MaterialTree->setSelectionMode(QAbstractItemView::SingleSelection);
  MaterialName = new QLabel(this);
  MaterialName->setWordWrap(true);
  // Room for two lines is kept so a long name that wraps does not make the layout jump.
  MaterialName->setMinimumHeight(MaterialName->fontMetrics().lineSpacing() * 2);
  auto* material = new QVBoxLayout;
  material->addWidget(MaterialTree, 1);
  material->addWidget(MaterialName);
  MaterialCaption = new QLabel(u8(appstr::SolverMaterial), this);
  CoversCombo = new QComboBox(this);
  auto* form = new QFormLayout;
  form->addRow(u8(appstr::SolverKind), kinds);
  form->addRow(MaterialCaption, material);
  form->addRow(u8(appstr::SolverCovers), CoversCombo);

  // The result: the amount, whether it reaches the corridor, and the six bands.
  FAmountCaption = new QLabel(this);
  FAmount = new QLabel(this);
  QFont bold = FAmount->font();
  bold.setBold(true);
  FAmount->setFont(bold);
  FAmount->setMinimumWidth(120);
  FStatus = new QLabel(this);
  FStatus->setWordWrap(true);
  auto* bands = new QGridLayout;
  const char* heads[3] = {appstr::SolverColBand, appstr::SolverColTime, appstr::SolverColVerdict};
  for (int c = 0; c < 3; ++c) {
    auto* h = new QLabel(u8(heads[c]), this);
    h->setFont(bold);
    bands->addWidget(h, 0, c);
  }
  // Row b+1 holds band b; FTimes and FVerdicts use the same index as the result's arrays.
  for (int b = 0; b < 6; ++b) {
    bands->addWidget(new QLabel(u8(appstr::BandNames[b]), this), b + 1, 0);
    FTimes[b] = new QLabel(this);
    FTimes[b]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FVerdicts[b] = new QLabel(this);
    bands->addWidget(FTimes[b], b + 1, 1);
    bands->addWidget(FVerdicts[b], b + 1, 2);
  }
  bands->setColumnStretch(2, 1);
  auto* amount = new QHBoxLayout;
  amount->addWidget(FAmountCaption);
  amount->addWidget(FAmount);
  amount->addStretch(1);
  auto* resultBox = new QGroupBox(this);
  auto* rl = new QVBoxLayout(resultBox);
  rl->addLayout(amount);
  rl->addWidget(FStatus);
  rl->addLayout(bands);
  FChart = new TReverbChart(this);

  ApplyButton = new QPushButton(u8(appstr::SolverApply), this);
  auto* close = new QPushButton(u8(appstr::Close), this);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(ApplyButton);
  bottom->addWidget(close);

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addWidget(resultBox);
  left->addStretch(1);
  columns->addLayout(left);
  columns->addWidget(FChart, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(columns, 1);
  layout->addLayout(bottom);
  resize(1120, 600);

  // Surface entries the material may cover, in the project's order.
  CoversCombo->addItem(u8(appstr::SolverCoversNone));
  // Combo item 0 is the "none" entry, and each surface entry adds one item after it. For example,
  // if project entries 0 and 2 are surfaces and entry 1 is a piece, the combo lists none, 0 and 2,
  // FSurfaceEntries becomes {0, 2}, and combo index 2 maps back to entry 2.
  for (int i = 0; i < FRoom.FSurfaces->Count(); ++i) {
    const TPovPoglot* e = FRoom.FSurfaces->Items(i);
    if (!e->FIsSurface) continue;
    FSurfaceEntries.push_back(i);
    CoversCombo->addItem(QString::fromStdString(e->FName) + QStringLiteral(" (") + formatFixed(e->FAmount, 3) +
                         QStringLiteral(")"));
  }

  // Every handler runs its method through guarded, so each signal goes through the same wrapper.
  const auto solve = [this] { guarded(this, [this] { Solve(); }); };
  // Only SurfaceRadio is connected. The two radios share a parent, so checking either one toggles
  // it.
  connect(SurfaceRadio, &QRadioButton::toggled, this, [this] { guarded(this, [this] { ApplyKind(); }); });
  connect(MaterialTree, &QTreeWidget::itemSelectionChanged, this, solve);
  connect(CoversCombo, &QComboBox::currentIndexChanged, this, solve);
  connect(ApplyButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { ApplyClick(); }); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  ApplyKind();
}

TMaterial* TSolverForm::Material() const
{
  // The tree allows single selection, so front() is the only selected item. ApplyKind stores the
  // material pointer as a quintptr in UserRole.
  const QList<QTreeWidgetItem*> selected = MaterialTree->selectedItems();
  if (selected.isEmpty()) return nullptr;
  return reinterpret_cast<TMaterial*>(selected.front()->data(0, Qt::UserRole).value<quintptr>());
}

QTreeWidgetItem* TSolverForm::itemOf(const TMaterial* material) const
{
  // Walks every item, headings included, and returns the first one that carries the pointer.
  for (QTreeWidgetItemIterator it(MaterialTree); *it; ++it)
    if (reinterpret_cast<const TMaterial*>((*it)->data(0, Qt::UserRole).value<quintptr>()) == material) return *it;
  return nullptr;
}

bool TSolverForm::ChooseMaterial(const TMaterial* material)
{
  // A heading returns false and leaves the selection as it was. A material that is not in the tree
  // clears the selection and returns false. Null clears the selection and returns true.
  QTreeWidgetItem* item = material ? itemOf(material) : nullptr;
  if (item && !(item->flags() & Qt::ItemIsSelectable)) return false;
  if (!item) {
    MaterialTree->clearSelection();
    return material == nullptr;
  }
  MaterialTree->setCurrentItem(item);
  item->setSelected(true);
  MaterialTree->scrollToItem(item);
  return true;
}

TSolverChoice TSolverForm::choice() const
{
  TSolverChoice c;
  const TMaterial* m = Material();
  // With no material, Coef keeps the default that TSolverChoice gives it.
  if (m) c.Coef = m->FCoef;
  c.IsSurface = SurfaceRadio->isChecked();
  const int covers = CoversCombo->currentIndex();
  // Covers is set only for the surface kind and a real entry; combo index k maps to
  // FSurfaceEntries[k-1].
  if (c.IsSurface && covers > 0) c.Covers = FSurfaceEntries[static_cast<std::size_t>(covers - 1)];
  return c;
}

void TSolverForm::ApplyKind()
{
  const bool surface = SurfaceRadio->isChecked();
  const TMaterial* first = nullptr;
  {
    // Signals are blocked while the tree is cleared and refilled, so Solve does not run on every
    // selection change; it runs once at the end.
    const QSignalBlocker block(MaterialTree);
    MaterialTree->clear();
    if (MaterialBase) {
      TAlphaList& list = MaterialBase->ListFor(surface);
      // FHasChildren is refreshed here, before the walk below reads it.
      list.RefreshHasChildren();
      // Depth first from the category root, each material once; only materials without
      // children can be chosen: the root and the groups are headings with no values.
      std::set<const TMaterial*> placed;
      auto addNode = [&](auto&& self, TMaterial* m, QTreeWidgetItem* parent) -> void {
        // Each material is placed at most once, so parent links that lead back to an earlier
        // material do not recurse again.
        if (!placed.insert(m).second) return;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(MaterialTree);
        item->setText(0, QString::fromStdString(m->FName));
        item->setToolTip(0, materialTitle(m));
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
        // The root is always a heading, even with no children. A heading keeps only ItemIsEnabled,
        // so it can be seen but not selected.
        const bool heading = m == list.Root() || m->FHasChildren;
        if (heading) {
          item->setFlags(Qt::ItemIsEnabled);
          QFont f = item->font(0);
          f.setBold(true);
          item->setFont(0, f);
        } else if (!first) {
          first = m;
        }
        if (!m->FHasChildren) return;
        // Children are found by scanning the whole list for FParent == m, so siblings appear in
        // list order.
        for (int i = 0; i < list.Count(); ++i)
          if (list.Items(i)->FParent == m) self(self, list.Items(i), item);
      };
      // Without a root the tree stays empty, first stays null, and ChooseMaterial(nullptr) clears
      // the selection.
      if (list.Root()) addNode(addNode, list.Root(), nullptr);
      MaterialTree->expandAll();
    }
    ChooseMaterial(first);
  }
  MaterialCaption->setText(u8(surface ? appstr::SolverMaterial : appstr::SolverAbsorber));
  // The combo is enabled only for surfaces, and only when at least one entry follows "none".
  CoversCombo->setEnabled(surface && CoversCombo->count() > 1);
  FAmountCaption->setText(u8(surface ? appstr::SolverArea : appstr::SolverCount));
  Solve();
}

void TSolverForm::Solve()
{
  // The dialog resets to "unsolved" first; Apply is enabled again only by a result with a positive
  // amount.
  FSolved = false;
  ApplyButton->setEnabled(false);
  MaterialName->setText(Material() ? materialTitle(Material()) : QString());
  // With nothing chosen, the status shows the empty-base text and the bands and chart are cleared.
  if (!Material()) {
    FAmount->clear();
    FStatus->setText(u8(appstr::SolverEmptyBase));
    for (int b = 0; b < 6; ++b) FTimes[b]->clear(), FVerdicts[b]->clear();
    FChart->setData({});
    return;
  }
  FResult = solveAbsorber(FRoom, choice());
  FSolved = true;
  // Area is shown with three decimals and a piece count with none.
  FAmount->setText(formatFixed(FResult.FAmount, SurfaceRadio->isChecked() ? 3 : 0));
  // The status has three outcomes: reached, not reached with the deviation as a percentage (0.125
  // shows as 12.5), or no time.
  if (FResult.FReached)
    FStatus->setText(u8(appstr::SolverReached));
  else if (FResult.FDeviation)
    FStatus->setText(u8(appstr::SolverNotReached).arg(formatFixed(*FResult.FDeviation * 100, 1)));
  else
    FStatus->setText(u8(appstr::SolverNoTime));
  for (int b = 0; b < 6; ++b) {
    const auto& t = FResult.FReverbTime[b];
    // A band without a computed time shows a dash.
    FTimes[b]->setText(t ? formatFixed(*t, 2) : QStringLiteral("—"));
    FVerdicts[b]->setText(u8(FResult.FReverbOk[b] ? str::ReverbBandOk : str::ReverbBandBad));
    FVerdicts[b]->setStyleSheet(FResult.FReverbOk[b] ? QString() : QStringLiteral("color: #c01818"));
  }
  FChart->setData(report::reverbChartData(FResult.FReverbTime, FResult.FReverbOk, FResult.FOptimalReverbTime));
  ApplyButton->setEnabled(FResult.FAmount > 0);
}

void TSolverForm::ApplyClick()
{
  TMaterial* m = Material();
  if (!FSolved || !m) return;
  // Written as !(x > 0), this test also stops a NaN amount as well as zero or a negative one.
  if (!(FResult.FAmount > 0)) {
    showMessage(this, u8(appstr::SolverZero));
    return;
  }
  // The new entry is named by freeEntryName from the material's short name and the project's
  // entries; accept() then closes the dialog with OK.
  applySolution(FRoom, *m, choice(), FResult.FAmount, freeEntryName(*FRoom.FSurfaces, m->FName));
  accept();
}

// These accessors return the labels' text exactly as shown. Band runs from 0 to 5 and is not
// checked.
QString TSolverForm::AmountText() const { return FAmount->text(); }
QString TSolverForm::StatusText() const { return FStatus->text(); }
QString TSolverForm::TimeText(int band) const { return FTimes[band]->text(); }
QString TSolverForm::VerdictText(int band) const { return FVerdicts[band]->text(); }

} // namespace sonvela
