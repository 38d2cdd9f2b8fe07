// Start-up and end of the run: the application's paths and the materials base lifecycle.
#include "app/startup.h"

#include "app/strings.h"
#include "core/errors.h"
#include "core/materials.h"
#include "editor/start_editor.h"
#include "ui/numreaders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

// The installed data folder as seen from the executable's; the build sets it from the install
// folders, this is their usual layout.
#ifndef SONVELA_DATA_FROM_BIN
#define SONVELA_DATA_FROM_BIN "../share/sonvela"
#endif

namespace sonvela {

namespace {
TAppPaths gPaths;
// A failed first-run copy of the starter base, told with the first load of the base.
QString gBaseProblem;

// The write end of the keeper's socket pair, for the signal handler.
volatile int gSignalFd = -1;
constexpr int KeptSignals[] = {SIGTERM, SIGHUP};

extern "C" void onTerminationSignal(int sig)
{
  // Only what is safe in a signal handler: a flag, one write or a raise, errno left as it was.
  const int saved = errno;
  if (StopRequested()) {
    // The second signal: the program has not got out of its work; it ends at once.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved;
    return;
  }
  // Long work (a large file being read) sees the request and stops, so that the loop below
  // gets to save the base and quit.
  RequestStop();
  const char byte = static_cast<char>(sig);
  if (::write(gSignalFd, &byte, 1) < 0) {
    // The loop is woken already: the socket is full of earlier signals.
  }
  errno = saved;
}

void setSignalHandler(void (*handler)(int))
{
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : KeptSignals) ::sigaction(sig, &action, nullptr);
}

QString nativePath(const std::filesystem::path& p)
{
  return QDir::toNativeSeparators(QString::fromStdU16String(p.u16string()));
}

std::filesystem::path fsPath(const QString& s) { return std::filesystem::path(s.toStdU16String()); }

// The atomic save writes a new file beside the base and renames it: the folder must be
// writable as well as the file.
bool writableFolder(const QString& dir)
{
  const QFileInfo info(dir);
  return info.isDir() && info.isWritable();
}

// Copies the starter base to file through a temporary file beside it, so an interrupted
// copy never leaves a truncated base for the next run; the copy is the user's to write.
void copyStarterBase(const std::filesystem::path& starter, const std::filesystem::path& file, std::error_code& ec)
{
  namespace fs = std::filesystem;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return;
  fs::path part = file;
  part += ".part";
  fs::copy_file(starter, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  if (!ec) fs::rename(part, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(part, ignored);
  }
}
} // namespace

const TAppPaths& AppPaths() { return gPaths; }

void SetupPaths(const QString& appDir)
{
  gPaths.AppDir = appDir;
  gPaths.DataDir = appDir;
  gPaths.BaseFile = appDir + QStringLiteral("base.dat");
  gPaths.BaseSeed.clear();
  gBaseProblem.clear();
  // One digit, the separator, three digits: "0" permits a digit without requiring it, the
  // separator is a literal kept in the text, "_" shows the empty places.
  gPaths.CoefMask = QStringLiteral("0") + QLatin1Char(decimalSeparator()) + QStringLiteral("000;_");
}

TBasePlace PlaceMaterialBase(const QString& appDir, const QString& dataDir, const QString& userDir)
{
  const QString beside = appDir + QStringLiteral("base.dat");
  const QFileInfo besideInfo(beside);
  // A program run where it was built (or unpacked) has no installed data folder.
  const bool installed = !dataDir.isEmpty() && dataDir != appDir && QFileInfo(dataDir).isDir();
  const bool keepBeside = besideInfo.exists() ? besideInfo.isWritable() && writableFolder(appDir)
                                              : !installed && writableFolder(appDir);
  if (keepBeside || userDir.isEmpty()) return {beside, {}, {}};

  TBasePlace place{userDir + QStringLiteral("base.dat"), {}, {}};
  // The base of earlier runs, with the user's edits.
  if (QFileInfo::exists(place.File)) return place;
  const QString starter = besideInfo.exists() ? beside : dataDir + QStringLiteral("base.dat");
  std::error_code ec;
  if (!QFileInfo::exists(starter)) {
    // Nothing to copy: the run starts with the two roots; the folder is made for the save.
    std::filesystem::create_directories(fsPath(userDir), ec);
    return place;
  }
  copyStarterBase(fsPath(starter), fsPath(place.File), ec);
  if (ec) {
    place.Seed = starter;
    place.Problem = QString::fromUtf8(appstr::BaseSeedFailed)
                        .arg(QDir::toNativeSeparators(starter), QDir::toNativeSeparators(place.File),
                             QString::fromStdString(systemErrorText(ec.value())));
  }
  return place;
}

void SetupProgramPaths(const QString& appDir)
{
  SetupPaths(appDir);
  gPaths.DataDir = QDir::cleanPath(appDir + QStringLiteral(SONVELA_DATA_FROM_BIN)) + QLatin1Char('/');
  const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const TBasePlace place =
      PlaceMaterialBase(appDir, gPaths.DataDir, userData.isEmpty() ? QString() : userData + QStringLiteral("/sonvela/"));
  gPaths.BaseFile = place.File;
  gPaths.BaseSeed = place.Seed;
  gBaseProblem = place.Problem;
}

QString LoadMaterialBase(TMaterialBase& base)
{
  // The program's own base whose first-run copy failed: the starter is read in its place and
  // the failure told once.
  const bool programBase = !gPaths.BaseFile.isEmpty() && base.FFileName == fsPath(gPaths.BaseFile);
  QString told = programBase ? std::exchange(gBaseProblem, QString()) : QString();
  std::error_code ec;
  const bool fromSeed = programBase && !gPaths.BaseSeed.isEmpty() && !std::filesystem::exists(base.FFileName, ec);
  const std::filesystem::path own = base.FFileName;
  const std::filesystem::path read = fromSeed ? fsPath(gPaths.BaseSeed) : own;
  try {
    base.FFileName = read;
    base.Load();
    base.FFileName = own;
  } catch (const std::exception& e) {
    base.FFileName = own;
    std::filesystem::path bak = own;
    bak += ".bak";
    if (!told.isEmpty()) told += QStringLiteral("\n\n");
    told += QString::fromUtf8(appstr::BaseReadFailed).arg(nativePath(read), QString::fromUtf8(e.what()), nativePath(bak));
  }
  return told;
}

QString SaveMaterialBase(TMaterialBase& base)
{
  try {
    base.Save();
    return {};
  } catch (const std::exception& e) {
    return QString::fromUtf8(appstr::BaseSaveFailed).arg(nativePath(base.FFileName), QString::fromUtf8(e.what()));
  }
}

} // namespace sonvela

namespace sonvela {

TBaseKeeper::TBaseKeeper(TMaterialBase& base, QObject* parent) : QObject(parent), FBase(base)
{
#ifndef QT_NO_SESSIONMANAGER
  // The session may end with the program killed right after; the data is saved when asked.
  if (qGuiApp)
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { Save(); });
#endif
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, FSockets) != 0) {
    std::fprintf(stderr, "socketpair: %s\n", std::strerror(errno));
    return;
  }
  FNotifier = new QSocketNotifier(FSockets[1], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] { OnSignal(); });
  gSignalFd = FSockets[0];
  setSignalHandler(&onTerminationSignal);
}

TBaseKeeper::~TBaseKeeper()
{
  if (FSockets[0] < 0) return;
  setSignalHandler(SIG_DFL);
  WithdrawStop();
  gSignalFd = -1;
  delete FNotifier;
  ::close(FSockets[0]);
  ::close(FSockets[1]);
}

void TBaseKeeper::OnSignal()
{
  char bytes[16];
  while (::read(FSockets[1], bytes, sizeof bytes) > 0) {
  }
  FNotifier->setEnabled(false);
  FTerminated = true;
  Save();
  // The editor pumps messages of its own: it is told to end, or it would keep the run going.
  EndEditorRun();
  // Should the program not get out of its loops, a second signal ends it.
  setSignalHandler(SIG_DFL);
  // A base that could not be saved makes the run end in failure, as a service manager
  // should learn.
  QCoreApplication::exit(FSaveProblem.isEmpty() ? 0 : 1);
}

void TBaseKeeper::Save()
{
  // No message box: when the session ends or a signal came, nobody may be there to close it.
  FSaveProblem = SaveMaterialBase(FBase);
  if (!FSaveProblem.isEmpty()) std::fprintf(stderr, "%s\n", FSaveProblem.toUtf8().constData());
}

} // namespace sonvela
