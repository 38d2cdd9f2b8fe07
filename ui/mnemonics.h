// Keyboard access to the menus: every menu title and item gets an underlined letter.
#pragma once

class QMenu;
class QMenuBar;

namespace sonvela {

// Gives each title of the bar, and each item of its menus and their submenus, a mnemonic
// letter (Alt+Ф opens "Файл"): the first letter of a word not yet taken in the same menu,
// else any free letter. The texts stay as they are apart from the '&'; an item that has
// a mnemonic already keeps it. Call it once the menus are filled.
void AddMnemonics(QMenuBar* bar);
void AddMnemonics(QMenu* menu);

} // namespace sonvela
