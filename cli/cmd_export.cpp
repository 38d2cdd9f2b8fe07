// sonvela-cli export: one section of a project as a DXF drawing, with its results.
#include "cli/calculated_section.h"
#include "cli/command.h"
#include "cli/strings.h"
#include "core/errors.h"
#include "graphic/section_dxf.h"
#include "graphic/strings.h"
#include "report/strings.h"

#include <iostream>

namespace sonvela::cli {

namespace {

// Filled in while the command line is parsed: the section reader holds a reference to Choice, so
// these fields must stay alive until runExport runs.
struct TExportArgs {
  std::string Project, Dxf;
  TSectionChoice Choice;
  TSectionDxfOptions Options;
};

TCommandLine declareExport(TExportArgs& a)
{
  TCommandLine line("export", str::CliAboutExport);
  line.Positional("ПРОЕКТ.snv", str::CliHelpProject, textReader(a.Project), true, report::str::CliNoProject)
      .Option("--dxf", "ЧЕРТЕЖ.dxf", str::CliHelpExportDxf, textReader(a.Dxf))
      .Required();
  // withRange is false, so export takes --section but no --range, and the source keeps the range
  // stored in the project.
  addSectionRows(line, a.Choice, false)
      .Option("--scale", "N", str::CliHelpExportScale, integerReader(report::str::CliLabelScale, 1, 100000, a.Options.Scale));
  return line;
}

int runExport(TExportArgs& a)
{
  TCalculatedSection calculated;
  // calculateSection has already reported on stderr; its 1 or 2 becomes the exit code.
  // Choice.NeedsSource stays false, so a section without a source is still exported.
  if (const int failed = calculateSection(a.Project, a.Choice, calculated)) return failed;
  try {
    ExportSectionDxf(*calculated.Section, a.Dxf, a.Options);
  } catch (const EError& e) {
    // Any EError while writing the drawing exits with 1.
    return fail(e.what(), 1);
  }
  std::cout << strings::CliExportWritten << " " << a.Dxf << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand(&declareExport, &runExport);

} // namespace

} // namespace sonvela::cli
