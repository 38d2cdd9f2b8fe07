// Start-up of the program sonvela: paths, help, materials base, the start window; the end of the run.
#include "app/checkform.h"
#include "app/mainform.h"
#include "app/startup.h"
#include "app/strings.h"
#include "core/materials.h"
#include "editor/live_option.h"
#include "graphic/construction.h"
#include "report/check_report.h"
#include "ui/help.h"
#include "ui/translations.h"
#include "ui/uihooks.h"
#include "view/application.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
  using namespace sonvela;
  TSonvelaApplication app(argc, argv);
  InstallToolkitTranslations(app);
  useGraphicSections(); // project files carry the sections of the drawing model

  SetupProgramPaths(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
  SetupHelp(AppPaths().AppDir, AppPaths().DataDir);
  KeepFileFolderAcrossRuns();
  KeepLiveReflectionsAcrossRuns();

  auto base = std::make_unique<TMaterialBase>(AppPaths().BaseFile.toStdU16String());
  MaterialBase = base.get();
  const QString baseProblem = LoadMaterialBase(*base);
  if (!baseProblem.isEmpty())
    showMessage(nullptr, baseProblem, TMessageKind::Warning);
  // Test hook: the termination test edits the base of a running program through it.
  if (const char* item = std::getenv("SONVELA_TEST_BASE_ITEM")) {
    auto m = std::make_unique<TMaterial>();
    m->FName = item;
    m->FParent = base->FSurfaceMaterials.Root();
    m->ComposeFullName();
    base->FSurfaceMaterials.AddMaterial(std::move(m));
    base->FSurfaceMaterials.RefreshHasChildren();
  }
  // From here on a logout or SIGTERM saves the base before the program goes.
  TBaseKeeper baseKeeper(*base);

  // Only the name: a display name would be appended to every window title.
  QCoreApplication::setApplicationName(QString::fromUtf8(uistr::AppCaption));

  report::TReportModule reportModule;
  SetReportModule(&reportModule);

  int result = 0;
  {
    TMainF mainWindow;
    mainWindow.show();
    // A project named on the command line (a file manager passes it so) opens at once; one
    // that cannot be read is reported over the window, which then holds a new project.
    if (const QString project = ProjectFromCommandLine(QCoreApplication::arguments()); !project.isEmpty())
      QTimer::singleShot(0, &mainWindow, [&mainWindow, project] { guarded(&mainWindow, [&] { mainWindow.OpenProject(project); }); });
    result = app.exec();
  }

  SetReportModule(nullptr);
  // Saved again after a signal too, in case a window closing on the way out changed the base.
  const QString saveProblem = SaveMaterialBase(*base);
  if (baseKeeper.Terminated()) {
    // Told on stderr once: the keeper has told the failure of its own save already. A base
    // that could not be saved ends the run in failure.
    if (!saveProblem.isEmpty() && saveProblem != baseKeeper.SaveProblem())
      std::fprintf(stderr, "%s\n", saveProblem.toUtf8().constData());
    result = saveProblem.isEmpty() ? 0 : 1;
  } else if (!saveProblem.isEmpty()) {
    showMessage(nullptr, saveProblem, TMessageKind::Error);
  }
  MaterialBase = nullptr;
  CloseHelp();
  return result;
}
