// Little-endian binary records.
#include "core/binary.h"

#include "core/cp1251.h"
#include "core/errors.h"
#include "core/strings.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonvela {

static_assert(std::endian::native == std::endian::little, "the record code assumes a little-endian host");

void TBinaryReader::Fail(const std::string& what) const
{
  throw EReadError(what, Offset());
}

void TBinaryReader::FailAt(const std::string& what, std::size_t offset) const
{
  throw EReadError(what, offset);
}

namespace {

std::string pathText(const std::filesystem::path& p)
{
  return p.string();
}

} // namespace

TFileSource::TFileSource(const std::filesystem::path& path, std::uint64_t maxSize) : FPath(path)
{
  FFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (FFd < 0)
    throw EReadError(std::string(str::CannotOpenFile) + " " + pathText(path) + ": " + systemErrorText(errno));
  struct stat st {};
  if (::fstat(FFd, &st) != 0) {
    const int err = errno;
    ::close(FFd);
    throw EReadError(std::string(str::CannotReadFile) + " " + pathText(path) + ": " + systemErrorText(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(FFd);
    const std::string why = S_ISDIR(st.st_mode) ? systemErrorText(EISDIR) : std::string(str::NotARegularFile);
    throw EReadError(std::string(str::CannotReadFile) + " " + pathText(path) + ": " + why);
  }
  FSize = static_cast<std::uint64_t>(st.st_size);
  if (FSize > maxSize) {
    ::close(FFd);
    throw EReadError(std::string(str::CannotReadFile) + " " + pathText(path) + ": " + str::FileTooLarge + " (" +
                     std::to_string(FSize) + " " + str::ByteUnit + "); " + str::FileSizeLimit);
  }
}

TFileSource::~TFileSource()
{
  if (FFd >= 0) ::close(FFd);
}

std::size_t TFileSource::Read(std::uint8_t* dst, std::size_t n)
{
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(FFd, dst + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw EReadError(std::string(str::CannotReadFile) + " " + pathText(FPath) + ": " + systemErrorText(errno));
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

// The default window is large enough that the system calls cost nothing next to the parsing,
// and small next to any project worth streaming.
TBinaryReader::TBinaryReader(TFileSource& file, std::size_t window)
  : FSize(static_cast<std::size_t>(file.Size())), FSource(&file), FWindowSize(std::max<std::size_t>(window, 1))
{
  // A few bytes on disk may stand for a hundred in memory (an element without nodes): the
  // model is kept within a few times the file, and within what the machine can give, so a
  // hostile file is refused with a message instead of the system killing the program.
  FModelLimit = std::min(file.Size() * ModelPerFileByte + ModelReserve, machineMemoryAllowance());
}

std::uint64_t machineMemoryAllowance()
{
  std::uint64_t allowance = std::numeric_limits<std::uint64_t>::max();
  if (std::FILE* f = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        allowance = std::uint64_t(kb) * 1024;
        break;
      }
    std::fclose(f);
  }
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    std::uint64_t used = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "re")) {
      unsigned long long pages = 0;
      if (std::fscanf(f, "%llu", &pages) == 1) used = std::uint64_t(pages) * std::uint64_t(::sysconf(_SC_PAGESIZE));
      std::fclose(f);
    }
    const std::uint64_t cap = std::uint64_t(limit.rlim_cur);
    allowance = std::min(allowance, cap > used ? cap - used : 0);
  }
  return allowance;
}

void TBinaryReader::Fill(std::size_t n, const char* what)
{
  if (Remaining() < n || !FSource)
    Fail(std::string("Неожиданный конец файла: не хватает байт для ") + what);
  // Every window of a file read is a step of long work: a program told to end stops here.
  CheckStop();
  // The unread tail moves to the front of the window, the file fills the rest.
  const std::size_t tail = FData.size() - FPos;
  const std::size_t want = std::min(std::max(n, FWindowSize), Remaining());
  if (FWindow.size() < want) {
    Bytes bigger(want);
    std::copy_n(FData.data() + FPos, tail, bigger.data());
    FWindow.swap(bigger);
  } else if (tail > 0) {
    std::memmove(FWindow.data(), FData.data() + FPos, tail);
  }
  const std::size_t got = FSource->Read(FWindow.data() + tail, want - tail);
  FBase += FPos;
  FPos = 0;
  FData = std::span<const std::uint8_t>(FWindow.data(), tail + got);
  if (tail + got < n) Fail(str::FileChangedWhileReading);
}

std::uint8_t TBinaryReader::ReadByte()
{
  Need(1, "байта");
  return FData[FPos++];
}

bool TBinaryReader::ReadBoolean()
{
  Need(1, "логического значения");
  return FData[FPos++] != 0;
}

std::int32_t TBinaryReader::ReadInt32()
{
  Need(4, "целого числа");
  std::int32_t v;
  std::memcpy(&v, FData.data() + FPos, 4);
  FPos += 4;
  return v;
}

std::int64_t TBinaryReader::ReadInt64()
{
  Need(8, "целого числа");
  std::int64_t v;
  std::memcpy(&v, FData.data() + FPos, 8);
  FPos += 8;
  return v;
}

double TBinaryReader::ReadDouble()
{
  Need(8, "вещественного числа");
  double v;
  std::memcpy(&v, FData.data() + FPos, 8);
  FPos += 8;
  return v;
}

float TBinaryReader::ReadSingle()
{
  Need(4, "вещественного числа");
  float v;
  std::memcpy(&v, FData.data() + FPos, 4);
  FPos += 4;
  return v;
}

std::string TBinaryReader::ReadString()
{
  const std::size_t at = Offset();
  const std::int32_t n = ReadInt32();
  if (n <= 0) return {};
  if (static_cast<std::size_t>(n) > Remaining())
    FailAt("Длина строки " + std::to_string(n) + " больше остатка файла", at);
  Need(static_cast<std::size_t>(n), "строки");
  const char* p = reinterpret_cast<const char*>(FData.data() + FPos);
  FPos += static_cast<std::size_t>(n);
  return fromCp1251(std::string_view(p, static_cast<std::size_t>(n)));
}

std::span<const std::uint8_t> TBinaryReader::ReadBytes(std::size_t n)
{
  Need(n, "данных");
  auto s = FData.subspan(FPos, n);
  FPos += n;
  if (!FSource) return s;
  // The window moves on with the next read; the caller's bytes must not.
  FCopy.assign(s.begin(), s.end());
  return FCopy;
}

std::size_t TBinaryReader::CheckCount(std::int32_t count, std::size_t minItemSize, const char* what)
{
  const std::size_t at = Offset() >= 4 ? Offset() - 4 : 0;
  if (count < 0)
    FailAt(std::string("Отрицательное число элементов: ") + what, at);
  const auto n = static_cast<std::size_t>(count);
  if (minItemSize > 0 && n > Remaining() / minItemSize)
    FailAt(std::string("Число элементов больше, чем может вместить файл: ") + what, at);
  return n;
}

namespace {

// Gathered bytes are handed to a writer's sink in pieces of about this size.
constexpr std::size_t WriteChunk = 64 * 1024;

} // namespace

TBinaryWriter::TBinaryWriter(TSink sink)
  : FSink(std::move(sink)), FSpillAt(FSink ? WriteChunk : std::numeric_limits<std::size_t>::max())
{
  if (FSink) FData.reserve(WriteChunk + 64);
}

void TBinaryWriter::Flush()
{
  if (!FSink || FData.empty()) return;
  FSink(FData);
  FData.clear();
}

void TBinaryWriter::WriteInt32(std::int32_t v)
{
  std::uint8_t b[4];
  std::memcpy(b, &v, 4);
  FData.insert(FData.end(), b, b + 4);
  Spill();
}

void TBinaryWriter::WriteInt64(std::int64_t v)
{
  std::uint8_t b[8];
  std::memcpy(b, &v, 8);
  FData.insert(FData.end(), b, b + 8);
  Spill();
}

void TBinaryWriter::WriteDouble(double v)
{
  std::uint8_t b[8];
  std::memcpy(b, &v, 8);
  FData.insert(FData.end(), b, b + 8);
  Spill();
}

void TBinaryWriter::WriteSingle(float v)
{
  std::uint8_t b[4];
  std::memcpy(b, &v, 4);
  FData.insert(FData.end(), b, b + 4);
  Spill();
}

void TBinaryWriter::WriteString(std::string_view utf8)
{
  const std::string bytes = toCp1251(utf8);
  WriteInt32(static_cast<std::int32_t>(bytes.size()));
  WriteBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void TBinaryWriter::WriteBytes(std::span<const std::uint8_t> bytes)
{
  if (FSink && FData.size() + bytes.size() > FSpillAt) {
    // A long string goes straight on instead of through the gathering buffer.
    Flush();
    if (bytes.size() >= FSpillAt) {
      FSink(bytes);
      return;
    }
  }
  FData.insert(FData.end(), bytes.begin(), bytes.end());
  Spill();
}

Bytes readFileBytes(const std::filesystem::path& path)
{
  TFileSource file(path);
  Bytes data(static_cast<std::size_t>(file.Size()));
  if (file.Read(data.data(), data.size()) != data.size())
    throw EReadError(std::string(str::CannotReadFile) + " " + pathText(path) + ": " + str::FileChangedWhileReading);
  return data;
}

namespace {

namespace fs = std::filesystem;

[[noreturn]] void writeFailure(const fs::path& path, const std::string& why)
{
  throw EWriteError(std::string(str::CannotWriteFile) + " " + pathText(path) + ": " + why, why);
}

[[noreturn]] void writeFailure(const fs::path& path, int err)
{
  writeFailure(path, systemErrorText(err));
}

// The file a save replaces: a symbolic link is followed to its target (a relative target
// counts from the link's folder), so the link stays a link.
fs::path saveTarget(const fs::path& path)
{
  fs::path p = path;
  for (int depth = 0;; ++depth) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    if (depth == 40) writeFailure(path, ELOOP);
    std::error_code ec;
    const fs::path link = fs::read_symlink(p, ec);
    if (ec) writeFailure(path, ec.value());
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
}

// A name no other save picks: the target's own name, hidden, with random digits.
fs::path temporaryName(const fs::path& dir, const fs::path& target)
{
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t random = 0;
  if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
    random = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             (static_cast<std::uint64_t>(::getpid()) << 40);
  random ^= counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
  // The name's own length is limited; the digits must fit beside it.
  const std::string name = target.filename().string().substr(0, 200);
  return dir / ("." + name + "." + digits + ".tmp");
}

// One save in progress: a new temporary file beside the target, written, flushed and
// renamed over the target by Commit. Without a Commit it leaves no trace.
class TAtomicSave {
public:
  explicit TAtomicSave(const fs::path& path);
  ~TAtomicSave();
  TAtomicSave(const TAtomicSave&) = delete;
  TAtomicSave& operator=(const TAtomicSave&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  void Commit();

private:
  // Creates the temporary file under a fresh name; false when the name was taken.
  bool CreateNamed(int& err);
  void OpenNamed();
  void KeepModeAndOwner(int fd);

  fs::path FPath;    // as the caller named it: the messages tell this one
  fs::path FTarget;  // the file that is replaced
  fs::path FDir;
  fs::path FTemp;    // the temporary file's name, once it has one
  int FFd = -1;
  bool FNameless = false;
  bool FExists = false;
  struct stat FStat {};
};

TAtomicSave::TAtomicSave(const fs::path& path) : FPath(path), FTarget(saveTarget(path))
{
  FDir = FTarget.parent_path().empty() ? fs::path(".") : FTarget.parent_path();
  if (::stat(FTarget.c_str(), &FStat) == 0) {
    FExists = true;
    if (S_ISDIR(FStat.st_mode)) writeFailure(FPath, EISDIR);
    if (!S_ISREG(FStat.st_mode)) writeFailure(FPath, str::NotARegularFile);
    // Renaming over a file needs only the folder's permission; we ask the file's, as an
    // editor does. Rights that ignore permissions still respect a file without write bits.
    if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) writeFailure(FPath, errno);
    if ((FStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) writeFailure(FPath, str::FileWriteProtected);
  } else if (errno != ENOENT) {
    writeFailure(FPath, errno);
  }
  // Nameless while it is written: a save killed half-way leaves nothing in the folder.
  FFd = ::open(FDir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);  // read back if it cannot be named
  if (FFd >= 0) {
    FNameless = true;
    KeepModeAndOwner(FFd);
  } else {
    OpenNamed();
  }
}

TAtomicSave::~TAtomicSave()
{
  if (FFd >= 0) ::close(FFd);
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
}

bool TAtomicSave::CreateNamed(int& err)
{
  fs::path name = temporaryName(FDir, FTarget);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    err = errno;
    return false;
  }
  // Moved, not copied: nothing may fail between creating the file and knowing its name.
  FTemp = std::move(name);
  KeepModeAndOwner(fd);
  FFd = fd;
  return true;
}

void TAtomicSave::OpenNamed()
{
  int err = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (CreateNamed(err)) return;
    if (err != EEXIST) break;
  }
  // The folder refuses a new file: it is the cause, and the user must know which one.
  if (err == EACCES || err == EPERM)
    writeFailure(FPath, std::string(str::FolderNotWritable) + " " + pathText(FDir) + ": " + systemErrorText(err));
  writeFailure(FPath, err);
}

void TAtomicSave::KeepModeAndOwner(int fd)
{
  if (!FExists) return;  // a new file gets the usual mode: 0666 less the umask
  // The owner first: changing it may clear the set-id bits the mode then restores. Only a
  // privileged save may give the file away; for the others the owner is ours anyway.
  if ((FStat.st_uid != ::geteuid() || FStat.st_gid != ::getegid()) && ::fchown(fd, FStat.st_uid, FStat.st_gid) != 0) {
    // Not ours to give away: the file becomes the saver's, as any new file would.
  }
  if (::fchmod(fd, FStat.st_mode & 07777) != 0) {
    const int err = errno;
    ::close(fd);
    if (FFd == fd) FFd = -1;
    writeFailure(FPath, err);
  }
}

void TAtomicSave::Write(std::span<const std::uint8_t> bytes)
{
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(FFd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      writeFailure(FPath, errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void TAtomicSave::Commit()
{
  if (::fsync(FFd) != 0) writeFailure(FPath, errno);
  if (FNameless) {
    // The written file gets a name of its own, then takes the target's. Where the system
    // cannot name it, its bytes are copied to a named temporary file.
    const std::string self = "/proc/self/fd/" + std::to_string(FFd);
    bool named = false;
    for (int attempt = 0; attempt < 100 && !named; ++attempt) {
      fs::path name = temporaryName(FDir, FTarget);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        FTemp = std::move(name);
        named = true;
      } else if (errno != EEXIST) {
        break;
      }
    }
    if (!named) {
      const int nameless = FFd;
      FFd = -1;
      try {
        OpenNamed();
        Bytes chunk(WriteChunk);
        for (off_t at = 0;;) {
          const ssize_t n = ::pread(nameless, chunk.data(), chunk.size(), at);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) writeFailure(FPath, errno);
          if (n == 0) break;
          Write(std::span(chunk.data(), static_cast<std::size_t>(n)));
          at += n;
        }
        if (::fsync(FFd) != 0) writeFailure(FPath, errno);
      } catch (...) {
        ::close(nameless);
        throw;
      }
      ::close(nameless);
    }
  }
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) writeFailure(FPath, errno);
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) writeFailure(FPath, errno);
  FTemp.clear();
  // The rename itself reaches the disk only with its folder. The file is in place by now:
  // a folder that cannot be flushed is no reason to tell the user the save failed.
  const int dir = ::open(FDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    if (::fsync(dir) != 0) {
      // See above.
    }
    ::close(dir);
  }
}

} // namespace

void writeFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
  TAtomicSave save(path);
  save.Write(bytes);
  save.Commit();
}

void writeFileAtomic(const std::filesystem::path& path, const std::function<void(TBinaryWriter&)>& fill)
{
  TAtomicSave save(path);
  TBinaryWriter w([&save](std::span<const std::uint8_t> bytes) { save.Write(bytes); });
  fill(w);
  w.Flush();
  save.Commit();
}

} // namespace sonvela
