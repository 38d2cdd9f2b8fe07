// Start-up and end of the run: the application's paths and the materials base lifecycle.
#pragma once
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace sonvela {

class TMaterialBase;

struct TAppPaths {
  QString AppDir;   // folder of the executable, with a trailing separator
  QString BaseFile; // AppDir + "base.dat"
  QString CoefMask; // input mask of the coefficient edits of the materials base window
};

const TAppPaths& AppPaths();
// Computes the paths from the executable's folder (appDir ends with a separator) and the
// coefficient mask from the locale's decimal separator.
void SetupPaths(const QString& appDir);

// Loads the base from its file. Returns the text to tell the user once when the file could
// not be read completely (the base then holds what was read), or an empty text.
QString LoadMaterialBase(TMaterialBase& base);
// Saves the base at the end of the run; returns the text of the failure, or an empty text.
QString SaveMaterialBase(TMaterialBase& base);

// Keeps the edits of the materials base when the run ends otherwise than by closing the start
// window: the base is saved when the desktop session ends (the session manager's request to
// save data), and on SIGTERM or SIGHUP, as a logout or a service manager sends them. The
// signal handler only writes a byte into a socket pair, which wakes the event loop; the loop
// saves the base and quits. A second such signal then ends the program at once. One keeper
// at a time; it takes the signals back when it goes.
class TBaseKeeper : public QObject {
public:
  explicit TBaseKeeper(TMaterialBase& base, QObject* parent = nullptr);
  ~TBaseKeeper() override;
  TBaseKeeper(const TBaseKeeper&) = delete;
  TBaseKeeper& operator=(const TBaseKeeper&) = delete;

  // A signal ended the run: nobody may be left to answer a message box.
  bool Terminated() const { return FTerminated; }

private:
  void OnSignal();
  void Save();
  TMaterialBase& FBase;
  int FSockets[2] = {-1, -1};
  QSocketNotifier* FNotifier = nullptr;
  bool FTerminated = false;
};

} // namespace sonvela
