// Opening a project for one of its sections and calculating its first reflections.
#include "cli/calculated_section.h"

#include "cli/command.h"
#include "cli/strings.h"
#include "core/errors.h"
#include "core/numreaders.h"
#include "core/project.h"
#include "core/strings.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"
#include "graphic/trace.h"

#include <cstdint>
#include <iostream>

namespace sonvela::cli {

double modelUnitsOfMetres(double metres, std::uint8_t unit)
{
  return metresToModel(metres, unit);
}

TReader sectionReader(TSectionChoice& choice)
{
  return [&choice](const std::string& text) -> std::optional<std::string> {
    if (auto refusal = integerReader(strings::LabelSectionNumber, 0, INT32_MAX, choice.Index)(text)) return refusal;
    choice.Text = text;
    return std::nullopt;
  };
}

TReader rangeReader(TSectionChoice& choice)
{
  return [&choice](const std::string& text) -> std::optional<std::string> {
    double metres = 0;
    if (auto refusal = numberBetweenReader(strings::LabelSoundRange, 0, 1000, metres)(text)) return refusal;
    choice.Range = metres;
    return std::nullopt;
  };
}

TCommandLine& addSectionRows(TCommandLine& line, TSectionChoice& choice, bool withRange)
{
  line.Option("--section", "N", str::CliHelpSection, sectionReader(choice));
  if (withRange) line.Option("--range", "МЕТРЫ", str::CliHelpRange, rangeReader(choice));
  return line;
}

int calculateSection(const std::string& project, const TSectionChoice& choice, TCalculatedSection& out,
                     const std::function<void(TSpectatorLine&)>& lineDone)
{
  useGraphicSections(); // project files carry sections of the drawing model
  std::vector<std::string> warnings;
  try {
    out.Room = loadProject(project, out.Base, &warnings);
  } catch (const EReadError& e) {
    return fail(std::string(str::ProjectUnreadable) + " " + project + ": " + e.what(), 1);
  }
  // A damaged block of extras leaves the sources at their defaults: the results may differ.
  for (const std::string& w : warnings) std::cerr << project << ": " << w << "\n";
  auto* sections = dynamic_cast<TConstructionList*>(out.Room->FSections.get());
  if (!sections || choice.Index >= sections->Count())
    return fail(std::string(strings::CliNoSuchSection) + " " + choice.Text, 2);
  out.Section = (*sections)[choice.Index];
  if (choice.NeedsSource && !CalculationSource(*out.Section)) return fail(strings::NoSoundSource, 2);
  out.Current.emplace(out.Section);
  if (choice.Range)
    if (TSound* source = CalculationSource(*out.Section))
      source->FRange = metresToModel(*choice.Range, out.Section->FParametrs.FUnit);
  try {
    out.Section->FElements.CalcReflections(nullptr, lineDone);
  } catch (const EError& e) {
    // Coordinates so far apart that a path or a mirror image leaves the 32-bit range.
    return fail(std::string(strings::CliCalculationFailed) + " " + choice.Text + ": " + e.what(), 1);
  }
  return 0;
}

} // namespace sonvela::cli
