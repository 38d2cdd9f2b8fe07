// The underlay dialog: a scanned plan or a DXF drawing to trace the section over.
#pragma once
#include "graphic/dxf.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace sonvela {

class TConstView;

// Opens a picture (.bmp, .png, .jpg, .jpeg, .tif, .tiff) or a DXF drawing and proposes its
// real size: a picture fitted into the current section's region, a drawing from its extents.
// A file that cannot be read is reported and the choice made before stays. "OK" checks the
// two sizes, works out the picture's pixels per section unit and, when asked, gives the
// region the underlay's size; ShowSubstrateDialog then hands the choice to the view.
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

  void OpenClick();
  void OkClick();

  // The picture as loaded (24 bits), the drawing, which of the two was chosen last, and the
  // picture's pixels per section unit worked out by "OK".
  QImage FPicture;
  TDxf FDxf;
  bool FIsDxf = false;
  double FRatio = 0;
  TConstView& FView;

private:
  void OpenPicture(const QString& FileName);
  void OpenDxf(const QString& FileName);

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
};

// The proposed real size of a picture of w × h pixels under a region of Wu × Hu section
// units: as large as fits with the picture's proportions.
void FitToRegion(double w, double h, double Wu, double Hu, double& Width, double& Height);

// The picture in 24 bits, red, green and blue, as the view paints it.
TPixelBuffer pixelBufferOf(const QImage& Picture);

// Runs the underlay dialog for View; true when it was closed with "OK", the choice then
// being the view's underlay (the bitmap rendered at the view's present pixel size).
bool ShowSubstrateDialog(TConstView& View, QWidget* Parent = nullptr);

} // namespace sonvela
