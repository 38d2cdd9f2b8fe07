// The command line of one subcommand: reading it by its table, its usage and its help.
#include "cli/options.h"

#include "cli/strings.h"
#include "core/numreaders.h"
#include "core/strings.h"
#include "report/strings.h"
#ifdef SONVELA_HAS_REPORT
#include "report/check_variables.h"
#endif

#include <algorithm>
#include <iostream>
#include <locale>
#include <stdexcept>

namespace sonvela::cli {

// The reader keeps a reference to `into`, so the bound field must outlive the command line; in
// registerCommand both live in the same lambda call, through Parse and run. Any text is accepted,
// the empty one too.
TReader textReader(std::string& into)
{
  return [&into](const std::string& text) -> std::optional<std::string> {
    into = text;
    return std::nullopt;
  };
}

// Read runs only for rows that were given, so the optional stays empty when the argument or option
// is absent.
TReader textReader(std::optional<std::string>& into)
{
  return [&into](const std::string& text) -> std::optional<std::string> {
    into = text;
    return std::nullopt;
  };
}

// FormError gives a flag the empty text, so this runs once the flag is seen; nothing ever sets
// false, so the field's own initial value is the "not given" state.
TReader flagReader(bool& into)
{
  return [&into](const std::string&) -> std::optional<std::string> {
    into = true;
    return std::nullopt;
  };
}

// label, min and max are copied into the lambda, but label only as a pointer, so its text must
// last as long as the reader. An out-of-range number gets integerBoundsMessage, which names both
// bounds, instead of the parser's own message: with 0..7, "8" is refused that way and `into` keeps
// its value.
TReader integerReader(const char* label, std::int32_t min, std::int32_t max, std::int32_t& into)
{
  return [=, &into](const std::string& text) -> std::optional<std::string> {
    const auto read = parseInteger(text, label, min, max);
    if (read.Status == TNumberStatus::OutOfRange) return integerBoundsMessage(label, min, max);
    if (!read.Ok()) return read.Message;
    into = read.Value;
    return std::nullopt;
  };
}

// Builds the plain integer reader on a local and calls it at once, so the optional is set only
// when the text is accepted.
TReader integerReader(const char* label, std::int32_t min, std::int32_t max, std::optional<std::int32_t>& into)
{
  return [=, &into](const std::string& text) -> std::optional<std::string> {
    std::int32_t value = 0;
    if (auto refusal = integerReader(label, min, max, value)(text)) return refusal;
    into = value;
    return std::nullopt;
  };
}

// The negated test also refuses NaN. For bounds 0 and 1000, a value the parser lets through at a
// bound, 0 or 1000 itself, is refused here.
TReader numberBetweenReader(const char* label, double min, double max, double& into)
{
  return [=, &into](const std::string& text) -> std::optional<std::string> {
    const auto read = parseFloat(text, label, min, max, '.');
    if (!read.Ok()) return read.Message;
    // The message says "больше, чем min и меньше, чем max": the bounds themselves are refused.
    if (!(read.Value > min && read.Value < max)) return floatRangeMessage(label, min, max, '.');
    into = read.Value;
    return std::nullopt;
  };
}

// Only the one-character texts "," and "." pass; ",," or an empty text is refused.
TReader decimalReader(std::optional<char>& into)
{
  return [&into](const std::string& text) -> std::optional<std::string> {
    if (text != "," && text != ".") return std::string(report::str::CliBadDecimal);
    into = text[0];
    return std::nullopt;
  };
}

// With the report part built, the report's system separator is used; otherwise the C++ locale
// named by the environment.
char localeDecimalMark()
{
#ifdef SONVELA_HAS_REPORT
  const std::string mark = report::systemDecimalSeparator();
#else
  std::string mark;
  try {
    mark = std::string(1, std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point());
  } catch (const std::runtime_error&) {
    // A locale the C library does not have: numbers keep the point.
  }
#endif
  // Only a single ASCII character is kept: an empty mark (unknown locale) or a multi-byte UTF-8
  // one falls back to '.'.
  return mark.size() == 1 && static_cast<unsigned char>(mark[0]) < 0x80 ? mark[0] : '.';
}

TCommandLine::TCommandLine(std::string command, const char* about) : FCommand(std::move(command)), FAbout(about) {}

// FormError fills positionals in table order, so the order of Positional calls is the order the
// arguments must be given in.
TCommandLine& TCommandLine::Positional(std::string name, const char* help, TReader read, bool required,
                                       const char* missing)
{
  TRow row;
  row.Name = std::move(name);
  row.Help = help;
  row.Read = std::move(read);
  row.Positional = true;
  row.Required = required;
  row.Missing = missing;
  FRows.push_back(std::move(row));
  return *this;
}

// FormError looks up only arguments starting with "--" and compares whole names, so an option's
// name must include the "--".
TCommandLine& TCommandLine::Option(std::string name, std::string valueName, const char* help, TReader read)
{
  TRow row;
  row.Name = std::move(name);
  row.ValueName = std::move(valueName);
  row.Help = help;
  row.Read = std::move(read);
  FRows.push_back(std::move(row));
  return *this;
}

TCommandLine& TCommandLine::Flag(std::string name, const char* help, bool& into)
{
  return Option(std::move(name), "", help, flagReader(into));
}

// Acts on the last row added, so it must directly follow the Positional or Option it qualifies. On
// a row in a OneOf group it has no effect: FormError and Synopsis use the group's rule instead.
TCommandLine& TCommandLine::Required(const char* missing)
{
  FRows.back().Required = true;
  FRows.back().Missing = missing;
  return *this;
}

// Every name must already be an option: a missing one makes IndexOf return the row count and
// FRows.at throws std::out_of_range. The group's index is FGroups.size() before the push. The
// first name listed decides where the group appears in the usage.
TCommandLine& TCommandLine::OneOf(std::initializer_list<std::string> names, const char* both, const char* missing)
{
  TGroup group;
  group.Both = both;
  group.Missing = missing;
  for (const std::string& name : names) {
    const std::size_t k = IndexOf(name);
    FRows.at(k).Group = static_cast<int>(FGroups.size());
    group.Rows.push_back(k);
  }
  FGroups.push_back(std::move(group));
  return *this;
}

// Positionals are skipped, so an argument that happens to equal a positional's name is still taken
// as that positional's text.
std::size_t TCommandLine::IndexOf(const std::string& name) const
{
  const auto it =
      std::find_if(FRows.begin(), FRows.end(), [&name](const TRow& r) { return !r.Positional && r.Name == name; });
  return static_cast<std::size_t>(it - FRows.begin());
}

TCommandLine::TRow* TCommandLine::Find(const std::string& name)
{
  const std::size_t k = IndexOf(name);
  return k < FRows.size() ? &FRows[k] : nullptr;
}

const TCommandLine::TRow* TCommandLine::Find(const std::string& name) const
{
  const std::size_t k = IndexOf(name);
  return k < FRows.size() ? &FRows[k] : nullptr;
}

std::string TCommandLine::MissingMessage(const TRow& row) const
{
  return row.Missing ? std::string(row.Missing) : std::string(str::CliNotGiven) + " " + row.Name;
}

// Anything starting with "--" is looked up as an option, so no positional can begin with "--". An
// option's value is the next argument whatever it is: "--section --csv" takes "--csv" as the
// section. A repeated option overwrites its text, so the last one wins.
std::optional<std::string> TCommandLine::FormError(const std::vector<std::string>& args)
{
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      TRow* row = Find(a);
      if (!row) return std::string(str::CliUnknownOption) + ": " + a;
      if (row->ValueName.empty()) {
        row->Text = "";
      } else {
        if (i + 1 >= args.size()) return std::string(str::CliMissingValue) + " " + a;
        row->Text = args[++i];
      }
      continue;
    }
    // Each positional takes the first row still without text; once all are filled, the argument is
    // an extra.
    const auto free = std::find_if(FRows.begin(), FRows.end(), [](const TRow& r) { return r.Positional && !r.Text; });
    if (free == FRows.end()) return std::string(str::CliExtraArgument) + ": " + a;
    free->Text = a;
  }
  // The first error in table order is returned, so a missing argument early in the table hides
  // later ones.
  for (const TRow& row : FRows) {
    if (row.Group >= 0) {
      const TGroup& group = FGroups[static_cast<std::size_t>(row.Group)];
      // A group is judged once, at its first row; the pointer difference gives this row's index.
      if (group.Rows.front() != static_cast<std::size_t>(&row - FRows.data())) continue;
      const auto given = std::count_if(group.Rows.begin(), group.Rows.end(),
                                       [this](std::size_t k) { return FRows[k].Text.has_value(); });
      if (given > 1) return std::string(group.Both);
      // With no `missing` text, none given is allowed.
      if (given == 0 && group.Missing) return std::string(group.Missing);
    } else if (row.Required && !row.Text) {
      return MissingMessage(row);
    }
  }
  return std::nullopt;
}

// The help scan runs before FormError, so "--bogus --help" prints help and returns 0.
std::optional<int> TCommandLine::Parse(const std::vector<std::string>& args)
{
  // Help is asked for by --help or -h in place of an argument: not as an option's value.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      PrintHelp(std::cout);
      return 0;
    }
    // An option's value is skipped, so "--dxf -h" takes "-h" as the file name, not as a request
    // for help.
    if (const TRow* row = Find(args[i]); row && !row->ValueName.empty()) ++i;
  }
  if (const auto error = FormError(args)) return Refuse(*error);
  // Readers stop at the first refusal, though earlier rows have already stored their values; rows
  // not given keep their fields' initial values.
  for (const TRow& row : FRows)
    if (row.Text)
      if (const auto refusal = row.Read(*row.Text)) return Refuse(*refusal);
  return std::nullopt;
}

namespace {

// How a row reads in the usage: "--section N", "--csv", "ПРОЕКТ.snv".
template <class TRow>
std::string rowText(const TRow& row)
{
  // Flags and positionals have no ValueName and show only their name.
  return row.ValueName.empty() ? row.Name : row.Name + " " + row.ValueName;
}

// Characters a UTF-8 text takes on a terminal.
std::size_t width(const std::string& s)
{
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one per code point:
  // "ПРОЕКТ.snv" is 16 bytes but 10 wide.
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

// A group's brackets follow group.Missing, not its rows' Required. A flag "--csv" not required
// shows as "[--csv]".
std::string TCommandLine::Synopsis() const
{
  std::string out = FCommand;
  for (std::size_t k = 0; k < FRows.size(); ++k) {
    const TRow& row = FRows[k];
    std::string item;
    bool required = row.Required;
    if (row.Group >= 0) {
      const TGroup& group = FGroups[static_cast<std::size_t>(row.Group)];
      if (group.Rows.front() != k) continue;
      for (std::size_t m : group.Rows) item += (item.empty() ? "" : " | ") + rowText(FRows[m]);
      required = group.Missing != nullptr;
      item = required ? "(" + item + ")" : "[" + item + "]";
    } else {
      item = rowText(row);
      if (!required) item = "[" + item + "]";
    }
    out += " " + item;
  }
  return out;
}

// Help texts start two spaces after the widest row text: with widths 10 and 12, the 10-wide row
// gets 4 spaces.
void TCommandLine::PrintHelp(std::ostream& out) const
{
  out << str::CliUsagePrefix << " sonvela-cli " << Synopsis() << "\n" << FAbout << "\n\n";
  std::size_t column = 0;
  for (const TRow& row : FRows) column = std::max(column, width(rowText(row)));
  for (const TRow& row : FRows) {
    const std::string text = rowText(row);
    // column is the maximum of these widths, so the subtraction cannot wrap.
    out << "  " << text << std::string(column - width(text) + 2, ' ') << row.Help << "\n";
  }
}

// The code 2 is the one command.h gives for a refused value or bad usage.
int TCommandLine::Refuse(const std::string& message) const
{
  std::cerr << message << "\n" << str::CliUsagePrefix << " sonvela-cli " << Synopsis() << "\n";
  return 2;
}

} // namespace sonvela::cli
