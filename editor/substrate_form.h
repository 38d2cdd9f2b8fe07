// The underlay dialog: a scanned plan or a DXF drawing to trace the section over.
#pragma once
#include "graphic/dxf.h"
#include "graphic/underlay.h"

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace sonvela {

class TConstView;
class TRoom;

// Opens a picture (.bmp, .png, .jpg, .jpeg, .tif, .tiff) or a DXF drawing and proposes its
// real size: a picture fitted into the current section's region, a drawing from its extents
// in the units it names (a tenth of them when it names none). A file that cannot be read is
// reported and the choice made before stays. "OK" checks the two sizes, works out the
// underlay's one scale for both axes and, when asked, gives the region the underlay's size;
// ShowSubstrateDialog then gives the underlay to the current section.
class TSubstrateForm : public QDialog {
  Q_OBJECT
public:
  explicit TSubstrateForm(TConstView& View, QWidget* Parent = nullptr);

  QScrollArea* ScrollBox() const { return FScrollBox; }
  QLabel* SubstrateImage() const { return FSubstrateImage; }
  QPushButton* Open() const { return FOpen; }
  QLineEdit* txtSubstrateWidth() const { return FtxtSubstrateWidth; }
  QLineEdit* txtSubstrateHeight() const { return FtxtSubstrateHeight; }
  QLineEdit* txtWidth() const { return FtxtWidth; }
  QLineEdit* txtHeight() const { return FtxtHeight; }
  QCheckBox* chkResizeTerr() const { return FchkResizeTerr; }
  QPushButton* okBtn() const { return FokBtn; }
  QPushButton* CancelButton() const { return FCancel; }
  // Which units the drawing's proposal assumed.
  QLabel* UnitsLabel() const { return FUnits; }
  // The drawing's units as the user tells them (the first item: as the drawing says; the
  // others carry their $INSUNITS code), and the length of its longest line in them.
  QComboBox* DxfUnits() const { return FDxfUnits; }
  QLabel* KnownSize() const { return FKnownSize; }

  void OpenClick();
  void OkClick();

  // The picture as loaded (24 bits), the drawing, which of the two was chosen last and from
  // which file, the picture's pixels per section unit and the underlay's model units per
  // pixel or drawing unit worked out by "OK".
  QImage FPicture;
  TDxf FDxf;
  bool FIsDxf = false;
  QString FFileName;
  double FRatio = 0;
  double FScale = 0;
  TConstView& FView;
  // The drawing's real size as proposed: its model units per drawing unit and the two texts.
  // "OK" on texts left as they were takes the scale itself, not the rounded texts.
  double FProposedScale = 0;
  QString FProposedWidth, FProposedHeight;

  // The underlay chosen, placed in the current section; null before "OK".
  std::shared_ptr<TUnderlay> TakeUnderlay();

private:
  void OpenPicture(const QString& FileName);
  void OpenDxf(const QString& FileName);
  // The drawing's size in the units chosen, its longest line and what the units are.
  void ProposeDxfSize();

  QScrollArea* FScrollBox;
  QLabel* FSubstrateImage;
  QPushButton* FOpen;
  QLineEdit* FtxtSubstrateWidth;
  QLineEdit* FtxtSubstrateHeight;
  QLineEdit* FtxtWidth;
  QLineEdit* FtxtHeight;
  QCheckBox* FchkResizeTerr;
  QPushButton* FokBtn;
  QPushButton* FCancel;
  QLabel* FUnits;
  QComboBox* FDxfUnits;
  QLabel* FKnownSize;
};

// A picture's header claims more pixels than a file of FileBytes could hold for its kind
// (Format, as Qt names it, and the bits per pixel it will decode to): a damaged or hostile
// file, refused before it is decoded.
bool PictureSizeAbsurd(std::int64_t Width, std::int64_t Height, int Depth, std::int64_t FileBytes,
                       const QByteArray& Format);
// The file ends before the picture does (a JPEG without its end mark, a PNG without its end
// chunk, a BMP shorter than its header says).
bool PictureTruncated(const QByteArray& Bytes, const QByteArray& Format);

// The proposed real size of a picture of w × h pixels under a region of Wu × Hu section
// units: as large as fits with the picture's proportions.
void FitToRegion(double w, double h, double Wu, double Hu, double& Width, double& Height);

// The picture in 24 bits, red, green and blue, as the view paints it.
TPixelBuffer pixelBufferOf(const QImage& Picture);

// Reads the pictures and drawings of the underlays a project file kept (every section's that
// is not read yet). An underlay whose file is missing or cannot be read is not shown but stays
// in the project, its link written back as it was read; the returned texts say which (once
// for each underlay), and which pictures are cut short, for the user.
std::vector<std::string> LoadProjectUnderlays(TRoom& Room);

// Runs the underlay dialog for View; true when it was closed with "OK", the choice then
// being the current section's underlay: a picture placed at the region's lower-left corner,
// a drawing at its own coordinates (the region moved over it when it is resized to it).
bool ShowSubstrateDialog(TConstView& View, QWidget* Parent = nullptr);

} // namespace sonvela
