// sonvela-cli base: the materials and piece absorbers of a materials base, as JSON.
#include "cli/base_file.h"
#include "cli/command.h"
#include "cli/strings.h"
#include "core/errors.h"
#include "core/strings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

namespace sonvela::cli {

void loadCliBase(TMaterialBase& base, const std::string& file)
{
  std::filesystem::path path = file;
  if (path.empty()) {
    // The base the windows use: beside the program in a build tree; for an installed program
    // the user's own copy, or before its first run the installed starter base.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    std::vector<std::filesystem::path> candidates{exe.parent_path() / "base.dat"};
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome != nullptr && *dataHome == '/')
      candidates.push_back(std::filesystem::path(dataHome) / "sonvela" / "base.dat");
    else if (home != nullptr && *home != '\0')
      candidates.push_back(std::filesystem::path(home) / ".local" / "share" / "sonvela" / "base.dat");
    candidates.push_back(exe.parent_path().parent_path() / "share" / "sonvela" / "base.dat");
    path.clear();
    for (const auto& c : candidates)
      if (std::filesystem::is_regular_file(c, ec)) {
        path = c;
        break;
      }
    if (path.empty()) return;
  }
  base.LoadFromBytes(readFileBytes(path));
}

namespace {

// Every item of one category but its root, in list order.
nlohmann::ordered_json listJson(const TAlphaList& list)
{
  auto out = nlohmann::ordered_json::array();
  for (int i = 1; i < list.Count(); ++i) {
    const TMaterial* m = list.Items(i);
    nlohmann::ordered_json item;
    item["Id"] = m->FId;
    item["FullName"] = m->FFullName;
    item["Coef"] = m->FCoef;
    out.push_back(std::move(item));
  }
  return out;
}

struct TBaseArgs {
  std::string BaseFile;
};

TCommandLine declareBase(TBaseArgs& a)
{
  TCommandLine line("base", str::CliAboutBase);
  line.Option("--base", "BASE.dat", str::CliHelpBase, textReader(a.BaseFile));
  return line;
}

int runBase(TBaseArgs& a)
{
  TMaterialBase base;
  try {
    loadCliBase(base, a.BaseFile);
  } catch (const EReadError& e) {
    return fail(std::string(str::BaseUnreadable) + " " + a.BaseFile + ": " + e.what(), 1);
  }
  nlohmann::ordered_json out;
  out["Materials"] = listJson(base.FSurfaceMaterials);
  out["Absorbers"] = listJson(base.FPieceAbsorbers);
  std::cout << out.dump(2) << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand(&declareBase, &runBase);

} // namespace

} // namespace sonvela::cli
