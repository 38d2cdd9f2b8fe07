// Hot help: the help index, the hot-help panel, the help viewer window and the reference documents.
#include "ui/help.h"

#include "ui/strings.h"
#include "ui/uihooks.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sonvela {

namespace {

THelpPaths gHelpPaths;
THelpIni gHelpIni;
QPointer<THelpFrame> gHotHelpTarget;

const QString OldSection = QStringLiteral("Old");

QString u8(const char* s) { return QString::fromUtf8(s); }

// The viewer window: the panel's tool bar and browser in a window of its own.
class THelpViewer : public QWidget {
public:
  THelpViewer() : QWidget(nullptr, Qt::Window)
  {
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its start window, whether or not help is still open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(u8(uistr::HelpViewerCaption));
    FFrame = new THelpFrame(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FFrame);
    resize(760, 560);
  }
  THelpFrame* Frame() const { return FFrame; }

private:
  THelpFrame* FFrame;
};

QPointer<THelpViewer> gViewer;

// A modal dialog blocks every window but its own descendants. Help asked for while one is up
// becomes a window of that dialog, so its links and buttons work, and becomes nobody's again
// when the dialog closes, staying open where it is.
class TModalAdoption : public QObject {
public:
  TModalAdoption(QWidget* Dialog, THelpViewer* Viewer) : QObject(Dialog), FViewer(Viewer)
  {
    Dialog->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Event->type() == QEvent::Hide && Watched == parent() && FViewer) {
      release(*FViewer, nullptr);
      deleteLater();
    }
    return false;
  }

public:
  // Gives the viewer another parent window, keeping its place, size and visibility.
  static void release(THelpViewer& Viewer, QWidget* NewParent)
  {
    const QRect place = Viewer.geometry();
    const bool shown = Viewer.isVisible();
    Viewer.setParent(NewParent, Qt::Window);
    Viewer.setGeometry(place);
    if (shown) Viewer.show();
  }

private:
  QPointer<THelpViewer> FViewer;
};

// A new viewer opens over the window that asked for it, as large as fits comfortably on its
// screen, rather than at the screen's corner.
void placeViewer(THelpViewer& Viewer, QWidget* Over)
{
  QScreen* screen = Over != nullptr ? Over->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize size(std::min(760, area.width() * 9 / 10), std::min(560, area.height() * 9 / 10));
  const QPoint centre = Over != nullptr ? Over->frameGeometry().center() : area.center();
  QRect place(QPoint(0, 0), size);
  place.moveCenter(centre);
  // Kept on the screen whatever the asking window's place.
  place.moveLeft(std::clamp(place.left(), area.left(), area.right() - size.width()));
  place.moveTop(std::clamp(place.top(), area.top(), area.bottom() - size.height()));
  Viewer.setGeometry(place);
}

THelpViewer& showViewer(const QString& url)
{
  QWidget* modal = QApplication::activeModalWidget();
  if (!gViewer) {
    gViewer = new THelpViewer;
    placeViewer(*gViewer, modal != nullptr ? modal : QApplication::activeWindow());
  }
  if (modal != nullptr && modal != gViewer && gViewer->parentWidget() != modal) {
    TModalAdoption::release(*gViewer, modal);
    new TModalAdoption(modal, gViewer);
  }
  gViewer->Frame()->Navigate(url);
  gViewer->show();
  gViewer->raise();
  gViewer->activateWindow();
  return *gViewer;
}

void openDocumentFile(QWidget* parent, const QString& file)
{
  if (!QFileInfo::exists(file)) {
    showMessage(parent, u8(uistr::DocumentMissing).arg(QDir::toNativeSeparators(file)), TMessageKind::Warning);
    return;
  }
  if (!uiHooks().openUrl(QUrl::fromLocalFile(file)))
    showMessage(parent, u8(uistr::DocumentOpenFailed).arg(QDir::toNativeSeparators(file)), TMessageKind::Warning);
}

} // namespace

bool THelpIni::Open(const QString& fileName)
{
  FSections.clear();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return false;
  QTextStream in(&file);
  QString section;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
      continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      section = line.mid(1, line.size() - 2).trimmed().toLower();
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
      continue;
    const QString key = line.left(eq).trimmed().toLower();
    // The first occurrence of a key wins, as with the system's INI reader.
    auto& keys = FSections[section];
    if (!keys.contains(key))
      keys.insert(key, line.mid(eq + 1).trimmed());
  }
  return true;
}

QString THelpIni::Value(const QString& section, const QString& key, bool* found) const
{
  const auto s = FSections.constFind(section.toLower());
  const bool has = s != FSections.cend() && s->contains(key.toLower());
  if (found)
    *found = has;
  return has ? s->value(key.toLower()) : QString();
}

const THelpPaths& HelpPaths() { return gHelpPaths; }
THelpIni& HelpIni() { return gHelpIni; }

void SetupHelp(const QString& appDir, const QString& dataDir)
{
  THelpPaths& p = gHelpPaths;
  p.HelpDir = appDir + QStringLiteral("HELP/");
  // Help beside the program wins (the build tree); without it, a missing page names the
  // folder beside the program, as it always did.
  const QString installed = dataDir + QStringLiteral("HELP/");
  if (!dataDir.isEmpty() && !QFileInfo(p.HelpDir).isDir() && QFileInfo(installed).isDir())
    p.HelpDir = installed;
  p.HelpBase = QUrl::fromLocalFile(p.HelpDir + QStringLiteral("html/")).toString();
  p.TutorialFile = p.HelpDir + QStringLiteral("sonvela06demo.exe");
  p.SnipPdfFile = p.HelpDir + QStringLiteral("snip23-03-2003.pdf");
  p.SpPdfFile = p.HelpDir + QStringLiteral("sp23-103-2003.pdf");
  p.GuideFile = p.HelpDir + QStringLiteral("sonvela_ruk/titul.htm");
  p.HelpIniFile = p.HelpDir + QStringLiteral("help.ini");
  // A missing index is no error: every topic then falls back to the contents page.
  gHelpIni.Open(p.HelpIniFile);
}

void CloseHelp()
{
  CloseHelpViewer();
  gHelpIni.Close();
}

QString HotHelpPage(const QString& key)
{
  const QString contents = u8(uistr::ContentsPage);
  if (key.isEmpty())
    return contents;
  bool found = false;
  const QString page = gHelpIni.Value(OldSection, key, &found);
  return found ? page : contents;
}

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
  setOpenExternalLinks(true);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name)
{
  if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
    const QString file = name.toLocalFile();
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile())
      return u8(uistr::HelpPageMissing).arg(QDir::toNativeSeparators(file).toHtmlEscaped());
  }
  return QTextBrowser::loadResource(type, name);
}

THelpFrame::THelpFrame(QWidget* parent) : QWidget(parent)
{
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(u8(uistr::HelpBack), this, &THelpFrame::BackClick);
  bar->addAction(u8(uistr::HelpForward), this, &THelpFrame::ForwardClick);
  bar->addAction(u8(uistr::HelpContents), this, &THelpFrame::ContentsClick);
  bar->addSeparator();
  auto* caption = new QLabel(u8(uistr::HotHelpCaption), bar);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  bar->addWidget(caption);

  FHotHelp = new THelpBrowser(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(FHotHelp, 1);
}

void THelpFrame::Navigate(const QString& url)
{
  FHotHelp->setSource(QUrl(url));
}

// Going back or forward past the ends of the history does nothing.
void THelpFrame::BackClick() { FHotHelp->backward(); }
void THelpFrame::ForwardClick() { FHotHelp->forward(); }
void THelpFrame::ContentsClick() { Navigate(gHelpPaths.HelpBase + u8(uistr::ContentsPage)); }

void SetHotHelpTarget(THelpFrame* frame) { gHotHelpTarget = frame; }
THelpFrame* HotHelpTarget() { return gHotHelpTarget; }

void ShowHotHelp(const QString& key)
{
  if (gHotHelpTarget)
    gHotHelpTarget->Navigate(gHelpPaths.HelpBase + HotHelpPage(key));
}

void ShowHelpTopic(const QString& key)
{
  QString page = HotHelpPage(key);
  if (page.isEmpty())
    page = u8(uistr::ContentsPage);
  showViewer(gHelpPaths.HelpBase + page);
}

QTextBrowser* HelpViewerBrowser()
{
  return gViewer ? gViewer->Frame()->HotHelp() : nullptr;
}

void CloseHelpViewer()
{
  if (gViewer)
    delete gViewer.data();
}

void OpenSnip(QWidget* parent) { openDocumentFile(parent, gHelpPaths.SnipPdfFile); }
void OpenSp(QWidget* parent) { openDocumentFile(parent, gHelpPaths.SpPdfFile); }

void ShowGuide(QWidget* parent)
{
  if (!QFileInfo::exists(gHelpPaths.GuideFile)) {
    showMessage(parent, u8(uistr::DocumentMissing).arg(QDir::toNativeSeparators(gHelpPaths.GuideFile)),
                TMessageKind::Warning);
    return;
  }
  showViewer(QUrl::fromLocalFile(gHelpPaths.GuideFile).toString());
}

void StartTutorial(QWidget* parent)
{
  showMessage(parent, u8(uistr::TutorialMissing), TMessageKind::Information);
}

} // namespace sonvela
