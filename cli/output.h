// Standard output that does not lose what it was given without a word: a full disk, a closed
// file or a quota stops the command with a message and exit code 1.
#pragma once
#include <stdexcept>

namespace sonvela::cli {

// Standard output could not be written; what() is the message for the user.
class EOutputFailed : public std::runtime_error {
public:
  explicit EOutputFailed(int err);
};

// Throws EOutputFailed when a write to standard output has failed so far: a command that
// streams calls it as it goes, so a full disk stops the stream.
void checkOutput();

// Flushes and closes standard output at the end of a command that ended with `code`; a failed
// write is told on stderr and makes the code 1 (a refusal's own code is kept).
int finishOutput(int code);

} // namespace sonvela::cli
