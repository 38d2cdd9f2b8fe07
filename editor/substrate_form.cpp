// The underlay dialog.
#include "editor/substrate_form.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "core/room.h"
#include "editor/strings.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/shell.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/resample.h"
#include "graphic/strings.h"
#include "graphic/trace.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"
#include "view/qt_canvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressDialog>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonvela {

namespace {

QString u8(const char* s)
{
  return QString::fromUtf8(s);
}

// Bounds of the underlay's real size, in section units: a region of that size still fits
// the 32-bit model units.
constexpr double SizeMin = 0.001;
constexpr double SizeMax = 2000000;

// The largest drawing preview; the drawing keeps its proportions within it.
constexpr int PreviewWidth = 420;
constexpr int PreviewHeight = 340;

TColor colorOf(const QColor& c)
{
  return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

// The DXF pens in the colours of the user's palette.
void useSystemColors(TDxf& Dxf)
{
  const QPalette palette = QApplication::palette();
  Dxf.SetSystemColors(colorOf(palette.color(QPalette::WindowText)), colorOf(palette.color(QPalette::Highlight)));
}

// The drawing fitted into the preview's size, on white.
QImage dxfPreview(const TDxf& Dxf)
{
  const double dx = std::abs(double(Dxf.Max().X) - Dxf.Min().X), dy = std::abs(double(Dxf.Max().Y) - Dxf.Min().Y);
  int w = PreviewWidth, h = PreviewHeight;
  if (dx > 0 && dy > 0) {
    if (dx / dy >= double(PreviewWidth) / PreviewHeight)
      h = std::max(1, int(std::lround(PreviewWidth * dy / dx)));
    else
      w = std::max(1, int(std::lround(PreviewHeight * dx / dy)));
  }
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  TQtCanvas canvas(&image);
  Dxf.Draw(canvas, {0, 0, w, h});
  canvas.End();
  return image;
}

} // namespace

void FitToRegion(double w, double h, double Wu, double Hu, double& Width, double& Height)
{
  // A picture or region without size has no proportions: the region is proposed.
  if (w <= 0 || h <= 0 || Hu <= 0) {
    Width = Wu;
    Height = Hu;
    return;
  }
  if (w / h >= Wu / Hu) {
    Width = Wu;
    Height = h * Wu / w;
  } else {
    Width = w * Hu / h;
    Height = Hu;
  }
}

bool PictureSizeAbsurd(std::int64_t Width, std::int64_t Height, int Depth, std::int64_t FileBytes,
                       const QByteArray& Format)
{
  if (Width <= 0 || Height <= 0) return false;
  const double pixels = double(Width) * double(Height);
  // Small pictures cost little whatever they claim.
  if (pixels <= 4096.0 * 4096.0) return false;
  const double bytes = std::max<double>(double(FileBytes), 1);
  // A JPEG spends some bits on every 8 x 8 block even when it is blank: a thousand pixels
  // per byte is far beyond what a real one reaches. Other formats compress their raw
  // pixels at most about a thousandfold (deflate); the margin keeps bilevel scans.
  if (Format == "jpeg" || Format == "jpg") return pixels > 1000 * bytes;
  const double raw = pixels * std::max(Depth, 1) / 8;
  return raw > 2000 * bytes;
}

bool PictureTruncated(const QByteArray& Bytes, const QByteArray& Format)
{
  if (Format == "jpeg" || Format == "jpg") {
    // The end mark can appear nowhere else in the coded data.
    return !Bytes.right(1024).contains(QByteArray("\xFF\xD9", 2));
  }
  if (Format == "png") return !Bytes.right(64).contains("IEND");
  if (Format == "bmp" && Bytes.size() >= 6 && Bytes.startsWith("BM")) {
    const auto u = [&](int i) { return std::uint32_t(std::uint8_t(Bytes[i])); };
    const std::uint32_t declared = u(2) | u(3) << 8 | u(4) << 16 | u(5) << 24;
    return declared > std::uint32_t(Bytes.size()) && declared < (1u << 31);
  }
  return false;
}

TPixelBuffer pixelBufferOf(const QImage& Picture)
{
  const QImage rgb = Picture.convertToFormat(QImage::Format_RGB888);
  TPixelBuffer b(rgb.width(), rgb.height());
  // QImage pads its rows to four bytes; the buffer has none.
  for (int y = 0; y < b.Height; ++y) std::memcpy(b.Pixel(0, y), rgb.constScanLine(y), std::size_t(b.Width) * 3);
  return b;
}

TSubstrateForm::TSubstrateForm(TConstView& View, QWidget* Parent) : QDialog(Parent), FView(View)
{
  setWindowTitle(u8(edstr::SubstrateCaption));
  useSystemColors(FDxf);

  FScrollBox = new QScrollArea(this);
  FScrollBox->setObjectName("ScrollBox");
  FScrollBox->setMinimumSize(PreviewWidth + 24, PreviewHeight + 24);
  FScrollBox->setAlignment(Qt::AlignCenter);
  FSubstrateImage = new QLabel;
  FSubstrateImage->setObjectName("SubstrateImage");
  // The image sizes itself to the picture; the scroll box shows the part that fits.
  FScrollBox->setWidget(FSubstrateImage);
  FScrollBox->setWidgetResizable(false);

  auto* explanation = new QLabel(u8(edstr::SubstrateExplanation), this);
  explanation->setWordWrap(true);
  FOpen = new QPushButton(u8(edstr::SubstrateOpen), this);
  FOpen->setObjectName("Open");
  FtxtSubstrateWidth = new QLineEdit(u8(edstr::SubstrateWidthInitial), this);
  FtxtSubstrateWidth->setObjectName("txtSubstrateWidth");
  FtxtSubstrateHeight = new QLineEdit(u8(edstr::SubstrateHeightInitial), this);
  FtxtSubstrateHeight->setObjectName("txtSubstrateHeight");
  FtxtWidth = new QLineEdit(this);
  FtxtWidth->setObjectName("txtWidth");
  FtxtWidth->setReadOnly(true);
  FtxtHeight = new QLineEdit(this);
  FtxtHeight->setObjectName("txtHeight");
  FtxtHeight->setReadOnly(true);
  FchkResizeTerr = new QCheckBox(u8(edstr::SubstrateResize), this);
  FUnits = new QLabel(this);
  FUnits->setObjectName("Units");
  FUnits->setWordWrap(true);
  FchkResizeTerr->setObjectName("chkResizeTerr");
  FDxfUnits = new QComboBox(this);
  FDxfUnits->setObjectName("DxfUnits");
  FDxfUnits->addItem(u8(edstr::SubstrateUnitsAsDrawing), -1);
  for (const TDrawingUnitsChoice& c : DrawingUnitsChoices) FDxfUnits->addItem(u8(dxfUnitName(c.Code)), c.Code);
  FKnownSize = new QLabel(this);
  FKnownSize->setObjectName("KnownSize");
  FKnownSize->setWordWrap(true);
  FokBtn = new QPushButton(u8(edstr::SubstrateOk), this);
  FokBtn->setObjectName("okBtn");
  FokBtn->setDefault(true);
  FCancel = new QPushButton(u8(edstr::SubstrateCancel), this);
  FCancel->setObjectName("CancelButton");

  auto* sizes = new QGridLayout;
  sizes->addWidget(new QLabel(u8(edstr::SubstrateWidth), this), 0, 0);
  sizes->addWidget(FtxtSubstrateWidth, 0, 1);
  sizes->addWidget(new QLabel(u8(edstr::SubstrateHeight), this), 1, 0);
  sizes->addWidget(FtxtSubstrateHeight, 1, 1);
  sizes->addWidget(new QLabel(u8(edstr::SubstrateUnitsChoice), this), 2, 0);
  sizes->addWidget(FDxfUnits, 2, 1);
  sizes->addWidget(FUnits, 3, 0, 1, 2);
  sizes->addWidget(FKnownSize, 4, 0, 1, 2);

  auto* region = new QGroupBox(u8(edstr::SubstrateRegion), this);
  auto* regionGrid = new QGridLayout(region);
  regionGrid->addWidget(new QLabel(u8(edstr::SubstrateRegionWidth), region), 0, 0);
  regionGrid->addWidget(FtxtWidth, 0, 1);
  regionGrid->addWidget(new QLabel(u8(edstr::SubstrateRegionHeight), region), 1, 0);
  regionGrid->addWidget(FtxtHeight, 1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FokBtn);
  buttons->addWidget(FCancel);

  auto* side = new QVBoxLayout;
  side->addWidget(explanation);
  side->addWidget(FOpen, 0, Qt::AlignLeft);
  side->addLayout(sizes);
  side->addWidget(region);
  side->addStretch(1);
  explanation->setMaximumWidth(320);

  // The long check box text runs under both columns.
  auto* columns = new QHBoxLayout;
  columns->addWidget(FScrollBox, 1);
  columns->addLayout(side);
  auto* top = new QVBoxLayout(this);
  top->addLayout(columns, 1);
  top->addWidget(FchkResizeTerr);
  top->addLayout(buttons);

  connect(FOpen, &QPushButton::clicked, this, [this] { guarded(this, [this] { OpenClick(); }); });
  connect(FokBtn, &QPushButton::clicked, this, [this] { guarded(this, [this] { OkClick(); }); });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FDxfUnits, &QComboBox::currentIndexChanged, this, [this] {
    guarded(this, [this] {
      if (FIsDxf) ProposeDxfSize();
    });
  });

  // The region as it is now, proposed as the underlay's size until a file says otherwise.
  if (CurrentConstruction != nullptr) {
    const TConstParametrs& p = CurrentConstruction->FParametrs;
    FtxtWidth->setText(formatFixed(p.FRegionWidth / 1000.0, 2));
    FtxtHeight->setText(formatFixed(p.FRegionHeight / 1000.0, 2));
    FtxtSubstrateWidth->setText(FtxtWidth->text());
    FtxtSubstrateHeight->setText(FtxtHeight->text());
  }
}

void TSubstrateForm::OpenClick()
{
  const QString name = uiHooks().fileName(this, false, QString(), u8(edstr::SubstrateFilter), QString());
  if (name.isEmpty()) return;
  const QString ext = QFileInfo(name).suffix().toLower();
  if (ext == "bmp" || ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "tif" || ext == "tiff")
    OpenPicture(name);
  else if (ext == "dxf")
    OpenDxf(name);
  else
    showMessage(this, u8(edstr::SubstrateUnsupported), TMessageKind::Error);
}

void TSubstrateForm::OpenPicture(const QString& FileName)
{
  // Read into a picture of its own: a file that fails leaves the choice made before.
  QFile file(FileName);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly) && file.size() <= (std::int64_t(1) << 31)) bytes = file.readAll();
  QImageReader reader(FileName);
  reader.setAutoTransform(true);
  const QByteArray format = reader.format();
  const QSize size = reader.size();
  if (size.isValid() && std::int64_t(size.width()) * size.height() > TSubstrate::MaxImagePixels) {
    showMessage(this, u8(edstr::SubstratePictureTooLarge).arg(FileName).arg(size.width()).arg(size.height()),
                TMessageKind::Error);
    return;
  }
  // A header that claims far more than the file can hold is refused before decoding.
  const int depth = reader.imageFormat() == QImage::Format_Invalid
                      ? 1
                      : int(QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel());
  if (size.isValid() && PictureSizeAbsurd(size.width(), size.height(), depth, QFileInfo(FileName).size(), format)) {
    showMessage(this, u8(edstr::SubstratePictureAbsurd).arg(FileName).arg(size.width()).arg(size.height()),
                TMessageKind::Error);
    return;
  }
  // The picture is bounded above; Qt's own limit would refuse a large scan before that.
  reader.setAllocationLimit(int(TSubstrate::MaxImagePixels * 4 / (1024 * 1024)) + 1);
  QImage picture = reader.read();
  if (picture.isNull()) {
    showMessage(this, u8(edstr::SubstrateBadPicture).arg(FileName, reader.errorString()), TMessageKind::Error);
    return;
  }
  if (std::int64_t(picture.width()) * picture.height() > TSubstrate::MaxImagePixels) {
    showMessage(this, u8(edstr::SubstratePictureTooLarge).arg(FileName).arg(picture.width()).arg(picture.height()),
                TMessageKind::Error);
    return;
  }
  FPicture = picture.convertToFormat(QImage::Format_RGB888);
  FIsDxf = false;
  FFileName = FileName;
  // The preview shows the whole picture within its box, however large the scan.
  const QImage preview = FPicture.width() > PreviewWidth || FPicture.height() > PreviewHeight
                           ? FPicture.scaled(PreviewWidth, PreviewHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : FPicture;
  FSubstrateImage->setPixmap(QPixmap::fromImage(preview));
  FSubstrateImage->adjustSize();
  FUnits->clear();
  FKnownSize->clear();

  double wu = 0, hu = 0;
  if (CurrentConstruction != nullptr) {
    const TConstParametrs& p = CurrentConstruction->FParametrs;
    wu = p.FRegionWidth / 1000.0;
    hu = p.FRegionHeight / 1000.0;
  }
  double width = 0, height = 0;
  FitToRegion(FPicture.width(), FPicture.height(), wu, hu, width, height);
  FtxtSubstrateWidth->setText(formatShortest(width));
  FtxtSubstrateHeight->setText(formatShortest(height));
  // Shown, but said: the lower part of a cut picture is grey.
  if (PictureTruncated(bytes, format))
    showMessage(this, u8(edstr::SubstrateTruncatedPicture).arg(FileName), TMessageKind::Warning);
}

void TSubstrateForm::OpenDxf(const QString& FileName)
{
  TDxf dxf;
  useSystemColors(dxf);
  // A long reading shows its progress after a moment; "Отмена" or Esc stops it and the
  // choice made before stays.
  QProgressDialog progress(u8(edstr::SubstrateReading), u8(edstr::SubstrateCancel), 0, 1000, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  progress.setValue(0);
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  const TDxfProgress tell = [&](double done) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(50)) return !progress.wasCanceled();
    last = now;
    progress.setValue(int(done * 1000));
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
  };
  try {
    dxf.LoadFromFile(std::filesystem::path(QFile::encodeName(FileName).toStdString()), tell);
  } catch (const EDxfCancelled&) {
    return;
  } catch (const std::exception& e) {
    progress.close();
    showMessage(this, u8(edstr::SubstrateBadDxf).arg(FileName, QString::fromUtf8(e.what())), TMessageKind::Error);
    return;
  }
  progress.close();
  FDxf.Assign(dxf);
  FIsDxf = true;
  FFileName = FileName;
  ProposeDxfSize();
  FchkResizeTerr->setChecked(true);
  FSubstrateImage->setPixmap(QPixmap::fromImage(dxfPreview(FDxf)));
  FSubstrateImage->adjustSize();
  if (FDxf.Truncated())
    showMessage(this, u8(edstr::SubstrateTruncatedDxf).arg(FileName, u8(strings::DxfTruncated)), TMessageKind::Warning);
}

void TSubstrateForm::ProposeDxfSize()
{
  // In the units the user told, else in the drawing's when it names them; the first
  // readers' tenth of the extents (a tenth of a section unit each) otherwise.
  const int told = FDxfUnits->currentData().toInt();
  const double metres = DrawingUnitMetres(FDxf, told);
  const std::uint8_t unit = CurrentConstruction != nullptr ? CurrentConstruction->FParametrs.FUnit : luMetre;
  FProposedScale = metres > 0 ? RealSizeScale(metres, unit) : 100.0;
  if (told >= 0)
    FUnits->setText(u8(edstr::SubstrateUnitsOverridden).arg(QString::fromUtf8(dxfUnitName(told))));
  else if (metres > 0)
    FUnits->setText(u8(edstr::SubstrateUnits).arg(QString::fromUtf8(dxfUnitName(FDxf.InsUnits()))).arg(FDxf.InsUnits()));
  else
    FUnits->setText(u8(edstr::SubstrateNoUnits));
  const double dx = double(FDxf.Max().X) - FDxf.Min().X, dy = double(FDxf.Max().Y) - FDxf.Min().Y;
  // Section units per drawing unit, and metres per model unit.
  const double perUnit = FProposedScale / 1000;
  const double metresPerModel = metresPerModelUnit(unit);
  FtxtSubstrateWidth->setText(formatFixed(dx * perUnit, 2));
  FtxtSubstrateHeight->setText(formatFixed(dy * perUnit, 2));
  FProposedWidth = FtxtSubstrateWidth->text();
  FProposedHeight = FtxtSubstrateHeight->text();
  const double longest = LongestLine(FDxf);
  if (longest > 0)
    FKnownSize->setText(u8(edstr::SubstrateLongestLine).arg(formatFixed(longest * FProposedScale * metresPerModel, 2)));
  else
    FKnownSize->clear();
}

void TSubstrateForm::OkClick()
{
  if (FtxtSubstrateWidth->text().trimmed().isEmpty() || FtxtSubstrateHeight->text().trimmed().isEmpty()) {
    showMessage(this, u8(edstr::SubstrateSizeMissing), TMessageKind::Warning);
    return;
  }
  // Each reader abandons the command with its message; the dialog stays open.
  const double width = ReadFloat(FtxtSubstrateWidth->text(), edstr::SubstrateWidthName, SizeMin, SizeMax, this);
  const double height = ReadFloat(FtxtSubstrateHeight->text(), edstr::SubstrateHeightName, SizeMin, SizeMax, this);
  // One scale for both axes: the typed sizes against the picture's pixels or the drawing's
  // extents, in model units per pixel or drawing unit.
  if (!FIsDxf) {
    FRatio = (double(FPicture.width()) + FPicture.height()) / (width + height);
    FScale = 1000.0 / FRatio;
  } else if (FProposedScale > 0 && FtxtSubstrateWidth->text() == FProposedWidth &&
             FtxtSubstrateHeight->text() == FProposedHeight) {
    // The proposal as it was: the real size itself, not its rounded texts.
    FScale = FProposedScale;
  } else {
    const double units = std::fabs(double(FDxf.Max().X) - FDxf.Min().X) + std::fabs(double(FDxf.Max().Y) - FDxf.Min().Y);
    FScale = units > 0 ? 1000.0 * (width + height) / units : 1000.0;
  }
  if (FchkResizeTerr->isChecked() && CurrentConstruction != nullptr) {
    const std::int32_t w = roundToInt(width * 1000), h = roundToInt(height * 1000);
    TConstParametrs& p = CurrentConstruction->FParametrs;
    // A region no scale can show is refused before anything changes; the dialog stays open.
    if (FView.AutoScaleIndex(p.LengthToInches(w), p.LengthToInches(h)) < 0) {
      showMessage(this, u8(strings::AutoScaleRegionTooLarge), TMessageKind::Warning);
      return;
    }
    // A step of its own, taken back by "Откат"; what was taken back before cannot be redone
    // over it. The step is taken back at once if the region cannot be set.
    try {
      TEditStep step(std::make_unique<TUndoAll>());
      if (!FIsDxf) {
        p.SetRegionSize(w, h, FView.FGridStep);
      } else {
        // The drawing keeps its own coordinates: the region goes over it (a drawing beyond
        // the model's coordinates is refused with a range error).
        const TRect box{roundToInt(std::floor(FScale * FDxf.Min().X)), roundToInt(std::floor(FScale * FDxf.Min().Y)),
                        roundToInt(std::ceil(FScale * FDxf.Max().X)), roundToInt(std::ceil(FScale * FDxf.Max().Y))};
        p.SetRegionSize(checkedAdd(checkedSub(box.Right, box.Left), 1), checkedAdd(checkedSub(box.Bottom, box.Top), 1),
                        FView.FGridStep);
        p.FRegion = box;
      }
      step.Commit();
    } catch (const EError& e) {
      showMessage(this, QString::fromUtf8(e.what()), TMessageKind::Warning);
      return;
    }
  }
  accept();
}

std::shared_ptr<TUnderlay> TSubstrateForm::TakeUnderlay()
{
  if (!(FScale > 0) || (FIsDxf ? FDxf.GetEmpty() : FPicture.isNull())) return nullptr;
  auto u = std::make_shared<TUnderlay>();
  u->FFileName = QFile::encodeName(FFileName).toStdString();
  u->FIsDxf = FIsDxf;
  if (FIsDxf) {
    useSystemColors(u->FDxf);
    u->FDxf.Assign(FDxf);
  } else {
    u->FPicture.FSource = pixelBufferOf(FPicture);
  }
  if (FIsDxf) u->FPlacement = DrawingOriginPlacement(FDxf, FScale);
  else if (CurrentConstruction != nullptr) u->PlaceAtRegion(CurrentConstruction->FParametrs, FScale);
  else u->FPlacement.Scale = FScale;
  return u;
}

std::vector<std::string> LoadProjectUnderlays(TRoom& Room)
{
  std::vector<std::string> problems;
  auto* sections = dynamic_cast<TConstructionList*>(Room.FSections.get());
  if (sections == nullptr) return problems;
  for (int i = 0; i < sections->Count(); ++i) {
    TConstruction& section = *(*sections)[i];
    if (!section.FUnderlay || section.FUnderlay->FLoaded) continue;
    TUnderlay& u = *section.FUnderlay;
    const std::filesystem::path path(std::u8string(u.FFileName.begin(), u.FFileName.end()));
    const QString name = QString::fromStdString(u.FFileName);
    QString reason;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      reason = u8(edstr::SubstrateFileMissing);
    } else if (u.FIsDxf) {
      try {
        useSystemColors(u.FDxf);
        u.FDxf.LoadFromFile(path);
        u.FLoaded = true;
      } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
      }
    } else {
      QImageReader reader(name);
      reader.setAutoTransform(true);
      const QByteArray format = reader.format();
      const QSize size = reader.size();
      const int depth = reader.imageFormat() == QImage::Format_Invalid
                          ? 1
                          : int(QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel());
      if (size.isValid() && (std::int64_t(size.width()) * size.height() > TSubstrate::MaxImagePixels ||
                             PictureSizeAbsurd(size.width(), size.height(), depth, QFileInfo(name).size(),
                                               reader.format()))) {
        reason = u8(edstr::SubstratePictureAbsurd).arg(name).arg(size.width()).arg(size.height());
      } else {
        reader.setAllocationLimit(int(TSubstrate::MaxImagePixels * 4 / (1024 * 1024)) + 1);
        const QImage picture = reader.read();
        if (picture.isNull() || std::int64_t(picture.width()) * picture.height() > TSubstrate::MaxImagePixels) {
          reason = reader.errorString();
        } else {
          u.FPicture.FSource = pixelBufferOf(picture);
          u.FPicture.FRatio = 1000.0 / u.FPlacement.Scale;
          u.FLoaded = true;
          // Shown, but said, as the dialog says it: the lower part of a cut picture is grey.
          QFile file(name);
          if (file.open(QIODevice::ReadOnly) && file.size() <= (std::int64_t(1) << 31) &&
              PictureTruncated(file.readAll(), format))
            problems.push_back(u8(edstr::SubstrateTruncatedPicture).arg(QDir::toNativeSeparators(name)).toStdString());
        }
      }
    }
    // Not shown, but kept with the project until the user chooses another; said once.
    if (!u.FLoaded && !u.FMissingTold) {
      problems.push_back(u8(edstr::SubstrateMissing)
                           .arg(QString::fromStdString(section.FName), QDir::toNativeSeparators(name), reason)
                           .toStdString());
      u.FMissingTold = true;
    }
  }
  return problems;
}

bool ShowSubstrateDialog(TConstView& View, QWidget* Parent)
{
  TSubstrateForm form(View, Parent);
  if (runModal(form) != QDialog::Accepted) return false;
  if (CurrentConstruction == nullptr) return true;
  // Rendered at once: a rendering refused for its size leaves the underlay as it was.
  std::shared_ptr<TUnderlay> underlay = form.TakeUnderlay();
  if (!underlay) return true;
  if (!underlay->FIsDxf) {
    const TConstParametrs& p = CurrentConstruction->FParametrs;
    underlay->FPicture.Rescale(p.FRegionWidth, p.FRegionHeight, View.FPixelWidth, View.FPixelHeight);
  }
  CurrentConstruction->FUnderlay = std::move(underlay);
  // Kept with the project: it has changed.
  ProjectChanged = true;
  return true;
}

} // namespace sonvela
