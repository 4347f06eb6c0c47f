#include "platform/FolderChooser.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace corvane::platform {

namespace {

// Qt sized the columns of its dialog for their English names; the Spanish ones are longer
// ("Última modificación"), and so are dates written in full. Each column after the name takes
// at least what its header and the entries shown ask for, and the dialog grows by as much, so
// the name keeps its room.
void fitColumns(QFileDialog *dialog, QTreeView *details)
{
    QHeaderView *header = details->header();
    int grown = 0;
    for (int i = 1; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const int before = header->sectionSize(i);
        details->resizeColumnToContents(i);
        const int wanted = std::max({before, header->sectionSize(i), header->sectionSizeHint(i)});
        header->resizeSection(i, wanted);
        grown += wanted - before;
    }
    if (grown > 0)
        dialog->resize(dialog->width() + grown, dialog->height());
}

void fitDetails(QFileDialog *dialog)
{
    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    // An accent over a capital ("Ú") rises above the line Qt makes the header for.
    QHeaderView *header = details->header();
    header->setMinimumHeight(header->sizeHint().height() + header->fontMetrics().height() / 3);
    fitColumns(dialog, details);
    // Entries arrive after the dialog opens.
    if (auto *entries = qobject_cast<QFileSystemModel *>(details->model()))
        QObject::connect(entries, &QFileSystemModel::directoryLoaded, dialog,
                         [dialog, details] { fitColumns(dialog, details); });
}

} // namespace

bool FileDialogChooser::usesDesktopChooser()
{
    // Qt takes its portal theme when the user names it, and by itself inside a Flatpak or Snap
    // sandbox unless another theme is named.
    const QString named = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    if (!named.isEmpty())
        return named == u"xdgdesktopportal" || named == u"flatpak" || named == u"snap";
    return QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
}

void FileDialogChooser::chooseFolders(const QString &prompt, const QString &message,
                                      std::function<void(QStringList)> chosen)
{
    auto *dialog = new QFileDialog(nullptr, message, QDir::homePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // The desktop's chooser through the portal picks one folder only; Qt's own dialog, in
    // Spanish, lets its lists select several.
    dialog->setOption(QFileDialog::DontUseNativeDialog, !usesDesktopChooser());
    dialog->setLabelText(QFileDialog::Accept, prompt);
    for (auto *view : dialog->findChildren<QAbstractItemView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fitDetails(dialog);
    dialog->setWindowModality(Qt::NonModal);
    QObject::connect(dialog, &QFileDialog::accepted, dialog,
                     [dialog, chosen = std::move(chosen)] { chosen(dialog->selectedFiles()); });
    dialog->show();
}

} // namespace corvane::platform
