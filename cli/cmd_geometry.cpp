// sonvela-cli geometry: the geometry sheet of one section of a project as a PDF file, or the
// section's picture with its results and markers as a PNG file.
#include "cli/calculated_section.h"
#include "cli/command.h"
#include "cli/strings.h"
#include "core/errors.h"
#include "core/numreaders.h"
#include "core/strings.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/strings.h"
#include "report/strings.h"

#ifdef SONVELA_HAS_REPORT
#include "cli/headless_app.h"
#include "graphic/print_view.h"
#include "graphic/section_mapping.h"
#include "report/check_report.h"
#include "report/geometry_report.h"
#include "view/qt_canvas.h"

#include <QImage>
#include <QSaveFile>
#endif

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace sonvela::cli {

namespace {

struct TGeometryArgs {
  std::string Project;
  std::optional<std::string> Out, Png;
  std::optional<std::int32_t> Scale;
  TSectionChoice Choice;
};

TCommandLine declareGeometry(TGeometryArgs& o)
{
  TCommandLine line("geometry", str::CliAboutGeometry);
  line.Positional("ПРОЕКТ.snv", str::CliHelpProject, textReader(o.Project), true, report::str::CliNoProject)
      .Option("--out", "ЛИСТ.pdf", str::CliHelpSheet, textReader(o.Out))
      .Option("--png", "РИСУНОК.png", str::CliHelpPicture, textReader(o.Png))
      .OneOf({"--out", "--png"}, report::str::CliBothGeometryOutputs, report::str::CliNoGeometryOutput)
      .Option("--scale", "N", str::CliHelpScale,
              integerReader(report::str::CliLabelScale, 1, ScaleDenominators.front(), o.Scale));
  return addSectionRows(line, o.Choice);
}

#ifdef SONVELA_HAS_REPORT

// A picture larger than this many pixels (about 160 MB in memory) is refused, and so is one
// wider or taller than a painter can address.
constexpr std::int64_t MaxPicturePixels = 40'000'000;
constexpr std::int32_t MaxPictureSide = 32767;
// The picture has the screen's resolution.
constexpr int PicturePixelsPerInch = 96;

// Qt needs a platform even to paint into a file: with no display, the offscreen one.
QString fileArg(const std::string& path) { return QString::fromLocal8Bit(path.c_str()); }

int writePicture(TConstruction& section, std::int32_t scale, const std::string& path)
{
  const TConstParametrs& p = section.FParametrs;
  std::int64_t width = 0, height = 0;
  try {
    width = ScaledPixels(p, p.FRegionWidth, PicturePixelsPerInch, scale);
    height = ScaledPixels(p, p.FRegionHeight, PicturePixelsPerInch, scale);
  } catch (const ERangeError&) {
    width = height = std::int64_t(MaxPictureSide) + 1;
  }
  width = std::max<std::int64_t>(width, 1);
  height = std::max<std::int64_t>(height, 1);
  if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels)
    return fail(QString::fromUtf8(report::str::CliPictureTooLarge)
                    .arg(width)
                    .arg(height)
                    .arg(MaxPicturePixels)
                    .toStdString(),
                2);

  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  const auto cannotWrite = [&path] {
    return fail(QString::fromUtf8(report::str::CannotWriteFile).arg(fileArg(path)).toStdString(), 1);
  };
  if (image.isNull()) return cannotWrite();
  image.fill(Qt::white);
  {
    TQtCanvas canvas(&image, PicturePixelsPerInch);
    TPrintView view(section, canvas, PicturePixelsPerInch, scale, report::systemDecimalSeparator());
    try {
      view.DrawSection();
    } catch (const ERangeError&) {
      // A point too far out for the pixel grid: the picture keeps what was drawn.
    }
    canvas.End();
  }
  QSaveFile file(fileArg(path));
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) return cannotWrite();
  std::cout << report::str::CliPictureWritten << " " << path << "\n";
  return 0;
}

int runGeometry(TGeometryArgs& o)
{
  std::optional<std::int32_t>& scale = o.Scale;
  TCalculatedSection calculated;
  if (const int failed = calculateSection(o.Project, o.Choice, calculated)) return failed;
  TConstruction& section = *calculated.Section;

  const auto app = startHeadlessApplication();

  if (o.Png) {
    // A section without a scale is pictured at the scale its sheet would show it at.
    if (!scale && section.FParametrs.FScale <= 0)
      scale = report::sheetFit(section, report::sheetMapBox(section), report::systemDecimalSeparator()).Scale;
    return writePicture(section, scale.value_or(section.FParametrs.FScale), *o.Png);
  }

  if (scale) {
    // The sheet at the scale asked for, or a refusal that names the scale that fits.
    section.FParametrs.FScale = *scale;
    const TDrawingFit fit = report::sheetFit(section, report::sheetMapBox(section), report::systemDecimalSeparator());
    if (!fit.Fits || fit.Scale != *scale)
      return fail(QString::fromUtf8(report::str::CliScaleDoesNotFit).arg(*scale).arg(fit.Scale).toStdString(), 2);
  }

  report::TReportModule module;
  module.FRoom = calculated.Room.get();
  try {
    const report::TPreparedReport sheet =
        module.PrepareGeometryReport(section, report::sectionMap(section, report::systemDecimalSeparator()));
    report::writePdf(sheet, fileArg(*o.Out), report::geometryTitle(section));
  } catch (const EError& e) {
    return fail(e.what(), 1);
  }
  std::cout << report::str::CliSheetWritten << " " << *o.Out << "\n";
  return 0;
}

#else

int runGeometry(TGeometryArgs&)
{
  std::cerr << report::str::CliNoReport << "\n";
  return 2;
}

#endif

[[maybe_unused]] const bool registered = registerCommand(&declareGeometry, &runGeometry);

} // namespace

} // namespace sonvela::cli
