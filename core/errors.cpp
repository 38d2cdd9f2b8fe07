// Error classes shared by every layer.
#include "core/errors.h"

#include "core/strings.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace sonvela {

namespace {
// Lock-free, so a signal handler may set it.
std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace

void RequestStop() noexcept { gStopRequested.store(true, std::memory_order_relaxed); }
void WithdrawStop() noexcept { gStopRequested.store(false, std::memory_order_relaxed); }
bool StopRequested() noexcept { return gStopRequested.load(std::memory_order_relaxed); }

EReadError::EReadError(const std::string& what, std::size_t offset)
  : EError(what + " (смещение " + std::to_string(offset) + ")"), FOffset(offset), FDetail(what)
{
}

EReadError::EReadError(const std::string& what) : EError(what), FOffset(0), FDetail(what) {}

namespace {

std::string rangeText(const std::string& what)
{
  if (what == "Integer overflow") return std::string(str::IntegerOverflow) + " (" + what + ")";
  if (what == "Range check error") return std::string(str::RangeCheck) + " (" + what + ")";
  return what;
}

const char* russianSystemError(int err)
{
  switch (err) {
  case EACCES:
  case EPERM: return str::ErrnoAccess;
  case ENOENT: return str::ErrnoNoEntry;
  case ENOTDIR: return str::ErrnoNotDir;
  case EISDIR: return str::ErrnoIsDir;
  case ENOSPC: return str::ErrnoNoSpace;
  case EDQUOT: return str::ErrnoQuota;
  case EROFS: return str::ErrnoReadOnlyFs;
  case EFBIG: return str::ErrnoTooBig;
  case ENAMETOOLONG: return str::ErrnoNameTooLong;
  case ELOOP: return str::ErrnoLoop;
  case EIO: return str::ErrnoIo;
  case ENOMEM: return str::ErrnoNoMemory;
  case EMFILE:
  case ENFILE: return str::ErrnoTooManyFiles;
  case EBUSY:
  case ETXTBSY: return str::ErrnoBusy;
  case EEXIST: return str::ErrnoExists;
  case EXDEV: return str::ErrnoOtherDevice;
  case EAGAIN: return str::ErrnoAgain;
  case ENXIO:
  case ENODEV: return str::ErrnoNoDevice;
  case ESTALE: return str::ErrnoStale;
  default: return str::ErrnoOther;
  }
}

} // namespace

ERangeError::ERangeError(const std::string& what) : EError(rangeText(what)) {}

std::string systemErrorText(int err)
{
  return std::string(russianSystemError(err)) + " (" + std::strerror(err) + ")";
}

EAssertionFailed::EAssertionFailed(const char* file, int line)
  : EError(std::string("Assertion failure (") + file + ", line " + std::to_string(line) + ")")
{
}

void assertionFailure(const char* file, int line)
{
  throw EAssertionFailed(file, line);
}

} // namespace sonvela
