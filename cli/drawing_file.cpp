// Reading the DXF drawing a command names.
#include "cli/drawing_file.h"

#include "cli/command.h"
#include "core/errors.h"
#include "graphic/strings.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace sonvela::cli {

int loadDrawing(const std::string& path, TDxf& dxf)
{
  const std::string cannotRead = std::string(strings::DxfCannotRead) + " " + path + ": ";
  // The reader would find an empty drawing in a folder and name only an offset.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return fail(cannotRead + systemErrorText(EISDIR), 1);
  try {
    dxf.LoadFromFile(path);
  } catch (const EError& e) {
    return fail(cannotRead + e.what(), 1);
  }
  return 0;
}

} // namespace sonvela::cli
