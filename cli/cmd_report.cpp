// sonvela-cli report: the hall check report of a project, written as a PDF file.
#include "cli/command.h"
#include "cli/strings.h"
#include "core/check_inputs.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/numreaders.h"
#include "core/project.h"
#include "core/strings.h"
#include "report/strings.h"

#include "graphic/construction.h"

#ifdef SONVELA_HAS_REPORT
#include "cli/headless_app.h"
#include "report/check_report.h"

#endif

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace sonvela::cli {

namespace {

struct TReportOptions {
  std::string Project;
  std::string Out;
  std::optional<char> Decimal;  // none: the locale's
};

TCommandLine declareReport(TReportOptions& o)
{
  TCommandLine line("report", str::CliAboutReport);
  line.Positional("ПРОЕКТ.snv", str::CliHelpProject, textReader(o.Project), true, report::str::CliNoProject)
      .Option("--out", "ФАЙЛ.pdf", str::CliHelpReportOut, textReader(o.Out))
      .Required(report::str::CliNoOutput)
      .Option("--decimal", ",|.", str::CliHelpDecimal, decimalReader(o.Decimal));
  return line;
}

#ifdef SONVELA_HAS_REPORT

// Qt needs a platform even to paint into a file: with no display, the offscreen one.
int runReport(TReportOptions& o)
{
  useGraphicSections();  // project files carry sections of the drawing model
  TMaterialBase base;  // the report needs no materials base; entries link to a throwaway one
  std::unique_ptr<TRoom> room;
  try {
    room = loadProject(o.Project, base);
  } catch (const EReadError& e) {
    std::cerr << str::ProjectUnreadable << " " << o.Project << ": " << e.what() << "\n";
    return 1;
  }

  const auto app = startHeadlessApplication();

  report::TReportModule module;
  module.FDecimalSeparator = o.Decimal ? std::string(1, *o.Decimal) : report::systemDecimalSeparator();
  if (const auto refused = refusedCheckInput(*room, module.FDecimalSeparator.size() == 1 ? module.FDecimalSeparator[0] : ',')) {
    std::cerr << *refused << "\n";
    return 2;
  }
  room->Calculate();
  module.FRoom = room.get();
  const QString out = QString::fromLocal8Bit(o.Out.c_str());
  try {
    report::writePdf(module.PrepareCheckReport(), out, QString::fromStdString(room->FName));
  } catch (const EError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::cout << report::str::CliReportWritten << " " << o.Out << "\n";
  return 0;
}

#else

int runReport(TReportOptions&)
{
  std::cerr << report::str::CliNoReport << "\n";
  return 2;
}

#endif

[[maybe_unused]] const bool registered = registerCommand(&declareReport, &runReport);

} // namespace

} // namespace sonvela::cli
