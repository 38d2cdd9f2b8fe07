// The underlay dialog: its texts, the size it proposes for a picture or a drawing, the checks
// of "OK", files it cannot read, and the underlay it hands to the view, which paints it under
// the section.
#include "editor/substrate_form.h"

#include "app/mainform.h"
#include "core/numeric.h"
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/start_editor.h"
#include "editor/tools/actions.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/section_generator.h"
#include "support/editor_fixture.h"
#include "ui/scripted_ui.h"
#include "view/qt_pump.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sstream>

#include "editor_steps.h"

namespace sonvela {
namespace {

// A drawing 12345 × 500 units by its header, with one line across it.
const char* const WideDxf =
    "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$EXTMIN\r\n10\r\n0\r\n20\r\n0\r\n9\r\n$EXTMAX\r\n10\r\n12345\r\n20\r\n500\r\n"
    "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\n0\r\n10\r\n0\r\n20\r\n0\r\n11\r\n12345\r\n"
    "21\r\n500\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";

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
    EXPECT_EQ(form.SubstrateImage()->size(), QSize(1000, 500)) << "the preview sizes itself to the picture";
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
  EXPECT_FALSE(form.SubstrateImage()->pixmap().isNull()) << "the drawing is previewed";
  form.okBtn()->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Section.FParametrs.FRegionWidth, 1234500);
  EXPECT_EQ(Section.FParametrs.FRegionHeight, 50000);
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

TEST_F(SubstrateFormTest, TheAcceptedChoiceBecomesTheViewsUnderlay)
{
  const QString picture = Picture("plan.png", 1000, 500);
  const QString drawing = File("wide.dxf", WideDxf);
  auto script = [&](QString Name, bool Accept) {
    Ui.modals.push_back([this, Name, Accept](QDialog& d) {
      auto& form = dynamic_cast<TSubstrateForm&>(d);
      Open(form, Name);
      if (!Accept) return int(QDialog::Rejected);
      form.okBtn()->click();
      return form.result();
    });
  };

  // The picture, rendered at the view's present pixel size: 40 m of 50 m on 378 pixels.
  script(picture, true);
  EXPECT_TRUE(ShowSubstrateDialog(View));
  EXPECT_DOUBLE_EQ(View.FSubstrate.FRatio, 25);
  EXPECT_EQ(View.FSubstrate.FSource.Width, 1000);
  EXPECT_EQ(View.FSubstrate.FImageWidth, 302);
  EXPECT_EQ(View.FSubstrate.FImageHeight, 151);
  EXPECT_EQ(View.FSubstrate.FSource.Pixel(7, 7)[0], 200) << "red first";
  EXPECT_FALSE(View.FDxfShown);

  // Cancelled: nothing changes.
  script(drawing, false);
  EXPECT_FALSE(ShowSubstrateDialog(View));
  EXPECT_FALSE(View.FDxfShown);
  EXPECT_EQ(Section.FParametrs.FRegionWidth, 50000);

  // The drawing: shown, and the region takes its size; the picture stays set and is painted.
  script(drawing, true);
  EXPECT_TRUE(ShowSubstrateDialog(View));
  EXPECT_TRUE(View.FDxfShown);
  EXPECT_EQ(View.FDxf.Entities().size(), 1u);
  EXPECT_EQ(Section.FParametrs.FRegionWidth, 1234500);
  EXPECT_TRUE(View.FSubstrate.IsSet());
}

TEST_F(SubstrateFormTest, TheViewPaintsThePictureElseTheDrawing)
{
  testing::TRecordingCanvas& canvas = Surface.Recorder;
  std::istringstream in(WideDxf);
  View.FDxf.LoadFromStream(in);
  View.FDxfShown = true;

  // Only the drawing: its line stretched over the drawing region, 378 × 151 pixels.
  canvas.Clip = {0, 0, 1000, 1000};
  View.PaintUnderlay();
  ASSERT_FALSE(canvas.Ops.empty());
  EXPECT_EQ(canvas.Ops[0].Kind, "Line");
  EXPECT_EQ(canvas.Ops[0].Points, (std::vector<TPoint>{{0, 150}, {377, 0}}));
  EXPECT_TRUE(canvas.OfKind("Pixels").empty());

  // A picture set: it alone, only the visible part, placed where it lies in the rendering.
  canvas.Ops.clear();
  canvas.Clip = {100, 50, 200, 120};
  View.FSubstrate.FSource = pixelBufferOf(QImage(Picture("plan.png", 1000, 500)));
  View.FSubstrate.FRatio = 25;
  View.RescaleUnderlay();
  View.PaintUnderlay();
  ASSERT_EQ(canvas.Ops.size(), 1u);
  EXPECT_EQ(canvas.Ops[0].Kind, "Pixels");
  EXPECT_EQ(canvas.Ops[0].Points, (std::vector<TPoint>{{100, 50}, {200, 120}}));
  EXPECT_EQ(canvas.Ops[0].Pixels.Pixel(0, 0)[2], 50);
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
    constView().FSubstrate.FSource = TPixelBuffer(100, 50);
    constView().FSubstrate.FRatio = 10;
    constView().RescaleUnderlay();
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

// The editor window: the underlay button runs the dialog and then fits the scale; the scale
// box re-renders the picture for its scale, "Авто" does not.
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

  int renderedAt = 0, afterScaleBox = 0, afterAuto = 0, widthAfterAuto = 0;
  Ui.modals.push_back([&](QDialog& d) {
    steps.InDialog = false;
    auto& form = dynamic_cast<TSubstrateForm&>(d);
    renderedAt = expectedWidth();
    Open(form, picture);
    form.okBtn()->click();
    return form.result();
  });
  steps.Add([&] {
    steps.InDialog = true;
    window()->findChild<QToolButton*>("AcBase")->click();
  });
  steps.Add([&] {
    EXPECT_DOUBLE_EQ(ConstView->FSubstrate.FRatio, 25);
    EXPECT_EQ(ConstView->FSubstrate.FImageWidth, renderedAt);
    window()->CbxScaleChange(14);  // 1:200
    afterScaleBox = ConstView->FSubstrate.FImageWidth;
    EXPECT_EQ(afterScaleBox, expectedWidth());
    window()->AutoClick();
    afterAuto = ConstView->FSubstrate.FImageWidth;
    widthAfterAuto = ConstView->FPixelWidth;
  });
  steps.Add([&] { window()->close(); });
  steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(steps.Done());
  EXPECT_TRUE(Ui.messages.isEmpty()) << Ui.messages.join("|").toStdString();
  EXPECT_NE(s->FParametrs.FScale, 200) << "Авто chose another scale";
  EXPECT_EQ(afterAuto, afterScaleBox) << "and left the picture as the scale box rendered it";
  EXPECT_NE(roundToInt(40.0 * widthAfterAuto / 50), afterScaleBox);
  CurrentConstruction = nullptr;
}

} // namespace
} // namespace sonvela
