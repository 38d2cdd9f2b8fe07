// The start window: mode buttons, the About box, project files, the save question, no report keeping a replaced project.
#include "app/about.h"
#include "app/checkform.h"
#include "app/mainform.h"
#include "app/startup.h"
#include "app_fixture.h"
#include "core/binary.h"
#include "core/project.h"
#include "core/room.h"
#include "report/check_report.h"
#include "report/preview.h"
#include "ui/help.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>

using namespace sonvela;

namespace {

// Adds a help.ini with three hot-help topics and a main window made after help is set up.
class MainFormTest : public test::AppFixture {
protected:
  void SetUp() override
  {
    AppFixture::SetUp();
    QDir().mkpath(appDir + "HELP/html");
    QFile ini(appDir + "HELP/help.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Old]\nHotHelpConsecution=consecution.htm\nHotHelpGabaritStart=gabarit.htm\n"
              "HotHelpGraphicStart=graphic.htm\n");
    ini.close();
    // SetupHelp runs again now that help.ini exists, because the fixture's call ran before the
    // file was written and the tests expect its three pages.
    SetupHelp(appDir);
    window = std::make_unique<TMainF>();
  }
  void TearDown() override
  {
    // The window goes before the fixture clears the material base and closes help.
    window.reset();
    AppFixture::TearDown();
  }
  // Reduces the hot-help browser's source to its file name, so a browser with no page gives "".
  QString hotPage() const { return window->HelpFrame()->HotHelp()->source().fileName(); }
  QByteArray fileBytes(const QString& name) const
  {
    QFile f(name);
    // A file that cannot be opened yields an empty array, so its size compares as 0 instead of
    // failing inside the helper.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A modal handler that only closes the dialog.
  static std::function<int(QDialog&)> closes()
  {
    // reject() sets the dialog's result to Rejected, and that code is what the scripted ui
    // receives.
    return [](QDialog& d) {
      d.reject();
      return d.result();
    };
  }
  std::unique_ptr<TMainF> window;
};

TEST_F(MainFormTest, FirstActivationShowsTheAboutBoxThenTheConsecutionTopic)
{
  EXPECT_EQ(window->windowTitle(), "Sonvela '2011");
  EXPECT_TRUE(window->ShowAboutPending());
  // Each handler in ui->modals answers one modal dialog in turn; clicking site and mail makes
  // ui->opened record both links.
  ui->modals.push_back([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("О программе Sonvela '2011 ..."));
    auto& about = static_cast<TAboutForm&>(d);
    about.SiteClick();
    about.MailClick();
    d.accept();
    return d.result();
  });
  window->FormActivate();
  EXPECT_EQ(HotHelpTarget(), window->HelpFrame());
  EXPECT_EQ(hotPage(), "consecution.htm");
  EXPECT_EQ(ui->opened, (QList<QUrl>{QUrl("https://www.example.org/"), QUrl("mailto:support@example.org")}));
  // The About box does not appear again: no handler was queued and modalTitles still holds one
  // title.
  window->FormActivate(); // only once
  EXPECT_EQ(ui->modalTitles.size(), 1);

  // "new" greets the new project with the About box at the next activation.
  ASSERT_TRUE(window->NewClick());
  // NewClick set the About box pending again, so a closing handler is queued before the next
  // activation raises the count to 2.
  ui->modals.push_back(closes());
  window->FormActivate();
  EXPECT_EQ(ui->modalTitles.size(), 2);
}

TEST_F(MainFormTest, ShowingTheWindowCountsAsItsFirstActivation)
{
  ui->modals.push_back(closes());
  window->show();
  // Lets the activation caused by show() run before the checks.
  QCoreApplication::processEvents();
  EXPECT_EQ(ui->modalTitles, QStringList{QString::fromUtf8("О программе Sonvela '2011 ...")});
  EXPECT_FALSE(window->ShowAboutPending());
  EXPECT_EQ(hotPage(), "consecution.htm");
}

TEST_F(MainFormTest, ModeButtonsShowTheirFrameAndReleasingShowsNone)
{
  window->GabaritButton()->click();
  ASSERT_NE(dynamic_cast<TGabaritStartFrame*>(window->ModeFrame()), nullptr);
  // No activation has run, so the help frame is not yet the hot-help target and shows no page.
  EXPECT_EQ(hotPage(), "");
  // Setting the target by hand takes the place of the activation, so the clicks that follow switch
  // its page.
  SetHotHelpTarget(window->HelpFrame());

  window->GraphicButton()->click();
  auto* graphic = dynamic_cast<TGraphicStartFrame*>(window->ModeFrame());
  ASSERT_NE(graphic, nullptr);
  EXPECT_FALSE(window->GabaritButton()->isChecked());
  EXPECT_EQ(hotPage(), "graphic.htm");
  EXPECT_TRUE(graphic->StartButton->isEnabled());
  // The caption "Запустить графический редактор и выполнить расчет" fits whole.
  const QMargins m = graphic->layout()->contentsMargins();
  EXPECT_GE(graphic->width() - m.left() - m.right(), graphic->StartButton->sizeHint().width());

  window->GabaritButton()->click();
  EXPECT_EQ(hotPage(), "gabarit.htm");
  // Clicking the checked button again releases it: no frame, neither button checked, and help goes
  // back to the consecution topic.
  window->GabaritButton()->click(); // pressed twice: up again
  EXPECT_EQ(window->ModeFrame(), nullptr);
  EXPECT_FALSE(window->GabaritButton()->isChecked());
  EXPECT_FALSE(window->GraphicButton()->isChecked());
  EXPECT_EQ(hotPage(), "consecution.htm");
}

TEST_F(MainFormTest, MerelyOpeningTheCheckWindowMakesClosingAskToSave)
{
  window->GabaritButton()->click();
  ui->modals.push_back(closes());
  // The check dialog is only closed, yet the room is left unsaved, which is why closing the window
  // asks.
  static_cast<TGabaritStartFrame*>(window->ModeFrame())->StartButton->click();
  EXPECT_EQ(ui->modalTitles, QStringList{QString::fromUtf8("Проверка объемно-планировочного решения")});
  EXPECT_EQ(window->Room().FVolume, 1000);
  EXPECT_FALSE(window->Room().FSaved);

  // Answers are used in order; Cancel makes close() return false and the window stays.
  ui->answers = {TAnswer::Cancel};
  EXPECT_FALSE(window->close()); // Cancel: the window stays
  EXPECT_EQ(ui->questions, QStringList{QString::fromUtf8("Сохранить изменения?")});

  ui->answers = {TAnswer::No};
  EXPECT_TRUE(window->close());
  // No discards the project without saving, so no file dialog opens.
  EXPECT_TRUE(ui->fileDialogs.isEmpty());
}

TEST_F(MainFormTest, AnsweringYesWithoutAFileAsksForOneAndCancellingThereKeepsTheWindow)
{
  window->Room().FSaved = false;
  ui->answers = {TAnswer::Yes};
  // An empty name acts as the user cancelling the save dialog; nothing is written, so close()
  // fails.
  ui->files = {QString()};
  EXPECT_FALSE(window->close()); // nothing was written: nothing is given up
  EXPECT_EQ(ui->fileDialogs, QStringList{"save|" + UserDocumentsFolder()}) << "the first save starts in the documents";

  ui->answers = {TAnswer::Yes};
  // The name has no extension, so the project is written to hall.snv.
  ui->files = {path("hall")};
  EXPECT_TRUE(window->close());
  EXPECT_EQ(fileBytes(path("hall.snv")).size(), 97); // a new project, with the default extension
}

TEST_F(MainFormTest, SaveAsNamesTheProjectAndACancelledDialogWritesUnderTheCurrentName)
{
  ui->files = {path("a.snv")};
  ASSERT_TRUE(window->SaveClick());
  EXPECT_EQ(window->windowTitle(), "Sonvela '2011 a.snv");
  EXPECT_EQ(window->Room().FFileName, path("a.snv").toStdString());
  EXPECT_TRUE(window->Room().FSaved);

  window->Room().FName = "Зал";
  // The Save As dialog is cancelled, yet the project is still written under its current name, as
  // the file's new first bytes show.
  ui->files = {QString()};
  EXPECT_TRUE(window->SaveAsClick());
  EXPECT_EQ(fileBytes(path("a.snv")).mid(0, 7), QByteArray("\x03\0\0\0\xc7\xe0\xeb", 7)); // "Зал" in 1251
  EXPECT_EQ(window->windowTitle(), "Sonvela '2011 a.snv");

  window->Room().FName = "Б";
  // FFileName is already set, so SaveClick writes without a dialog and the count of file dialogs
  // stays at 2.
  EXPECT_TRUE(window->SaveClick()); // has a name: no dialog
  EXPECT_EQ(ui->fileDialogs.size(), 2);
  EXPECT_EQ(fileBytes(path("a.snv"))[4], '\xc1');
}

TEST_F(MainFormTest, FailedSaveIsReportedAndKeepsTheFileAndTheName)
{
  ui->files = {path("a.snv")};
  ASSERT_TRUE(window->SaveClick());
  const QByteArray before = fileBytes(path("a.snv"));

  window->Room().FName = "Другой";
  window->Room().FSaved = false;
  // A path inside a missing folder makes the write fail; the file name, title, unsaved flag and
  // old bytes all stay.
  ui->files = {path("missing-folder/b.snv")};
  EXPECT_FALSE(window->SaveAsClick());
  ASSERT_EQ(ui->messages.size(), 1);
  EXPECT_TRUE(ui->messages[0].contains("b.snv"));
  EXPECT_EQ(window->Room().FFileName, path("a.snv").toStdString());
  EXPECT_EQ(window->windowTitle(), "Sonvela '2011 a.snv");
  EXPECT_FALSE(window->Room().FSaved);
  EXPECT_EQ(fileBytes(path("a.snv")), before);

  // The save question: a save that fails stops the operation.
  ASSERT_TRUE(QFile::remove(path("a.snv")));
  // A folder with the file's name makes the save after Yes fail, so NewClick returns false, keeps
  // the room and adds a second message.
  ASSERT_TRUE(QDir().mkpath(path("a.snv"))); // a folder where the file was: writing fails
  ui->answers = {TAnswer::Yes};
  EXPECT_FALSE(window->NewClick());
  EXPECT_EQ(window->Room().FName, "Другой");
  EXPECT_EQ(ui->messages.size(), 2);
}

TEST_F(MainFormTest, OpenReadsTheProjectAndAFailedOpenKeepsEverything)
{
  {
    TRoom saved;
    saved.FName = "Концертный";
    saved.FVolume = 4321;
    // The scope ends the local room before the window reads the file it wrote.
    saveProject(saved, path("good.snv").toStdU16String());
  }
  QFile bad(path("bad.snv"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray("\x40\0\0\0ab", 6)); // a name longer than the file
  bad.close();

  ui->files = {path("good.snv")};
  ASSERT_TRUE(window->OpenClick());
  EXPECT_EQ(window->Room().FName, "Концертный");
  EXPECT_EQ(window->Room().FVolume, 4321);
  EXPECT_TRUE(window->Room().FSaved);
  EXPECT_EQ(window->Room().FFileName, path("good.snv").toStdString());
  EXPECT_EQ(window->windowTitle(), "Sonvela '2011 good.snv");

  window->Room().FLength = 33;
  window->Room().FSaved = false;
  // No lets the open go ahead; the failed read leaves the room, file name and title as they were
  // and reports bad.snv.
  ui->answers = {TAnswer::No};
  ui->files = {path("bad.snv")};
  EXPECT_FALSE(window->OpenClick());
  ASSERT_EQ(ui->messages.size(), 1);
  EXPECT_TRUE(ui->messages[0].contains("bad.snv"));
  EXPECT_EQ(window->Room().FLength, 33);
  EXPECT_EQ(window->Room().FName, "Концертный");
  EXPECT_EQ(window->Room().FFileName, path("good.snv").toStdString());
  EXPECT_EQ(window->windowTitle(), "Sonvela '2011 good.snv");

  // Cancel on the save question: no dialog, the project stays.
  ui->answers = {TAnswer::Cancel};
  EXPECT_FALSE(window->OpenClick());
  // After Cancel no file dialog opens, and the count stays at the two from the earlier opens.
  EXPECT_EQ(ui->fileDialogs.size(), 2);
  EXPECT_EQ(window->Room().FLength, 33);
}

TEST_F(MainFormTest, NewReplacesTheProjectAndKeepsTheCaption)
{
  ui->files = {path("a.snv")};
  window->Room().FName = "Старый";
  ASSERT_TRUE(window->SaveClick());
  // The room was just saved, so nothing is asked; the new room is blank, yet the caption keeps
  // a.snv and the About box is pending again.
  ASSERT_TRUE(window->NewClick()); // saved: nothing asked
  EXPECT_TRUE(ui->questions.isEmpty());
  EXPECT_EQ(window->Room().FName, "");
  EXPECT_EQ(window->Room().FFileName, "");
  EXPECT_EQ(window->windowTitle(), "Sonvela '2011 a.snv");
  EXPECT_TRUE(window->ShowAboutPending());
}

TEST_F(MainFormTest, TheReportModuleKeepsNoProjectPastItsRunSoNewCanDeleteIt)
{
  report::TReportModule module;
  SetReportModule(&module);
  // The module and the preview go back to what the other tests expect, however this one ends.
  struct TRestore {
    std::function<void(report::TReportPreview&)> Exec;
    ~TRestore()
    {
      report::TReportPreview::Exec = Exec;
      SetReportModule(nullptr);
    }
  } restore{report::TReportPreview::Exec};
  std::vector<const TRoom*> reported;
  // Instead of showing a preview, each run records the room the module points at during that run.
  report::TReportPreview::Exec = [&](report::TReportPreview&) { reported.push_back(module.FRoom); };
  // Presses the gabarit mode, queues a handler that clicks calculate and then closes, starts, and
  // releases the button so the next call starts with no mode.
  const auto runReport = [this] {
    window->GabaritButton()->click();
    ui->modals.push_back([](QDialog& d) {
      static_cast<TGabaritCalcForm&>(d).Frame()->BtnCalc->click();
      d.reject();
      return d.result();
    });
    static_cast<TGabaritStartFrame*>(window->ModeFrame())->StartButton->click();
    window->GabaritButton()->click(); // up again, for the next run
  };

  runReport();
  const TRoom* old = &window->Room();
  // Exactly one report, of the current room, and afterwards the module points at nothing.
  EXPECT_EQ(reported, std::vector<const TRoom*>{old});
  EXPECT_EQ(module.FRoom, nullptr);

  ui->answers = {TAnswer::No};
  // No discards the unsaved room, so the project just reported is deleted while the module holds
  // no pointer to it.
  ASSERT_TRUE(window->NewClick()); // deletes the project just reported
  EXPECT_EQ(module.FRoom, nullptr);
  runReport();
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], &window->Room());
  EXPECT_EQ(module.FRoom, nullptr);
  EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(MainFormTest, MenusHaveMnemonicsAndShowTheStandardShortcuts)
{
  QStringList titles;
  for (QAction* a : window->menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&Файл", "&Справка"}));
  QMap<QString, QString> shortcuts;
  // Only actions with a shortcut are kept, keyed by their text with '&' removed, so mnemonics do
  // not change the keys.
  for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
    for (QAction* a : menu->actions())
      if (!a->shortcut().isEmpty()) shortcuts[QString(a->text()).remove('&')] = a->shortcut().toString();
  EXPECT_EQ(shortcuts, (QMap<QString, QString>{
                           {"Новый...", "Ctrl+N"}, {"Открыть...", "Ctrl+O"}, {"Сохранить", "Ctrl+S"}, {"Содержание", "F1"}}));
}

TEST_F(MainFormTest, SaveAsProposesTheProjectsFileAndAProjectFromTheCommandLineOpens)
{
  ui->files = {path("a.snv")};
  ASSERT_TRUE(window->SaveClick());
  // The first save dialog starts in the documents folder; once the project has a file, Save As
  // proposes that file.
  EXPECT_TRUE(ui->fileDialogs.back().startsWith("save|" + UserDocumentsFolder())) << ui->fileDialogs.back().toStdString();
  ui->files = {QString()};
  window->SaveAsClick();
  EXPECT_EQ(ui->fileDialogs.back(), "save|" + path("a.snv"));

  // What the program finds on its command line.
  const QString here = QDir::currentPath();
  // Each case pairs arguments with the expected path: no argument gives an empty path, a relative
  // name is resolved against the current folder, a file URL is decoded, and after "--" the first
  // path is taken.
  const struct {
    QStringList arguments;
    QString project;
  } cases[] = {
      {{"sonvela"}, QString()},
      {{"sonvela", "/halls/zal.snv"}, "/halls/zal.snv"},
      {{"sonvela", "zal.snv"}, here + "/zal.snv"},
      {{"sonvela", "file:///halls/%D0%B7%D0%B0%D0%BB.snv"}, "/halls/зал.snv"},
      {{"sonvela", "--", "/a.snv", "/b.snv"}, "/a.snv"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProjectFromCommandLine(c.arguments), c.project) << c.arguments.join(' ').toStdString();

  // A named project that is not there: said plainly, with its name; the project stays.
  window->Room().FName = "Зал";
  // For a missing file, OpenProject returns false with a message that gives the native path and
  // says it does not exist, and the room is kept.
  EXPECT_FALSE(window->OpenProject(path("нет.snv")));
  ASSERT_EQ(ui->messages.size(), 1);
  EXPECT_TRUE(ui->messages[0].contains(QDir::toNativeSeparators(path("нет.snv")))) << ui->messages[0].toStdString();
  EXPECT_TRUE(ui->messages[0].contains("не существует")) << ui->messages[0].toStdString();
  EXPECT_EQ(window->Room().FName, "Зал");

  // The file saved at the start of the test opens and names the window.
  ASSERT_TRUE(window->OpenProject(path("a.snv")));
  EXPECT_EQ(window->windowTitle(), "Sonvela '2011 a.snv");
}

} // namespace
