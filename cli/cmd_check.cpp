// sonvela-cli check: the space-planning and reverberation check of a hall, as JSON.
#include "cli/command.h"
#include "cli/strings.h"
#include "core/check_inputs.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/numreaders.h"
#include "core/project.h"
#include "core/strings.h"
#include "graphic/construction.h"
#include "report/strings.h"
#ifdef SONVELA_HAS_REPORT
#include "report/check_variables.h"
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

namespace sonvela::cli {

// The inputs and results of the check as one object, {"inputs": …, "results": …}. This is
// the one place the output is built; undefined values are null.
nlohmann::ordered_json checkJson(const TRoom& room)
{
  using json = nlohmann::ordered_json;
  auto optional = [](const std::optional<double>& v) { return v ? json(*v) : json(nullptr); };

  json inputs;
  inputs["Name"] = room.FName;
  inputs["HallType"] = room.FHallType;
  inputs["Volume"] = room.FVolume;
  inputs["Length"] = room.FLength;
  inputs["FloorArea"] = room.FFloorArea;
  inputs["Seats"] = room.FSeats;
  inputs["EnclosingArea"] = room.FEnclosingArea;
  inputs["Alpha"] = room.FAlpha;

  json results;
  results["VolumePerSeat"] = room.FVolumePerSeat;
  results["VolumePerSeatOk"] = room.FVolumePerSeatOk;
  results["LengthOk"] = room.FLengthOk;
  results["Width"] = room.FWidth;
  results["Height"] = room.FHeight;
  results["LengthToWidthOk"] = room.FLengthToWidthOk;
  results["WidthToHeightOk"] = room.FWidthToHeightOk;
  results["LengthToWidth"] = room.FLengthToWidth;
  results["WidthToHeight"] = room.FWidthToHeight;
  results["CritFreq"] = room.FCritFreq;
  json times = json::array();
  for (const auto& t : room.FReverbTime) times.push_back(optional(t));
  results["ReverbTime"] = times;
  results["OptimalReverbTime"] = room.FOptimalReverbTime;
  results["ReverbOk"] = room.FReverbOk;
  results["CritFreqBelow125"] = room.FCritFreqBelow125;
  results["SpacePlanningOk"] = room.FSpacePlanningOk;
  results["ReverbAllOk"] = room.FReverbAllOk;
  results["BassRatio"] = optional(room.FBassRatio);
  results["TrebleRatio"] = optional(room.FTrebleRatio);
  results["BassVerdict"] = room.FBassVerdict;
  results["TrebleVerdict"] = room.FTrebleVerdict;

  json out;
  out["inputs"] = std::move(inputs);
  out["results"] = std::move(results);
  return out;
}

namespace {

// A refused argument: the message goes to stderr, the code is the exit code.
struct ECliError : EError {
  ECliError(const std::string& what, int code) : EError(what), Code(code) {}
  int Code;
};

struct TCheckOptions {
  std::optional<std::string> Project;
  std::map<std::string, std::string> Values;  // option → its text as typed
  std::optional<char> Decimal;                // --decimal as typed
  bool Vars = false;                          // add the check report's variables
  char Separator() const { return Decimal.value_or('.'); }  // of the typed numbers
};

TCommandLine declareCheck(TCheckOptions& o)
{
  TCommandLine line("check", str::CliAboutCheck);
  line.Positional("ПРОЕКТ.snv", str::CliHelpCheckProject, textReader(o.Project), false);
  // The inputs are read in the check window's order once every option is known (the decimal
  // mark may come last); a value not typed keeps the project's.
  const auto typed = [&o](const char* option) {
    return [&o, option](const std::string& text) -> std::optional<std::string> {
      o.Values[option] = text;
      return std::nullopt;
    };
  };
  line.Option("--type", "T", str::CliHelpType, typed("--type"))
      .Option("--volume", "V", str::CliHelpVolume, typed("--volume"))
      .Option("--length", "L", str::CliHelpLength, typed("--length"))
      .Option("--floor", "S", str::CliHelpFloor, typed("--floor"))
      .Option("--seats", "N", str::CliHelpSeats, typed("--seats"))
      .Option("--enclosing", "S", str::CliHelpEnclosing, typed("--enclosing"))
      .Option("--alpha", "a125,a250,a500,a1000,a2000,a4000", str::CliHelpAlpha, typed("--alpha"))
      .Flag("--vars", str::CliHelpVars, o.Vars)
      .Option("--decimal", ",|.", str::CliHelpCheckDecimal, decimalReader(o.Decimal));
  return line;
}

// The check report's variables as the report prints them: {"VInt": "1000,00", ...}, with
// the separator given by --decimal or else the locale's.
nlohmann::ordered_json reportVariablesJson(const TRoom& room, const TCheckOptions& o)
{
#ifdef SONVELA_HAS_REPORT
  const std::string sep = o.Decimal ? std::string(1, *o.Decimal) : report::systemDecimalSeparator();
  nlohmann::ordered_json vars = nlohmann::ordered_json::object();
  for (const auto& [name, text] : report::checkReportVariables(room, sep)) vars[name] = text;
  return vars;
#else
  (void)room;
  (void)o;
  throw ECliError(report::str::CliNoReport, 2);
#endif
}

template <class T>
T accepted(const TNumberRead<T>& r)
{
  if (!r.Ok()) throw ECliError(r.Message, 2);
  return r.Value;
}

// Copies the typed values into the record in the order of the check window, each checked
// with its reader, label and bounds; a value not typed keeps the record's own (from the
// project file or the defaults), which must lie within the same bounds.
void applyInputs(TRoom& room, const TCheckOptions& o)
{
  auto typed = [&](const char* option) -> const std::string* {
    const auto it = o.Values.find(option);
    return it == o.Values.end() ? nullptr : &it->second;
  };
  auto readFloat = [&](const std::string* text, const char* label, double min, double max, double& field) {
    if (text)
      field = accepted(parseFloat(*text, label, min, max, o.Separator()));
    else if (!(field >= min && field <= max))
      throw ECliError(floatRangeMessage(label, min, max, o.Separator()), 2);
  };

  if (const std::string* t = typed("--type")) {
    // Both ends of the list are hall types: the refusal says so.
    const auto type = parseInteger(*t, str::LabelHallType, 0, HallTypeCount - 1);
    if (type.Status == TNumberStatus::OutOfRange)
      throw ECliError(integerBoundsMessage(str::LabelHallType, 0, HallTypeCount - 1), 2);
    room.FHallType = static_cast<std::uint8_t>(accepted(type));
  }
  using namespace CheckInputBounds;
  readFloat(typed("--length"), str::LabelLength, LengthMin, LengthMax, room.FLength);
  readFloat(typed("--volume"), str::LabelVolume, VolumeMin, VolumeMax, room.FVolume);
  readFloat(typed("--floor"), str::LabelFloorArea, AreaMin, AreaMax, room.FFloorArea);
  readFloat(typed("--enclosing"), str::LabelEnclosingArea, AreaMin, AreaMax, room.FEnclosingArea);

  std::vector<std::string> alpha;
  if (const std::string* t = typed("--alpha")) {
    // With a comma as the decimal separator the values are parted by semicolons.
    const char sep = (o.Separator() == ',' || t->find(';') != std::string::npos) ? ';' : ',';
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = t->find(sep, start);
      alpha.push_back(t->substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (alpha.size() != static_cast<std::size_t>(BandCount)) throw ECliError(str::CliAlphaCount, 2);
  }
  for (int i = 0; i < BandCount; ++i)
    readFloat(alpha.empty() ? nullptr : &alpha[static_cast<std::size_t>(i)], str::LabelAlpha[i], AlphaMin, AlphaMax,
              room.FAlpha[static_cast<std::size_t>(i)]);

  if (const std::string* t = typed("--seats"))
    room.FSeats = accepted(parseInteger(*t, str::LabelSeats, SeatsMin, SeatsMax));
  else if (room.FSeats < SeatsMin || room.FSeats > SeatsMax)
    throw ECliError(integerRangeMessage(str::LabelSeats, SeatsMin, SeatsMax), 2);
}

int runCheck(TCheckOptions& o)
{
  try {
    useGraphicSections();  // project files carry sections of the drawing model
    std::unique_ptr<TRoom> room;
    if (o.Project) {
      TMaterialBase base;  // the check needs no materials; entries link to a throwaway base
      try {
        room = loadProject(*o.Project, base);
      } catch (const EReadError& e) {
        throw ECliError(std::string(str::ProjectUnreadable) + " " + *o.Project + ": " + e.what(), 1);
      }
    } else {
      room = std::make_unique<TRoom>();
    }
    applyInputs(*room, o);
    room->Calculate();
    nlohmann::ordered_json out = checkJson(*room);
    if (o.Vars) out["variables"] = reportVariablesJson(*room, o);
    std::cout << out.dump(2) << "\n";
    return 0;
  } catch (const ECliError& e) {
    std::cerr << e.what() << "\n";
    return e.Code;
  }
}

[[maybe_unused]] const bool registered = registerCommand(&declareCheck, &runCheck);

} // namespace

} // namespace sonvela::cli
