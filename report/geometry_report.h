// The geometry sheet: a section's drawing with its first-reflection results, its scale, the
// colour legend, the approximation note and the title block, on one page, landscape or
// portrait by the shape of the section's region.
#pragma once
#include "report/engine.h"

#include <cstdint>
#include <string>

class QWidget;

namespace sonvela {
class TConstruction;
class TRoom;
}

namespace sonvela::report {

inline constexpr QSizeF A4Landscape{mm(297), mm(210)};

// frGeometryLandScape and frGeometryPortrait, without callbacks; the picture Map draws
// nothing until a run gives it its drawing. Their page scripts lay the sheet out for the
// page size.
TReport makeGeometryLandscapeTemplate();
TReport makeGeometryPortraitTemplate();

// The portrait sheet is for a region taller than wide; a square one prints landscape.
bool geometryIsPortrait(const TConstruction& section);

// The sheet's title: the preview window's, the PDF file's.
QString geometryTitle(const TConstruction& section);

// The scale the sheet shows the section at: its own, or for a section that has none yet the
// finest scale of the view's table at which its region fits into the map box (report units).
std::int32_t sheetScale(const TConstruction& section, QSizeF mapBox);

// The editor's "Печать": the geometry sheet of `section` of `room` in the preview window,
// the section drawn by the editor's view when it shows that section. Returns when the
// preview is closed. Throws nothing: an error is shown in a message box (the preview's
// ShowError); nothing of the project changes.
void RunGeometryReport(QWidget* parent, TRoom* room, TConstruction& section);

// The section for the sheet's Map: drawn at print time into the picture's box as vectors, at
// sheetScale, at MapPixelsPerInch canvas pixels per inch; labels in the given decimal
// separator. A coordinate beyond 32 bits ends the drawing there; the rest of the sheet prints.
TPicture::TDraw sectionMap(TConstruction& section, std::string decimalSeparator);

// Canvas pixels per inch of the map: fine enough that rounding to pixels never shows.
inline constexpr int MapPixelsPerInch = 600;

} // namespace sonvela::report
