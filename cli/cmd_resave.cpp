// sonvela-cli resave: reads a project and writes it again.
#include "cli/command.h"
#include "cli/strings.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/project.h"
#include "core/strings.h"
#include "graphic/construction.h"

#include <iostream>

namespace sonvela::cli {

namespace {

struct TResaveArgs {
  std::string In, Out;
};

TCommandLine declareResave(TResaveArgs& a)
{
  TCommandLine line("resave", str::CliAboutResave);
  line.Positional("ВХОД.snv", str::CliHelpResaveIn, textReader(a.In))
      .Positional("ВЫХОД.snv", str::CliHelpResaveOut, textReader(a.Out));
  return line;
}

int runResave(TResaveArgs& a)
{
  useGraphicSections();  // project files carry sections of the drawing model
  TMaterialBase base;  // re-linking must not touch the user's base
  std::unique_ptr<TRoom> room;
  std::vector<std::string> warnings;
  try {
    room = loadProject(a.In, base, &warnings);
  } catch (const EReadError& e) {
    std::cerr << str::ProjectUnreadable << " " << a.In << ": " << e.what() << "\n";
    return 1;
  }
  // What was left out of the extras is said; the copy is written without it.
  for (const std::string& w : warnings) std::cerr << a.In << ": " << w << "\n";
  try {
    saveProject(*room, a.Out);
  } catch (const EError& e) {
    std::cerr << str::CliWriteFailed << " " << a.Out << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand(&declareResave, &runResave);

} // namespace

} // namespace sonvela::cli
