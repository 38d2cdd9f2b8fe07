// Start-up and end of the run: the application's paths and the materials base lifecycle.
#include "app/startup.h"

#include "app/strings.h"
#include "core/errors.h"
#include "core/materials.h"
#include "editor/start_editor.h"
#include "ui/numreaders.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace sonvela {

namespace {
TAppPaths gPaths;

// The write end of the keeper's socket pair, for the signal handler.
volatile int gSignalFd = -1;
constexpr int KeptSignals[] = {SIGTERM, SIGHUP};

extern "C" void onTerminationSignal(int sig)
{
  // Only what is safe in a signal handler: one write, errno left as it was.
  const int saved = errno;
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
} // namespace

const TAppPaths& AppPaths() { return gPaths; }

void SetupPaths(const QString& appDir)
{
  gPaths.AppDir = appDir;
  gPaths.BaseFile = appDir + QStringLiteral("base.dat");
  // One digit, the separator, three digits: "0" permits a digit without requiring it, the
  // separator is a literal kept in the text, "_" shows the empty places.
  gPaths.CoefMask = QStringLiteral("0") + QLatin1Char(decimalSeparator()) + QStringLiteral("000;_");
}

QString LoadMaterialBase(TMaterialBase& base)
{
  try {
    base.Load();
    return {};
  } catch (const std::exception& e) {
    std::filesystem::path bak = base.FFileName;
    bak += ".bak";
    return QString::fromUtf8(appstr::BaseReadFailed)
        .arg(nativePath(base.FFileName), QString::fromUtf8(e.what()), nativePath(bak));
  }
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
  QCoreApplication::exit(0);
}

void TBaseKeeper::Save()
{
  // No message box: when the session ends or a signal came, nobody may be there to close it.
  const QString problem = SaveMaterialBase(FBase);
  if (!problem.isEmpty()) std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
}

} // namespace sonvela
