// The longitudinal section of the example hall, with its first reflections and markers.
#pragma once

namespace sonvela {

class TRoom;

// Adds the section "Продольный разрез" to a project whose section list is the drawing
// model's (useGraphicSections before the project was made).
void addExampleSection(TRoom& room);

} // namespace sonvela
