// The materials base the base and solve commands read.
#pragma once
#include "core/materials.h"

#include <string>

namespace sonvela::cli {

// Reads `file`, or without one the base the windows use: base.dat beside the program, else
// the user's ($XDG_DATA_HOME/sonvela/base.dat), else the installed starter base
// (../share/sonvela/base.dat); none at all leaves the two category roots alone. Throws EReadError for a file that
// cannot be read.
void loadCliBase(TMaterialBase& base, const std::string& file);

} // namespace sonvela::cli
