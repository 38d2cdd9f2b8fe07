// The About box.
#include "app/about.h"

#include "app/strings.h"
#include "ui/help.h"
#include "ui/uihooks.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonvela {

namespace {
// Converts a UTF-8 text constant from appstr into a QString; every visible text of the box passes
// through it.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Returns a label that wraps its text, so that the long paragraphs break into lines within the
// fixed width set at the end of the constructor.
QLabel* wrapped(const QString& text, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}
} // namespace

// Builds the whole box in one pass: title and version, the purpose group, the author group with
// two clickable labels, a group with a button to a help topic, and the Close button.
TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(u8(appstr::AboutCaption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* title = new QLabel(u8(appstr::AboutTitle), this);
  QFont big = title->font();
  // The title is 1.6 times the inherited size and bold; for example, a 9 pt font becomes 14.4 pt.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);
  auto* version = new QLabel(u8(appstr::AboutVersion), this);
  version->setAlignment(Qt::AlignCenter);

  auto* purpose = new QGroupBox(u8(appstr::AboutPurposeGroup), this);
  auto* pl = new QVBoxLayout(purpose);
  pl->addWidget(wrapped(u8(appstr::AboutPurpose), purpose));
  pl->addWidget(wrapped(u8(appstr::AboutNorms), purpose));
  pl->addWidget(wrapped(u8(appstr::AboutSnip), purpose));
  pl->addWidget(wrapped(u8(appstr::AboutGuide), purpose));

  auto* author = new QGroupBox(u8(appstr::AboutAuthorGroup), this);
  auto* al = new QFormLayout(author);
  al->addRow(wrapped(u8(appstr::AboutContact), author));
  al->addRow(u8(appstr::AboutPhoneCaption), new QLabel(u8(appstr::AboutPhone), author));
  // FMail and FSite are kept as fields because eventFilter identifies clicks by comparing against
  // them, and MailClick reads the address from FMail's text.
  FMail = new QLabel(u8(appstr::AboutMail), author);
  al->addRow(u8(appstr::AboutMailCaption), FMail);
  FSite = new QLabel(u8(appstr::AboutSite), author);
  // The site row has an empty caption, so only the link shows, in the field column.
  al->addRow(QString(), FSite);
  // Both labels are made to look and act like links: a pointing cursor, link styling, and this
  // dialog as their event filter. Without installEventFilter, clicks on them would do nothing.
  for (QLabel* link : {FMail, FSite}) {
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    link->installEventFilter(this);
  }

  auto* start = new QGroupBox(u8(appstr::AboutStartGroup), this);
  auto* sl = new QHBoxLayout(start);
  sl->addWidget(wrapped(u8(appstr::AboutStartText), start), 1);
  auto* consecution = new QPushButton(u8(appstr::AboutStartButton), start);
  connect(consecution, &QPushButton::clicked, this, &TAboutForm::ConsecutionClick);
  sl->addWidget(consecution);

  auto* close = new QPushButton(u8(appstr::Close), this);
  // As the default button, Close is pressed by Enter.
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(version);
  layout->addWidget(purpose);
  layout->addWidget(author);
  layout->addWidget(start);
  layout->addWidget(close, 0, Qt::AlignRight);
  // The width is fixed, so the wrapped labels grow in height rather than widening the box.
  setFixedWidth(520);
}

// A left-button release on either link label is handled here and consumed by returning true. Every
// other event, including other mouse buttons, goes on to QDialog's filter.
bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == FSite) {
      SiteClick();
      return true;
    }
    if (watched == FMail) {
      MailClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutForm::SiteClick()
{
  uiHooks().openUrl(QUrl(u8(appstr::AboutSiteUrl)));
}

void TAboutForm::MailClick()
{
  // The address comes from the label's shown text, so the mail link opens whatever address is
  // displayed.
  uiHooks().openUrl(QUrl(QStringLiteral("mailto:") + FMail->text()));
}

void TAboutForm::ConsecutionClick()
{
  ShowHelpTopic(QStringLiteral("HotHelpConsecution"));
}

} // namespace sonvela
