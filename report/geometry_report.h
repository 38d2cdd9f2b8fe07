// The geometry sheet: a section's drawing with its first-reflection results, its scale, the
// colour legend, the approximation note and the title block, on one page, landscape or
// portrait by the shape of the section's region.
#pragma once
#include "graphic/print_view.h"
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

// Where the section's drawing goes in the sheet's map box (report units): the section's own
// scale when the drawing (markers and labels included) fits there, else the finest standard
// scale at which it fits (FitDrawing); centred in the box. Measuring paints nothing.
TDrawingFit sheetFit(const TConstruction& section, QSizeF mapBox, const std::string& decimalSeparator = ",");
// The scale of sheetFit.
std::int32_t sheetScale(const TConstruction& section, QSizeF mapBox);
// The map box of the A4 sheet the section prints on, in report units.
QSizeF sheetMapBox(const TConstruction& section);
// What the preview says when the sheet does not show the section at its own scale; empty
// when it does.
QString sheetScaleNotice(const TConstruction& section, const TDrawingFit& fit);

// The editor's "Печать": the geometry sheet of `section` of `room` in the preview window,
// the section drawn by the editor's view when it shows that section. Returns when the
// preview is closed. Throws nothing: an error is shown in a message box (the preview's
// ShowError); nothing of the project changes.
void RunGeometryReport(QWidget* parent, TRoom* room, TConstruction& section);

// The section for the sheet's Map: drawn at print time into the picture's box as vectors, at
// sheetFit's scale and place, at MapPixelsPerInch canvas pixels per inch; labels in the given
// decimal separator. A coordinate beyond 32 bits ends the drawing there; the rest of the sheet prints.
TPicture::TDraw sectionMap(TConstruction& section, std::string decimalSeparator);

// Canvas pixels per inch of the map: fine enough that rounding to pixels never shows.
inline constexpr int MapPixelsPerInch = 600;

} // namespace sonvela::report
