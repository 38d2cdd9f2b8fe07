// The toolkit's own texts in Russian: file dialogs, standard buttons, print and page set-up.
#pragma once

class QCoreApplication;

namespace sonvela {

// Installs the toolkit's Russian translations (Debian's qt6-translations-l10n) on the
// application, whatever the system's language: the program speaks Russian throughout.
// False when they are not installed; the toolkit then keeps its English.
bool InstallToolkitTranslations(QCoreApplication& App);

} // namespace sonvela
