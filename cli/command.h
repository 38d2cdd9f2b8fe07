// Subcommands of sonvela-cli: each source file registers its own.
#pragma once
#include "cli/options.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sonvela::cli {

// Arguments after the subcommand name. Returns the process exit code: 0 success,
// 1 a file could not be read or written, 2 a refused value or bad usage.
using TCommand = std::function<int(const std::vector<std::string>& args)>;

struct TCommandInfo {
  TCommand Run;
  // One line, Russian, shown by "sonvela-cli --help": the synopsis and what the command does.
  std::function<std::string()> Usage;
};

std::map<std::string, TCommandInfo>& commands();

bool registerCommand(const std::string& name, TCommandInfo info);

// A command as its table and its body: `declare` fills the table with rows bound to the
// fields of TArgs, `run` does the work once they are read. Defined at namespace scope in the
// command's source file:
//   const bool registered = sonvela::cli::registerCommand(&declareExport, &runExport);
template <class TArgs>
bool registerCommand(TCommandLine (*declare)(TArgs&), int (*run)(TArgs&))
{
  TArgs unused;
  const std::string name = declare(unused).Command();
  return registerCommand(name, TCommandInfo{[declare, run](const std::vector<std::string>& args) {
                                              TArgs a;
                                              TCommandLine line = declare(a);
                                              if (const auto code = line.Parse(args)) return *code;
                                              return run(a);
                                            },
                                            [declare] {
                                              TArgs a;
                                              const TCommandLine line = declare(a);
                                              return line.Synopsis() + "  " + line.About();
                                            }});
}

// Tells message on stderr and gives back the exit code, for `return fail(..., 2);`.
int fail(const std::string& message, int code);

} // namespace sonvela::cli
