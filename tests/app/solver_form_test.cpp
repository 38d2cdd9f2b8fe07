// The solver's dialog: the amount and the six bands it shows, adding the entry, and its
// button in the absorption window.
#include "app/absorption.h"
#include "app/reverb_chart.h"
#include "app/solver_form.h"
#include "app/starter_base.h"
#include "app_fixture.h"
#include "core/room.h"
#include "core/surfaces.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace sonvela;

namespace {

// The live drama hall of the solver's core tests: T_опт = 0.85 s needs 174.499 m² of
// absorption where a 1000 m² wall of 0.1 gives 100 m².
class SolverFormTest : public test::AppFixture {
protected:
  void SetUp() override
  {
    AppFixture::SetUp();
    panel = addMaterial(base->FSurfaceMaterials, base->FSurfaceMaterials.Root(), "Панель", {0.6, 0.6, 0.6, 0.6, 0.6, 0.6});
    room.FHallType = 0;
    room.FVolume = 1000;
    room.FEnclosingArea = 1000;
    room.FSeats = 200;
    auto wall = std::make_unique<TPovPoglot>();
    wall->FName = "Стены";
    wall->FAmount = 1000;
    wall->FCoef.fill(0.1);
    room.FSurfaces->Add(std::move(wall));
  }
  void choose(TSolverForm& f, TMaterial* m)
  {
    for (int i = 0; i < f.MaterialCombo->count(); ++i)
      if (f.MaterialCombo->itemText(i) == QString::fromStdString(m->FFullName.empty() ? m->FName : m->FFullName))
        f.MaterialCombo->setCurrentIndex(i);
    ASSERT_EQ(f.Material(), m);
  }
  TRoom room;
  TMaterial* panel = nullptr;
};

} // namespace

TEST_F(SolverFormTest, ShowsTheAmountAndTheSixBandsAndAddsTheEntry)
{
  TSolverForm f(room);
  choose(f, panel);
  EXPECT_EQ(f.AmountText(), QStringLiteral("124,165"));
  EXPECT_EQ(f.StatusText(), QStringLiteral("Время реверберации на 500 и 1000 Гц укладывается в допустимые пределы."));
  EXPECT_EQ(f.TimeText(2), QStringLiteral("0,85"));
  EXPECT_EQ(f.VerdictText(2), QStringLiteral("Соответствует допустимым пределам"));
  EXPECT_EQ(f.Chart()->data().Time, f.Result().FReverbTime);

  // Laid over the wall each m² counts 0.6 − 0.1.
  f.CoversCombo->setCurrentIndex(1);
  EXPECT_EQ(f.AmountText(), QStringLiteral("148,998"));
  EXPECT_EQ(room.FSurfaces->Count(), 1) << "nothing changes before the click";
  f.ApplyButton->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  ASSERT_EQ(room.FSurfaces->Count(), 2);
  const TPovPoglot* added = room.FSurfaces->Items(1);
  EXPECT_EQ(added->FName, "Панель");
  EXPECT_TRUE(added->FIsSurface);
  EXPECT_NEAR(added->FAmount, 148.998, 1e-3);
  EXPECT_NEAR(room.FSurfaces->Items(0)->FAmount, 1000 - added->FAmount, 1e-9);
  room.Calculate();
  EXPECT_TRUE(room.FReverbOk[2] && room.FReverbOk[3]);
}

TEST_F(SolverFormTest, PiecesByCountAndAMaterialThatCannotHelp)
{
  TSolverForm f(room);
  f.PieceRadio->setChecked(true);
  EXPECT_FALSE(f.CoversCombo->isEnabled());
  choose(f, seat);
  EXPECT_EQ(f.AmountText(), QStringLiteral("248"));  // 74.499 m² at 0.3 m² a piece

  // Plaster (0.02) over the wall of 0.1 only makes the hall livelier: nothing to add, and
  // the wall alone gives T = 0.163 / −ln 0.9 = 1.547 s, 82.0 % above T_опт.
  f.SurfaceRadio->setChecked(true);
  choose(f, plaster);
  f.CoversCombo->setCurrentIndex(1);
  EXPECT_EQ(f.AmountText(), QStringLiteral("0,000"));
  EXPECT_TRUE(f.StatusText().startsWith(QStringLiteral("Ни при каком количестве"))) << f.StatusText().toStdString();
  EXPECT_TRUE(f.StatusText().contains(QStringLiteral("82,0 %"))) << f.StatusText().toStdString();
  EXPECT_EQ(f.VerdictText(3), QStringLiteral("НЕ соответствует допустимым пределам"));
  EXPECT_FALSE(f.ApplyButton->isEnabled());
}

TEST_F(SolverFormTest, AbsorptionWindowAddsTheSolvedEntryAndShowsIt)
{
  ui->modals.push_back([this](QDialog& d) {
    auto& f = dynamic_cast<TSolverForm&>(d);
    choose(f, panel);
    if (const QString folder = qEnvironmentVariable("SONVELA_SCREENSHOTS"); !folder.isEmpty())
      f.grab().save(folder + "/solver-dialog.png");
    f.ApplyButton->click();
    return f.result();
  });
  TForm2 form(room);
  form.FillList();
  form.SolverClick();
  ASSERT_EQ(room.FSurfaces->Count(), 2);
  EXPECT_EQ(form.PovList()->currentRow(), 1);
  EXPECT_EQ(form.Current(), room.FSurfaces->Items(1));
  EXPECT_EQ(form.AverageText(2), QStringLiteral("0,174499"));
}

// Pictures for a person to look at (SONVELA_SCREENSHOTS names a folder): the solver on the
// example hall with the starter base, over its first surface.
TEST(SolverFormPictures, ExampleHall)
{
  const QString folder = qEnvironmentVariable("SONVELA_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "SONVELA_SCREENSHOTS is not set";
  QFile table(QStringLiteral(SONVELA_SOURCE_DIR "/resources/materials.tsv"));
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  TMaterialBase base;
  buildStarterBase(table.readAll().toStdString(), base);
  MaterialBase = &base;
  auto hall = buildExampleHall(base);
  {
    TSolverForm f(*hall);
    f.show();
    for (int i = 0; i < f.MaterialCombo->count(); ++i)
      if (f.MaterialCombo->itemText(i).startsWith(QStringLiteral("Минеральная вата 25"))) f.MaterialCombo->setCurrentIndex(i);
    f.CoversCombo->setCurrentIndex(1);
    f.grab().save(folder + "/solver-example-hall.png");
  }
  MaterialBase = nullptr;
}
