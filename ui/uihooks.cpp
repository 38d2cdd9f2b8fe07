// The real dialogs behind the user-interface hooks.
#include "ui/uihooks.h"

#include "ui/strings.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QStandardPaths>
#include <QLocale>
#include <QIdentityProxyModel>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSettings>

#include <iterator>

namespace sonvela {

namespace {

// The folder of the last file chosen in a file dialog. It stays empty until a file is chosen or
// KeepFileFolderAcrossRuns loads a kept folder; FileDialogStart ignores it once that folder no
// longer exists.
QString gLastFolder;
// Only KeepFileFolderAcrossRuns sets this. Until then RememberFileFolder writes nothing to the
// user's settings.
bool gFolderKeptAcrossRuns = false;
constexpr const char* LastFolderKey = "FileDialogs/LastFolder";

// Each call gives a fresh INI-format handle in the user's scope. A value set on the temporary is
// written out when the temporary is destroyed.
QSettings userSettings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sonvela"), QStringLiteral("sonvela")); }

void realMessage(QWidget* parent, const QString& text, TMessageKind kind)
{
  const QString caption = QString::fromUtf8(uistr::AppCaption);
  switch (kind) {
  case TMessageKind::Information: QMessageBox::information(parent, caption, text); break;
  case TMessageKind::Warning: QMessageBox::warning(parent, caption, text); break;
  case TMessageKind::Error: QMessageBox::critical(parent, caption, text); break;
  }
}

TAnswer realQuestion(QWidget* parent, const QString& text, bool withCancel)
{
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(uistr::AppCaption), text,
                  withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                             : QMessageBox::Yes | QMessageBox::No,
                  parent);
  switch (box.exec()) {
  case QMessageBox::Yes: return TAnswer::Yes;
  case QMessageBox::No: return TAnswer::No;
  // Escape or closing the box answers neither Yes nor No. It counts as Cancel only when Cancel was
  // offered, and as No otherwise.
  default: return withCancel ? TAnswer::Cancel : TAnswer::No;
  }
}

// value is both the text proposed and the result. It is overwritten only on acceptance, so a
// cancel leaves the caller's text unchanged.
bool realInput(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
  bool ok = false;
  const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
  if (ok)
    value = text;
  return ok;
}

// The file dialog's columns in Russian: the toolkit takes the size, type and date texts from
// the system's language, which need not be the program's.
class TRussianFileColumns : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // Only the display text of columns 1 to 3 (size, type, date) is replaced. The name column, other
  // roles and any source model that is not a QFileSystemModel pass through. A folder shows no
  // size; report.txt shows the file type followed by TXT.
  QVariant data(const QModelIndex& index, int role) const override
  {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    switch (index.column()) {
    case 1: return info.isDir() ? QString() : fileSizeText(info.size(), russian);
    case 2:
      if (info.isDir()) return QString::fromUtf8(uistr::FileTypeFolder);
      return info.suffix().isEmpty() ? QString::fromUtf8(uistr::FileTypeFile)
                                     : QString::fromUtf8(uistr::FileTypeFile) + QLatin1Char(' ') + info.suffix().toUpper();
    default: return russian.toString(info.lastModified(), QStringLiteral("dd.MM.yyyy HH:mm"));
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override
  {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 3)
      return QIdentityProxyModel::headerData(section, orientation, role);
    const char* names[] = {uistr::FileColumnName, uistr::FileColumnSize, uistr::FileColumnType, uistr::FileColumnDate};
    return QString::fromUtf8(names[section]);
  }

  // Below 1024 bytes the exact count is shown. Above that, the size is divided by 1024 until it
  // falls below 1024 or reaches the last unit, with one decimal under 10: 1536 bytes gives 1,5 КБ,
  // and 5000000 bytes gives 4,8 МБ.
  static QString fileSizeText(qint64 bytes, const QLocale& locale)
  {
    if (bytes < 1024) return QString::number(bytes) + QLatin1Char(' ') + QString::fromUtf8(uistr::FileSizeBytes);
    double v = double(bytes) / 1024;
    std::size_t unit = 0;
    while (v >= 1024 && unit + 1 < std::size(uistr::FileSizeUnits)) {
      v /= 1024;
      ++unit;
    }
    return locale.toString(v, 'f', v < 10 ? 1 : 0) + QLatin1Char(' ') + QString::fromUtf8(uistr::FileSizeUnits[unit]);
  }
};

QString realFileName(QWidget* parent, bool save, const QString& dir, const QString& filter,
                     const QString& defaultExt)
{
  const QString start = FileDialogStart(dir);
  const QFileInfo startInfo(start);
  // A proposed file opens the dialog in its folder with its name preselected; a folder, or an
  // empty start, opens the dialog there.
  const bool proposesFile = !start.isEmpty() && !startInfo.isDir();
  QFileDialog dialog(parent, QString(), proposesFile ? startInfo.absolutePath() : start, filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(defaultExt);
  // Used by the toolkit's own dialog only; a native one speaks the system's language anyway.
  dialog.setProxyModel(new TRussianFileColumns(&dialog));
  if (proposesFile)
    dialog.selectFile(startInfo.fileName());
  // A cancelled dialog returns empty and remembers nothing, so the next dialog starts where this
  // one did.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  const QString chosen = dialog.selectedFiles().first();
  RememberFileFolder(chosen);
  return chosen;
}

TUiHooks realHooks()
{
  TUiHooks h;
  h.message = realMessage;
  h.question = realQuestion;
  h.input = realInput;
  h.fileName = realFileName;
  h.execModal = [](QDialog& d) { return d.exec(); };
  h.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return h;
}

} // namespace

QString UserDocumentsFolder()
{
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

// With /w remembered: an empty proposal or an existing folder gives /w, "plan.snv" gives
// /w/plan.snv, and "/x/plan.snv" stays as it is.
QString FileDialogStart(const QString& dirOrFile)
{
  if (gLastFolder.isEmpty() || !QDir(gLastFolder).exists()) {
    // Nothing chosen yet: a bare name or no proposal starts in the user's documents, never in
    // whatever folder the program was started from.
    if (dirOrFile.isEmpty()) return UserDocumentsFolder();
    if (!dirOrFile.contains(QLatin1Char('/')) && !dirOrFile.contains(QDir::separator()))
      return QDir(UserDocumentsFolder()).filePath(dirOrFile);
    return dirOrFile;
  }
  if (dirOrFile.isEmpty() || QFileInfo(dirOrFile).isDir())
    return gLastFolder;
  // A bare name: the proposal goes where the user saved last.
  if (!dirOrFile.contains(QLatin1Char('/')) && !dirOrFile.contains(QDir::separator()))
    return QDir(gLastFolder).filePath(dirOrFile);
  return dirOrFile;
}

void RememberFileFolder(const QString& chosenFile)
{
  if (chosenFile.isEmpty())
    return;
  gLastFolder = QFileInfo(chosenFile).absolutePath();
  if (gFolderKeptAcrossRuns)
    userSettings().setValue(QLatin1String(LastFolderKey), gLastFolder);
}

void KeepFileFolderAcrossRuns()
{
  gFolderKeptAcrossRuns = true;
  const QString kept = userSettings().value(QLatin1String(LastFolderKey)).toString();
  // A kept folder is taken only when this run has chosen none yet and the folder still exists.
  if (gLastFolder.isEmpty() && !kept.isEmpty() && QDir(kept).exists())
    gLastFolder = kept;
}

TUiHooks& uiHooks()
{
  // Built on first use, so the real dialogs are in place before any hook is called. Tests assign
  // over it, and resetUiHooks puts the defaults back.
  static TUiHooks hooks = realHooks();
  return hooks;
}

void resetUiHooks()
{
  uiHooks() = realHooks();
}

int runModal(QDialog& dialog)
{
  return uiHooks().execModal(dialog);
}

void reportException(QWidget* parent, const std::exception_ptr& error)
{
  try {
    // Rethrowing the stored exception lets the catch clauses below sort it by type.
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    // The reader that aborted has already shown its message.
  } catch (const std::exception& e) {
    showMessage(parent, QString::fromUtf8(uistr::UnexpectedError).arg(QString::fromUtf8(e.what())),
                TMessageKind::Error);
  } catch (...) {
    showMessage(parent, QString::fromUtf8(uistr::UnexpectedError).arg(QStringLiteral("?")), TMessageKind::Error);
  }
}

} // namespace sonvela
