#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::platform {

// Lets the user pick folders to add as projects.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;

    // Shows a window-less, non-modal chooser of directories (several at once)
    // and returns at once; `chosen` runs with the folders, in the chooser's
    // order, only when the user confirms.
    virtual void chooseFolders(const QString &prompt, const QString &message,
                               std::function<void(QStringList)> chosen) = 0;
};

// The desktop's own chooser through the desktop portal where Qt's portal theme is in use;
// elsewhere Qt's dialog, whose lists allow extended selection.
class FileDialogChooser final : public FolderChooser {
public:
    // Whether Qt shows the desktop's chooser, through the portal, rather than its own dialog.
    static bool usesDesktopChooser();
    void chooseFolders(const QString &prompt, const QString &message, std::function<void(QStringList)> chosen) override;
};

} // namespace corvane::platform
