// Reading the DXF drawing a command names.
#pragma once
#include "graphic/dxf.h"

#include <string>

namespace sonvela::cli {

// Reads the drawing at path into dxf. Returns 0, or tells why it cannot be read on stderr and
// returns 1: a folder is named as one, not as a file the reader failed on.
int loadDrawing(const std::string& path, TDxf& dxf);

} // namespace sonvela::cli
