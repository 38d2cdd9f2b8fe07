// libFuzzer entry point: the materials base file reader on arbitrary bytes, in memory and as
// a file, which must read alike.
// fuzz-seeds: tests/core/fixtures/*.dat resources/*.dat
#include "core/errors.h"
#include "core/materials.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Item 0 is the category root (which a file may file under another item), and every parent
// chain ends.
void checkTree(sonvela::TAlphaList& list)
{
  if (!list.Root()) __builtin_trap();
  for (int i = 0; i < list.Count(); ++i) {
    int steps = 0;
    for (const sonvela::TMaterial* p = list.Items(i); p; p = p->FParent)
      if (++steps > list.Count()) __builtin_trap();
    list.Items(i)->ComposeFullName();
  }
  list.RefreshHasChildren();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using namespace sonvela;
  TMaterialBase base;
  bool ok = true;
  try {
    base.LoadFromBytes(std::span(data, size));
  } catch (const EError&) {
    ok = false;
  }
  // The same bytes as the base file: a memory file, loaded by its path.
  static const int fd = ::memfd_create("base", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) __builtin_trap();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) __builtin_trap();
  TMaterialBase fromFile("/proc/self/fd/" + std::to_string(fd));
  bool fileOk = true;
  try {
    fromFile.Load();
  } catch (const EError&) {
    fileOk = false;
  }
  if (fileOk != ok || fromFile.SaveToBytes() != base.SaveToBytes()) __builtin_trap();

  checkTree(base.FSurfaceMaterials);  // composes the full names: after the comparison
  checkTree(base.FPieceAbsorbers);
  if (!ok) return 0;
  // A base that was read writes a file that reads back with the same items.
  TMaterialBase again;
  again.LoadFromBytes(base.SaveToBytes());
  if (again.FSurfaceMaterials.Count() != base.FSurfaceMaterials.Count() ||
      again.FPieceAbsorbers.Count() != base.FPieceAbsorbers.Count())
    __builtin_trap();
  return 0;
}
