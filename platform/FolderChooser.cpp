#include "platform/FolderChooser.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>

namespace corvane::platform {

void FileDialogChooser::chooseFolders(const QString &prompt, const QString &message,
                                      std::function<void(QStringList)> chosen)
{
    auto *dialog = new QFileDialog(nullptr, message, QDir::homePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // The platform's own dialogs pick one folder only; ours lets the lists select several.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLabelText(QFileDialog::Accept, prompt);
    for (auto *view : dialog->findChildren<QAbstractItemView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog->setWindowModality(Qt::NonModal);
    QObject::connect(dialog, &QFileDialog::accepted, dialog,
                     [dialog, chosen = std::move(chosen)] { chosen(dialog->selectedFiles()); });
    dialog->show();
}

} // namespace corvane::platform
