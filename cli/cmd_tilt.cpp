// sonvela-cli tilt: the reflector tilt finder on one wall of a project's section, as JSON.
#include "cli/calculated_section.h"
#include "cli/command.h"
#include "core/numreaders.h"
#include "core/strings.h"
#include "graphic/strings.h"
#include "graphic/tilt.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iostream>
#include <map>

namespace sonvela::cli {

namespace {

// A number as typed; the range rules are the finder's own, so only the form is checked here.
int readAngle(const std::string& text, const char* label, double& out)
{
  const auto read = parseFloat(text, label, -1e9, 1e9, '.');
  if (!read.Ok()) return fail(read.Message, 2);
  out = read.Value;
  return 0;
}

// "X;Y" in the section's unit; 1000 model units are one unit in every unit.
int readPivotPoint(const std::string& text, TTiltPivot& pivot)
{
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) return fail(std::string(strings::CliPivotAtForm) + " " + text, 2);
  const double limit = INT32_MAX / 1000.0;
  const auto x = parseFloat(text.substr(0, semicolon), strings::LabelTiltPivotX, -limit, limit, '.');
  if (!x.Ok()) return fail(x.Message, 2);
  const auto y = parseFloat(text.substr(semicolon + 1), strings::LabelTiltPivotY, -limit, limit, '.');
  if (!y.Ok()) return fail(y.Message, 2);
  pivot.At = TTiltPoint{x.Value * 1000, y.Value * 1000};
  return 0;
}

int runTilt(const std::vector<std::string>& args)
{
  std::string project;
  std::map<std::string, std::string> values{{"--section", "0"}, {"--range", ""}};
  bool middle = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--section" || a == "--range" || a == "--element" || a == "--pivot" || a == "--from" || a == "--to" ||
        a == "--step" || a == "--pivot-at") {
      if (i + 1 >= args.size()) return fail(std::string(str::CliMissingValue) + " " + a, 2);
      values[a] = args[++i];
    } else if (a == "--pivot-middle") {
      middle = true;
    } else if (a.rfind("--", 0) == 0) {
      return fail(std::string(str::CliUnknownOption) + ": " + a, 2);
    } else if (project.empty()) {
      project = a;
    } else {
      return fail(std::string(str::CliExtraArgument) + ": " + a, 2);
    }
  }
  if (project.empty()) return fail(std::string("Использование: sonvela-cli ") + strings::CliUsageTilt, 2);
  if (!values.count("--element")) return fail(strings::CliElementRequired, 2);
  if (middle && values.count("--pivot")) return fail(strings::CliPivotTwice, 2);
  if (values.count("--pivot-at") && (middle || values.count("--pivot"))) return fail(strings::CliPivotAtTwice, 2);

  const auto element = parseInteger(values["--element"], strings::LabelTiltElement, 0, INT32_MAX);
  if (!element.Ok()) return fail(element.Message, 2);
  TTiltPivot pivot;
  pivot.Middle = middle;
  if (values.count("--pivot")) {
    const auto node = parseInteger(values["--pivot"], strings::LabelTiltPivot, 0, INT32_MAX);
    if (!node.Ok()) return fail(node.Message, 2);
    pivot.Node = node.Value;
  }
  if (values.count("--pivot-at"))
    if (const int refused = readPivotPoint(values["--pivot-at"], pivot)) return refused;
  double from = TiltDefaultFrom, to = TiltDefaultTo, step = TiltDefaultStep;
  if (values.count("--from"))
    if (const int refused = readAngle(values["--from"], strings::LabelTiltFrom, from)) return refused;
  if (values.count("--to"))
    if (const int refused = readAngle(values["--to"], strings::LabelTiltTo, to)) return refused;
  if (values.count("--step"))
    if (const int refused = readAngle(values["--step"], strings::LabelTiltStep, step)) return refused;
  std::string refusal;
  const std::vector<double> angles = tiltAngles(from, to, step, refusal);
  if (!refusal.empty()) return fail(refusal, 2);

  TSectionChoice choice;
  if (const int refused = parseSectionChoice(values["--section"], values["--range"], choice)) return refused;
  TCalculatedSection calculated;
  if (const int failed = calculateSection(project, choice, calculated)) return failed;
  refusal = tiltRefusal(*calculated.Section, element.Value, pivot);
  if (!refusal.empty()) return fail(refusal, 2);

  const TTiltSweep sweep = sweepTilt(*calculated.Section, element.Value, pivot, angles);
  nlohmann::ordered_json out;
  out["Angles"] = nlohmann::ordered_json::array();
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
  out["Best"] = sweep.Best ? nlohmann::ordered_json(sweep.Angles[*sweep.Best].Angle) : nlohmann::ordered_json(nullptr);
  std::cout << out.dump(2) << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand("tilt", {&runTilt, strings::CliUsageTilt});

} // namespace

} // namespace sonvela::cli
