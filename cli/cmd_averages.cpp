// sonvela-cli averages: equivalent absorption area and average coefficients of a project.
#include "cli/command.h"
#include "cli/strings.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/numreaders.h"
#include "core/project.h"
#include "core/strings.h"
#include "graphic/construction.h"
#include "report/strings.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace sonvela::cli {

namespace {

struct TAveragesArgs {
  std::string Project, BaseFile;
};

TCommandLine declareAverages(TAveragesArgs& a)
{
  TCommandLine line("averages", str::CliAboutAverages);
  line.Positional("ПРОЕКТ.snv", str::CliHelpProject, textReader(a.Project), true, report::str::CliNoProject)
      .Option("--base", "BASE.dat", str::CliHelpAveragesBase, textReader(a.BaseFile));
  return line;
}

int runAverages(TAveragesArgs& a)
{
  useGraphicSections();  // project files carry sections of the drawing model

  // Without a base file the entries are linked to a base that holds the two roots alone.
  TMaterialBase base;
  if (!a.BaseFile.empty()) {
    try {
      base.LoadFromBytes(readFileBytes(a.BaseFile));
    } catch (const EReadError& e) {
      return fail(std::string(str::BaseUnreadable) + " " + a.BaseFile + ": " + e.what(), 1);
    }
  }
  std::unique_ptr<TRoom> room;
  try {
    room = loadProject(a.Project, base);
  } catch (const EReadError& e) {
    return fail(std::string(str::ProjectUnreadable) + " " + a.Project + ": " + e.what(), 1);
  }
  // The averages divide by S_огр, which the check window accepts from 1 m² only.
  if (!(room->FEnclosingArea >= 1 && room->FEnclosingArea <= 10000000))
    return fail(floatRangeMessage(str::LabelEnclosingArea, 1, 10000000, '.'), 2);
  room->CalcAverageAlpha();

  nlohmann::ordered_json out;
  out["EquivArea"] = room->FSurfaces->FEquivArea;
  out["Alpha"] = room->FAlpha;
  std::cout << out.dump(2) << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand(&declareAverages, &runAverages);

} // namespace

} // namespace sonvela::cli
