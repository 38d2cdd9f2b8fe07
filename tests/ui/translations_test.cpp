// The toolkit's standard dialogs speak Russian once its translations are installed.
#include "ui/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace sonvela {
namespace {

TEST(ToolkitTranslations, StandardButtonsAreRussian)
{
  // InstallToolkitTranslations returns false when the toolkit's own translation files cannot be
  // loaded, and the message says so.
  ASSERT_TRUE(InstallToolkitTranslations(*QApplication::instance()))
      << "qt6-translations-l10n is not installed (scripts/deps.sh installs it)";
  QMessageBox box(QMessageBox::Question, QStringLiteral("Sonvela '2011"), QStringLiteral("Сохранить изменения?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // Ampersands are removed first because translated button texts may carry a mnemonic mark.
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
}

} // namespace
} // namespace sonvela
