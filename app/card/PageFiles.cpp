/*
 * Decides how a page's request to open a file is met, and carries out the desktop side. The
 * decision works on resolved paths: file and roots are freed of links and compared by prefix, and
 * a file that passes is sorted by whether it could run. The desktop methods make no such check
 * themselves, so opening() has to be asked first.
 */
#include "card/PageFiles.h"

#include "platform/FileManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace corvane {

namespace {

bool inside(const QString &path, const QString &folder)
{
    // The slash keeps "/work/app2" from passing as inside "/work/app"; a folder that ends in one,
    // such as "/", does not get a second.
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// A folder that holds far more than an agent's files: the whole disk, the home folder or a
// folder above it. A runner that reports one as an agent's folder gives the page nothing.
bool tooWide(const QString &folder)
{
    const QString home = QDir::home().canonicalPath();
    // Here home is the path and the folder the container, so both "/home" and the home folder
    // itself are too wide, while a project below home is not.
    return folder == u"/" || (!home.isEmpty() && inside(home, folder));
}

bool usable(const QString &path, const QString &root)
{
    // The caller passes a resolved path, so the root is resolved too or the prefixes might not
    // match; a root that does not exist gives an empty text and is unusable.
    const QString folder = QFileInfo(root).canonicalFilePath();
    return !folder.isEmpty() && !tooWide(folder) && inside(path, folder);
}

} // namespace

bool PageFiles::runnable(const QString &path)
{
    const QFileInfo info(path);
    // Folders usually carry the execute bit, which there means entry, so they are answered before
    // that bit is read.
    if (info.isDir())
        return false;
    if (info.isExecutable())
        return true;
    static const QStringList kinds{QStringLiteral("application/x-executable"),
                                   QStringLiteral("application/x-sharedlib"),
                                   QStringLiteral("application/x-shellscript"),
                                   QStringLiteral("application/x-desktop"),
                                   QStringLiteral("application/x-ms-dos-executable"),
                                   QStringLiteral("application/x-java-archive"),
                                   QStringLiteral("application/vnd.appimage"),
                                   QStringLiteral("text/x-python"),
                                   QStringLiteral("application/x-perl"),
                                   QStringLiteral("application/x-ruby")};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return std::any_of(kinds.begin(), kinds.end(), [&](const QString &kind) { return type.inherits(kind); })
        || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

PageFiles::Opening PageFiles::opening(const QString &path, const QStringList &roots)
{
    // Links are followed first, so a link inside the folder cannot lead outside it.
    const QString real = QFileInfo(path).canonicalFilePath();
    // A missing file has no canonical path, and a relative one would depend on the process's
    // working directory.
    if (real.isEmpty() || !QDir::isAbsolutePath(path))
        return Opening::refuse;
    if (std::none_of(roots.begin(), roots.end(), [&](const QString &root) { return usable(real, root); }))
        return Opening::refuse;
    return runnable(real) ? Opening::reveal : Opening::open;
}

void DesktopPageFiles::chooseSavePath(QWidget *window, const QString &suggestedName,
                                      std::function<void(const QString &)> chosen)
{
    const QString start =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).filePath(suggestedName);
    const QString suffix = QFileInfo(suggestedName).suffix();
    const QString filter = suffix.isEmpty() ? QString() : QStringLiteral("*.") + suffix;
    auto *dialog = new QFileDialog(window, QObject::tr("Guardar"), start, filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The callback lives in a connection bound to the dialog, so it goes when the closed dialog
    // deletes itself.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString &path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

QStringList DesktopPageFiles::chooseFiles(QWidget *window, bool folder, bool several)
{
    QFileDialog dialog(window);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Adjuntar"));
    dialog.setFileMode(folder        ? QFileDialog::Directory
                           : several ? QFileDialog::ExistingFiles
                                     : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void DesktopPageFiles::open(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopPageFiles::reveal(const QString &path)
{
    platform::showInFileManager(path);
}

bool DesktopPageFiles::openInEditor(const QString &path)
{
    const QString editor = QStandardPaths::findExecutable(QStringLiteral("code"));
    // The "--" ends the editor's options, so a path that begins with a dash is still read as a
    // path.
    return !editor.isEmpty() && QProcess::startDetached(editor, {QStringLiteral("--"), path});
}

} // namespace corvane
