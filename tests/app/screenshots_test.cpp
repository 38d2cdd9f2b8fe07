// Pictures of the main windows for a person to look at: written only when SONVELA_SCREENSHOTS
// names a folder (e.g. SONVELA_SCREENSHOTS=/tmp/shots build/bin/app_screenshots_test).
#include "app/absorption.h"
#include "app/alphabase.h"
#include "app/checkform.h"
#include "app/mainform.h"
#include "app/starter_base.h"
#include "app/startup.h"
#include "core/binary.h"
#include "core/materials.h"
#include "core/project.h"
#include "core/room.h"
#include "core/surfaces.h"
#include "graphic/construction.h"
#include "report/check_report.h"
#include "report/preview.h"
#include "ui/help.h"
#include "ui/translations.h"
#include "ui/scripted_ui.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace sonvela;

namespace {

// Fixture that skips each test unless SONVELA_SCREENSHOTS is set, then builds the starter
// materials base from the shipped table and loads the example hall against it into room.
class Screenshots : public ::testing::Test {
protected:
  void SetUp() override
  {
    // An empty value means no pictures are wanted, so the skip comes before any folder, font or
    // global is touched.
    folder = qEnvironmentVariable("SONVELA_SCREENSHOTS");
    if (folder.isEmpty())
      GTEST_SKIP() << "SONVELA_SCREENSHOTS is not set";
    // mkpath also makes missing parent folders; its result is not checked, and a folder that
    // cannot be made shows up as a failed save in save().
    QDir().mkpath(folder);
    // A fixed application font keeps the pictures' layout independent of the desktop's own font.
    QApplication::setFont(QFont("Liberation Sans", 9));
    const QString resources = QString(SONVELA_SOURCE_DIR) + "/resources/";
    SetupPaths(resources);
    SetupHelp(resources);
    const Bytes table = readFileBytes(std::string(SONVELA_SOURCE_DIR) + "/resources/materials.tsv");
    buildStarterBase(std::string(table.begin(), table.end()), base);
    // MaterialBase is a global that points at the fixture's base, so TearDown must clear it before
    // base is destroyed.
    MaterialBase = &base;
    useGraphicSections(); // the example hall carries a section
    const Bytes hall = readFileBytes(std::string(SONVELA_SOURCE_DIR) + "/resources/examples/hall.snv");
    // Must follow useGraphicSections and the starter base, since the hall file carries a section
    // and its entries are linked to base's materials.
    room = loadProjectFromBytes(hall, base);
  }
  void TearDown() override
  {
    MaterialBase = nullptr;
    CloseHelp();
  }
  // Showing and then processing events lets layout and painting finish before the grab; a failed
  // write is an EXPECT, so the remaining pictures are still taken.
  void save(QWidget& w, const char* name)
  {
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(folder + "/" + name + ".png"));
  }

  QString folder;
  TMaterialBase base;
  std::unique_ptr<TRoom> room;
};

TEST_F(Screenshots, Windows)
{
  // Scripted answers for modal dialogs: the queued lambda answers the About box that showing the
  // start window brings up, saving it first.
  test::TScriptedUi ui;
  {
    TMainF start;
    // Showing the start window greets with the About box.
    ui.modals.push_back([this](QDialog& d) {
      EXPECT_TRUE(d.grab().save(folder + "/about-box.png"));
      d.accept();
      return d.result();
    });
    SetHotHelpTarget(start.HelpFrame());
    start.GabaritButton()->click();
    save(start, "start-window");
  }
  {
    TGabaritCalcForm check(*room, [] { return true; });
    check.Frame()->FillFields();
    save(check, "check-window");
  }
  {
    TForm2 absorption(*room);
    absorption.FillList();
    // Selecting row 3 alone is followed by an explicit PovListClick so the window acts as if that
    // entry were clicked.
    absorption.PovList()->setCurrentRow(3);
    absorption.PovListClick();
    save(absorption, "absorption-window");
    // The same window is saved again on its second page.
    absorption.Pages()->setCurrentIndex(1);
    save(absorption, "absorption-results");
  }
  {
    TAlphaBaseForm materials(base, *room->FSurfaces->Items(1));
    materials.PrepareEditEntry();
    save(materials, "materials-window");
  }
}

// The toolkit's own dialogs as the program shows them: in Russian.
TEST_F(Screenshots, StandardDialogs)
{
  // Asserted, so no picture of an untranslated dialog is written.
  ASSERT_TRUE(InstallToolkitTranslations(*QApplication::instance()));
  {
    QMessageBox box(QMessageBox::Question, "Sonvela '2011", "Сохранить изменения?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    save(box, "question");
  }
  {
    QFileDialog dialog(nullptr, QString(), QString(SONVELA_SOURCE_DIR) + "/resources/examples",
                       "Проекты Sonvela (*.snv)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The toolkit's own widget dialog rather than the platform one, so grab can draw it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile("hall.snv");
    dialog.resize(760, 460);
    save(dialog, "file-dialog");
  }
  {
    QInputDialog input;
    input.setWindowTitle("Новый раздел");
    input.setLabelText("Название раздела:");
    save(input, "input-box");
  }
  {
    QPrinter printer;
    QPageSetupDialog setup(&printer);
    save(setup, "page-setup");
    QPrintDialog print(&printer);
    save(print, "print-dialog");
  }
  {
    report::TReportModule module;
    room->FSaved = true;
    module.FRoom = room.get();
    // Exec is a static hook; it is swapped for a lambda that saves the preview and checks its
    // toolbars, then restored so later code sees the previous hook.
    const auto previous = report::TReportPreview::Exec;
    report::TReportPreview::Exec = [this](report::TReportPreview& preview) {
      preview.resize(1000, 700);
      save(preview, "preview");
      // Every tool of the preview's bar speaks Russian, the toolkit's own ones included.
      for (QToolBar* bar : preview.findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
          if (!a->isSeparator() && !a->text().isEmpty())
            EXPECT_TRUE(a->text().contains(QRegularExpression("[А-Яа-я]"))) << a->text().toStdString();
    };
    module.RunCheckReport(nullptr);
    report::TReportPreview::Exec = previous;
  }
}

} // namespace
