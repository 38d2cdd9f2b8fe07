// sonvela-cli tilt: the reflector tilt finder on one wall of a project's section, as JSON.
#include "cli/calculated_section.h"
#include "cli/command.h"
#include "cli/strings.h"
#include "core/numreaders.h"
#include "core/strings.h"
#include "graphic/strings.h"
#include "graphic/tilt.h"
#include "graphic/units.h"
#include "report/strings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iostream>

namespace sonvela::cli {

namespace {

// An angle as typed; the range rules are the finder's own, so only the form is checked here.
TReader angleReader(const char* label, double& into)
{
  // The ±1e9 bounds only keep the number finite; the decimal mark is always '.'.
  return [label, &into](const std::string& text) -> std::optional<std::string> {
    const auto read = parseFloat(text, label, -1e9, 1e9, '.');
    if (!read.Ok()) return read.Message;
    into = read.Value;
    return std::nullopt;
  };
}

// "X;Y" in the section's unit; 1000 model units are one unit in every unit.
std::optional<std::string> readPivotPoint(const std::string& text, TTiltPivot& pivot)
{
  // Only the first semicolon splits; everything after it is read as Y.
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) return std::string(strings::CliPivotAtForm) + " " + text;
  // Bounds each coordinate so that, scaled to model units, it stays within int32; with 1000 model
  // units per unit that is about ±2147483.
  const double limit = INT32_MAX / ModelUnitsPerUnit;
  const auto x = parseFloat(text.substr(0, semicolon), strings::LabelTiltPivotX, -limit, limit, '.');
  if (!x.Ok()) return x.Message;
  const auto y = parseFloat(text.substr(semicolon + 1), strings::LabelTiltPivotY, -limit, limit, '.');
  if (!y.Ok()) return y.Message;
  // Stored in model units: "1.5;-2" becomes (1500, -2000).
  pivot.At = TTiltPoint{x.Value * ModelUnitsPerUnit, y.Value * ModelUnitsPerUnit};
  return std::nullopt;
}

struct TTiltArgs {
  std::string Project;
  std::int32_t Element = 0;
  TTiltPivot Pivot;
  // Optional so the --pivot-at reader can tell whether --pivot came first; runTilt copies it into
  // Pivot.Node.
  std::optional<std::int32_t> PivotNode;
  // Defaults from the finder, used when --from, --to or --step is absent.
  double From = TiltDefaultFrom, To = TiltDefaultTo, Step = TiltDefaultStep;
  TSectionChoice Choice;
};

TCommandLine declareTilt(TTiltArgs& a)
{
  TCommandLine line("tilt", str::CliAboutTilt);
  line.Positional("ПРОЕКТ.snv", str::CliHelpProject, textReader(a.Project), true, report::str::CliNoProject)
      .Option("--element", "K", str::CliHelpElement, integerReader(strings::LabelTiltElement, 0, INT32_MAX, a.Element))
      .Required();
  addSectionRows(line, a.Choice, false)
      .Option("--pivot", "I", str::CliHelpPivot, integerReader(strings::LabelTiltPivot, 0, INT32_MAX, a.PivotNode))
      .Flag("--pivot-middle", str::CliHelpPivotMiddle, a.Pivot.Middle)
      .OneOf({"--pivot", "--pivot-middle"}, strings::CliPivotTwice)
      // Read after the two above, so it knows whether either was given.
      .Option("--pivot-at", "X;Y", str::CliHelpPivotAt, [&a](const std::string& text) -> std::optional<std::string> {
        // Either earlier pivot form refuses --pivot-at; --pivot and --pivot-middle together are
        // refused by OneOf.
        if (a.PivotNode || a.Pivot.Middle) return std::string(strings::CliPivotAtTwice);
        return readPivotPoint(text, a.Pivot);
      })
      .Option("--from", "ГРАДУСЫ", str::CliHelpFrom, angleReader(strings::LabelTiltFrom, a.From))
      .Option("--to", "ГРАДУСЫ", str::CliHelpTo, angleReader(strings::LabelTiltTo, a.To))
      .Option("--step", "ГРАДУСЫ", str::CliHelpStep, angleReader(strings::LabelTiltStep, a.Step))
      .Option("--range", "МЕТРЫ", str::CliHelpRange, rangeReader(a.Choice));
  return line;
}

int runTilt(TTiltArgs& a)
{
  // Node is set only when --pivot was given; otherwise Pivot keeps its own default or the middle
  // and point choices.
  if (a.PivotNode) a.Pivot.Node = *a.PivotNode;
  std::string refusal;
  // The angle range is checked before the project is read, so a bad range costs no section
  // calculation.
  const std::vector<double> angles = tiltAngles(a.From, a.To, a.Step, refusal);
  if (!refusal.empty()) return fail(refusal, 2);

  a.Choice.NeedsSource = true;
  TCalculatedSection calculated;
  if (const int failed = calculateSection(a.Project, a.Choice, calculated)) return failed;
  // Element and pivot can only be checked against the calculated section, hence after
  // calculateSection.
  refusal = tiltRefusal(*calculated.Section, a.Element, a.Pivot);
  if (!refusal.empty()) return fail(refusal, 2);

  const TTiltSweep sweep = sweepTilt(*calculated.Section, a.Element, a.Pivot, angles);
  nlohmann::ordered_json out;
  out["Angles"] = nlohmann::ordered_json::array();
  // Inside this loop a names the angle and hides the arguments.
  for (const TTiltAngle& a : sweep.Angles) {
    nlohmann::ordered_json entry;
    entry["Angle"] = a.Angle;
    entry["Green"] = a.Counts.Green;
    entry["Yellow"] = a.Counts.Yellow;
    entry["Red"] = a.Counts.Red;
    entry["Direct"] = a.Counts.Direct;
    entry["Blocked"] = a.Counts.Blocked;
    entry["Usable"] = a.Usable;
    out["Angles"].push_back(std::move(entry));
  }
  // Best is an index into Angles; without one the result is null.
  out["Best"] = sweep.Best ? nlohmann::ordered_json(sweep.Angles[*sweep.Best].Angle) : nlohmann::ordered_json(nullptr);
  std::cout << out.dump(2) << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand(&declareTilt, &runTilt);

} // namespace

} // namespace sonvela::cli
