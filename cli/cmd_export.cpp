// sonvela-cli export: one section of a project as a DXF drawing, with its results.
#include "cli/calculated_section.h"
#include "cli/command.h"
#include "core/errors.h"
#include "core/numreaders.h"
#include "core/strings.h"
#include "graphic/section_dxf.h"
#include "graphic/strings.h"

#include <iostream>

namespace sonvela::cli {

namespace {

int runExport(const std::vector<std::string>& args)
{
  std::string project, dxf, sectionText = "0", scaleText;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string* value = a == "--dxf" ? &dxf : a == "--section" ? &sectionText : a == "--scale" ? &scaleText : nullptr;
    if (value) {
      if (i + 1 >= args.size()) return fail(std::string(str::CliMissingValue) + " " + a, 2);
      *value = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      return fail(std::string(str::CliUnknownOption) + ": " + a, 2);
    } else if (project.empty()) {
      project = a;
    } else {
      return fail(std::string(str::CliExtraArgument) + ": " + a, 2);
    }
  }
  if (project.empty() || dxf.empty()) return fail(std::string("Использование: sonvela-cli ") + strings::CliUsageExport, 2);

  TSectionDxfOptions options;
  if (!scaleText.empty()) {
    const auto scale = parseInteger(scaleText, "1:", 1, 100000);
    if (!scale.Ok()) return fail(scale.Message, 2);
    options.Scale = scale.Value;
  }
  TSectionChoice choice;
  if (const int refused = parseSectionChoice(sectionText, "", choice)) return refused;
  TCalculatedSection calculated;
  if (const int failed = calculateSection(project, choice, calculated)) return failed;
  try {
    ExportSectionDxf(*calculated.Section, dxf, options);
  } catch (const EError& e) {
    return fail(e.what(), 1);
  }
  std::cout << strings::CliExportWritten << " " << dxf << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand("export", {&runExport, strings::CliUsageExport});

} // namespace

} // namespace sonvela::cli
