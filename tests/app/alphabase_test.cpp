// The materials base window: the tree, adding and deleting materials, the soft-checked values, choosing.
#include "app/alphabase.h"
#include "app_fixture.h"
#include "core/surfaces.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace sonvela;

namespace {

class AlphaBaseTest : public test::AppFixture {
protected:
  void SetUp() override
  {
    AppFixture::SetUp();
    form = std::make_unique<TAlphaBaseForm>(*base, entry);
  }
  // The tree as indented names, depth first.
  QStringList tree() const
  {
    QStringList out;
    for (QTreeWidgetItemIterator it(form->Tree()); *it; ++it) {
      int depth = 0;
      for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
        ++depth;
      out << QString(depth * 2, ' ') + (*it)->text(0);
    }
    return out;
  }
  // The entry the form edits: choosing copies the selected material into it, so the tests read the
  // result here.
  TPovPoglot entry;
  std::unique_ptr<TAlphaBaseForm> form;
};

TEST_F(AlphaBaseTest, OpensOnTheSurfacesTreeWithAmountOne)
{
  // The form opens on the surfaces, with the amount at "1" and nothing selected; SetKind(0) below
  // switches to the piece absorbers, as PieceMode confirms.
  EXPECT_FALSE(form->PieceMode());
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("База материалов и штучных звукопоглотителей"));
  EXPECT_EQ(form->GroupCaption(), QString::fromUtf8("Коэффициент звукопоглощения поверхности"));
  EXPECT_EQ(form->AmountCaption(), QString::fromUtf8("Площадь поверхности, м кв"));
  EXPECT_EQ(form->AmountEdit()->text(), "1");
  EXPECT_EQ(tree(), (QStringList{QString::fromUtf8("Поверхности"), QString::fromUtf8("  Стены"),
                                 QString::fromUtf8("    Кирпич"), QString::fromUtf8("    Штукатурка"),
                                 QString::fromUtf8("  Паркет")}));
  EXPECT_EQ(form->Selected(), nullptr);
  EXPECT_EQ(form->CoefEdit(0)->inputMask(), "0,000;_");

  form->SetKind(0);
  EXPECT_TRUE(form->PieceMode());
  EXPECT_EQ(form->GroupCaption(), QString::fromUtf8("Эквивалентная площадь звукопоглощения, м кв"));
  EXPECT_EQ(form->AmountCaption(), QString::fromUtf8("Количество штучных поглотителей, шт."));
  EXPECT_EQ(tree(), (QStringList{QString::fromUtf8("Штучные звукопоглотители"), QString::fromUtf8("  Кресло мягкое")}));
}

TEST_F(AlphaBaseTest, AnItemWithoutParentIsNotInTheTree)
{
  // FName is the only field set before the item joins the list, and RebuildTree leaves it out of
  // the tree.
  auto orphan = std::make_unique<TMaterial>();
  orphan->FName = "Сирота";
  base->FSurfaceMaterials.AddMaterial(std::move(orphan));
  form->RebuildTree();
  EXPECT_FALSE(tree().join('|').contains(QString::fromUtf8("Сирота")));
}

TEST_F(AlphaBaseTest, ClickingShowsAMaterialAndStoresTheEditsOfThePreviousOne)
{
  form->SelectMaterial(brick);
  EXPECT_EQ(form->Selected(), brick);
  EXPECT_EQ(form->CoefEdit(5)->text(), "0,070");
  EXPECT_EQ(form->FullNameEdit()->text(), QString::fromUtf8("Стены Кирпич"));
  EXPECT_FALSE(form->QuickNameCheck()->isChecked());

  // Edits stay in the widgets until another material is selected; selecting plaster writes brick's
  // coefficient and full name back and then shows plaster's own values.
  form->CoefEdit(0)->setText("0,5");
  form->FullNameEdit()->setText(QString::fromUtf8("Кладка кирпичная"));
  form->QuickNameCheck()->setChecked(true);
  form->SelectMaterial(plaster);
  EXPECT_EQ(brick->FCoef[0], 0.5);
  EXPECT_EQ(brick->FFullName, "Кладка кирпичная");
  EXPECT_FALSE(brick->FInQuickName);
  EXPECT_EQ(form->CoefEdit(0)->text(), "0,010");
}

TEST_F(AlphaBaseTest, ValuesOutOfRangeAreReportedAndStoredAllTheSame)
{
  form->SelectMaterial(brick);
  // 1,2 lies outside 0..1: one message, but the value is stored as typed and the selection moves
  // on to parquet.
  form->CoefEdit(1)->setText("1,2");
  form->SelectMaterial(parquet);
  ASSERT_EQ(ui->messages.size(), 1);
  EXPECT_EQ(ui->messages[0], QString::fromUtf8("Число \"250 Гц\" должно быть больше, чем    0,000 и меньше, чем    1,000"));
  EXPECT_DOUBLE_EQ(brick->FCoef[1], 1.2);
  EXPECT_EQ(form->Selected(), parquet);
}

TEST_F(AlphaBaseTest, AMalformedValueKeepsItsMaterialSelectedWithTheTextToCorrect)
{
  form->SelectMaterial(brick);
  // A lone comma cannot be read as a number: the message names the band, brick stays selected with
  // its text left for correction, and no other material is shown.
  form->CoefEdit(3)->setText(",");
  form->SelectMaterial(plaster);
  EXPECT_EQ(ui->messages, QStringList{QString::fromUtf8("Число \"1000 Гц\" записано неверно")});
  EXPECT_EQ(form->Selected(), brick);
  EXPECT_EQ(form->Tree()->currentItem(), form->ItemOf(brick));
  EXPECT_EQ(form->CoefEdit(3)->text(), ",");
  EXPECT_EQ(brick->FCoef[2], 0.03); // the bands before the bad one are stored, unchanged here
}

TEST_F(AlphaBaseTest, ValuesTheMaskCannotHoldAreShownAndKeptWhole)
{
  // 12.5 and -0.25 need more room than the mask's single leading digit, yet they are shown in full
  // and StoreEdits writes them back unchanged.
  seat->FCoef = {12.5, -0.25, 0.3, 0.3, 0.3, 0.3};
  form->SetKind(0);
  form->SelectMaterial(seat);
  EXPECT_EQ(form->CoefEdit(0)->text(), "12,500");
  EXPECT_EQ(form->CoefEdit(1)->text(), "-0,250");
  EXPECT_EQ(form->CoefEdit(2)->text(), "0,300");
  form->StoreEdits();
  EXPECT_EQ(seat->FCoef[0], 12.5);
  EXPECT_EQ(seat->FCoef[1], -0.25);
}

TEST_F(AlphaBaseTest, SwitchingTheKindNeverWritesClearedEditsIntoAMaterial)
{
  form->SelectMaterial(brick);
  const auto before = brick->FCoef;
  // The cleared edits read "0,000". Because nothing is selected after the switch, reject has no
  // material to write them into, so brick keeps its values and no message appears.
  form->SetKind(0); // the edits are cleared for the other category
  EXPECT_EQ(form->CoefEdit(0)->text(), "0,000");
  form->reject(); // closing stores the edits: nothing is selected any more
  EXPECT_EQ(brick->FCoef, before);
  EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(AlphaBaseTest, AddingComposesTheFullNameAndSelectsTheNewMaterial)
{
  form->SelectMaterial(walls);
  ui->inputs = {QString::fromUtf8("Бетон")};
  // The new item goes under the selected material, its full name is the parent's full name, a
  // space and the typed name, and its id is above parquet's.
  form->AddClick();
  EXPECT_EQ(ui->prompts, QStringList{QString::fromUtf8("Материал|Введите название нового материала")});
  TMaterial* added = form->Selected();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->FName, "Бетон");
  EXPECT_EQ(added->FParent, walls);
  EXPECT_EQ(added->FFullName, "Стены Бетон");
  EXPECT_EQ(added->FOwner, &base->FSurfaceMaterials);
  EXPECT_GT(added->FId, parquet->FId);
  EXPECT_EQ(form->Tree()->currentItem(), form->ItemOf(added));
  EXPECT_EQ(form->FullNameEdit()->text(), QString::fromUtf8("Стены Бетон"));

  ui->inputs = {QString()};
  // Count stays at 6, which already includes Бетон added above.
  form->AddClick(); // an empty name adds nothing
  EXPECT_EQ(base->FSurfaceMaterials.Count(), 6);

  form->SetKind(0);
  form->SelectMaterial(base->FPieceAbsorbers.Root());
  ui->inputs = {QString::fromUtf8("Слушатель")};
  form->AddClick();
  EXPECT_EQ(ui->prompts.last(),
            QString::fromUtf8("Штучный звукопоглотитель|Введите название нового штучного звукопоглотителя"));
  // Under a category root the full name is just the typed name.
  EXPECT_EQ(form->Selected()->FFullName, "Слушатель"); // the root is not put in front
}

TEST_F(AlphaBaseTest, DeletingALeafSelectsItsParentAMaterialWithChildrenStays)
{
  form->SelectMaterial(walls);
  const QStringList before = tree();
  ui->answers = {TAnswer::Yes};
  // Стены has children: the question is asked and answered Yes, but nothing is removed and no
  // message is shown.
  form->DeleteClick();
  EXPECT_EQ(ui->questions, QStringList{QString::fromUtf8("Удалить Стены ?")});
  EXPECT_EQ(tree(), before);
  EXPECT_EQ(base->FSurfaceMaterials.Count(), 5);
  EXPECT_EQ(form->Selected(), walls);
  EXPECT_TRUE(ui->messages.isEmpty());

  form->SelectMaterial(plaster);
  ui->answers = {TAnswer::No};
  form->DeleteClick();
  EXPECT_EQ(base->FSurfaceMaterials.Count(), 5);

  const auto wallValues = walls->FCoef;
  ui->answers = {TAnswer::Yes};
  // After plaster is deleted, its parent walls becomes selected, and walls' coefficients are not
  // overwritten by what the edits held for plaster.
  form->DeleteClick();
  EXPECT_EQ(base->FSurfaceMaterials.Count(), 4);
  EXPECT_EQ(base->FSurfaceMaterials.IndexOf(plaster), -1);
  EXPECT_EQ(form->Selected(), walls);
  EXPECT_EQ(form->Tree()->currentItem(), form->ItemOf(walls));
  EXPECT_EQ(walls->FCoef, wallValues);

  form->SelectMaterial(base->FSurfaceMaterials.Root());
  form->DeleteClick(); // the category root: nothing asked, nothing deleted
  // Three questions in all: walls, plaster answered No, plaster answered Yes; the root adds none.
  EXPECT_EQ(ui->questions.size(), 3);
  EXPECT_EQ(base->FSurfaceMaterials.Count(), 4);
}

TEST_F(AlphaBaseTest, ChoosingCopiesTheMaterialIntoTheEntryAndCloses)
{
  form->SetKind(0);
  form->SelectMaterial(seat);
  form->CoefEdit(0)->setText("0,2");
  // 350000 exceeds the 300000 limit: reported once and still kept, like an out-of-range
  // coefficient.
  form->AmountEdit()->setText("350000");
  // Choosing stores the edits into seat and also copies them into the entry, so both hold 0.2;
  // FIsSurface is false because the form is in piece mode.
  form->ChooseClick();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_FALSE(entry.FIsSurface);
  EXPECT_EQ(entry.FCoef[0], 0.2);
  EXPECT_EQ(seat->FCoef[0], 0.2);
  EXPECT_EQ(entry.Material(), seat);
  EXPECT_EQ(entry.FMaterialId, seat->FId);
  EXPECT_EQ(entry.FMaterialName, "Кресло мягкое");
  EXPECT_EQ(entry.FAmount, 350000); // reported, kept
  EXPECT_EQ(ui->messages, QStringList{QString::fromUtf8(
                              "Число \"Количество штучных поглотителей\" должно быть больше, чем    1,000 и меньше, "
                              "чем 300000,000")});
}

TEST_F(AlphaBaseTest, ChoosingWithAMalformedAmountStillCloses)
{
  form->SelectMaterial(brick);
  // An unreadable amount gives one message and leaves FAmount at 0; the dialog is still accepted.
  form->AmountEdit()->setText("много");
  form->ChooseClick();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(ui->messages.size(), 1);
  EXPECT_EQ(entry.FAmount, 0);
  EXPECT_EQ(entry.Material(), brick); // what came before the amount is stored
}

} // namespace

// Bases no user makes by hand but a file can hold: a parent chain 60 000 items deep (the tree
// was built by a recursive call per level and overflowed the stack; so did the view laying
// the opened chain out) and 100 000 items under one parent (every node searched the whole
// list for its children). The window opens on the last item, adds under it, deletes what it
// added and closes.
TEST_F(AlphaBaseTest, HostileBasesOpenAddDeleteAndClose)
{
  // deep puts each item under the one added just before it; otherwise every item goes under the
  // root.
  struct Case { const char* what; int items; bool deep; };
  for (const Case& c : {Case{"chain", 60000, true}, Case{"one parent", 100000, false}}) {
    SCOPED_TRACE(c.what);
    TMaterialBase hostile;
    TAlphaList& list = hostile.FSurfaceMaterials;
    TMaterial* parent = list.Root();
    for (int i = 0; i < c.items; ++i) {
      auto m = std::make_unique<TMaterial>();
      m->FName = std::to_string(i);
      m->FParent = parent;
      TMaterial* added = list.AddMaterial(std::move(m));
      if (c.deep)
        parent = added;
    }
    // The last item added: the bottom of the chain, or the last child of the root.
    TMaterial* last = list.Items(list.Count() - 1);
    TPovPoglot linked;
    linked.FIsSurface = true;
    // The form is opened on the material the entry is linked to, so PrepareEditEntry selects this
    // item.
    linked.LinkMaterial(last);
    {
      TAlphaBaseForm hostileForm(hostile, linked);
      hostileForm.PrepareEditEntry();
      hostileForm.show();
      // Showing the window and running the event loop makes the view lay out the whole tree.
      QApplication::processEvents();
      QTreeWidget* t = hostileForm.Tree();
      ASSERT_EQ(t->topLevelItemCount(), 1);
      QTreeWidgetItem* top = t->topLevelItem(0);
      if (c.deep) {
        int depth = 0;
        // Starting from the root, the walk follows single children down, so in the chain it
        // descends exactly c.items levels.
        for (QTreeWidgetItem* n = top; n->childCount() == 1; n = n->child(0))
          ++depth;
        EXPECT_EQ(depth, c.items);
      } else {
        EXPECT_EQ(top->childCount(), c.items);
      }
      EXPECT_EQ(hostileForm.Selected(), last);
      EXPECT_EQ(t->currentItem(), hostileForm.ItemOf(last));

      ui->inputs = {QString::fromUtf8("Ещё")};
      hostileForm.AddClick();
      TMaterial* added = hostileForm.Selected();
      ASSERT_NE(added, last);
      EXPECT_EQ(added->FParent, last);
      EXPECT_EQ(t->currentItem(), hostileForm.ItemOf(added));
      ui->answers = {TAnswer::Yes};
      hostileForm.DeleteClick();
      // After the added item is deleted, Count is back to c.items plus the root, and the selection
      // has returned to the parent.
      EXPECT_EQ(list.Count(), c.items + 1);
      EXPECT_EQ(hostileForm.Selected(), last);
      hostileForm.close();
    }
  }
}
