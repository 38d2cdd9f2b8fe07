// The materials base window: one category of the base as a tree; add, delete, edit and choose materials.
#include "app/alphabase.h"

#include "app/startup.h"
#include "app/strings.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/surfaces.h"
#include "ui/help.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sonvela {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

constexpr double MaxCoef = 0.9999;
constexpr double MinAmount = 1;
constexpr double MaxAmount = 300000;
// The largest value the coefficient mask (one digit before the separator) can show.
constexpr double MaskLimit = 9.9995;

TMaterial* materialOf(const QTreeWidgetItem* item)
{
  return item ? reinterpret_cast<TMaterial*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

} // namespace

TAlphaBaseForm::TAlphaBaseForm(TMaterialBase& base, TPovPoglot& entry, QWidget* parent)
  : QDialog(parent), FBase(base), FEntry(entry)
{
  setWindowTitle(u8(appstr::BaseCaption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* kind = new QGroupBox(this);
  FPieceRadio = new QRadioButton(u8(appstr::KindPieces), kind);
  FSurfaceRadio = new QRadioButton(u8(appstr::KindSurfaces), kind);
  FSurfaceRadio->setChecked(true);
  auto* kl = new QHBoxLayout(kind);
  kl->addWidget(FPieceRadio);
  kl->addWidget(FSurfaceRadio);
  kl->addStretch(1);

  FTree = new QTreeWidget(this);
  FTree->setHeaderHidden(true);
  FTree->setMinimumSize(300, 320);
  // The selection stays visible when the tree loses the focus.
  QPalette pal = FTree->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  FTree->setPalette(pal);
  FTree->installEventFilter(this);

  FFullMaterEdit = new QLineEdit(this);
  FFastNameCheck = new QCheckBox(u8(appstr::NoQuickName), this);

  FCoefGroup = new QGroupBox(this);
  auto* cg = new QGridLayout(FCoefGroup);
  for (int i = 0; i < 6; ++i) {
    FCoefEdits[i] = new QLineEdit(FCoefGroup);
    FCoefEdits[i]->setInputMask(AppPaths().CoefMask);
    FCoefEdits[i]->setFixedWidth(70);
    cg->addWidget(new QLabel(u8(appstr::BandLabels[i]), FCoefGroup), i % 3, (i / 3) * 2);
    cg->addWidget(FCoefEdits[i], i % 3, (i / 3) * 2 + 1);
  }
  cg->setColumnStretch(4, 1);

  FAmountLabel = new QLabel(this);
  FSEdit = new QLineEdit(this);
  FSEdit->setFixedWidth(110);

  auto* add = new QPushButton(u8(appstr::Add), this);
  auto* del = new QPushButton(u8(appstr::Delete), this);
  auto* help = new QPushButton(u8(appstr::Help), this);
  help->setShortcut(Qt::Key_F1);
  auto* choose = new QPushButton(u8(appstr::Choose), this);
  choose->setDefault(true);

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(u8(appstr::FullName), this));
  right->addWidget(FFullMaterEdit);
  right->addWidget(FFastNameCheck);
  right->addWidget(FCoefGroup);
  auto* amount = new QHBoxLayout;
  amount->addWidget(FAmountLabel);
  amount->addWidget(FSEdit);
  amount->addStretch(1);
  right->addLayout(amount);
  right->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(del);
  buttons->addStretch(1);
  buttons->addWidget(help);
  buttons->addWidget(choose);
  right->addLayout(buttons);

  auto* body = new QHBoxLayout;
  body->addWidget(FTree, 1);
  body->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(kind);
  layout->addLayout(body, 1);

  connect(FPieceRadio, &QRadioButton::clicked, this, [this] { SetKind(0); });
  connect(FSurfaceRadio, &QRadioButton::clicked, this, [this] { SetKind(1); });
  // A node chosen with the mouse or the keys; the tree's own changes while it is rebuilt
  // or put back are not choices.
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this] {
    if (!FRebuilding)
      TreeClick();
  });
  connect(add, &QPushButton::clicked, this, [this] { guarded(this, [this] { AddClick(); }); });
  connect(del, &QPushButton::clicked, this, [this] { guarded(this, [this] { DeleteClick(); }); });
  connect(help, &QPushButton::clicked, this, &TAlphaBaseForm::HelpClick);
  connect(choose, &QPushButton::clicked, this, [this] { ChooseClick(); });

  ApplyKind();
}

void TAlphaBaseForm::PrepareEditEntry()
{
  // The entry's own amount, not a fixed one: "Выбрать" stores the field as the entry's
  // area or count, so any other preset would silently replace what the user entered.
  // (An entry that never got an amount keeps the preset 1.)
  if (FEntry.FAmount > 0) {
    FAmount = FEntry.FAmount;
    FSEdit->setText(formatShortest(FAmount));
  }
  FSelected = FEntry.Material();
  if (!FSelected)
    return;
  FMaterialToSelect = FSelected;
  // Setting the kind here stores nothing into the material.
  (FEntry.FIsSurface ? FSurfaceRadio : FPieceRadio)->setChecked(true);
  ApplyKind();
  ShowMaterial();
}

void TAlphaBaseForm::SetKind(int index)
{
  const bool piece = index == 0;
  if (piece != FPieceMode && FSelected) {
    try {
      StoreEdits();
    } catch (...) {
      // The selected material's edits were refused: the category stays.
      (FPieceMode ? FPieceRadio : FSurfaceRadio)->setChecked(true);
      reportException(this, std::current_exception());
      return;
    }
  }
  (piece ? FPieceRadio : FSurfaceRadio)->setChecked(true);
  if (piece != FPieceMode)
    guarded(this, [this] { ApplyKind(); });
}

void TAlphaBaseForm::ApplyKind()
{
  FPieceMode = FPieceRadio->isChecked();
  if (FPieceMode) {
    FCoefGroup->setTitle(u8(appstr::PieceGroup));
    FAmountLabel->setText(u8(appstr::PieceAmountLabel));
    FRoot = FBase.FPieceAbsorbers.Root();
  } else {
    FCoefGroup->setTitle(u8(appstr::SurfaceValues));
    FAmountLabel->setText(u8(appstr::SurfaceAmountLabel));
    FRoot = FBase.FSurfaceMaterials.Root();
  }
  // Shown exactly in both kinds: rounding a preset area would change it on "Выбрать".
  FSEdit->setText(formatShortest(FAmount));
  RebuildTree();
}

void TAlphaBaseForm::RebuildTree()
{
  FRebuilding = true;
  for (int i = 0; i < 6; ++i)
    SetCoefText(i, 0);
  TAlphaList& list = *FRoot->FOwner;
  list.RefreshHasChildren();
  ClearTree();

  // The children of every item, in list order, from one pass over the links: a base of a
  // hundred thousand items under one parent, or a chain as deep, is laid out in linear time
  // and without recursion.
  const int count = list.Count();
  std::unordered_map<const TMaterial*, int> position;
  position.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    position.emplace(list.Items(i), i);
  std::vector<int> firstChild(static_cast<std::size_t>(count), -1), nextSibling(static_cast<std::size_t>(count), -1);
  for (int i = count - 1; i >= 0; --i) {
    const TMaterial* parent = list.Items(i)->FParent;
    const auto it = parent ? position.find(parent) : position.end();
    if (it == position.end())
      continue;
    nextSibling[static_cast<std::size_t>(i)] = firstChild[static_cast<std::size_t>(it->second)];
    firstChild[static_cast<std::size_t>(it->second)] = i;
  }

  // The nodes are made outside the tree, each parent given its children before they have
  // children of their own (so that the toolkit never walks a subtree per insertion), and
  // the whole goes into the tree at once. A material appears once, whatever its links say.
  QTreeWidgetItem* toSelect = nullptr;
  std::vector<bool> placed(static_cast<std::size_t>(count), false);
  auto makeNode = [&](int index) {
    TMaterial* m = list.Items(index);
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(m->FName)});
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
    if (m == FMaterialToSelect)
      toSelect = item;
    placed[static_cast<std::size_t>(index)] = true;
    return item;
  };
  const auto rootAt = position.find(FRoot);
  SONVELA_ASSERT(rootAt != position.end());
  QTreeWidgetItem* top = makeNode(rootAt->second);
  std::vector<std::pair<int, QTreeWidgetItem*>> pending{{rootAt->second, top}};
  QList<QTreeWidgetItem*> children;
  while (!pending.empty()) {
    const auto [index, item] = pending.back();
    pending.pop_back();
    if (!list.Items(index)->FHasChildren)
      continue;
    children.clear();
    for (int c = firstChild[static_cast<std::size_t>(index)]; c != -1; c = nextSibling[static_cast<std::size_t>(c)]) {
      if (placed[static_cast<std::size_t>(c)])
        continue;
      children.append(makeNode(c));
      pending.emplace_back(c, children.back());
    }
    item->addChildren(children);
  }
  FTree->addTopLevelItem(top);
  top->setExpanded(true);
  if (toSelect)
    MakeCurrent(toSelect, true);
  // The edits always belong to the material the buttons act on: one outside the category
  // now shown is no longer selected, so that the cleared edits are never stored into it.
  if (FSelected && !ItemOf(FSelected))
    FSelected = nullptr;
  if (FSelected)
    ShowMaterial();
  FRebuilding = false;
}

void TAlphaBaseForm::MakeCurrent(QTreeWidgetItem* item, bool expand)
{
  // The view lays out its expanded nodes by a nested call per level: a node deeper than this
  // is made current without opening the chain above it, which would overflow the stack.
  int depth = 0;
  for (QTreeWidgetItem* p = item->parent(); p && depth <= MaxShownDepth; p = p->parent())
    ++depth;
  if (depth > MaxShownDepth) {
    const bool autoScroll = FTree->hasAutoScroll();
    FTree->setAutoScroll(false);
    FTree->setCurrentItem(item);
    FTree->setAutoScroll(autoScroll);
    return;
  }
  FTree->setCurrentItem(item);
  if (expand)
    item->setExpanded(true);
  FTree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

bool TAlphaBaseForm::eventFilter(QObject* watched, QEvent* event)
{
  // "*" opens every level below the current node at once: not in a tree that may be
  // tens of thousands of levels deep.
  if (watched == FTree && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Asterisk)
    return true;
  return QDialog::eventFilter(watched, event);
}

void TAlphaBaseForm::ClearTree()
{
  // The toolkit frees a node's children from inside the node's own destructor, one nested
  // call per level, and a node taken out walks its whole subtree: a chain of tens of
  // thousands of levels would overflow the stack or take quadratic time. The nodes leave
  // the tree at once instead and are freed from the leaves up, each parent giving up its
  // children only once they have none of their own.
  // Collapsed first: the view keeps a tracked index for every expanded node, and taking the
  // nodes out would check each of them against the whole chain above it.
  const QSignalBlocker block(FTree);
  FTree->collapseAll();
  const QList<QTreeWidgetItem*> tops = FTree->invisibleRootItem()->takeChildren();
  std::vector<QTreeWidgetItem*> order(tops.begin(), tops.end());
  for (std::size_t i = 0; i < order.size(); ++i)
    for (int c = 0; c < order[i]->childCount(); ++c)
      order.push_back(order[i]->child(c));
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    for (QTreeWidgetItem* child : (*it)->takeChildren())
      delete child;
  for (QTreeWidgetItem* top : tops)
    delete top;
}

TAlphaBaseForm::~TAlphaBaseForm()
{
  ClearTree();
}

QTreeWidgetItem* TAlphaBaseForm::ItemOf(const TMaterial* material) const
{
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if (materialOf(*it) == material)
      return *it;
  return nullptr;
}

void TAlphaBaseForm::TreeClick()
{
  guarded(this, [this] {
    TMaterial* clicked = materialOf(FTree->currentItem());
    try {
      if (FSelected && clicked != FSelected)
        StoreEdits();
    } catch (...) {
      // The edits of the selected material were refused: it stays selected, with the
      // text the user is to correct.
      if (QTreeWidgetItem* item = ItemOf(FSelected)) {
        const QSignalBlocker block(FTree);
        FTree->setCurrentItem(item);
      }
      throw;
    }
    FSelected = clicked;
    if (FSelected)
      ShowMaterial();
  });
}

void TAlphaBaseForm::SelectMaterial(TMaterial* material)
{
  if (QTreeWidgetItem* item = ItemOf(material))
    MakeCurrent(item, false);
}

void TAlphaBaseForm::SetCoefText(int band, double value)
{
  QLineEdit* edit = FCoefEdits[band];
  // A value the mask cannot hold (negative, or ten and more) is shown without the mask,
  // so that it is neither cut nor changed when the edits are stored.
  const bool fits = value >= 0 && value < MaskLimit;
  if (fits != !edit->inputMask().isEmpty())
    edit->setInputMask(fits ? AppPaths().CoefMask : QString());
  edit->setText(formatFixed(value, 3));
}

QString TAlphaBaseForm::CoefText(int band) const
{
  QString text = FCoefEdits[band]->text();
  text.remove(QLatin1Char('_'));
  text = text.trimmed();
  // "0," as the mask leaves a whole number.
  if (text.endsWith(QLatin1Char(decimalSeparator())))
    text.chop(1);
  return text;
}

void TAlphaBaseForm::ShowMaterial()
{
  if (!FSelected)
    return;
  for (int i = 0; i < 6; ++i)
    SetCoefText(i, FSelected->FCoef[i]);
  FFastNameCheck->setChecked(!FSelected->FInQuickName);
  FFullMaterEdit->setText(QString::fromStdString(FSelected->FFullName));
}

void TAlphaBaseForm::StoreEdits()
{
  if (!FSelected)
    return;
  for (int i = 0; i < 6; ++i)
    FSelected->FCoef[i] = ReadFloatSoft(CoefText(i), appstr::BandLabels[i], 0, MaxCoef, this);
  FSelected->FFullName = FFullMaterEdit->text().toStdString();
  FSelected->FInQuickName = !FFastNameCheck->isChecked();
}

void TAlphaBaseForm::AddClick()
{
  StoreEdits();
  if (!FSelected)
    return;
  QString name;
  const bool ok = FPieceMode ? inputQuery(this, u8(appstr::NewPieceCaption), u8(appstr::NewPiecePrompt), name)
                             : inputQuery(this, u8(appstr::NewMaterialCaption), u8(appstr::NewMaterialPrompt), name);
  if (!ok || name.isEmpty())
    return;
  auto material = std::make_unique<TMaterial>();
  material->FName = name.toStdString();
  material->FParent = FSelected;
  material->ComposeFullName();
  TMaterial* added = FSelected->FOwner->AddMaterial(std::move(material));
  FMaterialToSelect = added;
  FSelected = added;
  RebuildTree();
}

void TAlphaBaseForm::DeleteClick()
{
  if (!FSelected || FSelected == FRoot)
    return;
  const QString question =
      u8(appstr::DeletePrefix) + QString::fromStdString(FSelected->FName) + u8(appstr::DeleteSuffix);
  if (askQuestion(this, question, false) != TAnswer::Yes)
    return;
  TAlphaList& list = *FSelected->FOwner;
  list.RefreshHasChildren();
  // A material with children stays where it is.
  if (!FSelected->FHasChildren) {
    TMaterial* parent = FSelected->FParent;
    if (FMaterialToSelect == FSelected)
      FMaterialToSelect = nullptr;
    if (list.Delete(FSelected)) {
      FSelected = parent;
      FMaterialToSelect = parent;
    }
  }
  if (FSelected)
    FMaterialToSelect = FSelected;
  RebuildTree();
  if (QTreeWidgetItem* item = FTree->currentItem())
    FSelected = materialOf(item);
  ShowMaterial();
}

void TAlphaBaseForm::ChooseClick()
{
  // The window closes however the choice ends.
  guarded(this, [this] {
    if (!FSelected)
      return;
    FStoredOnChoose = true;
    StoreEdits();
    FEntry.FCoef = FSelected->FCoef;
    FEntry.LinkMaterial(FSelected);
    FEntry.FMaterialId = FSelected->FId;
    FEntry.FIsSurface = !FPieceMode;
    FEntry.FMaterialName = FSelected->FName;
    FEntry.FMaterialFullName = FSelected->FFullName;
    FEntry.FAmount = ReadFloatSoft(FSEdit->text(), FPieceMode ? appstr::PieceAmountMsg : appstr::SurfaceAmountLabel,
                                   MinAmount, MaxAmount, this);
  });
  accept();
}

void TAlphaBaseForm::HelpClick()
{
  ShowHelpTopic(QStringLiteral("HotHelpBaseEditor"));
}

void TAlphaBaseForm::done(int result)
{
  // Closing in any way keeps what was typed for the selected material.
  if (!FStoredOnChoose)
    guarded(this, [this] { StoreEdits(); });
  FStoredOnChoose = false;
  QDialog::done(result);
}

void TAlphaBaseForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Laid out only now: the chosen material can be brought into view.
  if (QTreeWidgetItem* item = FTree->currentItem()) {
    const QSignalBlocker block(FTree);
    MakeCurrent(item, false);
  }
}

QString TAlphaBaseForm::GroupCaption() const { return FCoefGroup->title(); }
QString TAlphaBaseForm::AmountCaption() const { return FAmountLabel->text(); }

void ChooseMaterial(TPovPoglot& entry, QWidget* parent)
{
  TAlphaBaseForm form(*MaterialBase, entry, parent);
  runModal(form);
}

void EditEntryMaterial(TPovPoglot& entry, QWidget* parent)
{
  TAlphaBaseForm form(*MaterialBase, entry, parent);
  form.PrepareEditEntry();
  runModal(form);
}

} // namespace sonvela
