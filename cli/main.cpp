// sonvela-cli: the headless entry point; dispatches to the registered subcommands.
#include "cli/command.h"
#include "cli/output.h"
#include "cli/strings.h"
#include "graphic/construction.h"

#include <exception>
#include <iostream>
#include <ostream>
#include <string_view>

#ifndef SONVELA_VERSION
#define SONVELA_VERSION "unknown"
#endif

namespace sonvela::cli {

std::map<std::string, TCommandInfo>& commands()
{
  static std::map<std::string, TCommandInfo> table;
  return table;
}

bool registerCommand(const std::string& name, TCommandInfo info)
{
  commands()[name] = std::move(info);
  return true;
}

int fail(const std::string& message, int code)
{
  std::cerr << message << "\n";
  return code;
}

namespace {

bool isHelp(std::string_view a) { return a == "--help" || a == "-h"; }

// Every command's usage: on stdout when asked for, on stderr after a call it cannot run.
void printUsage(std::ostream& out)
{
  out << str::CliUsage << "\n" << str::CliUsageHelp << "\n\n" << str::CliAbout << "\n\n" << str::CliCommands << "\n";
  for (const auto& [name, info] : commands()) out << "  " << info.Usage() << "\n";
  out << str::CliMoreHelp << "\n";
}

} // namespace

} // namespace sonvela::cli

int main(int argc, char** argv)
{
  sonvela::useGraphicSections();
  using namespace sonvela::cli;
  if (argc == 2 && isHelp(argv[1])) {
    printUsage(std::cout);
    return finishOutput(0);
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "sonvela-cli " << SONVELA_VERSION << "\n";
    return finishOutput(0);
  }
  if (argc < 2 || !commands().count(argv[1])) {
    printUsage(std::cerr);
    return 2;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  int code = 1;
  try {
    code = commands()[argv[1]].Run(args);
  } catch (const EOutputFailed& e) {
    std::cerr << e.what() << "\n";  // told once, not again at the end
    return 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
  }
  return finishOutput(code);
}
