// Start-up and end of the run: the application's paths and the materials base lifecycle.
#pragma once
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace sonvela {

class TMaterialBase;

struct TAppPaths {
  QString AppDir;   // folder of the executable, with a trailing separator
  QString DataDir;  // the installed read-only data (help, starter base), with a trailing separator
  QString BaseFile; // AppDir + "base.dat", or the user's own copy for an installed program
  QString BaseSeed; // the starter base read instead while BaseFile could not be made, or empty
  QString CoefMask; // input mask of the coefficient edits of the materials base window
};

const TAppPaths& AppPaths();
// Computes the paths from the executable's folder (appDir ends with a separator) and the
// coefficient mask from the locale's decimal separator. The base is AppDir + "base.dat".
void SetupPaths(const QString& appDir);

// Where a run keeps its materials base.
struct TBasePlace {
  QString File;    // the base the run loads and saves
  QString Seed;    // the starter base to read while File is missing because its copy failed
  QString Problem; // the failed copy, to tell the user once; empty when all went well
};
// The base beside the program (appDir), when it is there and may be written, or when the
// program runs where it was built (no installed data in dataDir) from a folder it may write.
// Otherwise the base is userDir + "base.dat": the folder is created and, on the first run,
// the starter base (beside the program, else in dataDir) is copied there, writable by the
// user. Every folder ends with a separator.
TBasePlace PlaceMaterialBase(const QString& appDir, const QString& dataDir, const QString& userDir);

// The program's own start-up: SetupPaths, then the installed data folder relative to the
// executable (the same layout as the install rules) and the base placed by
// PlaceMaterialBase in the user's data folder ($XDG_DATA_HOME/sonvela).
void SetupProgramPaths(const QString& appDir);

// Loads the base from its file. Returns the text to tell the user once when the file could
// not be read completely (the base then holds what was read), or an empty text. For the
// program's base (AppPaths().BaseFile) whose first-run copy failed, the starter base is read
// instead and the failure is told with the first load.
QString LoadMaterialBase(TMaterialBase& base);
// Saves the base at the end of the run; returns the text of the failure, or an empty text.
QString SaveMaterialBase(TMaterialBase& base);

// Keeps the edits of the materials base when the run ends otherwise than by closing the start
// window: the base is saved when the desktop session ends (the session manager's request to
// save data), and on SIGTERM or SIGHUP, as a logout or a service manager sends them. The
// signal handler only writes a byte into a socket pair, which wakes the event loop; the loop
// saves the base and quits. The handler also asks long work (a large file being read) to stop,
// so that the loop gets there. A second such signal then ends the program at once. One keeper
// at a time; it takes the signals back when it goes.
class TBaseKeeper : public QObject {
public:
  explicit TBaseKeeper(TMaterialBase& base, QObject* parent = nullptr);
  ~TBaseKeeper() override;
  TBaseKeeper(const TBaseKeeper&) = delete;
  TBaseKeeper& operator=(const TBaseKeeper&) = delete;

  // A signal ended the run: nobody may be left to answer a message box.
  bool Terminated() const { return FTerminated; }
  // What the last save of the base said on stderr (empty when it went well or none was made).
  const QString& SaveProblem() const { return FSaveProblem; }

private:
  void OnSignal();
  void Save();
  TMaterialBase& FBase;
  int FSockets[2] = {-1, -1};
  QSocketNotifier* FNotifier = nullptr;
  bool FTerminated = false;
  QString FSaveProblem;
};

} // namespace sonvela
