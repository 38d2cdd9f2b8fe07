// Loading the toolkit's Russian translations.
#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace sonvela {

bool InstallToolkitTranslations(QCoreApplication& App)
{
  // Owned by the application, so the texts stay for as long as it runs.
  auto* translator = new QTranslator(&App);
  if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

} // namespace sonvela
