// A hall section exported as a DXF drawing, one layer per role, in millimetres.
#pragma once
#include "graphic/dxf_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sonvela {

class TConstruction;

struct TSectionDxfOptions {
  // Dimension texts and marker labels use it, as on the screen.
  std::string DecimalSeparator = ".";
  // The scale 1:N at which arrowheads, marker flags and texts get their size, as on the
  // printed sheet; 0 takes the section's own scale, or 1:100 when it has none.
  std::int32_t Scale = 0;
  // The layer of results (the coloured seat lines and the markers' sound paths), when some
  // seat line holds results. The editor asks for it in the calculation mode only, where the
  // results describe the drawing as it stands.
  bool WithResults = true;
};

// Millimetres of a length in the section's model units, exactly as a decimal can hold it.
double ModelToMillimetres(std::int32_t v, std::uint8_t unit);

// Layers: "Стены" (walls and ceilings, closed outlines and circles), "Пол" (absorbing floors),
// "Зрители" (seat lines and single places), "Источник", "Размеры" (dimensions as lines,
// arrowheads and texts), "Маркеры" (the markers' flags and labels) and, with results,
// "Отражения": every piece of a seat line in the colour of its class and the markers' paths.
// Each wall, floor and seat line is one polyline through its nodes.
TDxfWriter SectionToDxf(const TConstruction& section, const TSectionDxfOptions& options = {});

// Writes the section's DXF atomically (EWriteError on failure, the old file intact).
void ExportSectionDxf(const TConstruction& section, const std::filesystem::path& path,
                      const TSectionDxfOptions& options = {});

} // namespace sonvela
