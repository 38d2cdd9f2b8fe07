// The start window: project file commands, the two mode buttons with their frames, hot help.
#pragma once
#include <QMainWindow>
#include <QStringList>
#include <memory>

class QGroupBox;
class QPushButton;

namespace sonvela {

class THelpFrame;
class TRoom;

// Frame of the mode "Проверка объемно-планировочного решения".
class TGabaritStartFrame : public QWidget {
  Q_OBJECT
public:
  explicit TGabaritStartFrame(QWidget* parent);
  QPushButton* StartButton;
};

// Frame of the mode "Проверка равномерности поступления первых отражений"; its button opens
// the graphical editor.
class TGraphicStartFrame : public QWidget {
  Q_OBJECT
public:
  explicit TGraphicStartFrame(QWidget* parent);
  QPushButton* StartButton;
};

// The project file named on the command line, as an absolute path (a file:// address, as
// some file managers pass it, is taken as its file); empty when there is none. arguments are
// the application's, the program's own name first.
QString ProjectFromCommandLine(const QStringList& arguments);

class TMainF : public QMainWindow {
  Q_OBJECT
public:
  explicit TMainF(QWidget* parent = nullptr);
  ~TMainF() override;

  TRoom& Room() const { return *FRoom; }
  QWidget* ModeFrame() const { return FModeFrame; }
  THelpFrame* HelpFrame() const { return FHelpFrame; }
  QPushButton* GabaritButton() const { return FGabaritButton; }
  QPushButton* GraphicButton() const { return FGraphicButton; }
  bool ShowAboutPending() const { return FShowAbout; }

  // The file commands; each returns whether it went through.
  bool NewClick();
  bool OpenClick();
  // Opens the project in path (a file the user chose, or one given on the command line);
  // a file that cannot be read is reported and leaves the current project as it was.
  bool OpenProject(const QString& path);
  bool SaveClick();
  bool SaveAsClick();
  // Asks "Сохранить изменения?" while the project holds unsaved changes; false = stop.
  bool AskSaveChanges();

  // What the window does each time it becomes active.
  void FormActivate();
  // The mode buttons pressed or released.
  void GabaritToggled(bool down);
  void GraphicToggled(bool down);
  // The start frame's "Выполнить расчет".
  void OpenCheck();
  // The graphic frame's button: the editor on this project, until the user leaves it.
  void OpenEditor();

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  bool WriteProject(const QString& path);
  void UpdateCaption();
  void ShowModeFrame(QWidget* frame, const char* topic);
  void QueueActivation();

  std::unique_ptr<TRoom> FRoom;
  QWidget* FModeFrame = nullptr;
  bool FShowAbout = true;
  bool FActivationQueued = false;
  QPushButton* FGabaritButton;
  QPushButton* FGraphicButton;
  QGroupBox* FModeGroup;
  THelpFrame* FHelpFrame;
};

} // namespace sonvela
