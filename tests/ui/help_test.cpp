// Hot help: the index, the panel, the viewer and the reference documents.
#include "scripted_ui.h"
#include "ui/help.h"
#include "ui/strings.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sonvela;

namespace {

// Creates the parent folders first, so a page can be written under HELP/html before anything else
// exists. A file that cannot be opened fails the test through ASSERT_TRUE, which only returns from
// this helper; the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Each test gets a fresh temporary application folder holding an index and three pages, and
// SetupHelp is pointed at it before the test body runs.
class HelpTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    appDir = dir.path() + "/";
    // The index gives result.htm's key in two sections, with different letter case in section Old,
    // and one key that is present but empty. The lookup tests can then tell which section is read
    // and how case and empty values are treated.
    writeFile(appDir + "HELP/help.ini", "; topic index\n[Other]\nHotHelpResult=wrong.htm\n"
                                        "[Old]\nHotHelpConsecution=consecution.htm\n"
                                        "hothelpresult = result.htm\nHotHelpEmpty=\n");
    // Each page's body text is its own file name, so a test can check which page a browser really
    // loaded by searching its plain text.
    for (const char* page : {"contents.htm", "consecution.htm", "result.htm"})
      writeFile(appDir + "HELP/html/" + page, QByteArray("<html><body><p>") + page + "</p></body></html>");
    SetupHelp(appDir);
  }
  void TearDown() override
  {
    // The target is cleared before CloseHelp because it may still point at a frame that was a
    // local of the finished test and is already destroyed.
    SetHotHelpTarget(nullptr);
    CloseHelp();
  }
  // Builds the URL a browser reports as its source: page("result.htm") is HelpBase, a file URL
  // ending in /html/, followed by result.htm.
  QString page(const QString& name) const { return HelpPaths().HelpBase + name; }

  QTemporaryDir dir;
  QString appDir;
};

// Every path hangs off appDir + "HELP/". Only HelpBase is a URL rather than a file path, and it is
// the form browser sources are compared with.
TEST_F(HelpTest, PathsDeriveFromTheApplicationFolder)
{
  const THelpPaths& p = HelpPaths();
  EXPECT_EQ(p.HelpDir, appDir + "HELP/");
  EXPECT_EQ(p.HelpBase, QUrl::fromLocalFile(appDir + "HELP/html/").toString());
  EXPECT_TRUE(p.HelpBase.startsWith("file://"));
  EXPECT_TRUE(p.HelpBase.endsWith("/html/"));
  EXPECT_EQ(p.SnipPdfFile, appDir + "HELP/snip23-03-2003.pdf");
  EXPECT_EQ(p.SpPdfFile, appDir + "HELP/sp23-103-2003.pdf");
  EXPECT_EQ(p.HelpIniFile, appDir + "HELP/help.ini");
}

TEST_F(HelpTest, TopicPagesComeFromSectionOldWithContentsAsFallback)
{
  // HOTHELPRESULT yields result.htm from section Old, not wrong.htm from section Other. A missing
  // key or an empty key name gives contents.htm, while a key present with no value gives an empty
  // page name.
  struct Case { const char* key; const char* page; };
  const Case cases[] = {
      {"HotHelpConsecution", "consecution.htm"},
      {"HOTHELPRESULT", "result.htm"}, // keys ignore letter case; another section's key is not used
      {"HotHelpMissing", "contents.htm"},
      {"", "contents.htm"},
      {"HotHelpEmpty", ""}, // present but empty: the panel goes to the help folder itself
  };
  for (const Case& c : cases)
    EXPECT_EQ(HotHelpPage(c.key), QString(c.page)) << c.key;
}

TEST_F(HelpTest, MissingIndexFallsBackToContents)
{
  QFile::remove(appDir + "HELP/help.ini");
  // SetupHelp runs again after the index is removed, so the lookup finds no file and every key
  // falls back to the contents page.
  SetupHelp(appDir);
  EXPECT_EQ(HotHelpPage("HotHelpConsecution"), "contents.htm");
}

TEST_F(HelpTest, HotHelpGoesToTheTargetPanel)
{
  // Two panels show that ShowHotHelp writes only into the panel most recently set as target; the
  // earlier one keeps its page.
  THelpFrame first, second;
  ShowHotHelp("HotHelpConsecution"); // no target yet: nothing happens
  EXPECT_TRUE(first.HotHelp()->source().isEmpty());

  SetHotHelpTarget(&first);
  ShowHotHelp("HotHelpConsecution");
  EXPECT_EQ(first.HotHelp()->source().toString(), page("consecution.htm"));
  EXPECT_TRUE(first.HotHelp()->toPlainText().contains("consecution.htm"));

  SetHotHelpTarget(&second);
  ShowHotHelp("HotHelpEmpty");
  // An empty page name loads HelpBase itself, the html folder, rather than the contents page.
  EXPECT_EQ(second.HotHelp()->source().toString(), HelpPaths().HelpBase);
  EXPECT_EQ(first.HotHelp()->source().toString(), page("consecution.htm"));
}

TEST_F(HelpTest, PanelButtonsMoveInHistoryAndIgnoreItsEnds)
{
  THelpFrame frame;
  frame.BackClick(); // empty history: nothing, no error
  frame.ForwardClick();
  EXPECT_TRUE(frame.HotHelp()->source().isEmpty());

  frame.Navigate(page("consecution.htm"));
  frame.ContentsClick();
  EXPECT_EQ(frame.HotHelp()->source().toString(), page("contents.htm"));
  frame.BackClick();
  EXPECT_EQ(frame.HotHelp()->source().toString(), page("consecution.htm"));
  frame.BackClick();
  EXPECT_EQ(frame.HotHelp()->source().toString(), page("consecution.htm"));
  frame.ForwardClick();
  EXPECT_EQ(frame.HotHelp()->source().toString(), page("contents.htm"));
}

TEST_F(HelpTest, MissingPageShowsANoticeNamingTheFile)
{
  THelpFrame frame;
  // The page does not exist on disk; the browser shows a notice whose text holds the file name
  // instead of an empty page.
  frame.Navigate(page("nowhere.htm"));
  EXPECT_TRUE(frame.HotHelp()->toPlainText().contains("nowhere.htm"));
}

TEST_F(HelpTest, ViewerShowsTheTopicOrContents)
{
  // In the viewer, both an empty page name and no key at all open contents.htm, unlike the panel,
  // which goes to the bare folder.
  ShowHelpTopic("HotHelpEmpty"); // an empty page name becomes the contents in the viewer
  ASSERT_NE(HelpViewerBrowser(), nullptr);
  EXPECT_EQ(HelpViewerBrowser()->source().toString(), page("contents.htm"));
  ShowHelpTopic("HotHelpConsecution");
  EXPECT_EQ(HelpViewerBrowser()->source().toString(), page("consecution.htm"));
  ShowHelpTopic();
  EXPECT_EQ(HelpViewerBrowser()->source().toString(), page("contents.htm"));
  // After CloseHelpViewer, HelpViewerBrowser returns null.
  CloseHelpViewer();
  EXPECT_EQ(HelpViewerBrowser(), nullptr);
}

TEST_F(HelpTest, ViewerWorksWhileAModalDialogRunsAndStaysAfterIt)
{
  // The consecution page is rewritten to hold a single link to result.htm, with non-ASCII link
  // text, for the click below.
  writeFile(appDir + "HELP/html/consecution.htm",
            "<html><body><p><a href=\"result.htm\">Результаты расчета</a></p></body></html>");
  QWidget start;
  start.setGeometry(200, 150, 800, 600);
  start.show();
  QDialog dialog(&start);
  QTextBrowser* browser = nullptr;
  QWidget* viewerParent = nullptr;
  QString followed;
  // A zero-delay timer on the dialog runs this lambda once dialog.exec has started its loop, so
  // the viewer is created while the modal dialog runs.
  QTimer::singleShot(0, &dialog, [&] {
    ShowHelpTopic("HotHelpConsecution");
    browser = HelpViewerBrowser();
    ASSERT_NE(browser, nullptr);
    // A window of the dialog's: Qt's modality lets it take the user's clicks.
    viewerParent = browser->window()->parentWidget();
    browser->window()->show();
    QApplication::processEvents();
    // A click on the link.
    QPoint at;
    // Scans the viewport in steps of two pixels for the first point with an anchor under it, since
    // the link's position depends on the font and layout.
    for (int y = 0; y < browser->viewport()->height() && at.isNull(); y += 2)
      for (int x = 0; x < browser->viewport()->width() && at.isNull(); x += 2)
        if (!browser->anchorAt(QPoint(x, y)).isEmpty()) at = QPoint(x, y);
    ASSERT_FALSE(at.isNull());
    // A press and then a release at the same point, sent straight to the viewport, make
    // QTextBrowser follow the link without a real mouse.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, browser->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(browser->viewport(), &e);
    }
    // Read before accept, while the dialog and the viewer's parentage still hold.
    followed = browser->source().toString();
    dialog.accept();
  });
  dialog.exec();
  EXPECT_EQ(viewerParent, &dialog);
  EXPECT_EQ(followed, page("result.htm"));
  // The dialog closed: the viewer is nobody's window now, still open on its page.
  ASSERT_NE(HelpViewerBrowser(), nullptr);
  // Once the dialog has closed, the viewer window has no parent but is still shown.
  EXPECT_EQ(HelpViewerBrowser()->window()->parentWidget(), nullptr);
  EXPECT_TRUE(HelpViewerBrowser()->window()->isVisible());
  // It opened over the window that asked, not at the screen's corner.
  EXPECT_TRUE(start.frameGeometry().contains(HelpViewerBrowser()->window()->geometry().center()));
  CloseHelpViewer();
}

TEST_F(HelpTest, DocumentsOpenWhenPresentAndAreNamedWhenMissing)
{
  // TScriptedUi records message boxes and opened URLs instead of showing them. A document missing
  // from the folder yields one message naming its path in native separators.
  test::TScriptedUi ui;
  OpenSnip(nullptr);
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages[0].contains(QDir::toNativeSeparators(HelpPaths().SnipPdfFile)));
  EXPECT_TRUE(ui.opened.isEmpty());

  // A minimal PDF header makes the file exist, so OpenSp asks the openUrl hook to open its file
  // URL rather than warning.
  writeFile(HelpPaths().SpPdfFile, "%PDF-1.4\n");
  OpenSp(nullptr);
  ASSERT_EQ(ui.opened.size(), 1);
  EXPECT_EQ(ui.opened[0], QUrl::fromLocalFile(HelpPaths().SpPdfFile));

  // With openResult false the openUrl hook reports failure, and OpenSp then shows a message naming
  // the file.
  ui.openResult = false; // no program for PDFs on this desktop
  OpenSp(nullptr);
  ASSERT_EQ(ui.messages.size(), 2);
  EXPECT_TRUE(ui.messages[1].contains("sp23-103-2003.pdf"));

  // The guide and the tutorial are absent from the temporary folder. The tutorial's message is the
  // fixed string uistr::TutorialMissing, not a path.
  ShowGuide(nullptr);
  ASSERT_EQ(ui.messages.size(), 3);
  EXPECT_TRUE(ui.messages[2].contains(QDir::toNativeSeparators(HelpPaths().GuideFile)));

  StartTutorial(nullptr);
  ASSERT_EQ(ui.messages.size(), 4);
  EXPECT_EQ(ui.messages[3], QString::fromUtf8(uistr::TutorialMissing));
}

} // namespace

namespace {

// The help shipped with the program: a page for every topic key, and no link that leads nowhere.
TEST(ShippedHelp, EveryTopicHasItsPageAndEveryLinkResolves)
{
  // Reads the real help folder from the source tree's resources rather than a temporary one.
  const QString appDir = QString(SONVELA_SOURCE_DIR) + "/resources/";
  SetupHelp(appDir);
  // The topic keys checked against section Old of the index.
  const char* keys[] = {"HotHelpConsecution", "HotHelpGabaritStart", "HotHelpGraphicStart", "HotHelpMiddleCoeff",
                        "HotHelpBaseEditor", "HotHelpRegionSize", "HotHelpChooseEditConstRezim", "HotHelpBuilding",
                        "HotHelpPoglot", "HotHelpSoundSrc", "HotHelpChear", "HotHelpDelElem", "HotHelpInsVertex",
                        "HotHelpMovVertex", "HotHelpDelVertex", "HotHelpChooseEditSizeRezim", "HotHelpInputSize",
                        "HotHelpDelSize", "HotHelpDragSize", "HotHelpValueSize", "HotHelpResult",
                        "HotHelpInputMarker", "HotHelpDelMarker", "HotHelpTiltReflector"};
  const QString html = appDir + "HELP/html/";
  // The set starts with contents.htm and gathers each topic's page. Each .htm file found in the
  // folder is removed from it, so whatever is left names a page the index needs but the folder
  // lacks.
  QSet<QString> pages{"contents.htm"};
  for (const char* key : keys) {
    bool found = false;
    // The found flag tells a key that is absent from one present with an empty value.
    const QString page = HelpIni().Value("Old", key, &found);
    EXPECT_TRUE(found) << key;
    EXPECT_NE(page, "contents.htm") << key; // each topic has a page of its own
    pages << page;
  }
  // Captures href targets containing no quote, '#' or ':', so in-page anchors like href="#top" and
  // URLs with a scheme are skipped. For example, href="result.htm" captures result.htm.
  const QRegularExpression link(R"re(href="([^"#:]+)")re");
  for (const QString& name : QDir(html).entryList({"*.htm"})) {
    QFile f(html + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Every shipped page must declare UTF-8 as its charset.
    EXPECT_TRUE(text.contains("charset=\"utf-8\"")) << name.toStdString();
    for (auto m = link.globalMatch(text); m.hasNext();) {
      const QString target = m.next().captured(1);
      EXPECT_TRUE(QFileInfo::exists(html + target)) << name.toStdString() << " -> " << target.toStdString();
    }
    pages.remove(name);
  }
  EXPECT_TRUE(pages.isEmpty()) << pages.values().join(", ").toStdString();
  // This test has no fixture, so it closes help itself.
  CloseHelp();
}

} // namespace
