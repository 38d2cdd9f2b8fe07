// The command line of one subcommand: a table of its positional arguments and options, read
// in one pass, its usage and help drawn from the same table, and one way to refuse.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sonvela::cli {

// Turns the text of an argument or option into its value; a refusal is the message returned.
// A flag's reader is called with an empty text.
using TReader = std::function<std::optional<std::string>(const std::string& text)>;

// Readers of the usual kinds. Each stores into `into` only what it accepts.
TReader textReader(std::string& into);
TReader textReader(std::optional<std::string>& into);
TReader flagReader(bool& into);
// A whole number from min to max, both accepted; the refusal says so.
TReader integerReader(const char* label, std::int32_t min, std::int32_t max, std::int32_t& into);
TReader integerReader(const char* label, std::int32_t min, std::int32_t max, std::optional<std::int32_t>& into);
// A decimal number (with a full stop) strictly between min and max; the refusal says so.
TReader numberBetweenReader(const char* label, double min, double max, double& into);
// The decimal mark of a number's text: "," or ".".
TReader decimalReader(std::optional<char>& into);
// The decimal mark of the user's locale, the one the windows write: the default of --decimal.
char localeDecimalMark();

class TCommandLine {
public:
  // about: what the command does, one line.
  TCommandLine(std::string command, const char* about);

  // Rows of the table, in the order the usage shows them and their readers run.
  // A positional argument; `missing` is the refusal when a required one is not given
  // (none: "Не задан параметр NAME").
  TCommandLine& Positional(std::string name, const char* help, TReader read, bool required = true,
                           const char* missing = nullptr);
  // An option with a value (valueName names it in the usage: "N"), or a flag when valueName is empty.
  TCommandLine& Option(std::string name, std::string valueName, const char* help, TReader read);
  TCommandLine& Flag(std::string name, const char* help, bool& into);
  // The last option must be given; `missing` as for positionals.
  TCommandLine& Required(const char* missing = nullptr);
  // At most one of these options (already in the table) may be given, shown as "[a | b]";
  // with `missing`, exactly one, shown as "(a | b)" and refused with `missing` when none is.
  TCommandLine& OneOf(std::initializer_list<std::string> names, const char* both, const char* missing = nullptr);

  // Reads the arguments: every form error first (an unknown option, a value missing, an extra
  // or a missing argument), then each given row's reader in table order. Returns none when
  // the command may run; else the exit code, after the help on stdout (--help, 0) or the
  // refusal and the usage on stderr (2).
  std::optional<int> Parse(const std::vector<std::string>& args);

  // "export ПРОЕКТ.snv --dxf ЧЕРТЕЖ.dxf [--section N]": the command and its table.
  std::string Synopsis() const;
  const std::string& Command() const { return FCommand; }
  const std::string& About() const { return FAbout; }
  void PrintHelp(std::ostream& out) const;
  // The one way a command line is refused: the message and the usage on stderr; returns 2.
  int Refuse(const std::string& message) const;

private:
  struct TRow {
    std::string Name;
    std::string ValueName;  // empty: a flag (options)
    const char* Help = "";
    TReader Read;
    bool Positional = false;
    bool Required = false;
    const char* Missing = nullptr;
    int Group = -1;  // index into FGroups
    std::optional<std::string> Text;  // as given
  };
  struct TGroup {
    std::vector<std::size_t> Rows;
    const char* Both = "";
    const char* Missing = nullptr;
  };
  // The option's row, or the number of rows when there is none.
  std::size_t IndexOf(const std::string& name) const;
  TRow* Find(const std::string& name);
  const TRow* Find(const std::string& name) const;
  std::string MissingMessage(const TRow& row) const;
  std::optional<std::string> FormError(const std::vector<std::string>& args);

  std::string FCommand;
  std::string FAbout;
  std::vector<TRow> FRows;
  std::vector<TGroup> FGroups;
};

} // namespace sonvela::cli
