// The editor window: tool bars, scale box, section list, drawing area, status line, hot help.
#pragma once
#include "editor/tools/shell.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;

namespace sonvela {

class TRoom;

class TConstView;
class THelpFrame;
class TSectionView;

class TMainForm : public QMainWindow, public TEditorShell {
  Q_OBJECT
public:
  // Save is the start window's "Сохранить" (asks for a name when the project has none).
  TMainForm(const QString& ProjectFileName, std::function<bool()> Save, QWidget* Parent = nullptr);
  ~TMainForm() override;

  // The project the editor works on, for the geometry sheet ("Печать"); none prints nothing.
  void SetRoom(TRoom* Room) { FRoom = Room; }

  // The section view the editor's TConstView paints into.
  TSectionView* ConstScroll() const { return FConstScroll; }
  QAction* Action(TAction A) const { return FActions.at(static_cast<std::size_t>(A)); }
  QToolBar* Bar(TToolBar B) const { return FBars.at(static_cast<std::size_t>(B)); }
  QComboBox* CbxScale() const { return FCbxScale; }
  QPushButton* AutoButton() const { return FAutoButton; }
  QPushButton* ShowAllButton() const { return FShowAllButton; }
  QListWidget* ConstrListBox() const { return FConstrListBox; }
  QPushButton* AddButton() const { return FAddButton; }
  QPushButton* DelButton() const { return FDelButton; }
  QPushButton* ChangeButton() const { return FChangeButton; }
  QWidget* ConstPanel() const { return FConstPanel; }
  THelpFrame* HelpFrame() const { return FHelpFrame; }
  QLabel* Panel(TPanel P) const { return FPanels.at(static_cast<std::size_t>(P)); }
  QMenu* SizeMenu() const { return FSizeMenu; }

  // TEditorShell
  void SetPanelText(TPanel Panel, const std::string& Text) override;
  std::string PanelText(TPanel Panel) const override;
  void ShowToolBar(TToolBar Bar, bool Visible) override;
  void EnableToolBar(TToolBar Bar, bool Enabled) override;
  void ReleaseButtons(TToolBar Bar) override;
  void SetActionChecked(TAction Action, bool Checked) override;
  void ShowSizeMenu(bool Visible) override;
  void ShowEditor() override;
  void LayoutPanels() override;
  void RefreshSectionList() override;
  void SelectSection(int Index) override;
  void EnableSectionList(bool Enabled) override;
  void ShowHotHelp(const std::string& Key) override;
  void CloseHelpWindows() override;
  bool ShowRegionSizeDialog() override;
  void ShowSoundDialog(TSound& Source) override;
  bool EditSoundDialog(TSound& Source) override;
  void ShowError(const std::string& Text) override;
  bool AskYesNo(const std::string& Text) override;
  bool InputSizeValue(std::int32_t& Value) override;

  // The save command is enabled while the current section holds changes; "Откат" while
  // there is something to take back in it.
  void AcSaveUpdate();

  // Window commands (the handlers of the buttons and menu items).
  void AcAddExecute();
  void AcDelExecute();
  void AcChangeExecute();
  void CbxScaleChange(int Index);
  void AutoClick();
  // "Показать всё" and Home: the elements fitted into the window.
  void ShowAllClick();
  // The underlay button: the underlay dialog, then the scale that fits the region.
  void AcBaseClick();

protected:
  bool event(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void CreateActions();
  void CreateMenus();
  QWidget* CreateToolsPanel();
  QWidget* CreateConstPanel();
  void CreateStatusLine();
  void ConnectView();
  // Program, " - Графический редактор - " and the project's file name.
  void UpdateCaption();
  void FormKeyDown(QKeyEvent* Event);
  // The pointer at pixel (column, row) of the paint box, in model units.
  void ConstPaintMouseMove(int Column, int Row);

  std::function<bool()> FSave;
  TRoom* FRoom = nullptr;
  std::array<QAction*, ActionCount> FActions{};
  std::array<QToolBar*, 5> FBars{};
  std::array<QLabel*, 7> FPanels{};
  QActionGroup* FRezimGroup = nullptr;
  QActionGroup* FConstGroup = nullptr;
  QActionGroup* FSizeGroup = nullptr;
  QActionGroup* FFieldGroup = nullptr;
  QComboBox* FCbxScale = nullptr;
  QPushButton* FAutoButton = nullptr;
  QPushButton* FShowAllButton = nullptr;
  QListWidget* FConstrListBox = nullptr;
  QPushButton* FAddButton = nullptr;
  QPushButton* FDelButton = nullptr;
  QPushButton* FChangeButton = nullptr;
  QWidget* FPanel1 = nullptr;
  QWidget* FConstPanel = nullptr;
  QSplitter* FSplitter = nullptr;
  TSectionView* FConstScroll = nullptr;
  THelpFrame* FHelpFrame = nullptr;
  QMenu* FSizeMenu = nullptr;
  QAction* FSizeMenuAction = nullptr;
  THelpFrame* FPreviousHelpTarget = nullptr;
  // The key a context took at its press: its release is not the focused control's either.
  int FKeyTaken = 0;
  // The help pane's split was set for this state of the pane.
  bool FHelpLaidOut = false;
  bool FHelpShown = false;
};

// Windows virtual-key code of a Qt key, as the contexts read EventKey.
std::uint16_t virtualKey(int QtKey);

} // namespace sonvela
