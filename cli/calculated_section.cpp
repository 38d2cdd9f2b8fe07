// Opening a project for one of its sections and calculating its first reflections.
#include "cli/calculated_section.h"

#include "cli/command.h"
#include "core/errors.h"
#include "core/numreaders.h"
#include "core/project.h"
#include "core/strings.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"

#include <cstdint>
#include <iostream>

namespace sonvela::cli {

int parseSectionChoice(const std::string& sectionText, const std::string& rangeText, TSectionChoice& choice)
{
  const auto index = parseInteger(sectionText, strings::LabelSectionNumber, 0, INT32_MAX);
  if (!index.Ok()) return fail(index.Message, 2);
  choice.Text = sectionText;
  choice.Index = index.Value;
  if (!rangeText.empty()) {
    const auto metres = parseFloat(rangeText, strings::LabelSoundRange, 0, 1000, '.');
    if (!metres.Ok()) return fail(metres.Message, 2);
    choice.Range = metres.Value;
  }
  return 0;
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
