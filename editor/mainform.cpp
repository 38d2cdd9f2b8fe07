// The editor window: its layout, actions and menus, and how its events reach the contexts.
#include "editor/mainform.h"


#include "core/numeric.h"
#include "editor/exchange_commands.h"
#include "editor/seat_choice.h"
#include "core/room.h"
#include "editor/icons.h"
#include "editor/live_option.h"
#include "editor/region_form.h"
#include "editor/sound_form.h"
#include "editor/substrate_form.h"
#include "editor/tilt_form.h"
#include "editor/value_form.h"
#include "report/geometry_report.h"
#include "editor/strings.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/pointing.h"
#include "editor/tools/strings.h"
#include "editor/tools/live_tools.h"
#include "editor/tools/result_tools.h"
#include "editor/tools/tilt_tool.h"
#include "graphic/result_causes.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "ui/help.h"
#include "ui/mnemonics.h"
#include "ui/uihooks.h"
#include "view/qt_pump.h"
#include "view/section_view.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace sonvela {

namespace {

QString u8(const char* s)
{
  return QString::fromUtf8(s);
}
QString u8(const std::string& s)
{
  return QString::fromStdString(s);
}

constexpr int ToolsPanelHeight = 33;
constexpr int Panel1Width = 137;
constexpr int StatusPanelWidth = 65;
constexpr int PromptPanelWidth = 400;

std::size_t idx(TAction A)
{
  return static_cast<std::size_t>(A);
}
std::size_t idx(TToolBar B)
{
  return static_cast<std::size_t>(B);
}

// Which bar each tool button sits on, in order; AcBase, the underlay button, is added apart.
const std::vector<std::pair<TToolBar, std::vector<TAction>>>& barLayout()
{
  static const std::vector<std::pair<TToolBar, std::vector<TAction>>> layout = {
      {TToolBar::RezimBar, {TAction::AcSave}},
      {TToolBar::EditComplexBar,
       {TAction::AcUndo, TAction::AcRedo, TAction::AcRegionSize, TAction::AcNone, TAction::AcEditConst,
        TAction::AcEditSize, TAction::AcCalc, TAction::AcNone, TAction::AcLiveReflections}},
      {TToolBar::EditConstBar,
       {TAction::AcInputSound, TAction::AcInputPolyline, TAction::AcInputPoglot, TAction::AcInputSpectatorLine,
        TAction::AcDelElem, TAction::AcNewNode, TAction::AcMoveNode, TAction::AcRemoveNode, TAction::AcNone,
        TAction::AcSelect, TAction::AcMoveSelection, TAction::AcCopySelection, TAction::AcMirrorSelection}},
      {TToolBar::EditSizeBar,
       {TAction::AcInputLinearSize, TAction::AcDelSize, TAction::AcDragSize, TAction::AcValueSize}},
      {TToolBar::EditFieldBar,
       {TAction::AcInputMarker, TAction::AcDelMarker, TAction::AcDelAllMarker, TAction::AcPrintField,
        TAction::AcTiltReflector}},
  };
  return layout;
}

} // namespace

std::uint16_t virtualKey(int QtKey)
{
  if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
    return static_cast<std::uint16_t>(QtKey);
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) return static_cast<std::uint16_t>(0x70 + (QtKey - Qt::Key_F1));
  switch (QtKey) {
  case Qt::Key_Backspace: return 0x08;
  case Qt::Key_Tab: return 0x09;
  case Qt::Key_Return:
  case Qt::Key_Enter: return 0x0D;
  case Qt::Key_Shift: return 0x10;
  case Qt::Key_Control: return 0x11;
  case Qt::Key_Alt: return 0x12;
  case Qt::Key_Escape: return 0x1B;
  case Qt::Key_Space: return 0x20;
  case Qt::Key_PageUp: return 0x21;
  case Qt::Key_PageDown: return 0x22;
  case Qt::Key_End: return 0x23;
  case Qt::Key_Home: return 0x24;
  case Qt::Key_Left: return 0x25;
  case Qt::Key_Up: return 0x26;
  case Qt::Key_Right: return 0x27;
  case Qt::Key_Down: return 0x28;
  case Qt::Key_Insert: return 0x2D;
  case Qt::Key_Delete: return 0x2E;
  case Qt::Key_Plus: return 0xBB;
  case Qt::Key_Minus: return 0xBD;
  // Punctuation has codes of its own: Qt's codes for it are those of navigation keys (a point
  // would be Delete, '(' the down arrow). What it types comes with EventText.
  case Qt::Key_Period: return 0xBE;
  case Qt::Key_Comma: return 0xBC;
  case Qt::Key_Semicolon:
  case Qt::Key_Colon: return 0xBA;
  case Qt::Key_Slash:
  case Qt::Key_Question: return 0xBF;
  default:
    if ((QtKey > 0x20 && QtKey < 0x30) || (QtKey >= 0x3A && QtKey <= 0x40) || (QtKey >= 0x5B && QtKey <= 0x60) ||
        (QtKey >= 0x7B && QtKey <= 0xFF))
      return 0;
    return static_cast<std::uint16_t>(QtKey & 0xFFFF);
  }
}

TMainForm::TMainForm(const QString& ProjectFileName, std::function<bool()> Save, QWidget* Parent)
  : QMainWindow(Parent), FSave(std::move(Save))
{
  setWindowTitle(u8(uistr::AppCaption) + u8(edstr::CaptionMiddle) + QFileInfo(ProjectFileName).fileName());
  setMinimumSize(600, 400);
  setWindowModality(Qt::ApplicationModal);
  CreateActions();
  CreateMenus();

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(CreateToolsPanel());
  FSplitter = new QSplitter(Qt::Vertical, central);
  FSplitter->setChildrenCollapsible(false);
  FSplitter->addWidget(CreateConstPanel());
  FHelpFrame = new THelpFrame(FSplitter);
  FSplitter->addWidget(FHelpFrame);
  column->addWidget(FSplitter, 1);
  setCentralWidget(central);
  CreateStatusLine();
  ConnectView();
  AddExchangeCommands(*this);
  AddSeatChoice(*this);

  FPreviousHelpTarget = HotHelpTarget();
  SetHotHelpTarget(FHelpFrame);
  qApp->installEventFilter(this);
  TQtPump::OnIdle = [this] {
    AcSaveUpdate();
    UpdateExchangeCommands(*this);
  };
  TiltDialog = [this](TTiltRequest& Request) { return RunTiltFinder(Request, this, &Request.Pivot); };
  resize(1000, 700);
}

TMainForm::~TMainForm()
{
  TiltDialog = nullptr;
  ShowReflectorNote = nullptr;
  TQtPump::OnIdle = nullptr;
  qApp->removeEventFilter(this);
  SetHotHelpTarget(FPreviousHelpTarget);
}

void TMainForm::CreateActions()
{
  for (const TActionInfo& info : ActionTable) {
    auto* a = new QAction(u8(info.Caption), this);
    a->setObjectName(info.Name);
    a->setToolTip(u8(*info.Hint ? info.Hint : info.Caption));
    a->setStatusTip(u8(info.Hint));
    if (info.Image >= 0) a->setIcon(editorIcon(info.Image));
    FActions[idx(info.Action)] = a;
  }
  // The floor tool is a plain button with its own picture.
  Action(TAction::AcInputPoglot)->setIcon(editorIcon(46));

  auto group = [this](std::initializer_list<TAction> actions) {
    auto* g = new QActionGroup(this);
    g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (TAction a : actions) {
      Action(a)->setCheckable(true);
      g->addAction(Action(a));
    }
    return g;
  };
  FRezimGroup = group({TAction::AcEditConst, TAction::AcEditSize, TAction::AcCalc});
  // The floor tool keeps its own picture but is held down while it runs, like every tool.
  FConstGroup = group({TAction::AcInputSound, TAction::AcInputPolyline, TAction::AcInputPoglot, TAction::AcInputSpectatorLine,
                       TAction::AcDelElem, TAction::AcNewNode, TAction::AcMoveNode, TAction::AcRemoveNode,
                       TAction::AcSelect, TAction::AcMoveSelection, TAction::AcCopySelection,
                       TAction::AcMirrorSelection});
  FSizeGroup = group({TAction::AcInputLinearSize, TAction::AcDelSize, TAction::AcDragSize, TAction::AcValueSize});
  FFieldGroup = group({TAction::AcInputMarker, TAction::AcDelMarker, TAction::AcTiltReflector});

  // Commands store their event and return; the waiting loop raises it.
  auto on = [this](TAction a, std::function<void()> f) {
    connect(Action(a), &QAction::triggered, this, [f] { runGuarded(f); });
  };
  for (TAction a : {TAction::AcEditConst, TAction::AcEditSize, TAction::AcCalc})
    on(a, [a] { AcRezimExecute(a); });
  for (TAction a : {TAction::AcInputSound, TAction::AcInputPolyline, TAction::AcInputPoglot,
                    TAction::AcInputSpectatorLine, TAction::AcDelElem, TAction::AcNewNode, TAction::AcMoveNode,
                    TAction::AcRemoveNode, TAction::AcSelect, TAction::AcMoveSelection, TAction::AcCopySelection,
                    TAction::AcMirrorSelection})
    on(a, [a] { AcEditConstExecute(a); });
  for (TAction a : {TAction::AcInputLinearSize, TAction::AcDelSize, TAction::AcDragSize, TAction::AcValueSize})
    on(a, [a] { AcEditSizeExecute(a); });
  for (TAction a : {TAction::AcInputMarker, TAction::AcDelMarker, TAction::AcDelAllMarker, TAction::AcTiltReflector})
    on(a, [a] { AcFieldExecute(a); });
  on(TAction::AcUndo, AcUndoExecute);
  on(TAction::AcRedo, AcRedoExecute);
  on(TAction::AcRegionSize, AcRegionSizeExecute);
  on(TAction::AcQuit, AcQuitExecute);
  on(TAction::AcSave, [this] {
    QueueBetweenModes([this] {
      guarded(this, [this] { FSave(); });
      // A first save gives the project its file: the caption names it.
      UpdateCaption();
      AcSaveUpdate();
    });
  });
  on(TAction::AcHelpContent, [] { ShowHelpTopic(); });
  // The sheet is drawn from the results shown; the mode and its tool wait meanwhile.
  on(TAction::AcPrintField, [this] {
    if (FRoom != nullptr && CurrentConstruction != nullptr) report::RunGeometryReport(this, FRoom, *CurrentConstruction);
  });
  on(TAction::AcAdd, [this] { AcAddExecute(); });
  on(TAction::AcDel, [this] { AcDelExecute(); });
  on(TAction::AcChange, [this] { AcChangeExecute(); });

  // Live reflections: an option, not a command; kept between runs by the program.
  QAction* live = Action(TAction::AcLiveReflections);
  live->setCheckable(true);
  live->setChecked(LiveReflections);
  live->setShortcut(Qt::Key_F5);
  live->setShortcutContext(Qt::WindowShortcut);
  connect(live, &QAction::toggled, this, [](bool On) {
    runGuarded([On] {
      SetLiveReflections(On);
      RememberLiveReflections(On);
    });
  });

  QAction* hotHelp = Action(TAction::AcHotHelp);
  hotHelp->setCheckable(true);
  hotHelp->setChecked(true);
  connect(hotHelp, &QAction::toggled, this, [this] { LayoutPanels(); });

  Action(TAction::AcUndo)->setShortcut(QKeySequence::Undo);
  Action(TAction::AcRedo)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  Action(TAction::AcRedo)->setEnabled(false);
  Action(TAction::AcSave)->setShortcut(QKeySequence::Save);
  Action(TAction::AcHelpContent)->setShortcut(Qt::Key_F1);
  Action(TAction::AcSave)->setEnabled(false);
  for (TAction a : {TAction::AcUndo, TAction::AcRedo, TAction::AcSave, TAction::AcHelpContent})
    Action(a)->setShortcutContext(Qt::WindowShortcut);
  for (QAction* a : FActions) addAction(a);
}

void TMainForm::CreateMenus()
{
  QMenu* file = menuBar()->addMenu(u8(edstr::MenuFile));
  file->addAction(Action(TAction::AcSave));
  QAction* exit = file->addAction(u8(edstr::MenuExit));
  connect(exit, &QAction::triggered, this, [this] { close(); });

  QMenu* edit = menuBar()->addMenu(u8(edstr::MenuEdit));
  edit->addAction(Action(TAction::AcUndo));
  edit->addAction(Action(TAction::AcRedo));

  QMenu* view = menuBar()->addMenu(u8(edstr::MenuView));
  view->addAction(Action(TAction::AcRegionSize));
  view->addAction(Action(TAction::AcHotHelp));
  view->addAction(Action(TAction::AcLiveReflections));

  FSizeMenu = new QMenu(u8(edstr::MenuSizes), this);
  for (TAction a : {TAction::AcInputLinearSize, TAction::AcDelSize, TAction::AcDragSize, TAction::AcValueSize})
    FSizeMenu->addAction(Action(a));
  FSizeMenuAction = menuBar()->addMenu(FSizeMenu);
  FSizeMenuAction->setVisible(false);

  QMenu* help = menuBar()->addMenu(u8(edstr::MenuHelp));
  auto item = [this, help](const char* caption, std::function<void()> f) {
    QAction* a = help->addAction(u8(caption));
    connect(a, &QAction::triggered, this, [this, f] { guarded(this, f); });
    return a;
  };
  item(edstr::HelpUsing, [] { ShowHelpTopic(); });
  help->addAction(Action(TAction::AcHelpContent));
  item(edstr::HelpFacility, [] { ShowHelpTopic(u8(strings::HotHelpConsecution)); });
  item(edstr::HelpTutorial, [this] { StartTutorial(this); });
  help->addSeparator();
  item(edstr::HelpSnip, [this] { OpenSnip(this); });
  item(edstr::HelpSp, [this] { OpenSp(this); });
  item(edstr::HelpGuide, [this] { ShowGuide(this); });
  help->addSeparator();
  help->addAction(u8(edstr::HelpAbout))->setEnabled(false);
  AddMnemonics(menuBar());
}

QWidget* TMainForm::CreateToolsPanel()
{
  auto* panel = new QWidget(this);
  panel->setObjectName("ToolsPanel");
  panel->setFixedHeight(ToolsPanelHeight);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 0, 4, 0);
  row->setSpacing(2);
  const char* names[] = {"RezimBar", "EditComplexBar", "EditConstBar", "EditSizeBar", "EditFieldBar"};
  for (const auto& [bar, actions] : barLayout()) {
    auto* tb = new QToolBar(panel);
    tb->setObjectName(names[idx(bar)]);
    tb->setIconSize(QSize(24, 24));
    tb->setMovable(false);
    tb->setFloatable(false);
    for (TAction a : actions) {
      if (a == TAction::AcNone)
        tb->addSeparator();
      else
        tb->addAction(Action(a));
    }
    if (bar == TToolBar::RezimBar) {
      // The underlay button: a picture or drawing to trace over.
      auto* base = new QToolButton(tb);
      base->setObjectName("AcBase");
      base->setIcon(editorIcon(47));
      base->setToolTip(u8(edstr::SubstrateHint));
      tb->addWidget(base);
      connect(base, &QToolButton::clicked, this, [this] { AcBaseClick(); });
    }
    tb->setVisible(false);
    FBars[idx(bar)] = tb;
    row->addWidget(tb);
  }
  row->addStretch(1);
  row->addWidget(new QLabel(u8(edstr::ScaleLabel), panel));
  FCbxScale = new QComboBox(panel);
  FCbxScale->setObjectName("CbxScale");
  for (std::int32_t n : ScaleDenominators) FCbxScale->addItem(QString::number(n));
  FCbxScale->setCurrentIndex(-1);
  FCbxScale->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  row->addWidget(FCbxScale);
  FAutoButton = new QPushButton(u8(edstr::ScaleAuto), panel);
  FAutoButton->setObjectName("AutoButton");
  row->addWidget(FAutoButton);
  connect(FCbxScale, &QComboBox::activated, this, [this](int i) { CbxScaleChange(i); });
  connect(FAutoButton, &QPushButton::clicked, this, [this] { AutoClick(); });
  FShowAllButton = new QPushButton(u8(edstr::ShowAll), panel);
  FShowAllButton->setObjectName("ShowAllButton");
  FShowAllButton->setToolTip(u8(edstr::ShowAllHint));
  row->addWidget(FShowAllButton);
  connect(FShowAllButton, &QPushButton::clicked, this, [this] { ShowAllClick(); });
  return panel;
}

QWidget* TMainForm::CreateConstPanel()
{
  FConstPanel = new QWidget(this);
  FConstPanel->setObjectName("ConstPanel");
  auto* row = new QHBoxLayout(FConstPanel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);

  FPanel1 = new QWidget(FConstPanel);
  FPanel1->setObjectName("Panel1");
  FPanel1->setFixedWidth(Panel1Width);
  auto* list = new QVBoxLayout(FPanel1);
  list->setContentsMargins(2, 2, 2, 2);
  FConstrListBox = new QListWidget(FPanel1);
  FConstrListBox->setObjectName("ConstrListBox");
  list->addWidget(FConstrListBox, 1);
  FAddButton = new QPushButton(u8(edstr::SectionAdd), FPanel1);
  FDelButton = new QPushButton(u8(edstr::SectionDelete), FPanel1);
  FChangeButton = new QPushButton(u8(edstr::SectionChange), FPanel1);
  for (QPushButton* b : {FAddButton, FDelButton, FChangeButton}) list->addWidget(b);
  connect(FAddButton, &QPushButton::clicked, this, [this] { Action(TAction::AcAdd)->trigger(); });
  connect(FDelButton, &QPushButton::clicked, this, [this] { Action(TAction::AcDel)->trigger(); });
  connect(FChangeButton, &QPushButton::clicked, this, [this] { Action(TAction::AcChange)->trigger(); });
  connect(FConstrListBox, &QListWidget::currentRowChanged, this, [](int row) {
    if (row >= 0) runGuarded([row] { SectionSelectCommand(row); });
  });
  // A click on the row already selected chooses it too (after "Добавить" with a name another
  // section has, the list selects the first section of that name, not the new current one).
  connect(FConstrListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = FConstrListBox->row(item);
    if (row < 0 || EditorSections == nullptr || row >= EditorSections->Count()) return;
    if ((*EditorSections)[row] != CurrentConstruction) runGuarded([row] { SectionSelectCommand(row); });
  });

  FConstScroll = new TSectionView(FConstPanel);
  FConstScroll->setObjectName("ConstScroll");
  row->addWidget(FPanel1);
  row->addWidget(FConstScroll, 1);
  return FConstPanel;
}

void TMainForm::CreateStatusLine()
{
  const int widths[] = {PromptPanelWidth, StatusPanelWidth, StatusPanelWidth, StatusPanelWidth, StatusPanelWidth,
                        3 * StatusPanelWidth, 2 * StatusPanelWidth};
  const char* names[] = {"PromptPanel", "XPanel", "YPanel", "DXPanel", "DYPanel", "SnapPanel", "LengthPanel"};
  for (std::size_t i = 0; i < FPanels.size(); ++i) {
    auto* l = new QLabel(statusBar());
    l->setObjectName(names[i]);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setFixedWidth(widths[i]);
    statusBar()->addWidget(l, i == 0 ? 1 : 0);
    FPanels[i] = l;
  }
  // The calculation mode's note on reflectors under 2 m: shown while it has something to
  // say, listing the segments when clicked.
  auto* note = new QToolButton(statusBar());
  note->setObjectName("ReflectorNotePanel");
  note->setAutoRaise(true);
  note->setStyleSheet("color: #c05000;");
  note->setVisible(false);
  statusBar()->addPermanentWidget(note);
  ShowReflectorNote = [this, note](const std::string& Text) {
    note->setText(u8(Text));
    note->setVisible(!Text.empty());
    LayoutPanels();
  };
  connect(note, &QToolButton::clicked, this, [this] {
    guarded(this, [this] {
      if (CurrentConstruction == nullptr || ConstView == nullptr) return;
      const auto segments = shortUsedReflectors(*CurrentConstruction);
      if (!segments.empty())
        showMessage(this, u8(describeShortReflectors(segments, ConstView->DecimalSeparator())));
    });
  });
  statusBar()->setSizeGripEnabled(true);
}

void TMainForm::ConnectView()
{
  TSectionView* v = FConstScroll;
  v->OnPaint = [] { deliverEvent(TCNTXEvent::Paint); };
  v->OnMouseMove = [this](int column, int row) { ConstPaintMouseMove(column, row); };
  v->OnClick = [] { deliverEvent(TCNTXEvent::Click); };
  v->OnDragClick = [](int pressColumn, int pressRow) {
    if (ConstView == nullptr || CurrentConstruction == nullptr) return deliverEvent(TCNTXEvent::Click);
    // The press point goes with this click only.
    struct TReset {
      ~TReset() { EventPressPoint.reset(); }
    } reset;
    EventPressPoint = TPoint{ConstView->PixelToX(pressColumn), ConstView->PixelToY(pressRow)};
    deliverEvent(TCNTXEvent::Click);
  };
  v->OnRightRelease = [] { deliverEvent(TCNTXEvent::Finish); };
  v->OnDblClick = [] { deliverEvent(TCNTXEvent::DblClick); };
  v->OnScaleWheel = [](int steps, int clientX, int clientY) {
    runGuarded([=] {
      if (ConstView == nullptr || CurrentConstruction == nullptr) return;
      TViewSurface& s = ConstView->Surface();
      const TPoint p{ConstView->PixelToX(s.HorzPosition() + clientX), ConstView->PixelToY(s.VertPosition() + clientY)};
      // A scale stepped by the wheel is one chosen in the scale box: the bitmap underlay follows.
      if (ConstView->StepScale(steps, p, clientX, clientY)) {
        ConstView->RescaleUnderlay();
        ConstView->Invalidate();
      }
    });
  };
  v->OnScaleIndex = [this](int index) {
    const QSignalBlocker block(FCbxScale);
    FCbxScale->setCurrentIndex(index);
  };
}

void TMainForm::ConstPaintMouseMove(int Column, int Row)
{
  runGuarded([=] {
    if (ConstView == nullptr || CurrentConstruction == nullptr) return;
    // Shift held locks the rubber band's angle.
    EventShift = (QApplication::keyboardModifiers() & Qt::ShiftModifier) ? ssShift : 0;
    deliverPointMove({ConstView->PixelToX(Column), ConstView->PixelToY(Row)});
  });
}

// ---- TEditorShell ----

void TMainForm::SetPanelText(TPanel P, const std::string& Text)
{
  Panel(P)->setText(u8(Text));
  // A narrow window may cut the snap panel short: its whole text is its tool tip.
  if (P == TPanel::SnapPanel) Panel(P)->setToolTip(u8(Text));
}

std::string TMainForm::PanelText(TPanel P) const
{
  return Panel(P)->text().toStdString();
}

void TMainForm::ShowToolBar(TToolBar B, bool Visible)
{
  Bar(B)->setVisible(Visible);
}

void TMainForm::EnableToolBar(TToolBar B, bool Enabled)
{
  if (B != TToolBar::EditComplexBar) {
    Bar(B)->setEnabled(Enabled);
    return;
  }
  // "Откат" stays reachable with no section left: it puts a deleted section back. Its own
  // state, and that of "Повтор", follows what there is to take back or redo (AcSaveUpdate).
  for (QAction* a : Bar(B)->actions())
    if (a != Action(TAction::AcUndo) && a != Action(TAction::AcRedo)) a->setEnabled(Enabled);
}

void TMainForm::ReleaseButtons(TToolBar B)
{
  for (QAction* a : Bar(B)->actions())
    // The live reflections option sits among the mode buttons but is no choice of the loop.
    if (a->isCheckable() && a != Action(TAction::AcLiveReflections)) a->setChecked(false);
}

void TMainForm::SetActionChecked(TAction A, bool Checked)
{
  Action(A)->setChecked(Checked);
}

void TMainForm::ShowSizeMenu(bool Visible)
{
  FSizeMenuAction->setVisible(Visible);
}

void TMainForm::ShowEditor()
{
  showMaximized();
  raise();
  activateWindow();
}

void TMainForm::LayoutPanels()
{
  const bool help = Action(TAction::AcHotHelp)->isChecked();
  const int available = std::max(0, FSplitter->height());
  FHelpFrame->setVisible(help);
  // The split is set when the help pane is switched on or off (and at the first layout); a
  // mode or section change, which lays the panels out again, keeps what the user made of it.
  if (!FHelpLaidOut || help != FHelpShown) {
    if (help) {
      const int top = roundToInt(available * 0.66);
      FSplitter->setSizes({top, std::max(0, available - top)});
    } else {
      FSplitter->setSizes({available, 0});
    }
    FHelpLaidOut = available > 0;
    FHelpShown = help;
  }
  // The short reflectors' note, while shown, takes its room from the prompt.
  int note = 0;
  if (auto* n = statusBar()->findChild<QToolButton*>("ReflectorNotePanel"); n != nullptr && !n->isHidden())
    note = n->sizeHint().width() + 6;
  // The snap panel is as wide as its longest text (the snap's name and both switches off),
  // unless that leaves the prompt too little: what to do next matters more than the switches.
  QLabel* snap = FPanels[static_cast<std::size_t>(TPanel::SnapPanel)];
  const QString longest = u8(strings::SnapNearest) + "  " + u8(strings::SnapGridOff) + "  " + u8(strings::SnapObjectsOff);
  const int snapWhole = std::max(3 * StatusPanelWidth, snap->fontMetrics().horizontalAdvance(longest) + 12);
  // The prompt takes what the fixed panels beside it leave.
  int fixed = 0;
  for (std::size_t i = 1; i < FPanels.size(); ++i)
    if (FPanels[i] != snap) fixed += FPanels[i]->maximumWidth() + 4;
  const int rest = statusBar()->width() - fixed - 8 - note - 4;
  const int snapWidth = std::clamp(rest - PromptPanelWidth, 3 * StatusPanelWidth, snapWhole);
  snap->setFixedWidth(snapWidth);
  FPanels[0]->setFixedWidth(std::max(0, rest - snapWidth));
}

void TMainForm::RefreshSectionList()
{
  const QSignalBlocker block(FConstrListBox);
  FConstrListBox->clear();
  const bool any = EditorSections != nullptr && EditorSections->Count() > 0;
  for (TToolBar b : {TToolBar::EditComplexBar, TToolBar::EditSizeBar, TToolBar::EditConstBar})
    EnableToolBar(b, any);
  if (any)
    for (int i = 0; i < EditorSections->Count(); ++i) {
      // A name longer than the list is wide shows whole in the item's tool tip.
      FConstrListBox->addItem(u8((*EditorSections)[i]->FName));
      FConstrListBox->item(i)->setToolTip(u8((*EditorSections)[i]->FName));
    }
  FConstrListBox->setCurrentRow(-1);
}

void TMainForm::SelectSection(int Index)
{
  const QSignalBlocker block(FConstrListBox);
  FConstrListBox->setCurrentRow(Index);
}

void TMainForm::EnableSectionList(bool Enabled)
{
  FPanel1->setEnabled(Enabled);
}

void TMainForm::ShowHotHelp(const std::string& Key)
{
  sonvela::ShowHotHelp(u8(Key));
}

void TMainForm::CloseHelpWindows()
{
  CloseHelpViewer();
}

bool TMainForm::ShowRegionSizeDialog()
{
  if (CurrentConstruction == nullptr) return false;
  TRegionSizeForm form(this);
  return runModal(form) == QDialog::Accepted;
}

void TMainForm::ShowSoundDialog(TSound& Source)
{
  TSoundForm form(Source, this);
  runModal(form);
}

bool TMainForm::EditSoundDialog(TSound& Source)
{
  TSoundForm form(Source, this, true);
  return runModal(form) == QDialog::Accepted;
}

void TMainForm::ShowError(const std::string& Text)
{
  showMessage(this, u8(Text), TMessageKind::Error);
}

bool TMainForm::InputSizeValue(std::int32_t& Value)
{
  return sonvela::InputSizeValue(Value, this);
}

bool TMainForm::AskYesNo(const std::string& Text)
{
  return askQuestion(this, u8(Text), false) == TAnswer::Yes;
}

void TMainForm::AcSaveUpdate()
{
  const TConstruction* c = CurrentConstruction;
  Action(TAction::AcSave)->setEnabled(
      ProjectChanged || (c != nullptr && (c->FParametrs.FModified || c->FParametrs.FSizesModified)));
  Action(TAction::AcUndo)->setEnabled(CanUndoNow());
  Action(TAction::AcRedo)->setEnabled(CanRedoNow());
}

// ---- commands of the window ----

void TMainForm::AcAddExecute()
{
  QString name = u8(ProposedSectionName());
  if (!inputQuery(this, u8(edstr::SectionCaption), u8(edstr::SectionNewPrompt), name)) return;
  runGuarded([&] { SectionAddCommand(name.toStdString()); });
}

void TMainForm::AcDelExecute()
{
  const int row = FConstrListBox->currentRow();
  if (row < 0) return;
  runGuarded([row] { SectionDeleteCommand(row); });
}

void TMainForm::AcChangeExecute()
{
  const int row = FConstrListBox->currentRow();
  if (row < 0 || EditorSections == nullptr || row >= EditorSections->Count()) return;
  QString name = u8((*EditorSections)[row]->FName);
  if (!inputQuery(this, u8(edstr::SectionCaption), u8(edstr::SectionPrompt), name)) return;
  runGuarded([&] { SectionRenameCommand(row, name.toStdString()); });
}

void TMainForm::CbxScaleChange(int Index)
{
  runGuarded([Index] {
    if (ConstView == nullptr || CurrentConstruction == nullptr) return;
    // The bitmap underlay follows the chosen scale even when setting it failed.
    std::exception_ptr failure;
    try {
      ConstView->SetScaleIndex(Index);
    } catch (...) {
      failure = std::current_exception();
    }
    ConstView->RescaleUnderlay();
    ConstView->Invalidate();
    if (failure) std::rethrow_exception(failure);
  });
}

void TMainForm::AcBaseClick()
{
  runGuarded([this] {
    if (ConstView == nullptr || CurrentConstruction == nullptr) return;
    if (!ShowSubstrateDialog(*ConstView, this)) return;
    // The new scale leaves a bitmap underlay at the size it was rendered at.
    AutoScaleReported();
    ConstView->Invalidate();
  });
}

void TMainForm::AutoClick()
{
  runGuarded([] {
    if (ConstView == nullptr || CurrentConstruction == nullptr) return;
    AutoScaleReported();
    ConstView->Invalidate();
  });
}

void TMainForm::ShowAllClick()
{
  runGuarded([] {
    if (ConstView == nullptr || CurrentConstruction == nullptr) return;
    // As the scale box does: the bitmap underlay follows the new scale, even a failed one.
    std::exception_ptr failure;
    try {
      ConstView->ShowAll();
    } catch (...) {
      failure = std::current_exception();
    }
    ConstView->RescaleUnderlay();
    ConstView->Invalidate();
    if (failure) std::rethrow_exception(failure);
  });
}

// ---- window events ----

void TMainForm::closeEvent(QCloseEvent* Event)
{
  // Leaving is the editor's quit command; the root context takes the window down.
  Event->ignore();
  runGuarded(AcQuitExecute);
}

void TMainForm::UpdateCaption()
{
  if (FRoom == nullptr) return;
  setWindowTitle(u8(uistr::AppCaption) + u8(edstr::CaptionMiddle) +
                 QFileInfo(QString::fromStdString(FRoom->FFileName)).fileName());
}

bool TMainForm::event(QEvent* Event)
{
  // The hint of a hovered button or menu item is its tool tip; shown in the status line it
  // would hide the panels, the coordinates among them.
  if (Event->type() == QEvent::StatusTip) return true;
  return QMainWindow::event(Event);
}

void TMainForm::resizeEvent(QResizeEvent* Event)
{
  QMainWindow::resizeEvent(Event);
  LayoutPanels();
}

void TMainForm::FormKeyDown(QKeyEvent* Event)
{
  TShiftState shift = 0;
  const Qt::KeyboardModifiers m = Event->modifiers();
  if (m & Qt::ShiftModifier) shift |= ssShift;
  if (m & Qt::AltModifier) shift |= ssAlt;
  if (m & Qt::ControlModifier) shift |= ssCtrl;
  const Qt::MouseButtons b = QApplication::mouseButtons();
  if (b & Qt::LeftButton) shift |= ssLeft;
  if (b & Qt::RightButton) shift |= ssRight;
  if (b & Qt::MiddleButton) shift |= ssMiddle;
  // Home is the view's, whatever tool runs.
  if (Event->key() == Qt::Key_Home && m == Qt::NoModifier) {
    EventKeyTaken = true;
    return ShowAllClick();
  }
  // The text goes with the code: ';', '@' or the decimal separator have no code of their own
  // on every keyboard. Esc that no context takes (a typed coordinate clears first) ends the
  // current pick as the right button does.
  deliverKeyDown(virtualKey(Event->key()), shift, Event->text().toStdString());
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
  const QEvent::Type t = Event->type();
  if (t != QEvent::KeyPress && t != QEvent::KeyRelease) return false;
  auto* w = qobject_cast<QWidget*>(Watched);
  if (w == nullptr || w->window() != this || !isVisible()) return false;
  auto* key = static_cast<QKeyEvent*>(Event);
  // Each key press reaches the contexts once, whichever control has the focus. A key a
  // context has used (a typed coordinate, space turning a dimension, Home) goes no further:
  // the scale box or the section list holding the focus would otherwise take it as a choice
  // of their own ("2" picks 1:2000, Home 1:100000).
  QWidget* focus = QApplication::focusWidget();
  if (t == QEvent::KeyPress && (w == focus || (focus == nullptr && w == this))) {
    FormKeyDown(key);
    if (EventKeyTaken) {
      FKeyTaken = key->key();
      return true;
    }
    FKeyTaken = 0;
  }
  // The release of a key taken goes with it.
  if (t == QEvent::KeyRelease && FKeyTaken != 0 && key->key() == FKeyTaken && !key->isAutoRepeat()) {
    FKeyTaken = 0;
    return true;
  }
  // Space never presses the section list's buttons.
  const bool listButton = w == FAddButton || w == FDelButton || w == FChangeButton;
  return listButton && key->key() == Qt::Key_Space;
}

} // namespace sonvela
