// Standard output whose write errors are told.
#include "cli/output.h"

#include "cli/strings.h"
#include "core/errors.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

namespace sonvela::cli {

EOutputFailed::EOutputFailed(int err)
    : std::runtime_error(std::string(str::CliOutputFailed) + ": " + systemErrorText(err != 0 ? err : EIO))
{
}

void checkOutput()
{
  if (!std::cout || std::ferror(stdout)) throw EOutputFailed(errno);
}

int finishOutput(int code)
{
  // The stream shares the C library's buffer of stdout: what it still holds is written now,
  // and a file system that reports errors only when the file is closed is heard too. The
  // descriptor is closed, not the FILE, which the library flushes once more at exit.
  const bool streamFailed = !std::cout;
  errno = 0;
  int err = 0;
  if (std::fflush(stdout) != 0) err = errno;
  bool failed = streamFailed || err != 0 || std::ferror(stdout);
  if (::close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR) {
    if (err == 0) err = errno;
    failed = true;
  }
  if (!failed) return code;
  std::cerr << EOutputFailed(err).what() << "\n";
  return code == 0 ? 1 : code;
}

} // namespace sonvela::cli
