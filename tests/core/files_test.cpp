// Files as a whole: saves that nothing can spoil, the file reader's window, the size cap and
// the Russian texts of system and range errors.
#include "core/binary.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/project.h"
#include "core/surfaces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <latch>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sonvela;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder under the system temp directory, named after the process id so
// that separate test processes never share one; SetUp clears any leftover of that name before
// creating it, and TearDown removes the folder again.
class Files : public ::testing::Test {
protected:
  void SetUp() override
  {
    Dir = fs::temp_directory_path() / ("sonvela_files_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Every name in the folder (temporary files would show here).
  std::set<std::string> Listing(const fs::path& dir) const
  {
    // A set keeps the names sorted, so comparisons with set literals do not depend on directory
    // order; any temporary file a save left behind would show up here as an extra name.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }
  // Byte i is seed + 7i + (i >> 11), cut to 8 bits. Without the shift term the bytes would repeat
  // every 256 positions: byte 2048 with seed 1 gives 1 + 14336 = 14337 ≡ 1, the same as byte 0.
  // The shift term adds 1 there, making it 2, so a block read from a wrong offset is far less
  // likely to match. Different seeds give different contents of the same length.
  static Bytes Pattern(std::size_t n, std::uint8_t seed)
  {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 11));
    return b;
  }
  // lstat reports a link's own mode, not its target's. The mask keeps the permission, setuid,
  // setgid and sticky bits. If lstat fails, st stays zeroed and the result is 0.
  static mode_t Mode(const fs::path& p)
  {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
  // Returns the what() text of any std::exception that f throws, or "(no error)" when nothing is
  // thrown. An equality check on the message then also fails, with readable output, when an
  // expected error never came. Exceptions not derived from std::exception pass through.
  static std::string Message(const std::function<void()>& f)
  {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  fs::path Dir;
};

TEST_F(Files, ConcurrentSavesOfOneFileLeaveOneCompleteFileAndReadersSeeNoOther)
{
  const fs::path target = Dir / "hall.snv";
  // The two contents differ in length as well as bytes, so neither a mixture of them nor a
  // truncated copy can compare equal to either one.
  const Bytes a = Pattern(300000, 1), b = Pattern(200000, 2);
  // The file exists before the reader starts, so its very first read finds a complete file.
  writeFileAtomic(target, a);
  std::atomic<bool> saving{true};
  std::atomic<int> torn{0};
  // A reader meanwhile only ever finds one of the two files.
  std::thread reader([&] {
    while (saving) {
      const Bytes seen = readFileBytes(target);
      if (seen != a && seen != b) ++torn;
    }
  });
  for (int round = 0; round < 20; ++round) {
    // Both threads block in arrive_and_wait until both have arrived, so the two saves start as
    // close together as the scheduler allows.
    std::latch start(2);
    // Errors are caught inside each thread and kept per thread, because an exception escaping a
    // std::thread would call std::terminate.
    std::string errors[2];
    auto save = [&](int k) {
      start.arrive_and_wait();
      try {
        // One thread uses the overload taking ready bytes and the other the overload taking a
        // writer callback, so both paths race against each other.
        if (k == 0)
          writeFileAtomic(target, a);
        else
          writeFileAtomic(target, [&](TBinaryWriter& w) { w.WriteBytes(b); });
      } catch (const std::exception& e) {
        errors[k] = e.what();
      }
    };
    std::thread first(save, 0), second(save, 1);
    first.join();
    second.join();
    EXPECT_EQ(errors[0] + errors[1], "") << "round " << round;
    const Bytes now = readFileBytes(target);
    // Once both threads are joined, the file must hold exactly the content of whichever save
    // replaced it last.
    EXPECT_TRUE(now == a || now == b) << "round " << round;
  }
  saving = false;
  reader.join();
  EXPECT_EQ(torn, 0);
  // Only the target remains, so no save left a temporary name behind.
  EXPECT_EQ(Listing(Dir), std::set<std::string>{"hall.snv"});
}

TEST_F(Files, FailedSavesLeaveTheOldFileAndNoTemporaryFile)
{
  const fs::path target = Dir / "base.dat";
  const Bytes old = Pattern(1000, 3);
  struct TCase {
    const char* Name;
    std::function<void()> Save;
    const char* Told;  // part of the message
  } cases[] = {
    {"the writer fails half-way",
     [&] {
       // The callback has already written 200000 bytes before it throws; the thrown EError text
       // must reach the caller unchanged.
       writeFileAtomic(target, [](TBinaryWriter& w) {
         w.WriteBytes(Pattern(200000, 4));
         throw EError("Сбой при записи");
       });
     },
     "Сбой при записи"},
    {"the disk takes no more",
     [&] {
       // A file size limit stands in for a full disk: the write fails with EFBIG.
       rlimit saved{};
       ::getrlimit(RLIMIT_FSIZE, &saved);
       rlimit small = saved;
       // The soft limit of 64 KiB lies far below the 500000 bytes written below, so the write must
       // fail part way through.
       small.rlim_cur = 64 * 1024;
       // By default a write past RLIMIT_FSIZE raises SIGXFSZ, which would kill the whole test
       // process. With the signal ignored, the write fails with EFBIG instead.
       const auto previous = std::signal(SIGXFSZ, SIG_IGN);
       ::setrlimit(RLIMIT_FSIZE, &small);
       // The limit and the signal handler are restored on the failing path and on the normal path
       // alike. A limit left in place would break every later write this process makes.
       try {
         writeFileAtomic(target, Pattern(500000, 5));
       } catch (...) {
         ::setrlimit(RLIMIT_FSIZE, &saved);
         std::signal(SIGXFSZ, previous);
         throw;
       }
       ::setrlimit(RLIMIT_FSIZE, &saved);
       std::signal(SIGXFSZ, previous);
     },
     "Не удается записать файл base.dat: файл слишком велик (File too large)"},
    {"the target turns into a folder before the rename",
     [&] {
       writeFileAtomic(target, [&](TBinaryWriter& w) {
         w.WriteBytes(Pattern(1000, 6));
         // The existing target is moved away and a folder put at its name while the save is still
         // writing, so the final replace meets a directory; "moved" is therefore allowed in the
         // listing below.
         fs::rename(target, Dir / "moved");
         fs::create_directory(target);
       });
     },
     "Не удается записать файл base.dat: это папка, а не файл (Is a directory)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from a fresh folder, because the third case leaves a directory where the
    // target was.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    writeFileAtomic(target, old);
    std::string told = Message(c.Save);
    // Removes the first "<Dir>/" from the message so the expected texts can carry just the file
    // name. For example, "/tmp/sonvela_files_123/base.dat" becomes "base.dat".
    if (const auto at = told.find(Dir.string() + "/"); at != std::string::npos) told.erase(at, Dir.string().size() + 1);
    EXPECT_EQ(told, c.Told);
    // In the third case the target is now a directory, so the old content can only be checked when
    // a regular file is still there.
    if (fs::is_regular_file(target)) {
      EXPECT_EQ(readFileBytes(target), old);
    }
    for (const std::string& name : Listing(Dir)) EXPECT_TRUE(name == "base.dat" || name == "moved") << name;
  }

  // A missing folder, or a file for a folder: told with the file's name.
  writeFileAtomic(Dir / "plain", Bytes{1});
  // One path has a missing parent folder and the other has a regular file as its parent. Only the
  // prefix with the full path is checked; the system reason that follows it is not pinned.
  for (const fs::path& bad : {Dir / "missing" / "x.snv", Dir / "plain" / "x.snv"}) {
    const std::string told = Message([&] { writeFileAtomic(bad, Bytes{1}); });
    EXPECT_NE(told.find("Не удается записать файл " + bad.string() + ": "), std::string::npos) << told;
  }
}

// The file is nameless while it is written, as Linux file systems allow (O_TMPFILE).
TEST_F(Files, AKilledSaveLeavesNothingBehind)
{
  const fs::path target = Dir / "hall.snv";
  const Bytes old = Pattern(5000, 7);
  writeFileAtomic(target, old);
  // The save runs in a child process so that it can be killed part way through without taking the
  // test runner with it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    writeFileAtomic(target, [](TBinaryWriter& w) {
      w.WriteBytes(Pattern(1 << 20, 8));
      // Flushing first makes sure the megabyte has reached the file when the process dies. SIGKILL
      // cannot be caught, so no cleanup code in the save can run.
      w.Flush();
      ::raise(SIGKILL);
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms the child died by a signal rather than by exiting normally.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(readFileBytes(target), old);
  EXPECT_EQ(Listing(Dir), std::set<std::string>{"hall.snv"});
}

TEST_F(Files, ASaveKeepsModeAndLinksAndRefusesAReadOnlyTarget)
{
  // Permission bits stay as they were; a new file gets the usual ones.
  const fs::path secret = Dir / "secret.snv";
  writeFileAtomic(secret, Bytes{1});
  // The umask can only be read by setting it, so it is set to 0 and then put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A new file gets 0666 minus the umask; with a umask of 022, for example, that is 0644.
  EXPECT_EQ(Mode(secret), 0666 & ~mask);
  ::chmod(secret.c_str(), 0600);
  writeFileAtomic(secret, Bytes{2});
  EXPECT_EQ(Mode(secret), 0600u);

  // A link is saved through to its target, relative to the link's folder; the link stays.
  fs::create_directories(Dir / "projects");
  writeFileAtomic(Dir / "projects" / "real.snv", Bytes{3});
  // The relative target is resolved from the link's own folder, Dir, so it names
  // Dir/projects/real.snv.
  fs::create_symlink("projects/real.snv", Dir / "link.snv");
  // The target new.snv does not exist yet, so the save through this link must create
  // Dir/projects/new.snv next to the link.
  fs::create_symlink("new.snv", Dir / "projects" / "dangling.snv");
  writeFileAtomic(Dir / "link.snv", Bytes{4, 4});
  writeFileAtomic(Dir / "projects" / "dangling.snv", Bytes{5});
  EXPECT_TRUE(fs::is_symlink(Dir / "link.snv"));
  EXPECT_EQ(fs::read_symlink(Dir / "link.snv"), "projects/real.snv");
  EXPECT_EQ(readFileBytes(Dir / "projects" / "real.snv"), (Bytes{4, 4}));
  EXPECT_TRUE(fs::is_symlink(Dir / "projects" / "dangling.snv"));
  EXPECT_EQ(readFileBytes(Dir / "projects" / "new.snv"), Bytes{5});
  // The link was not replaced by a regular file, and no temporary name was left in the folder.
  EXPECT_EQ(Listing(Dir / "projects"), (std::set<std::string>{"real.snv", "dangling.snv", "new.snv"}));

  // Links that go round in a circle are told, not followed for ever.
  fs::create_symlink("b.snv", Dir / "a.snv");
  fs::create_symlink("a.snv", Dir / "b.snv");
  // Only a substring of the message is checked, the part that names symbolic links.
  EXPECT_NE(Message([&] { writeFileAtomic(Dir / "a.snv", Bytes{6}); }).find("символических ссылок"), std::string::npos);

  // A file we may not write is refused, even with rights that ignore permissions, and left
  // as it was.
  const fs::path locked = Dir / "locked.snv";
  writeFileAtomic(locked, Bytes{7});
  ::chmod(locked.c_str(), 0444);
  const std::string told = Message([&] { writeFileAtomic(locked, Bytes{8}); });
  EXPECT_NE(told.find("Не удается записать файл " + locked.string() + ": "), std::string::npos) << told;
  // A refused save leaves the content unchanged, and the next check shows the 0444 mode unchanged
  // too.
  EXPECT_EQ(readFileBytes(locked), Bytes{7});
  EXPECT_EQ(Mode(locked), 0444u);
  ::chmod(locked.c_str(), 0644);
  // Any leftover temporary name containing ".tmp" would be reported here with its name.
  for (const std::string& name : Listing(Dir)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(Files, TheFileReaderReadsAsTheMemoryReaderDoesAcrossItsWindow)
{
  // Values of every kind, strings longer than the window and ReadBytes on its edges.
  std::mt19937 rng(5);
  TBinaryWriter w;
  std::vector<int> kinds;
  for (int i = 0; i < 30000; ++i) {
    const int kind = static_cast<int>(rng() % 6);
    // The kind of each value is recorded so the reading side knows which read call to make, in the
    // same order.
    kinds.push_back(kind);
    switch (kind) {
    case 0: w.WriteByte(static_cast<std::uint8_t>(rng())); break;
    case 1: w.WriteInt32(static_cast<std::int32_t>(rng())); break;
    // The shift by 20 pushes values beyond 32 bits, up to about 2^52, so the upper half of the
    // 64-bit field is exercised.
    case 2: w.WriteInt64(static_cast<std::int64_t>(rng()) << 20); break;
    case 3: w.WriteDouble(rng() / 7.0); break;
    // When index i is a multiple of 5000 and the drawn kind is 4, a string of 100000 bytes is
    // written instead of a short one.
    case 4: w.WriteString(i % 5000 == 0 ? std::string(100000, 'x') : "строка " + std::to_string(i)); break;
    case 5: w.WriteBytes(Pattern(11, static_cast<std::uint8_t>(i))); break;
    }
  }
  const fs::path file = Dir / "record.bin";
  writeFileAtomic(file, w.Data());
  // The full size reads cleanly. Cutting 3 bytes leaves the last value incomplete, so both readers
  // must fail at the same place with the same message.
  for (const std::size_t cut : {w.Size(), w.Size() - 3}) {
    fs::resize_file(file, cut);
    const Bytes bytes = readFileBytes(file);
    TFileSource source(file);
    TBinaryReader inMemory(bytes), fromFile(source);
    std::string failedInMemory, failedFromFile;
    // Each value is stored together with the offset after it is read, so a reader that drifts in
    // position differs even where the values agree. Values read before an EReadError are kept and
    // returned.
    auto readAll = [&](TBinaryReader& r, std::string& failure) {
      std::vector<std::string> values;
      try {
        for (int kind : kinds) {
          switch (kind) {
          case 0: values.push_back(std::to_string(r.ReadByte())); break;
          case 1: values.push_back(std::to_string(r.ReadInt32())); break;
          case 2: values.push_back(std::to_string(r.ReadInt64())); break;
          // std::to_string rounds doubles to six decimals, but both readers pass through the same
          // conversion, so the comparison stays exact between them.
          case 3: values.push_back(std::to_string(r.ReadDouble())); break;
          case 4: values.push_back(r.ReadString()); break;
          case 5: {
            const auto span = r.ReadBytes(11);
            values.emplace_back(span.begin(), span.end());
            break;
          }
          }
          values.back() += "@" + std::to_string(r.Offset());
        }
      } catch (const EReadError& e) {
        failure = e.what();
      }
      return values;
    };
    EXPECT_EQ(readAll(fromFile, failedFromFile), readAll(inMemory, failedInMemory)) << cut;
    EXPECT_EQ(failedFromFile, failedInMemory);
    // A failure must occur exactly when the file was cut, and never on the full-size pass.
    EXPECT_EQ(failedInMemory.empty(), cut == w.Size()) << failedInMemory;
  }
}

TEST_F(Files, FilesAboveTheCapAreRefusedByNameWithoutBeingRead)
{
  const fs::path huge = Dir / "огромный.snv";
  {
    std::ofstream create(huge);
  }
  // MaxFileSize + 1 appears as 1073741825 bytes in the message below, so the cap is 2^30 bytes,
  // the 1 GiB the message names.
  fs::resize_file(huge, MaxFileSize + 1);  // sparse: takes no disk
  TMaterialBase base(huge);
  const std::string opened = Message([&] { loadProject(huge, base); });
  EXPECT_EQ(opened, "Не удается прочитать файл " + huge.string() + ": слишком велик (1073741825 байт); читаются "
                    "файлы не больше 1 ГиБ");
  // All three ways of opening the file, loadProject, readFileBytes and the base's Load, must give
  // the same message.
  EXPECT_EQ(Message([&] { readFileBytes(huge); }), opened);
  EXPECT_EQ(Message([&] { base.Load(); }), opened);
  // After the refused load, the surface list still holds only its root.
  EXPECT_EQ(base.FSurfaceMaterials.Count(), 1);

  // A missing file fails with the "open" wording, while a directory fails with the "read" wording.
  EXPECT_EQ(Message([&] { readFileBytes(Dir / "нет.snv"); }),
            "Не удается открыть файл " + (Dir / "нет.snv").string() + ": файл или папка не существует (No such file or directory)");
  EXPECT_EQ(Message([&] { readFileBytes(Dir); }),
            "Не удается прочитать файл " + Dir.string() + ": это папка, а не файл (Is a directory)");
}

// A folder the user may not write: the message names the folder, which is the cause, not
// only the file (which may not even exist yet). Run in a child process that, started as
// root, gives up its rights, since root writes any folder.
TEST_F(Files, ASaveIntoAReadOnlyFolderNamesTheFolder)
{
  const fs::path folder = Dir / "read-only";
  fs::create_directories(folder);
  // Full rights on Dir let the unprivileged child pass into the folder and write told.txt next to
  // it.
  fs::permissions(Dir, fs::perms::all);
  // The folder is readable and searchable by everyone but writable by no one.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const fs::path target = folder / "hall.snv";
  const fs::path told = Dir / "told.txt";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group id is dropped before the user id, because after setuid the process could no longer
    // change its group. Exit code 3 reports a failed drop, which the ASSERT below catches. A child
    // not started as root runs as it is.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const std::string message = Message([&] { writeFileAtomic(target, Bytes{1, 2, 3}); });
    // The child's memory is not visible to the parent, so the message travels through a file
    // instead.
    std::ofstream(told) << message;
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // An exit status of 0 means the child got as far as writing the message.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(told);
  const std::string message{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(message, "Не удается записать файл " + target.string() + ": нет права записи в папку " +
                         folder.string() + ": нет доступа (Permission denied)");
  EXPECT_FALSE(fs::exists(target));
  fs::permissions(folder, fs::perms::all);
}

// A program told to end stops reading at the next window of the file; once the request is
// withdrawn, the same file reads.
TEST_F(Files, AStopRequestEndsAFileReadAtItsNextWindow)
{
  TRoom room;
  // 3000 surfaces make the saved file larger than two reader windows, as the ASSERT below checks,
  // so the reader reaches a later window boundary where it can notice the stop.
  for (int i = 0; i < 3000; ++i) {
    auto e = std::make_unique<TPovPoglot>();
    e->FName = "Поверхность " + std::to_string(i);
    room.FSurfaces->Add(std::move(e));
  }
  const fs::path file = Dir / "large.snv";
  saveProject(room, file);
  ASSERT_GT(fs::file_size(file), 2 * TBinaryReader::DefaultWindow);
  TMaterialBase base;
  // The stop is requested before the load begins, so the load must throw EStopped rather than
  // finish.
  RequestStop();
  EXPECT_THROW(loadProject(file, base), EStopped);
  // Once the request is withdrawn, the same base loads the full file.
  WithdrawStop();
  EXPECT_EQ(loadProject(file, base)->FSurfaces->Count(), 3000);
}

TEST(Errors, SystemAndRangeErrorsReadInRussianWithTheTechnicalTextAfter)
{
  struct {
    int Err;
    const char* Text;
  } cases[] = {
    {EACCES, "нет доступа (Permission denied)"},
    {ENOSPC, "нет места на диске (No space left on device)"},
    {EROFS, "диск доступен только для чтения (Read-only file system)"},
    {EDQUOT, "превышена дисковая квота (Disk quota exceeded)"},
  };
  // Each text is the Russian wording followed by the system's own text in parentheses.
  for (const auto& c : cases) EXPECT_EQ(systemErrorText(c.Err), c.Text);
  // A known technical text gets a Russian sentence with the original after it in parentheses; a
  // text not known passes through unchanged, as the last case shows.
  EXPECT_EQ(std::string(ERangeError("Integer overflow").what()),
            "Переполнение: результат вычисления с координатами слишком велик (Integer overflow)");
  EXPECT_EQ(std::string(ERangeError("Range check error").what()), "Значение вне допустимого диапазона (Range check error)");
  EXPECT_EQ(std::string(ERangeError("Подложка слишком велика").what()), "Подложка слишком велика");
}

} // namespace
