// The underlay dialog: its texts, the size it proposes for a picture or a drawing, the checks
// of "OK", files it cannot read, and the underlay it hands to the view, which paints it under
// the section.
#include "editor/substrate_form.h"

#include "app/mainform.h"
#include "core/numeric.h"
#include "core/materials.h"
#include "core/project.h"
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/start_editor.h"
#include "editor/tools/actions.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/section_generator.h"
#include "graphic/strings.h"
#include "graphic/underlay.h"
#include "graphic/undo.h"
#include "support/editor_fixture.h"
#include "ui/scripted_ui.h"
#include "view/qt_canvas.h"
#include "view/qt_pump.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "editor_steps.h"

namespace sonvela {
namespace {

// A drawing 12345 × 500 units by its header, with one line across it.
const char* const WideDxf =
    "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$EXTMIN\r\n10\r\n0\r\n20\r\n0\r\n9\r\n$EXTMAX\r\n10\r\n12345\r\n20\r\n500\r\n"
    "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\n0\r\n10\r\n0\r\n20\r\n0\r\n11\r\n12345\r\n"
    "21\r\n500\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";

// A hall 30 x 14.5 m drawn in millimetres ($INSUNITS 4), with a circle of 1 m radius.
const char* const MillimetreDxf =
    "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n9\n$EXTMIN\n10\n0\n20\n0\n9\n$EXTMAX\n10\n30000\n20\n14500\n"
    "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n30000\n21\n14500\n"
    "0\nCIRCLE\n8\n0\n10\n5000\n20\n5000\n40\n1000\n0\nENDSEC\n0\nEOF\n";

class SubstrateFormTest : public ::testing::Test {
protected:
  SubstrateFormTest()
  {
    Section.FParametrs.SetRegionSize(50000, 20000);
    Section.FParametrs.SetScale(500);  // 378 × 151 pixels at 96 pixels per inch
  }

  // A file in the test's folder.
  QString File(const QString& Name, const QByteArray& Bytes)
  {
    const QString path = Dir.filePath(Name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
    return path;
  }
  // A picture of w × h pixels in the format its name's extension says.
  QString Picture(const QString& Name, int w, int h)
  {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    const QString path = Dir.filePath(Name);
    EXPECT_TRUE(image.save(path)) << Name.toStdString();
    return path;
  }
  // "Открыть..." with the file dialog answering Name.
  void Open(TSubstrateForm& Form, const QString& Name)
  {
    Ui.files.push_back(Name);
    Form.Open()->click();
  }

  TConstruction Section;
  TCurrentConstructionGuard Current{&Section};
  testing::TFakeSurface Surface;
  TConstView View{Surface};
  test::TScriptedUi Ui;
  QTemporaryDir Dir;
};

TEST_F(SubstrateFormTest, ShowsTheRegionAsTheFirstProposal)
{
  TSubstrateForm form(View);
  EXPECT_EQ(form.windowTitle(), "Ввод графической подосновы");
  EXPECT_EQ(form.Open()->text(), "Открыть...");
  EXPECT_EQ(form.okBtn()->text(), "OK");
  EXPECT_EQ(form.CancelButton()->text(), "Отмена");
  EXPECT_EQ(form.chkResizeTerr()->text(),
            "Изменить размеры редактируемой территории в соответствии с размерами подосновы");
  EXPECT_FALSE(form.chkResizeTerr()->isChecked());
  EXPECT_EQ(form.txtWidth()->text(), "50,00");
  EXPECT_EQ(form.txtHeight()->text(), "20,00");
  EXPECT_TRUE(form.txtWidth()->isReadOnly());
  EXPECT_EQ(form.txtSubstrateWidth()->text(), "50,00");
  EXPECT_EQ(form.txtSubstrateHeight()->text(), "20,00");
  EXPECT_FALSE(form.FIsDxf);
}

TEST_F(SubstrateFormTest, EveryPictureFormatIsFittedIntoTheRegion)
{
  // 1000 × 500 pixels under 50 × 20 units: the height fits, so 40 × 20; at that size
  // 1500 pixels over 60 units are 25 pixels per unit.
  for (const char* name : {"plan.bmp", "plan.png", "plan.jpg", "plan.jpeg", "plan.tif", "plan.tiff", "PLAN2.BMP"}) {
    SCOPED_TRACE(name);
    const QString lower = QString(name).toLower();
    const QString path = Picture(lower, 1000, 500);
    if (lower != name) QFile::rename(path, Dir.filePath(name));
    TSubstrateForm form(View);
    Open(form, Dir.filePath(name));
    EXPECT_TRUE(Ui.messages.isEmpty()) << Ui.messages.join("|").toStdString();
    EXPECT_EQ(form.FPicture.size(), QSize(1000, 500));
    EXPECT_EQ(form.txtSubstrateWidth()->text(), "40");
    EXPECT_EQ(form.txtSubstrateHeight()->text(), "20");
    EXPECT_EQ(form.SubstrateImage()->size(), QSize(420, 210)) << "the preview fits the whole picture in its box";
    form.okBtn()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(form.FRatio, 25);
    EXPECT_EQ(Section.FParametrs.FRegionWidth, 50000) << "the region stays unless asked";
  }
  // A tall picture fits the height; shortest decimal form.
  TSubstrateForm form(View);
  Open(form, Picture("tall.png", 300, 700));
  EXPECT_EQ(form.txtSubstrateWidth()->text(), "8,571428571428571");
  EXPECT_EQ(form.txtSubstrateHeight()->text(), "20");
}

TEST_F(SubstrateFormTest, DrawingProposesATenthOfItsExtentsAndResizesTheRegion)
{
  TSubstrateForm form(View);
  Open(form, File("wide.dxf", WideDxf));
  EXPECT_TRUE(Ui.messages.isEmpty()) << Ui.messages.join("|").toStdString();
  EXPECT_TRUE(form.FIsDxf);
  EXPECT_EQ(form.txtSubstrateWidth()->text(), "1234,50");
  EXPECT_EQ(form.txtSubstrateHeight()->text(), "50,00");
  EXPECT_TRUE(form.chkResizeTerr()->isChecked());
  EXPECT_EQ(form.UnitsLabel()->text(), "Единицы чертежа не указаны: предложена десятая часть размеров чертежа");
  EXPECT_FALSE(form.SubstrateImage()->pixmap().isNull()) << "the drawing is previewed";
  form.okBtn()->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The region goes over the drawing, its last unit included.
  EXPECT_EQ(Section.FParametrs.FRegionWidth, 1234501);
  EXPECT_EQ(Section.FParametrs.FRegionHeight, 50001);
}

TEST_F(SubstrateFormTest, DrawingInMillimetresIsProposedAtItsTrueSize)
{
  struct TCase {
    std::uint8_t Unit;
    const char* Width;
    const char* Height;
  };
  // The section's unit decides the numbers: 30 m are 30 "м", 3000 "см", 30000 "мм".
  for (const TCase& c : {TCase{luMetre, "30,00", "14,50"}, TCase{luCentimetre, "3000,00", "1450,00"},
                         TCase{luMillimetre, "30000,00", "14500,00"}}) {
    SCOPED_TRACE(c.Width);
    Section.FParametrs.FUnit = c.Unit;
    TSubstrateForm form(View);
    Open(form, File("hall.dxf", MillimetreDxf));
    EXPECT_TRUE(Ui.messages.isEmpty()) << Ui.messages.join("|").toStdString();
    EXPECT_EQ(form.txtSubstrateWidth()->text(), c.Width);
    EXPECT_EQ(form.txtSubstrateHeight()->text(), c.Height);
    EXPECT_EQ(form.UnitsLabel()->text(), "Единицы чертежа: мм ($INSUNITS 4)");
  }
  Section.FParametrs.FUnit = luMetre;
}

// A plan whose $INSUNITS says mm while its numbers are inches: told so, the dialog proposes
// the size in inches, and its longest line shows the length the user can check.
TEST_F(SubstrateFormTest, TheDrawingsUnitsCanBeToldOtherwise)
{
  TSubstrateForm form(View);
  Open(form, File("hall.dxf", MillimetreDxf));
  EXPECT_EQ(form.DxfUnits()->currentIndex(), 0);
  EXPECT_EQ(form.KnownSize()->text(), "Самая длинная линия чертежа: 33,32 м");
  form.DxfUnits()->setCurrentIndex(form.DxfUnits()->findText("дюйм"));
  EXPECT_EQ(form.txtSubstrateWidth()->text(), "762,00");
  EXPECT_EQ(form.txtSubstrateHeight()->text(), "368,30");
  EXPECT_EQ(form.UnitsLabel()->text(), "Единицы чертежа заданы вручную: дюйм");
  EXPECT_EQ(form.KnownSize()->text(), "Самая длинная линия чертежа: 846,34 м");
  form.okBtn()->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(form.FScale, 25.4) << "the real size itself, not its rounded texts";
  // Back to the drawing's own units.
  TSubstrateForm again(View);
  Open(again, File("hall.dxf", MillimetreDxf));
  again.DxfUnits()->setCurrentIndex(again.DxfUnits()->findText("м"));
  EXPECT_EQ(again.txtSubstrateWidth()->text(), "30000,00");
  again.DxfUnits()->setCurrentIndex(0);
  EXPECT_EQ(again.txtSubstrateWidth()->text(), "30,00");
}

TEST_F(SubstrateFormTest, TruncatedAndImpossiblePictures)
{
  QImage image(800, 600, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG", 90));
  }
  ASSERT_GT(jpeg.size(), 20000);

  // Cut at 3000 bytes: shown, with a warning.
  {
    TSubstrateForm form(View);
    const QString cut = File("cut.jpg", jpeg.left(3000));
    Open(form, cut);
    ASSERT_EQ(Ui.messages.size(), 1);
    EXPECT_TRUE(Ui.messages[0].contains("обрезан")) << Ui.messages[0].toStdString();
    EXPECT_EQ(form.FPicture.size(), QSize(800, 600));
    Ui.messages.clear();
    Open(form, File("whole.jpg", jpeg));
    EXPECT_TRUE(Ui.messages.isEmpty()) << Ui.messages.join("|").toStdString();
  }

  // A header claiming 8000 x 8000 pixels in a 4 KB file: refused before decoding, and the
  // choice made before stays.
  {
    QByteArray hostile = jpeg.left(4096);
    const int sof = hostile.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    hostile[sof + 5] = char(8000 >> 8), hostile[sof + 6] = char(8000 & 0xFF);
    hostile[sof + 7] = char(8000 >> 8), hostile[sof + 8] = char(8000 & 0xFF);
    TSubstrateForm form(View);
    Open(form, Picture("plan.png", 1000, 500));
    Ui.messages.clear();
    Open(form, File("claims.jpg", hostile));
    ASSERT_EQ(Ui.messages.size(), 1);
    EXPECT_TRUE(Ui.messages[0].contains("8000 × 8000")) << Ui.messages[0].toStdString();
    EXPECT_EQ(form.FPicture.size(), QSize(1000, 500));
  }

  // The rule itself: pixels a file of that kind and length can hold.
  EXPECT_TRUE(PictureSizeAbsurd(8000, 8000, 24, 4096, "jpeg"));
  EXPECT_FALSE(PictureSizeAbsurd(8000, 8000, 24, 2'000'000, "jpeg"));
  EXPECT_FALSE(PictureSizeAbsurd(4000, 4000, 24, 100, "png")) << "small pictures cost little";
  EXPECT_FALSE(PictureSizeAbsurd(14000, 10000, 1, 60'000, "tiff")) << "a bilevel scan compresses well";
  EXPECT_TRUE(PictureSizeAbsurd(14000, 10000, 32, 60'000, "png"));
  EXPECT_TRUE(PictureTruncated(QByteArray("\x89PNG\r\n\x1a\n...IDAT", 15), "png"));
  EXPECT_TRUE(PictureTruncated(QByteArray("BM\x00\x10\x00\x00", 6), "bmp"));
}

TEST_F(SubstrateFormTest, OkWantsTwoNumbers)
{
  struct TCase {
    const char* Width;
    const char* Height;
    bool Accepted;
    const char* Message;  // when refused; nullptr: the reader's range message
  };
  for (const TCase& c : {TCase{"", "20", false, "Необходимо задать высоту и ширину области"},
                         TCase{"40", "  ", false, "Необходимо задать высоту и ширину области"},
                         TCase{"сорок", "20", false, "Число \"Ширина подосновы (м)\" записано неверно"},
                         TCase{"40", "0", false, nullptr}, TCase{"40,5", "20", true, nullptr}}) {
    SCOPED_TRACE(std::string(c.Width) + " x " + c.Height);
    Ui.messages.clear();
    TSubstrateForm form(View);
    form.show();
    form.txtSubstrateWidth()->setText(QString::fromUtf8(c.Width));
    form.txtSubstrateHeight()->setText(QString::fromUtf8(c.Height));
    form.okBtn()->click();
    if (c.Accepted) {
      EXPECT_TRUE(Ui.messages.isEmpty());
      EXPECT_EQ(form.result(), QDialog::Accepted);
      continue;
    }
    ASSERT_EQ(Ui.messages.size(), 1);
    if (c.Message != nullptr) {
      EXPECT_EQ(Ui.messages[0], QString::fromUtf8(c.Message));
    }
    EXPECT_TRUE(form.isVisible()) << "the dialog stays open";
    EXPECT_NE(form.result(), QDialog::Accepted);
  }
}

TEST_F(SubstrateFormTest, UnsupportedAndBrokenFilesKeepThePreviousChoice)
{
  TSubstrateForm form(View);
  Open(form, Picture("plan.bmp", 1000, 500));
  ASSERT_TRUE(Ui.messages.isEmpty());

  Open(form, File("plan.pdf", "%PDF-1.4"));
  ASSERT_EQ(Ui.messages.size(), 1);
  EXPECT_EQ(Ui.messages[0], "Неподдерживаемый формат подложки!");

  for (const QString& broken : {File("broken.dxf", "это не чертеж\r\n"), File("broken.bmp", "BM not a bitmap"),
                                File("empty.png", "")}) {
    Ui.messages.clear();
    Open(form, broken);
    EXPECT_EQ(Ui.messages.size(), 1) << broken.toStdString();
    EXPECT_TRUE(Ui.messages.value(0).contains(broken)) << Ui.messages.value(0).toStdString();
    EXPECT_FALSE(form.FIsDxf);
    EXPECT_EQ(form.FPicture.size(), QSize(1000, 500));
    EXPECT_EQ(form.txtSubstrateWidth()->text(), "40");
    EXPECT_FALSE(form.chkResizeTerr()->isChecked());
  }

  // A drawing chosen, then a broken picture and a broken drawing: the drawing stays.
  Open(form, File("wide.dxf", WideDxf));
  ASSERT_TRUE(form.FIsDxf);
  for (const QString& broken : {Dir.filePath("broken.bmp"), Dir.filePath("broken.dxf")}) {
    Ui.messages.clear();
    Open(form, broken);
    EXPECT_EQ(Ui.messages.size(), 1);
    EXPECT_TRUE(form.FIsDxf);
    EXPECT_EQ(form.FDxf.Entities().size(), 1u);
    EXPECT_EQ(form.txtSubstrateWidth()->text(), "1234,50");
  }
  // A cancelled file dialog changes nothing either.
  Ui.messages.clear();
  Open(form, "");
  EXPECT_TRUE(Ui.messages.isEmpty());
  EXPECT_TRUE(form.FIsDxf);
}

TEST_F(SubstrateFormTest, TheAcceptedChoiceBecomesTheSectionsUnderlay)
{
  const QString picture = Picture("plan.png", 1000, 500);
  const QString drawing = File("hall.dxf", MillimetreDxf);
  auto script = [&](QString Name, bool Accept, bool Resize) {
    Ui.modals.push_back([this, Name, Accept, Resize](QDialog& d) {
      auto& form = dynamic_cast<TSubstrateForm&>(d);
      Open(form, Name);
      form.chkResizeTerr()->setChecked(Resize);
      if (!Accept) return int(QDialog::Rejected);
      form.okBtn()->click();
      return form.result();
    });
  };

  // The picture, 40 x 20 m: 25 pixels per metre, 40 mm of the model per pixel, its lower-left
  // corner at the region's; rendered at the view's present pixel size.
  script(picture, true, false);
  EXPECT_TRUE(ShowSubstrateDialog(View));
  ASSERT_TRUE(Section.FUnderlay);
  const TUnderlay& p = *Section.FUnderlay;
  EXPECT_FALSE(p.FIsDxf);
  EXPECT_EQ(p.FFileName, QFile::encodeName(picture).toStdString());
  EXPECT_DOUBLE_EQ(p.FPlacement.Scale, 40);
  EXPECT_DOUBLE_EQ(p.FPlacement.X, Section.FParametrs.FRegion.Left);
  EXPECT_DOUBLE_EQ(p.FPlacement.Y, Section.FParametrs.FRegion.Top);
  EXPECT_EQ(p.FPicture.FSource.Width, 1000);
  EXPECT_EQ(p.FPicture.FImageWidth, 302);
  EXPECT_EQ(p.FPicture.FSource.Pixel(7, 7)[0], 200) << "red first";

  // Cancelled: nothing changes.
  script(drawing, false, true);
  EXPECT_FALSE(ShowSubstrateDialog(View));
  EXPECT_FALSE(Section.FUnderlay->FIsDxf);
  EXPECT_EQ(Section.FParametrs.FRegionWidth, 50000);

  // The drawing at its true size: a millimetre of the drawing is a model unit, and the
  // region takes its size.
  script(drawing, true, true);
  EXPECT_TRUE(ShowSubstrateDialog(View));
  ASSERT_TRUE(Section.FUnderlay->FIsDxf);
  EXPECT_DOUBLE_EQ(Section.FUnderlay->FPlacement.Scale, 1);
  EXPECT_EQ(Section.FParametrs.FRegionWidth, 30001);
  EXPECT_EQ(Section.FParametrs.FRegionHeight, 14501);
  EXPECT_DOUBLE_EQ(Section.FUnderlay->FPlacement.X, Section.FParametrs.FRegion.Left);
  EXPECT_DOUBLE_EQ(Section.FUnderlay->FPlacement.Y, Section.FParametrs.FRegion.Top);
}

TEST_F(SubstrateFormTest, TheRegionChangeIsAStepAndARefusalChangesNothing)
{
  // A step taken back, waiting to be made again.
  undoHistory().Clear();
  auto* wall = new TWallPolyLine;
  Section.FElements.Add(wall);
  wall->AddNode({0, 0});
  wall->AddNode({1000, 0});
  undoHistory().Add(std::make_unique<TUndoInputElem>(0));
  undoHistory().Undo();
  ASSERT_EQ(undoHistory().RedoCount(), 1);
  const TRect region = Section.FParametrs.FRegion;

  // 1 500 km fit no scale of the table: refused with the view's message, the dialog stays
  // open, and neither the region nor the history has changed.
  TSubstrateForm form(View);
  form.show();
  Open(form, File("wide.dxf", WideDxf));
  form.txtSubstrateWidth()->setText("1500000");
  form.okBtn()->click();
  ASSERT_EQ(Ui.messages.size(), 1);
  EXPECT_EQ(Ui.messages[0].toStdString(), strings::AutoScaleRegionTooLarge);
  EXPECT_TRUE(form.isVisible());
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(Section.FParametrs.FRegion, region);
  EXPECT_EQ(undoHistory().Count(), 0);
  EXPECT_EQ(undoHistory().RedoCount(), 1);

  // Accepted: one step, which leaves nothing to redo over it and takes the region back.
  form.txtSubstrateWidth()->setText("1234,5");
  form.okBtn()->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Section.FParametrs.FRegionWidth, 1234501) << "over the drawing, its last unit included";
  EXPECT_EQ(undoHistory().Count(), 1);
  EXPECT_EQ(undoHistory().RedoCount(), 0);
  undoHistory().Undo();
  EXPECT_EQ(Section.FParametrs.FRegion, region);
  EXPECT_EQ(Section.FElements.Count(), 0) << "the wall taken back before stays taken back";
  undoHistory().Clear();
}

TEST_F(SubstrateFormTest, TheUnderlayKeepsItsPlacementAndProportions)
{
  testing::TRecordingCanvas& canvas = Surface.Recorder;
  auto u = std::make_shared<TUnderlay>();
  u->FIsDxf = true;
  std::istringstream in(MillimetreDxf);
  u->FDxf.LoadFromStream(in);
  u->PlaceAtRegion(Section.FParametrs, 1);  // 1 mm a model unit
  Section.FUnderlay = u;
  View.UpdateScale();
  canvas.Clip = {0, 0, 100000, 100000};

  // The region is 50 x 20 m at 1:500; the 30 m hall keeps its 30 m, the circle its roundness,
  // whatever region the section has.
  for (const auto& [w, h] : {std::pair{50000, 20000}, std::pair{30000, 60000}}) {
    SCOPED_TRACE(w);
    Section.FParametrs.SetRegionSize(w, h);
    View.UpdateScale();
    canvas.Ops.clear();
    View.PaintUnderlay();
    const auto lines = canvas.OfKind("Line");
    const auto circles = canvas.OfKind("Ellipse");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(lines[0].Points[1].X - lines[0].Points[0].X, View.LengthToPixels(30000), 2);
    EXPECT_NEAR(lines[0].Points[0].Y - lines[0].Points[1].Y, View.LengthToPixels(14500), 2);
    const TPoint a = circles[0].Points[0], b = circles[0].Points[1];
    EXPECT_NEAR(b.X - a.X, b.Y - a.Y, 1) << "round";
    EXPECT_NEAR(b.X - a.X, View.LengthToPixels(2000), 2);
    // Where its placement puts it, not where the region went: the drawing's origin at the
    // placement's point.
    const TPoint origin = View.PointToPixel({int(u->FPlacement.X), int(u->FPlacement.Y)});
    EXPECT_NEAR(lines[0].Points[0].X, origin.X, 1);
    EXPECT_NEAR(lines[0].Points[0].Y, origin.Y, 1);
  }
}

TEST_F(SubstrateFormTest, EachSectionShowsItsOwnUnderlay)
{
  testing::TRecordingCanvas& canvas = Surface.Recorder;
  canvas.Clip = {0, 0, 100000, 100000};
  auto drawing = std::make_shared<TUnderlay>();
  drawing->FIsDxf = true;
  std::istringstream in(MillimetreDxf);
  drawing->FDxf.LoadFromStream(in);
  drawing->PlaceAtRegion(Section.FParametrs, 1);
  Section.FUnderlay = drawing;
  TConstruction scan, bare;
  for (TConstruction* s : {&scan, &bare}) {
    s->FParametrs.SetRegionSize(50000, 20000);
    s->FParametrs.SetScale(500);
  }
  auto picture = std::make_shared<TUnderlay>();
  picture->FPicture.FSource = TPixelBuffer(100, 50);
  picture->PlaceAtRegion(scan.FParametrs, 100);
  scan.FUnderlay = picture;

  const auto paintedKinds = [&](TConstruction& s) {
    TCurrentConstructionGuard current(&s);
    View.UpdateScale();
    canvas.Ops.clear();
    View.PaintUnderlay();
    std::set<std::string> kinds;
    for (const auto& op : canvas.Ops) kinds.insert(op.Kind);
    return kinds;
  };
  EXPECT_EQ(paintedKinds(Section), (std::set<std::string>{"Ellipse", "Line", "Pixel"}));
  EXPECT_EQ(paintedKinds(scan), (std::set<std::string>{"Pixels"}));
  EXPECT_TRUE(paintedKinds(bare).empty());
  EXPECT_EQ(paintedKinds(Section), (std::set<std::string>{"Ellipse", "Line", "Pixel"}));
}

TEST_F(SubstrateFormTest, ThePictureMatchesTheModelAtEveryScale)
{
  testing::TRecordingCanvas& canvas = Surface.Recorder;
  auto u = std::make_shared<TUnderlay>();
  u->FPicture.FSource = pixelBufferOf(QImage(Picture("plan.png", 1000, 500)));
  u->PlaceAtRegion(Section.FParametrs, 40);  // 40 x 20 m
  Section.FUnderlay = u;
  canvas.Clip = {0, 0, 100000, 100000};
  // Whatever sets the scale (the scale box, Ctrl+wheel, "Авто"), the next paint shows the
  // picture 40 m wide at that scale.
  for (int scale : {500, 100, 200, 50}) {
    SCOPED_TRACE(scale);
    Section.FParametrs.SetScale(scale);
    canvas.Ops.clear();
    View.PaintUnderlay();
    EXPECT_NEAR(u->FPicture.FImageWidth, View.LengthToPixels(40000), 1);
    ASSERT_EQ(canvas.OfKind("Pixels").size(), 1u);
    const TPoint corner = View.PointToPixel({int(u->FPlacement.X), int(u->FPlacement.Y + u->Height())});
    EXPECT_NEAR(canvas.OfKind("Pixels")[0].Points[0].X, corner.X, 1);
    EXPECT_NEAR(canvas.OfKind("Pixels")[0].Points[0].Y, corner.Y, 1);
  }
}

// Kept with the project: the file relative to the project and the placement, per section;
// reopened in place; a file gone is said once and the project opens without it.
TEST_F(SubstrateFormTest, UnderlaysAreKeptWithTheProject)
{
  useGraphicSections();
  TMaterialBase base;
  const QString drawing = File("hall.dxf", MillimetreDxf);
  const QString picture = Picture("plan.png", 100, 50);
  const std::filesystem::path project = std::filesystem::path(Dir.filePath("hall.snv").toStdString());

  auto room = std::make_unique<TRoom>();
  auto& sections = dynamic_cast<TConstructionList&>(*room->FSections);
  TConstruction* plan = sections.AddSection("План");
  sections.AddSection("Без подосновы");
  TConstruction* cut = sections.AddSection("Разрез");
  const std::vector<std::uint8_t> plain = saveProjectToBytes(*room);

  auto dxf = std::make_shared<TUnderlay>();
  dxf->FIsDxf = true;
  dxf->FFileName = drawing.toStdString();
  dxf->FPlacement = {-15000, -7250, 1};
  plan->FUnderlay = dxf;
  auto png = std::make_shared<TUnderlay>();
  png->FFileName = picture.toStdString();
  png->FPlacement = {100, 200, 40};
  cut->FUnderlay = png;
  saveProject(*room, project);

  // Every section its own, in place, read from the files beside the project.
  std::vector<std::string> warnings;
  std::unique_ptr<TRoom> back = loadProject(project, base, &warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(LoadProjectUnderlays(*back).empty());
  auto& read = dynamic_cast<TConstructionList&>(*back->FSections);
  ASSERT_TRUE(read[0]->FUnderlay);
  EXPECT_FALSE(read[1]->FUnderlay);
  ASSERT_TRUE(read[2]->FUnderlay);
  EXPECT_TRUE(read[0]->FUnderlay->FIsDxf);
  EXPECT_TRUE(read[0]->FUnderlay->FLoaded);
  EXPECT_EQ(read[0]->FUnderlay->FPlacement, (TUnderlayPlacement{-15000, -7250, 1}));
  EXPECT_EQ(read[0]->FUnderlay->FDxf.Entities().size(), 2u);
  EXPECT_FALSE(read[2]->FUnderlay->FIsDxf);
  EXPECT_EQ(read[2]->FUnderlay->FPlacement, (TUnderlayPlacement{100, 200, 40}));
  EXPECT_EQ(read[2]->FUnderlay->FPicture.FSource.Width, 100);

  // The project and its files moved together to another folder: found beside it.
  QTemporaryDir other;
  const std::filesystem::path moved = std::filesystem::path(other.filePath("hall.snv").toStdString());
  std::filesystem::copy_file(project, moved);
  std::filesystem::rename(drawing.toStdString(), other.filePath("hall.dxf").toStdString());
  std::unique_ptr<TRoom> away = loadProject(moved, base, &warnings);
  const std::vector<std::string> missing = LoadProjectUnderlays(*away);
  auto& awaySections = dynamic_cast<TConstructionList&>(*away->FSections);
  ASSERT_TRUE(awaySections[0]->FUnderlay);
  EXPECT_EQ(awaySections[0]->FUnderlay->FFileName, other.filePath("hall.dxf").toStdString());
  // The picture stayed behind in the first folder: found by its absolute path.
  ASSERT_TRUE(awaySections[2]->FUnderlay);
  EXPECT_TRUE(missing.empty());

  // The drawing gone from beside the first project: said once, the project opens without
  // showing it, and keeps its link (both paths as they were) through the next save.
  std::unique_ptr<TRoom> gone = loadProject(project, base, &warnings);
  const std::vector<std::string> said = LoadProjectUnderlays(*gone);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("План"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("файл не найден"), std::string::npos) << said[0];
  EXPECT_TRUE(LoadProjectUnderlays(*gone).empty()) << "said once";
  auto& goneSections = dynamic_cast<TConstructionList&>(*gone->FSections);
  ASSERT_TRUE(goneSections[0]->FUnderlay);
  EXPECT_FALSE(goneSections[0]->FUnderlay->FLoaded);
  EXPECT_TRUE(goneSections[2]->FUnderlay);
  // Saved elsewhere and the drawing put back beside the first project: the link finds it.
  const std::filesystem::path copy = std::filesystem::path(other.filePath("copy.snv").toStdString());
  saveProject(*gone, copy);
  std::filesystem::rename(other.filePath("hall.dxf").toStdString(), drawing.toStdString());
  std::unique_ptr<TRoom> again = loadProject(copy, base, &warnings);
  EXPECT_TRUE(LoadProjectUnderlays(*again).empty());
  auto& againSections = dynamic_cast<TConstructionList&>(*again->FSections);
  ASSERT_TRUE(againSections[0]->FUnderlay);
  EXPECT_TRUE(againSections[0]->FUnderlay->FLoaded);
  EXPECT_TRUE(againSections[0]->FUnderlay->FIsDxf);
  EXPECT_EQ(againSections[0]->FUnderlay->FPlacement, (TUnderlayPlacement{-15000, -7250, 1}));
  EXPECT_EQ(againSections[0]->FUnderlay->FFileName, drawing.toStdString());

  // Without underlays the file is what it always was.
  plan->FUnderlay = nullptr;
  cut->FUnderlay = nullptr;
  EXPECT_EQ(saveProjectToBytes(*room), plain);
  CurrentConstruction = nullptr;
}

// A picture cut short is shown when a project opens it, and said as the dialog says it.
TEST_F(SubstrateFormTest, ACutPictureIsSaidWhenTheProjectOpens)
{
  useGraphicSections();
  TMaterialBase base;
  QImage image(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "JPG", 90));
  const std::filesystem::path project = std::filesystem::path(Dir.filePath("hall.snv").toStdString());
  TRoom room;
  TConstruction* cut = dynamic_cast<TConstructionList&>(*room.FSections).AddSection("Разрез");
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole" : "cut");
    auto jpg = std::make_shared<TUnderlay>();
    jpg->FFileName = File("plan.jpg", whole ? jpeg : jpeg.left(jpeg.size() / 3)).toStdString();
    jpg->FPlacement = {0, 0, 40};
    cut->FUnderlay = jpg;
    saveProject(room, project);
    std::vector<std::string> warnings;
    std::unique_ptr<TRoom> back = loadProject(project, base, &warnings);
    const std::vector<std::string> told = LoadProjectUnderlays(*back);
    EXPECT_TRUE(dynamic_cast<TConstructionList&>(*back->FSections)[0]->FUnderlay->FLoaded) << "shown";
    if (whole) {
      EXPECT_TRUE(told.empty());
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("обрезан"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("plan.jpg"), std::string::npos) << told[0];
  }
  CurrentConstruction = nullptr;
}

// Drawing texts on the screen: capitals as tall as asked, on their alignment point, turned.
TEST(ScaledText, StandsWhereAndAsTallAsAsked)
{
  const auto inked = [](double angle, TTextHAlign h, TTextVAlign v) {
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    canvas.Font.Color = clBlack;
    canvas.ScaledText(150, 150, 40, angle, h, v, "НН");
    canvas.End();
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect centred = inked(0, TTextHAlign::Center, TTextVAlign::Middle);
  EXPECT_NEAR(centred.height(), 40, 3);
  EXPECT_NEAR(centred.center().x(), 150, 3);
  EXPECT_NEAR(centred.center().y(), 150, 3);
  const QRect baseline = inked(0, TTextHAlign::Left, TTextVAlign::Baseline);
  EXPECT_NEAR(baseline.left(), 150, 8) << "the glyph's side bearing apart";
  EXPECT_NEAR(baseline.bottom(), 150, 2);
  // Turned a quarter counterclockwise: it runs upward from its point.
  const QRect turned = inked(90, TTextHAlign::Left, TTextVAlign::Baseline);
  EXPECT_GT(turned.height(), turned.width());
  EXPECT_NEAR(turned.bottom(), 150, 8) << "the glyph's side bearing apart";
  EXPECT_NEAR(turned.right(), 150, 2);
}

// In the editor the underlay lies under the section's elements.
class SubstratePaintTest : public testing::EditorTest {};

TEST_F(SubstratePaintTest, TheUnderlayIsPaintedFirst)
{
  TConstruction& s = AddSection("Зал");
  s.FParametrs.SetRegionSize(50000, 20000);
  testing::TSectionBuilder(s).Wall({{-20000, -8000}, {20000, 8000}});
  testing::TFakeSurface* surface = nullptr;
  SetUpSurface = [&](testing::TFakeSurface& Surface) { surface = &Surface; };
  std::vector<std::string> kinds;
  Check([&] {
    auto u = std::make_shared<TUnderlay>();
    u->FPicture.FSource = TPixelBuffer(100, 50);
    u->PlaceAtRegion(s.FParametrs, 100);
    s.FUnderlay = u;
    surface->Recorder.Ops.clear();
  });
  Pump.Paint();
  Check([&] {
    for (const auto& op : surface->Recorder.Ops) kinds.push_back(op.Kind);
  });
  Quit();
  RunEditor();
  ASSERT_GE(kinds.size(), 3u) << "the background, the underlay, the wall";
  EXPECT_EQ(kinds[0], "FillRect");
  EXPECT_EQ(kinds[1], "Pixels");
}

// The editor window: the underlay button runs the dialog and then fits the scale; the
// picture follows every scale, the scale box's and "Авто"'s alike.
TEST_F(SubstrateFormTest, TheButtonAndTheScaleBox)
{
  useGraphicSections();
  ResetActions();
  TQtPump pump;
  TMessagePumpScope pumpScope{pump};
  testing::TSteps steps;
  TMainF start;
  TConstruction* s = dynamic_cast<TConstructionList&>(*start.Room().FSections).AddSection("Зал");
  s->FParametrs.SetRegionSize(50000, 20000);
  const QString picture = Picture("plan.png", 1000, 500);
  auto window = [] { return dynamic_cast<TMainForm*>(EditorShell); };
  // The picture's 40 units at the view's pixels per unit.
  auto expectedWidth = [] { return roundToInt(40.0 * ConstView->FPixelWidth / 50); };
  auto renderedWidth = [] {
    ConstView->PaintUnderlay();
    return CurrentConstruction->FUnderlay->FPicture.FImageWidth;
  };

  Ui.modals.push_back([&](QDialog& d) {
    steps.InDialog = false;
    auto& form = dynamic_cast<TSubstrateForm&>(d);
    Open(form, picture);
    form.okBtn()->click();
    return form.result();
  });
  steps.Add([&] {
    steps.InDialog = true;
    window()->findChild<QToolButton*>("AcBase")->click();
  });
  steps.Add([&] {
    ASSERT_TRUE(CurrentConstruction->FUnderlay);
    EXPECT_DOUBLE_EQ(CurrentConstruction->FUnderlay->FPlacement.Scale, 40);
    EXPECT_EQ(renderedWidth(), expectedWidth()) << "after the fitted scale";
    window()->CbxScaleChange(14);  // 1:200
    EXPECT_EQ(renderedWidth(), expectedWidth()) << "after the scale box";
    window()->AutoClick();
    EXPECT_NE(CurrentConstruction->FParametrs.FScale, 200) << "Авто chose another scale";
    EXPECT_EQ(renderedWidth(), expectedWidth()) << "after Авто";
  });
  steps.Add([&] { window()->close(); });
  steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(steps.Done());
  EXPECT_TRUE(Ui.messages.isEmpty()) << Ui.messages.join("|").toStdString();
  CurrentConstruction = nullptr;
}

} // namespace
} // namespace sonvela
