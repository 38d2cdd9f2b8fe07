// The program keeps the edits of its materials base when it is told to terminate: the real
// program, in a process of its own, offscreen, with a scratch folder for itself and its base.
#include "app/startup.h"
#include "core/binary.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/room.h"
#include "editor/start_editor.h"
#include "graphic/construction.h"
#include "view/qt_pump.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace sonvela;
namespace fs = std::filesystem;

namespace {

constexpr const char* EditedItem = "Материал, добавленный перед сигналом";

// Whether process pid has a handler for sig (its SigCgt mask).
bool catches(pid_t pid, int sig)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

// Polls cond every 20 ms until it holds or the limit passes.
template <class F>
bool waitFor(F cond, std::chrono::seconds limit)
{
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string readAll(const fs::path& p)
{
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program, linked into a scratch folder: it takes its base from the folder it is in.
class RunningProgram : public ::testing::Test {
protected:
  void SetUp() override
  {
    const fs::path program = QCoreApplication::applicationDirPath().toStdString() + "/sonvela";
    ASSERT_TRUE(fs::exists(program)) << program << " is built with the tests (target sonvela)";
    Dir = fs::temp_directory_path() / ("sonvela_termination_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    std::error_code ec;
    fs::create_hard_link(program, Dir / "sonvela", ec);
    if (ec) fs::copy_file(program, Dir / "sonvela");
    TMaterialBase(Dir / "base.dat").Save();
  }
  void TearDown() override
  {
    if (Pid > 0) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, nullptr, 0);
    }
    fs::remove_all(Dir);
  }

  void Start(const std::vector<std::string>& args = {})
  {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) env.emplace_back(*e);
    env.push_back("HOME=" + Dir.string());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back(std::string("SONVELA_TEST_BASE_ITEM=") + EditedItem);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string path = (Dir / "sonvela").string(), log = (Dir / "log.txt").string();
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ASSERT_EQ(posix_spawn(&Pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // The exit status once the program has ended by itself, or -1.
  int WaitForExit(std::chrono::seconds limit)
  {
    int status = 0;
    const bool ended = waitFor([&] { return ::waitpid(Pid, &status, WNOHANG) == Pid; }, limit);
    if (!ended) return -1;
    Pid = 0;
    return status;
  }

  fs::path Dir;
  pid_t Pid = 0;
};

TEST_F(RunningProgram, TerminationSignalsSaveTheEditedBaseAndEndTheRun)
{
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TMaterialBase(Dir / "base.dat").Save();
    Start();
    // The handler is set once the base is loaded and edited: until then a signal would kill.
    ASSERT_TRUE(waitFor([&] { return catches(Pid, sig); }, std::chrono::seconds(60))) << readAll(Dir / "log.txt");
    ::kill(Pid, sig);
    const int status = WaitForExit(std::chrono::seconds(60));
    ASSERT_NE(status, -1) << "still running after the signal\n" << readAll(Dir / "log.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << readAll(Dir / "log.txt");

    TMaterialBase saved(Dir / "base.dat");
    saved.Load();
    const TAlphaList& list = saved.FSurfaceMaterials;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->FName, EditedItem);
    EXPECT_EQ(list.Items(1)->FParent, list.Root());
  }
}

// A project of one wall with n nodes: some tens of megabytes that take seconds to read.
void writeLargeProject(const fs::path& file, std::int32_t n)
{
  TBinaryWriter w;
  w.WriteString("");
  w.WriteByte(6);
  for (double v : {1000.0, 20.0, 100.0}) w.WriteDouble(v);
  w.WriteInt32(300);
  w.WriteDouble(4200);
  for (int i = 0; i < 6; ++i) w.WriteDouble(0.5);
  w.WriteInt32(1);  // one section
  w.WriteByte(9);
  w.WriteString("");
  w.WriteByte(2);
  for (std::int32_t v : {0, 0, 49999, 19999, 50000, 20000, 0}) w.WriteInt32(v);
  w.WriteInt32(n);
  for (std::int32_t i = 0; i < n; ++i) {
    w.WriteInt32(i % 40000);
    w.WriteInt32(i / 40000);
  }
  w.WriteInt32(1);   // one element
  w.WriteInt32(-1);  // no source
  w.WriteByte(3);
  w.WriteInt32(n);
  for (std::int32_t i = 0; i < n; ++i) w.WriteInt32(i);
  for (std::int32_t i = 0; i < n; ++i) w.WriteInt32(0);
  w.WriteInt32(0);  // dimensions
  w.WriteInt32(0);  // markers
  w.WriteInt32(0);  // surfaces
  writeFileAtomic(file, w.Data());
}

// Whether process pid holds file open, and how far it has read it.
bool reading(pid_t pid, const fs::path& file, long long& position)
{
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    if (fs::read_symlink(fd.path(), ec) != file) continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd.path().filename().string());
    for (std::string line; std::getline(info, line);)
      if (line.rfind("pos:", 0) == 0) position = std::stoll(line.substr(4));
    return true;
  }
  return false;
}

// The program reads a large project named on its command line; a signal that comes while it
// reads stops the reading (the event loop, which acts on the signal, would otherwise wait for
// the whole file), saves the base and ends the run.
TEST_F(RunningProgram, ASignalDuringALongReadStopsItSavesTheBaseAndEndsTheRun)
{
  const fs::path project = Dir / "large.snv";
  writeLargeProject(project, 2500000);
  Start({project.string()});
  long long position = 0;
  ASSERT_TRUE(waitFor([&] { return catches(Pid, SIGTERM) && reading(Pid, project, position); }, std::chrono::seconds(60)))
      << readAll(Dir / "log.txt");
  ASSERT_LT(position, static_cast<long long>(fs::file_size(project)));
  ::kill(Pid, SIGTERM);
  const int status = WaitForExit(std::chrono::seconds(60));
  ASSERT_NE(status, -1) << "still running after the signal\n" << readAll(Dir / "log.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << readAll(Dir / "log.txt");
  EXPECT_NE(readAll(Dir / "log.txt").find("Чтение файла проекта " + project.string() + " прервано"), std::string::npos)
      << readAll(Dir / "log.txt");

  TMaterialBase saved(Dir / "base.dat");
  saved.Load();
  ASSERT_EQ(saved.FSurfaceMaterials.Count(), 2);
  EXPECT_EQ(saved.FSurfaceMaterials.Items(1)->FName, EditedItem);
}

// A base that cannot be saved when the signal comes: told once on stderr, and the run ends
// in failure.
TEST_F(RunningProgram, ABaseThatCannotBeSavedAfterASignalIsToldOnceAndFailsTheRun)
{
  fs::permissions(Dir / "base.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Start();
  ASSERT_TRUE(waitFor([&] { return catches(Pid, SIGTERM); }, std::chrono::seconds(60))) << readAll(Dir / "log.txt");
  ::kill(Pid, SIGTERM);
  const int status = WaitForExit(std::chrono::seconds(60));
  ASSERT_NE(status, -1) << "still running after the signal\n" << readAll(Dir / "log.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  const std::string log = readAll(Dir / "log.txt");
  const std::string told = "Не удалось сохранить базу материалов";
  const auto first = log.find(told);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(told, first + 1), std::string::npos) << log;
  fs::permissions(Dir / "base.dat", fs::perms::owner_all);
}

// The first signal asks long work to stop; should a second come before the program is out,
// it ends the program at once.
TEST(TerminationSignals, ASecondSignalEndsTheProgramAtOnce)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TMaterialBase base;
        TBaseKeeper keeper(base);
        ::raise(SIGTERM);
        if (!StopRequested()) std::_Exit(2);
        ::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(StopRequested());
}

// In this process: the editor pumps messages of its own, and a signal that comes while it runs
// must end it too, not only save the base.
TEST(TerminationInTheEditor, ASignalSavesTheBaseAndEndsTheEditorWithoutAQuestion)
{
  const fs::path dir = fs::temp_directory_path() / ("sonvela_editor_signal_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  TMaterialBase base(dir / "base.dat");
  base.Save();
  auto m = std::make_unique<TMaterial>();
  m->FName = EditedItem;
  m->FParent = base.FSurfaceMaterials.Root();
  m->ComposeFullName();
  base.FSurfaceMaterials.AddMaterial(std::move(m));

  // Should the editor not end, the test fails instead of hanging.
  std::atomic<bool> done = false;
  std::thread watchdog([&] {
    if (!waitFor([&] { return done.load(); }, std::chrono::seconds(60))) {
      std::fprintf(stderr, "the editor kept running after the signal\n");
      std::_Exit(1);
    }
  });
  bool editorShown = false;
  {
    TBaseKeeper keeper(base);
    TQtPump pump;
    TMessagePumpScope pumpScope{pump};
    useGraphicSections();
    TRoom room;
    room.FName = "Зал";
    QTimer::singleShot(200, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) editorShown = editorShown || w->isVisible();
      ::raise(SIGTERM);
    });
    int saves = 0;
    try {
      StartEditor(room, [&saves] { return ++saves, true; });
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the editor ended with " << e.what();
    }
    EXPECT_TRUE(keeper.Terminated());
    EXPECT_EQ(saves, 0); // the project itself is not written behind the user's back
  }
  done = true;
  watchdog.join();
  EXPECT_TRUE(editorShown);

  TMaterialBase saved(dir / "base.dat");
  saved.Load();
  ASSERT_EQ(saved.FSurfaceMaterials.Count(), 2);
  EXPECT_EQ(saved.FSurfaceMaterials.Items(1)->FName, EditedItem);
  fs::remove_all(dir);
}

} // namespace
