// The live reflections option kept in the user's settings between runs.
#pragma once

namespace sonvela {

// Reads the option from the user's settings and writes it back whenever it changes. The
// program calls it at start; tests do not, and leave the user's settings alone.
void KeepLiveReflectionsAcrossRuns();
// Called by the window when the user turns the option on or off.
void RememberLiveReflections(bool On);

} // namespace sonvela
