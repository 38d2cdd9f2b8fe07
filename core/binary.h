// Little-endian binary records: a bounds-checked reader, a writer, and whole-file I/O.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sonvela {

using Bytes = std::vector<std::uint8_t>;

// The largest file the program reads. A project or base beyond it is no work of this
// program, and reading it would only exhaust memory.
constexpr std::uint64_t MaxFileSize = std::uint64_t(1) << 30;

// A regular file opened for reading in pieces; its size is taken when it is opened.
class TFileSource {
public:
  // EReadError naming the file when it cannot be opened, is no regular file or holds more
  // than maxSize bytes (then nothing of it is read).
  explicit TFileSource(const std::filesystem::path& path, std::uint64_t maxSize = MaxFileSize);
  ~TFileSource();
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;

  std::uint64_t Size() const { return FSize; }
  const std::filesystem::path& Path() const { return FPath; }
  // Up to n bytes into dst; fewer only at the end of the file. EReadError naming the file
  // when the system fails.
  std::size_t Read(std::uint8_t* dst, std::size_t n);

private:
  std::filesystem::path FPath;
  int FFd = -1;
  std::uint64_t FSize = 0;
};

// Reads a record from a byte span or a file. Every read checks the bytes left first and
// throws EReadError naming the offset, so a truncated or hostile file can neither read past
// the end nor make the program allocate more than the file holds.
class TBinaryReader {
public:
  // A record held in memory.
  explicit TBinaryReader(std::span<const std::uint8_t> data) : FData(data), FSize(data.size()) {}
  // A file, read through a window of some tens of kilobytes: reading a large project holds
  // its objects, not its bytes as well. Offsets count from the start of the file. (The
  // fuzzers make the window tiny, so that every read may move it.)
  explicit TBinaryReader(TFileSource& file, std::size_t window = DefaultWindow);

  static constexpr std::size_t DefaultWindow = 64 * 1024;

  std::uint8_t ReadByte();
  bool ReadBoolean();
  std::int32_t ReadInt32();
  std::int64_t ReadInt64();
  double ReadDouble();
  float ReadSingle();
  // Counted string: signed 32-bit byte count, then 1251 bytes; returned as UTF-8.
  std::string ReadString();
  // Raw bytes, checked against what remains. Reading a file, the span stays valid until the
  // next ReadBytes; reading memory, as long as the memory.
  std::span<const std::uint8_t> ReadBytes(std::size_t n);

  // A count read from the file, checked before anything is allocated for it: negative
  // counts are refused, and count * minItemSize must fit in the bytes left.
  std::size_t CheckCount(std::int32_t count, std::size_t minItemSize, const char* what);

  // The model a read builds is bounded. Callers charge what they are about to build, estimated
  // from the counts they read, before they build it; past the limit the read fails as out of
  // memory (std::bad_alloc), which the file's reader reports as "Недостаточно памяти". A file
  // reader allows ModelPerFileByte times the file plus ModelReserve, and never more than the
  // machine can give when the read starts; a reader of memory has no limit unless one is set.
  void ChargeModel(std::uint64_t bytes)
  {
    FModelCharged += bytes;
    if (FModelCharged > FModelLimit) throw std::bad_alloc();
  }
  void SetModelLimit(std::uint64_t bytes) { FModelLimit = bytes; }
  std::uint64_t ModelLimit() const { return FModelLimit; }
  static constexpr std::uint64_t ModelPerFileByte = 4;
  static constexpr std::uint64_t ModelReserve = std::uint64_t(64) << 20;

  std::size_t Offset() const { return FBase + FPos; }
  std::size_t Remaining() const { return FSize - Offset(); }
  bool AtEnd() const { return Remaining() == 0; }
  [[noreturn]] void Fail(const std::string& what) const;
  [[noreturn]] void FailAt(const std::string& what, std::size_t offset) const;

private:
  void Need(std::size_t n, const char* what)
  {
    if (FData.size() - FPos < n) Fill(n, what);
  }
  // Moves the window on so that it holds at least n unread bytes.
  void Fill(std::size_t n, const char* what);
  // The bytes at hand: the whole record, or the window on the file.
  std::span<const std::uint8_t> FData;
  std::size_t FPos = 0;   // in FData
  std::size_t FBase = 0;  // offset of FData's first byte in the record
  std::size_t FSize = 0;  // bytes of the whole record
  TFileSource* FSource = nullptr;
  std::size_t FWindowSize = DefaultWindow;
  Bytes FWindow;
  Bytes FCopy;  // what ReadBytes returned, reading a file
  std::uint64_t FModelCharged = 0;
  std::uint64_t FModelLimit = std::numeric_limits<std::uint64_t>::max();
};

// Bytes this process may still take: the memory the system reports available, and within
// the address-space limit if one is set. The largest value when neither can be learnt.
std::uint64_t machineMemoryAllowance();

// Builds a record in memory, or passes it on in pieces to a sink.
class TBinaryWriter {
public:
  using TSink = std::function<void(std::span<const std::uint8_t>)>;

  TBinaryWriter() = default;
  // Hands what is written to sink whenever some tens of kilobytes have gathered, so that a
  // large record is never held whole; Flush hands on the rest. Data() then holds only what
  // has not been handed on.
  explicit TBinaryWriter(TSink sink);

  void WriteByte(std::uint8_t v)
  {
    FData.push_back(v);
    Spill();
  }
  void WriteBoolean(bool v) { WriteByte(v ? 1 : 0); }
  void WriteInt32(std::int32_t v);
  void WriteInt64(std::int64_t v);
  void WriteDouble(double v);
  void WriteSingle(float v);
  // UTF-8 in, counted 1251 string out; the empty string is a zero count.
  void WriteString(std::string_view utf8);
  void WriteBytes(std::span<const std::uint8_t> bytes);
  void Flush();

  const Bytes& Data() const { return FData; }
  Bytes& Data() { return FData; }
  std::size_t Size() const { return FData.size(); }

private:
  void Spill()
  {
    if (FData.size() >= FSpillAt) Flush();
  }
  Bytes FData;
  TSink FSink;
  std::size_t FSpillAt = std::numeric_limits<std::size_t>::max();
};

// Whole file into memory; EReadError naming the file when it cannot be opened or read, or
// is larger than MaxFileSize.
Bytes readFileBytes(const std::filesystem::path& path);

// Saves a file so that nothing can spoil it. The bytes go to a new temporary file in the
// target's folder (nameless while it is written, where the system allows, so even a killed
// save leaves nothing behind), are flushed to disk, and the file is renamed over the target;
// the folder is flushed after the rename. A symbolic link is saved through to its target;
// an existing target keeps its permission bits (and its owner where we may set it); a target
// we may not write is refused, as an editor would, instead of being replaced. On any failure
// the temporary file is gone, the old file is intact and EWriteError, in Russian and naming
// the file, is thrown. Two saves of one file at once leave one of the two complete files.
void writeFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// The same with the bytes that fill writes; they reach the temporary file in pieces. An
// exception from fill ends the save the same way and propagates unchanged.
void writeFileAtomic(const std::filesystem::path& path, const std::function<void(TBinaryWriter&)>& fill);

} // namespace sonvela
