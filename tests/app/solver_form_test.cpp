// The solver's dialog: the amount and the six bands it shows, adding the entry, and its
// button in the absorption window.
#include "app/absorption.h"
#include "app/checkform.h"
#include "app/reverb_chart.h"
#include "app/solver_form.h"
#include "app/starter_base.h"
#include "app_fixture.h"
#include "core/room.h"
#include "core/surfaces.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <tuple>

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
    ASSERT_TRUE(f.ChooseMaterial(m));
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

TEST_F(SolverFormTest, MaterialsAreTheBasesTreeWithHeadingsThatCannotBeChosen)
{
  TSolverForm f(room);
  // Поверхности → Стены → {Кирпич, Штукатурка}, Паркет, Панель: the first material, not the
  // empty heading "Стены", is the default choice.
  ASSERT_EQ(f.MaterialTree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = f.MaterialTree->topLevelItem(0);
  EXPECT_EQ(root->text(0), QString::fromStdString(base->FSurfaceMaterials.Root()->FName));
  ASSERT_EQ(root->childCount(), 3);
  QTreeWidgetItem* wallsItem = root->child(0);
  EXPECT_EQ(wallsItem->text(0), QStringLiteral("Стены"));
  EXPECT_EQ(wallsItem->childCount(), 2);
  for (QTreeWidgetItem* heading : {root, wallsItem}) EXPECT_FALSE(heading->flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(wallsItem->child(0)->flags() & Qt::ItemIsSelectable);
  EXPECT_EQ(f.Material(), brick);
  EXPECT_NE(f.AmountText(), QStringLiteral("0,000"));
  EXPECT_FALSE(f.ChooseMaterial(walls));
  EXPECT_EQ(f.Material(), brick);
  EXPECT_EQ(f.MaterialCaption->text(), QStringLiteral("Материал:"));

  // Piece absorbers: their own tree and caption.
  f.PieceRadio->setChecked(true);
  EXPECT_EQ(f.MaterialCaption->text(), QStringLiteral("Поглотитель:"));
  EXPECT_EQ(f.Material(), seat);
  EXPECT_EQ(f.MaterialName->text(), QString::fromStdString(seat->FFullName.empty() ? seat->FName : seat->FFullName));

  // A long name reads in full: in the item's tool tip and under the tree.
  TMaterial* wool = addMaterial(base->FSurfaceMaterials, base->FSurfaceMaterials.Root(), "Минвата 76 мм",
                                {0.4, 0.7, 0.75, 0.9, 0.85, 0.75});
  wool->FFullName = "Минеральная вата 76 мм на жестком основании под перфорированным металлическим листом";
  f.SurfaceRadio->setChecked(true);
  choose(f, wool);
  EXPECT_EQ(f.MaterialName->text(), QString::fromStdString(wool->FFullName));
  QTreeWidgetItemIterator it(f.MaterialTree);
  while (*it && (*it)->text(0) != QStringLiteral("Минвата 76 мм")) ++it;
  ASSERT_TRUE(*it);
  EXPECT_EQ((*it)->toolTip(0), QString::fromStdString(wool->FFullName));
}

TEST_F(SolverFormTest, TheCheckWindowShowsTheTimesThePromiseGave)
{
  // After "Добавить в проект" the check window writes the averages with three decimals and
  // reads them back: its check gives the promised time in every band, for materials over
  // the wall or not and for pieces.
  struct TCase { bool Pieces; int Covers; };
  for (const TCase c : {TCase{false, 0}, TCase{false, 1}, TCase{true, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.Pieces << " " << c.Covers);
    TRoom project;
    project.FHallType = 3;
    project.FVolume = 2500;
    project.FLength = 20;
    project.FFloorArea = 300;
    project.FEnclosingArea = 1183;
    project.FSeats = 400;
    for (const auto& [name, amount, coef] :
         {std::tuple{"Стены", 683.0, std::array<double, 6>{0.02, 0.02, 0.03, 0.03, 0.04, 0.05}},
          std::tuple{"Кресла", 200.0, std::array<double, 6>{0.2, 0.31, 0.35, 0.4, 0.41, 0.42}},
          std::tuple{"Потолок", 300.0, std::array<double, 6>{0.3, 0.15, 0.1, 0.06, 0.05, 0.05}}}) {
      auto e = std::make_unique<TPovPoglot>();
      e->FName = name;
      e->FAmount = amount;
      e->FCoef = coef;
      project.FSurfaces->Add(std::move(e));
    }
    project.CalcAverageAlpha();
    TMaterial* wool = addMaterial(base->FSurfaceMaterials, base->FSurfaceMaterials.Root(), "Минвата 76 мм",
                                  {0.4, 0.7, 0.75, 0.9, 0.85, 0.75});
    TSolverResult promise;
    {
      TSolverForm f(project);
      if (c.Pieces) f.PieceRadio->setChecked(true);
      else choose(f, wool);
      f.CoversCombo->setCurrentIndex(c.Covers);
      promise = f.Result();
      f.ApplyButton->click();
      ASSERT_EQ(f.result(), QDialog::Accepted);
    }
    project.CalcAverageAlpha();  // the absorption window as it closes
    TFrame1 frame;
    frame.FRoom = &project;
    frame.FillFields();
    frame.ShowCoefficients();
    frame.ReadFields();
    project.Calculate();
    for (int b = 0; b < 6; ++b) {
      ASSERT_TRUE(project.FReverbTime[b] && promise.FReverbTime[b]);
      EXPECT_EQ(*project.FReverbTime[b], *promise.FReverbTime[b]) << "band " << b;
      EXPECT_EQ(project.FReverbOk[b], promise.FReverbOk[b]) << "band " << b;
    }
  }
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
    for (QTreeWidgetItemIterator it(f.MaterialTree); *it; ++it)
      if ((*it)->toolTip(0).startsWith(QStringLiteral("Минеральная вата 25"))) f.MaterialTree->setCurrentItem(*it);
    f.CoversCombo->setCurrentIndex(1);
    f.grab().save(folder + "/solver-example-hall.png");
  }
  MaterialBase = nullptr;
}
