// Error classes shared by every layer, and the internal assertion macro.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>

namespace sonvela {

// Base of every error this system raises on purpose.
class EError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A stored file (project, base, section record, DXF) could not be read; names the byte offset.
class EReadError : public EError {
public:
  EReadError(const std::string& what, std::size_t offset);
  // The file as a whole failed (cannot be opened, too large, no memory): no offset is told.
  explicit EReadError(const std::string& what);
  std::size_t offset() const { return FOffset; }
  const std::string& detail() const { return FDetail; }

private:
  std::size_t FOffset;
  std::string FDetail;
};

// A file could not be written; the previous file is untouched.
class EWriteError : public EError {
public:
  explicit EWriteError(const std::string& what, std::string reason = {}) : EError(what), FReason(std::move(reason)) {}
  // Why, when the system or a rule of ours refused: "нет места на диске (No space left on
  // device)"; empty otherwise.
  const std::string& reason() const { return FReason; }

private:
  std::string FReason;
};

// A number does not fit where it must go (rounding to 32 bits, integer overflow). The
// arithmetic names its failure technically ("Integer overflow", "Range check error"); the
// user reads a Russian text with that name after it in parentheses. Any other text is kept.
class ERangeError : public EError {
public:
  explicit ERangeError(const std::string& what);
};

// Internal error: "Assertion failure" with our source path and line.
class EAssertionFailed : public EError {
public:
  EAssertionFailed(const char* file, int line);
};

// Ends the current user operation silently, after a message was already shown.
class EAbort : public EError {
public:
  EAbort() : EError("Operation aborted") {}
};

// Long work (reading a large file) stopped because the program was told to end: nothing to
// report, the program is on its way out.
class EStopped : public EAbort {};

// The request to end long work: set by a termination signal (safe to call from its handler),
// checked by long work between its steps, which then throws EStopped.
void RequestStop() noexcept;
void WithdrawStop() noexcept;
bool StopRequested() noexcept;
inline void CheckStop()
{
  if (StopRequested()) throw EStopped();
}

[[noreturn]] void assertionFailure(const char* file, int line);

// What a system error number means, in Russian, with the system's own text in parentheses:
// "нет места на диске (No space left on device)".
std::string systemErrorText(int err);

} // namespace sonvela

#define SONVELA_ASSERT(cond) \
  do { if (!(cond)) ::sonvela::assertionFailure(__FILE__, __LINE__); } while (0)
