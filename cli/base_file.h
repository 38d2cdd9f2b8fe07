// The materials base the base and solve commands read.
#pragma once
#include "core/materials.h"

#include <string>

namespace sonvela::cli {

// Reads `file`, or without one base.dat beside the program (as the windows do); a missing
// default file leaves the two category roots alone. Throws EReadError for a file that
// cannot be read.
void loadCliBase(TMaterialBase& base, const std::string& file);

} // namespace sonvela::cli
