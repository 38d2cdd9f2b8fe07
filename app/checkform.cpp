// The check window: the input frame of the space-planning and reverberation check, its menu and tool bar.
#include "app/checkform.h"

#include "app/about.h"
#include "app/absorption.h"
#include "app/calculators.h"
#include "app/reverb_chart.h"
#include "app/strings.h"
#include "core/check_inputs.h"
#include "core/room.h"
#include "core/strings.h"
#include "report/check_report.h"
#include "ui/help.h"
#include "ui/mnemonics.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sonvela {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Asks for the whole of its contents; the window bounds it to the screen.
class TFittingScrollArea : public QScrollArea {
public:
  using QScrollArea::QScrollArea;
  // Asks for the full hint of the inner widget plus the frame on both sides. The window's layout
  // therefore wants all of the contents, and FitToScreen alone trims that size to the screen.
  QSize sizeHint() const override
  {
    const QSize inner = widget() ? widget()->sizeHint() : QSize();
    return inner + QSize(2 * frameWidth(), 2 * frameWidth());
  }
};

// Every numeric edit gets the same fixed width; the coefficient edits widen theirs afterwards.
QLineEdit* numberEdit(QWidget* parent)
{
  auto* edit = new QLineEdit(parent);
  edit->setFixedWidth(110);
  return edit;
}

QToolButton* calculatorButton(QWidget* parent)
{
  auto* b = new QToolButton(parent);
  b->setText(QStringLiteral("..."));
  b->setToolTip(u8(appstr::CalcHint));
  return b;
}

} // namespace

TFrame1::TFrame1(QWidget* parent) : QWidget(parent)
{
  auto* input = new QGroupBox(u8(appstr::InputGroup), this);
  auto* grid = new QGridLayout(input);
  // The explanatory line spans all three columns of row 0, so the fields start at row 1.
  grid->addWidget(new QLabel(u8(appstr::InputGroupLine), input), 0, 0, 1, 3);

  NameEdit = new QLineEdit(input);
  TypeCombo = new QComboBox(input);
  for (const char* type : str::HallTypes)
    TypeCombo->addItem(u8(type));
  LEdit = numberEdit(input);
  SpolEdit = numberEdit(input);
  Button8 = calculatorButton(input);
  VEdit = numberEdit(input);
  Button9 = calculatorButton(input);
  SogrEdit = numberEdit(input);
  SpecNumEdit = numberEdit(input);

  int row = 1;
  grid->addWidget(new QLabel(u8(appstr::LabelObject), input), row, 0);
  grid->addWidget(NameEdit, row++, 1, 1, 2);
  grid->addWidget(new QLabel(u8(appstr::LabelType), input), row, 0);
  grid->addWidget(TypeCombo, row++, 1, 1, 2);
  // Each numeric row is a label, an edit and an optional calculator button; Button8 belongs to the
  // floor row and Button9 to the volume row, and the other rows have none.
  const struct { const char* label; QLineEdit* edit; QToolButton* button; } numbers[] = {
      {appstr::LabelLength, LEdit, nullptr},   {appstr::LabelFloor, SpolEdit, Button8},
      {appstr::LabelVolume, VEdit, Button9},   {appstr::LabelEnclosing, SogrEdit, nullptr},
      {appstr::LabelSeats, SpecNumEdit, nullptr},
  };
  for (const auto& n : numbers) {
    grid->addWidget(new QLabel(u8(n.label), input), row, 0);
    auto* cell = new QHBoxLayout;
    cell->addWidget(n.edit);
    if (n.button)
      cell->addWidget(n.button);
    // The stretch keeps the edit and its button at the left of the cell instead of spreading them
    // out.
    cell->addStretch(1);
    grid->addLayout(cell, row++, 1, 1, 2);
  }

  auto* alphaGroup = new QGroupBox(u8(appstr::AlphaGroup), input);
  auto* alphaGrid = new QGridLayout(alphaGroup);
  // The six band edits fill two rows of three: row i / 3 and column i % 3. For example, i = 4 goes
  // to row 1, column 1.
  for (int i = 0; i < 6; ++i) {
    AEdits[i] = numberEdit(alphaGroup);
    // Wide enough for a coefficient in its shortest exact form, as an opened project holds it.
    AEdits[i]->setFixedWidth(150);
    auto* cell = new QVBoxLayout;
    cell->setSpacing(2);
    cell->addWidget(new QLabel(u8(appstr::BandLabels[i]), alphaGroup));
    cell->addWidget(AEdits[i]);
    alphaGrid->addLayout(cell, i / 3, i % 3);
  }
  BtnCalcCoef = new QPushButton(u8(appstr::BtnCalcCoef), alphaGroup);
  // The coefficient button spans both band rows in column 3, and column 4 takes any spare width so
  // the edits keep their size.
  alphaGrid->addWidget(BtnCalcCoef, 0, 3, 2, 1, Qt::AlignVCenter);
  alphaGrid->setColumnStretch(4, 1);
  grid->addWidget(alphaGroup, row++, 0, 1, 3);
  grid->setColumnStretch(2, 1);

  BtnCalc = new QPushButton(u8(appstr::RunCheck), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(input);
  layout->addWidget(BtnCalc, 0, Qt::AlignLeft);

  // Fixes the tab order explicitly. The coefficient button is created after the band edits but
  // comes before them here, and the run button comes last.
  QWidget* order[] = {NameEdit, TypeCombo, LEdit, SpolEdit, Button8, VEdit, Button9, SogrEdit, SpecNumEdit,
                      BtnCalcCoef, AEdits[0], AEdits[1], AEdits[2], AEdits[3], AEdits[4], AEdits[5], BtnCalc};
  for (std::size_t i = 1; i < std::size(order); ++i)
    setTabOrder(order[i - 1], order[i]);

  // Every edit and the type combo report through FieldChanged. Programmatic changes (FillFields,
  // ShowCoefficients, the calculators) therefore also mark the project unsaved and emit Changed.
  for (QLineEdit* e : {NameEdit, LEdit, SpolEdit, VEdit, SogrEdit, SpecNumEdit})
    connect(e, &QLineEdit::textChanged, this, &TFrame1::FieldChanged);
  for (QLineEdit* e : AEdits)
    connect(e, &QLineEdit::textChanged, this, &TFrame1::FieldChanged);
  connect(TypeCombo, &QComboBox::currentIndexChanged, this, &TFrame1::FieldChanged);
}

void TFrame1::FieldChanged()
{
  // FRoom can still be null while the frame is being filled or set up, so only the signal goes out
  // then.
  if (FRoom)
    FRoom->FSaved = false;
  emit Changed();
}

QStringList TFrame1::FieldTexts() const
{
  // The result holds 13 entries in a fixed order: name, type index, length, floor, volume,
  // enclosing area, seats and the six coefficients. FollowFields compares the whole list.
  QStringList texts{NameEdit->text(), QString::number(TypeCombo->currentIndex())};
  for (const QLineEdit* e : {LEdit, SpolEdit, VEdit, SogrEdit, SpecNumEdit})
    texts << e->text();
  for (const QLineEdit* e : AEdits)
    texts << e->text();
  return texts;
}

void TFrame1::FillFields()
{
  NameEdit->setText(QString::fromStdString(FRoom->FName));
  // A stored type beyond the known types leaves the combo with no selection (index -1) instead of
  // failing.
  TypeCombo->setCurrentIndex(FRoom->FHallType < HallTypeCount ? FRoom->FHallType : -1);
  LEdit->setText(formatShortest(FRoom->FLength));
  VEdit->setText(formatShortest(FRoom->FVolume));
  SpolEdit->setText(formatShortest(FRoom->FFloorArea));
  SogrEdit->setText(formatShortest(FRoom->FEnclosingArea));
  for (int i = 0; i < 6; ++i)
    AEdits[i]->setText(formatShortest(FRoom->FAlpha[i]));
  // The seat count is a whole number, so it is shown as an integer, not in shortest floating form.
  SpecNumEdit->setText(QString::number(FRoom->FSeats));
  // Long numbers show their beginning.
  for (QLineEdit* e : {LEdit, VEdit, SpolEdit, SogrEdit, AEdits[0], AEdits[1], AEdits[2], AEdits[3], AEdits[4], AEdits[5]})
    e->setCursorPosition(0);
}

void TFrame1::ReadFields()
{
  TRoom& r = *FRoom;
  r.FName = NameEdit->text().toStdString();
  // When the combo has no selection, the project keeps the type it already had.
  if (TypeCombo->currentIndex() >= 0)
    r.FHallType = static_cast<std::uint8_t>(TypeCombo->currentIndex());
  using namespace CheckInputBounds;
  // Each value is read and stored in turn. If a later field is refused, the earlier fields are
  // already written into the room.
  r.FLength = ReadFloat(LEdit->text(), str::LabelLength, LengthMin, LengthMax, this);
  r.FVolume = ReadFloat(VEdit->text(), str::LabelVolume, VolumeMin, VolumeMax, this);
  r.FFloorArea = ReadFloat(SpolEdit->text(), str::LabelFloorArea, AreaMin, AreaMax, this);
  r.FEnclosingArea = ReadFloat(SogrEdit->text(), str::LabelEnclosingArea, AreaMin, AreaMax, this);
  for (int i = 0; i < 6; ++i)
    r.FAlpha[i] = ReadFloat(AEdits[i]->text(), str::LabelAlpha[i], AlphaMin, AlphaMax, this);
  r.FSeats = ReadInteger(SpecNumEdit->text(), str::LabelSeats, SeatsMin, SeatsMax, this);
}

void TFrame1::ShowCoefficients()
{
  // Each band coefficient is rewritten with a fixed number of decimals, and each setText counts as
  // a change of field.
  for (int i = 0; i < 6; ++i)
    AEdits[i]->setText(formatFixed(FRoom->FAlpha[i], ShownAverageDecimals));
}

namespace {
// Stays null until main calls SetReportModule, and is cleared again before the module goes.
report::TReportModule* gReportModule = nullptr;
}

void SetReportModule(report::TReportModule* module)
{
  gReportModule = module;
}

TCheckReportRunner& checkReportRunner()
{
  // A single function object shared by all callers; it is returned by reference so it can be
  // replaced. Without a module the default only shows a message. Otherwise it points the module at
  // this room and then runs the report.
  static TCheckReportRunner runner = [](QWidget* parent, TRoom& room) {
    if (!gReportModule) {
      showMessage(parent, u8(appstr::ReportNotReady));
      return;
    }
    gReportModule->FRoom = &room;
    gReportModule->RunCheckReport(parent);
  };
  return runner;
}

TGabaritCalcForm::TGabaritCalcForm(TRoom& room, std::function<bool()> saveProject, QWidget* parent)
  : QDialog(parent), FSaveProject(std::move(saveProject))
{
  setWindowTitle(u8(appstr::CheckCaption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* saveAction = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), u8(appstr::MenuSave), this);
  saveAction->setToolTip(u8(appstr::HintSave));
  saveAction->setShortcut(QKeySequence::Save);
  connect(saveAction, &QAction::triggered, this, [this] { guarded(this, [this] { SaveClick(); }); });
  auto* contentsAction = new QAction(style()->standardIcon(QStyle::SP_MessageBoxQuestion), u8(appstr::MenuContents), this);
  contentsAction->setToolTip(u8(appstr::HintHelp));
  contentsAction->setShortcut(Qt::Key_F1);
  connect(contentsAction, &QAction::triggered, this, [] { ShowHelpTopic(); });

  auto* menu = new QMenuBar(this);
  QMenu* file = menu->addMenu(u8(appstr::MenuFile));
  file->addAction(saveAction);
  file->addSeparator();
  // Exit closes the dialog the same way the Close button does.
  file->addAction(u8(appstr::MenuExit), this, &QDialog::reject);
  QMenu* help = menu->addMenu(u8(appstr::MenuHelp));
  help->addAction(contentsAction);
  help->addAction(u8(appstr::MenuSnip), this, [this] { OpenSnip(this); });
  help->addAction(u8(appstr::MenuSp), this, [this] { OpenSp(this); });
  help->addAction(u8(appstr::MenuGuide), this, [this] { ShowGuide(this); });
  help->addSeparator();
  help->addAction(u8(appstr::MenuAbout), this, [this] {
    TAboutForm about(this);
    runModal(about);
  });
  AddMnemonics(menu);

  auto* tools = new QToolBar(this);
  tools->setIconSize(QSize(20, 20));
  tools->addAction(saveAction);
  tools->addSeparator();
  tools->addAction(contentsAction);
  // The tool buttons show their hints, not the menu texts.
  for (QAction* a : {saveAction, contentsAction})
    tools->widgetForAction(a)->setToolTip(a->toolTip());

  // FRoom is set as soon as the frame exists, before OpenCheckWindow calls FillFields.
  FFrame = new TFrame1(this);
  FFrame->FRoom = &room;
  auto* close = new QPushButton(u8(appstr::Close), this);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  FChart = new TReverbChart(this);
  // The chart stays hidden until the first calculation shows it.
  FChart->hide();

  // The chart stands beside the fields, and the two scroll together when the screen is
  // smaller than they are: "Закрыть" always stays on the screen.
  auto* body = new QWidget;
  auto* columns = new QHBoxLayout(body);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->addWidget(FFrame, 0, Qt::AlignTop);
  columns->addWidget(FChart, 1);
  auto* scroll = new TFittingScrollArea(this);
  scroll->setWidget(body);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menu);
  layout->addWidget(tools);
  layout->addWidget(scroll, 1);
  layout->addWidget(close, 0, Qt::AlignRight);
  // Connected before any calculation: FollowFields does nothing while FCalculatedFrom is empty, so
  // filling the fields leaves the chart untouched.
  connect(FFrame, &TFrame1::Changed, this, &TGabaritCalcForm::FollowFields);
  FitToScreen();

  connect(FFrame->BtnCalc, &QPushButton::clicked, this, [this] { guarded(this, [this] { BtnCalcClick(); }); });
  connect(FFrame->BtnCalcCoef, &QPushButton::clicked, this, [this] { guarded(this, [this] { BtnCalcCoefClick(); }); });
  connect(FFrame->Button8, &QToolButton::clicked, this, [this] { guarded(this, [this] { Button8Click(); }); });
  connect(FFrame->Button9, &QToolButton::clicked, this, [this] { guarded(this, [this] { Button9Click(); }); });
}

void TGabaritCalcForm::BtnCalcClick()
{
  // A refused field throws inside ReadFields, which leaves the previous chart and its snapshot of
  // the fields as they were.
  FFrame->FRoom->FSaved = false;
  FFrame->ReadFields();
  FFrame->FRoom->Calculate();
  // The chart first, so that it stands beside the report's preview.
  FCalculated = report::reverbChartData(*FFrame->FRoom);
  // The snapshot is taken after ReadFields, which does not alter the edits, so it matches exactly
  // what the calculation used.
  FCalculatedFrom = FFrame->FieldTexts();
  FChart->setData(FCalculated);
  if (!FChart->isVisible()) {
    FChart->show();
    // The window is resized only the first time the chart appears, because only then do the
    // contents grow.
    FitToScreen();
  }
  checkReportRunner()(this, *FFrame->FRoom);
}

void TGabaritCalcForm::FollowFields()
{
  // An empty snapshot means nothing has been calculated yet, so there is no chart to keep or
  // clear.
  if (FCalculatedFrom.isEmpty()) return;
  // If the user edits a field and then types the old text back, the lists match again and the last
  // result is shown again without a new calculation.
  if (FFrame->FieldTexts() == FCalculatedFrom) {
    FChart->setData(FCalculated);
    return;
  }
  report::TReverbChartData stale;
  stale.Note = u8(appstr::ChartStale);
  FChart->setData(stale);
}

void TGabaritCalcForm::FitToScreen()
{
  // A chart just shown is in no layout's hint until the layouts are worked out again.
  if (QLayout* columns = FChart->parentWidget()->layout()) {
    columns->invalidate();
    columns->activate();
  }
  // The window's layout keeps the scroll area's last hint until told it changed.
  if (auto* scroll = findChild<QScrollArea*>()) scroll->updateGeometry();
  layout()->invalidate();
  layout()->activate();
  QSize wanted = sizeHint();
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (s) {
    // The window's frame takes some of the free area too.
    const QSize free = s->availableGeometry().size() - QSize(16, 48);
    // Cut short one way, the scroll bar that appears takes room the other way.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // For example, a wanted size of 900×1200 on a free area of 1904×1000 is too tall, so its width
    // grows by the bar (for example 17 to 917). The bound then gives 917×1000.
    if (wanted.height() > free.height()) wanted.rwidth() += bar;
    if (wanted.width() > free.width()) wanted.rheight() += bar;
    wanted = wanted.boundedTo(free);
  }
  resize(wanted);
  // Grown where it stands, it may reach past the screen's edge: back onto the screen.
  if (isVisible() && s) {
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    // Each shift moves the frame by the smallest amount that puts it back on the screen. For
    // example, with the area spanning 0..1919 and the frame spanning 1000..1950, dx = max(-1000,
    // min(0, -31)) = -31.
    const int dx = std::max(area.left() - frame.left(), std::min(0, area.right() - frame.right()));
    const int dy = std::max(area.top() - frame.top(), std::min(0, area.bottom() - frame.bottom()));
    if (dx != 0 || dy != 0) move(pos() + QPoint(dx, dy));
  }
}

void TGabaritCalcForm::SaveClick()
{
  // The edits are copied into the project first, so the save writes what is on screen. A refused
  // value stops the save before it starts. The result of the save callback is not used.
  FFrame->ReadFields();
  if (FSaveProject)
    FSaveProject();
}

void TGabaritCalcForm::BtnCalcCoefClick()
{
  // The absorption window starts from the current edits, and a refused field keeps it from
  // opening.
  FFrame->ReadFields();
  // The coefficients are shown again however the absorption window ends.
  try {
    TForm2 form(*FFrame->FRoom, this);
    form.Execute();
  } catch (...) {
    // The coefficients are shown again even when the absorption window ends by an exception, and
    // the exception is then passed on unchanged.
    FFrame->ShowCoefficients();
    throw;
  }
  FFrame->ShowCoefficients();
}

void TGabaritCalcForm::Button8Click()
{
  // The calculated area goes into the floor edit with six decimals, which counts as a change of
  // field.
  FFrame->SpolEdit->setText(formatFixed(CalcFloorArea(this), 6));
}

void TGabaritCalcForm::Button9Click()
{
  FFrame->VEdit->setText(formatFixed(CalcVolume(this), 6));
}

void OpenCheckWindow(TRoom& room, const std::function<bool()>& saveProject, QWidget* parent)
{
  // The dialog lives on the stack for the whole modal run. FillFields comes after construction
  // because the constructor is what sets the frame's FRoom.
  TGabaritCalcForm form(room, saveProject, parent);
  form.Frame()->FillFields();
  runModal(form);
}

} // namespace sonvela
