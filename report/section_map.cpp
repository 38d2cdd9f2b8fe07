// The section drawn on the geometry sheet through the Qt canvas, and the editor's "Печать"
// that runs the sheet with it.
#include "core/errors.h"
#include "graphic/construction.h"
#include "graphic/print_view.h"
#include "report/check_report.h"
#include "report/check_variables.h"
#include "report/geometry_report.h"
#include "report/preview.h"
#include "view/qt_canvas.h"

#include <QPainter>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace sonvela::report {

namespace {

// Runs `draw` on a Qt canvas that paints through p, the canvas's pixel (0, 0) at the box's
// top-left corner and MapPixelsPerInch of its pixels to the inch; the box clips it.
void paintThroughCanvas(QPainter& p, const QRectF& box, const std::function<void(TCanvas&)>& draw)
{
  const double unit = UnitsPerInch / MapPixelsPerInch;  // report units per canvas pixel
  const TRect clip{0, 0, static_cast<std::int32_t>(std::floor(box.width() / unit)),
                   static_cast<std::int32_t>(std::floor(box.height() / unit))};
  TQtCanvas canvas(nullptr, MapPixelsPerInch);
  // The painter comes back as it was, whatever way the drawing ends.
  struct TPainterBack {
    QPainter& P;
    TQtCanvas& Canvas;
    ~TPainterBack()
    {
      Canvas.SetPainter(nullptr, {});
      P.restore();
    }
  } back{p, canvas};
  p.save();
  p.translate(box.topLeft());
  p.scale(unit, unit);
  p.setClipRect(QRect(0, 0, clip.Right, clip.Bottom), Qt::IntersectClip);
  canvas.SetPainter(&p, clip);
  try {
    draw(canvas);
  } catch (const ERangeError&) {
    // A point too far out for the pixel grid: the map keeps what was drawn, the sheet prints.
  }
}

} // namespace

TPicture::TDraw sectionMap(TConstruction& section, std::string decimalSeparator)
{
  // The fit is found once per map box: finding it draws the section at every scale it tries,
  // and a preview paints its pages more than once. The drawing does not change meanwhile.
  auto kept = std::make_shared<std::optional<std::pair<QSizeF, TDrawingFit>>>();
  return [&section, separator = std::move(decimalSeparator), kept](QPainter& p, const QRectF& box) {
    // The scale and place the sheet gives the drawing, also for the section the editor shows:
    // its window's scale need not suit the paper.
    if (!*kept || (*kept)->first != box.size()) kept->emplace(box.size(), sheetFit(section, box.size(), separator));
    const TDrawingFit fit = (*kept)->second;
    paintThroughCanvas(p, box, [&](TCanvas& canvas) {
      TPrintView view(section, canvas, MapPixelsPerInch, fit.Scale, separator);
      view.SetOrigin(fit.Origin);
      view.DrawSection();
    });
  };
}

void RunGeometryReport(QWidget* parent, TRoom* room, TConstruction& section)
{
  // Called from a menu command: nothing may escape into Qt.
  try {
    SONVELA_ASSERT(room != nullptr);
    TReportModule module;
    module.FRoom = room;
    module.RunGeometryReport(parent, section, sectionMap(section, systemDecimalSeparator()));
  } catch (const std::exception& e) {
    if (TReportPreview::ShowError) TReportPreview::ShowError(parent, QString::fromStdString(e.what()));
  }
}

} // namespace sonvela::report
