// Menu mnemonics and the folder the file dialogs start in.
#include "ui/mnemonics.h"
#include "ui/uihooks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sonvela {
namespace {

QStringList texts(const QList<QAction*>& actions)
{
  QStringList out;
  for (QAction* a : actions) out << a->text();
  return out;
}

TEST(Mnemonics, WordStartsFirstThenAnyFreeLetterAndMarkedItemsKeepTheirs)
{
  QMenuBar bar;
  QMenu* file = bar.addMenu(QStringLiteral("Файл"));
  file->addAction(QStringLiteral("Новый..."));
  file->addAction(QStringLiteral("Открыть..."));
  file->addAction(QStringLiteral("Сохранить"));
  file->addAction(QStringLiteral("Сохранить как..."));
  file->addSeparator();
  file->addAction(QStringLiteral("Выход"));
  QMenu* sub = file->addMenu(QStringLiteral("Недавние"));
  sub->addAction(QStringLiteral("1 зал.snv"));
  bar.addMenu(QStringLiteral("Вид"));
  bar.addMenu(QStringLiteral("&Размеры")); // marked already: its letter is taken
  bar.addMenu(QStringLiteral("Расчет"));
  bar.addMenu(QStringLiteral("Справка"));
  bar.addMenu(QStringLiteral("Сохранение & печать")); // "&" alone would be read as a mark

  AddMnemonics(&bar);
  EXPECT_EQ(texts(bar.actions()), (QStringList{"&Файл", "&Вид", "&Размеры", "Р&асчет", "&Справка",
                                                "Сохранение & печать"}));
  EXPECT_EQ(texts(file->actions()), (QStringList{"&Новый...", "&Открыть...", "&Сохранить", "Сохранить &как...",
                                                 "", "&Выход", "Н&едавние"}));
  EXPECT_EQ(texts(sub->actions()), QStringList{"1 &зал.snv"});

  AddMnemonics(&bar); // twice changes nothing
  EXPECT_EQ(bar.actions()[3]->text(), "Р&асчет");
}

TEST(FileFolders, DialogsStartWhereTheLastFileWasChosen)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString chosenDir = work.filePath("projects");
  ASSERT_TRUE(QDir().mkpath(chosenDir));
  const QString programDir = work.path();

  // Nothing chosen yet: a folder stands; a bare name or none goes to the user's documents,
  // not to the folder the program happens to run in.
  EXPECT_EQ(FileDialogStart(programDir), programDir);
  EXPECT_EQ(FileDialogStart("report.pdf"), QDir(UserDocumentsFolder()).filePath("report.pdf"));
  EXPECT_EQ(FileDialogStart(QString()), UserDocumentsFolder());

  RememberFileFolder(chosenDir + "/hall.snv");
  const struct {
    QString proposal, start;
  } cases[] = {
      {programDir, chosenDir},                           // a folder gives way
      {QString(), chosenDir},                            // no proposal
      {"report.pdf", chosenDir + "/report.pdf"},         // a bare name goes there
      {programDir + "/a.snv", programDir + "/a.snv"},    // the project's own file is kept
  };
  for (const auto& c : cases) EXPECT_EQ(FileDialogStart(c.proposal), c.start) << c.proposal.toStdString();

  // A remembered folder that has gone away is not offered.
  ASSERT_TRUE(QDir(chosenDir).removeRecursively());
  EXPECT_EQ(FileDialogStart(programDir), programDir);
  RememberFileFolder(QString()); // a cancelled dialog: nothing changes
  EXPECT_EQ(FileDialogStart("report.pdf"), QDir(UserDocumentsFolder()).filePath("report.pdf"));
}

} // namespace
} // namespace sonvela
