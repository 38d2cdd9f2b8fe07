// Keyboard access to the menus: picking the mnemonic letters of a menu's items.
#include "ui/mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace sonvela {

namespace {

// The position of the letter to underline in text, or -1 when every letter is taken.
qsizetype pickLetter(const QString& text, const QSet<QChar>& used)
{
  // Word starts first: they are what users look for.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
    if (wordStart && text[i].isLetter() && !used.contains(text[i].toLower())) return i;
  }
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i].isLetter() && !used.contains(text[i].toLower())) return i;
  return -1;
}

// The letter already marked in text ("&&" is a plain ampersand), or a null character.
QChar markedLetter(const QString& text)
{
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toLower();
    ++i;
  }
  return {};
}

void addMnemonics(const QList<QAction*>& actions)
{
  QSet<QChar> used;
  for (QAction* a : actions)
    if (const QChar c = markedLetter(a->text()); !c.isNull()) used.insert(c);
  for (QAction* a : actions) {
    if (a->isSeparator() || a->text().isEmpty()) continue;
    QString text = a->text();
    if (markedLetter(text).isNull()) {
      const qsizetype at = pickLetter(text, used);
      if (at >= 0) {
        used.insert(text[at].toLower());
        text.insert(at, QLatin1Char('&'));
        a->setText(text);
      }
    }
    if (QMenu* sub = a->menu()) AddMnemonics(sub);
  }
}

} // namespace

void AddMnemonics(QMenuBar* bar) { addMnemonics(bar->actions()); }

void AddMnemonics(QMenu* menu) { addMnemonics(menu->actions()); }

} // namespace sonvela
