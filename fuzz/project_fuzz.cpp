// libFuzzer entry point: the project file reader on arbitrary bytes, in memory and through
// the file reader with a window of a few bytes, which must read exactly alike.
// fuzz-seeds: tests/core/fixtures/*.snv tests/cli/fixtures/*.snv resources/examples/*.snv fuzz/seeds/*.snv
#include "core/errors.h"
#include "core/materials.h"
#include "core/project.h"
#include "graphic/construction.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace sonvela;

// The bytes as a file: a memory file, opened again by its path for every read.
std::string asFile(const uint8_t* data, size_t size)
{
  static const int fd = ::memfd_create("project", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) __builtin_trap();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) __builtin_trap();
  return "/proc/self/fd/" + std::to_string(fd);
}

// What a read came to: the record written again, or the error's text.
std::string outcome(const std::function<std::unique_ptr<TRoom>(TMaterialBase&)>& read)
{
  TMaterialBase base;
  try {
    const Bytes b = saveProjectToBytes(*read(base));
    return "read: " + std::string(b.begin(), b.end());
  } catch (const EError& e) {
    // Refused with a message; the base must still have its category roots.
    if (!base.FSurfaceMaterials.Root() || !base.FPieceAbsorbers.Root()) __builtin_trap();
    return std::string("refused: ") + e.what();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool sections = (useGraphicSections(), true);  // sections of the drawing model
  (void)sections;
  const std::string inMemory = outcome([&](TMaterialBase& base) { return loadProjectFromBytes(std::span(data, size), base); });
  const std::string fromFile = outcome([&](TMaterialBase& base) {
    TFileSource file(asFile(data, size));
    TBinaryReader r(file, 1 + size % 13);
    auto room = std::make_unique<TRoom>();
    room->LoadFromStream(r, base);
    return room;
  });
  if (inMemory != fromFile) __builtin_trap();

  TMaterialBase base;
  std::unique_ptr<TRoom> room;
  try {
    room = loadProjectFromBytes(std::span(data, size), base);
  } catch (const EError&) {
    return 0;
  }
  // Whatever was read writes a record that reads back to the same record.
  const Bytes first = saveProjectToBytes(*room);
  TMaterialBase base2;
  auto again = loadProjectFromBytes(first, base2);
  if (saveProjectToBytes(*again) != first) __builtin_trap();
  room->Calculate();
  room->CalcAverageAlpha();
  return 0;
}
