#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// What a conversation page may do with the agent's files, and the desktop that does it.
class PageFiles {
public:
    enum class Opening { refuse, open, reveal };

    // How a page's request to open `path` is met: only files inside one of `roots` (the
    // agent's folder, its project's folder) are touched, and nothing is ever run: programs,
    // scripts and launchers are shown in the file manager instead of opened. A root as wide as
    // the disk or the home folder counts for nothing.
    static Opening opening(const QString &path, const QStringList &roots);
    static bool runnable(const QString &path);

    virtual ~PageFiles() = default;

    // Asks where to save a file the page hands over, and calls `chosen` with the path once the
    // user picks one (never when they cancel). It returns at once: the card may go while the
    // user picks, and nothing of it must wait for the answer.
    virtual void chooseSavePath(QWidget *window, const QString &suggestedName,
                                std::function<void(const QString &)> chosen) = 0;
    // Files (or a folder) for the page's file field; empty when the user cancels.
    virtual QStringList chooseFiles(QWidget *window, bool folder, bool several) = 0;
    // Opens with the default application.
    virtual void open(const QString &path) = 0;
    // Shows and selects the file in the file manager.
    virtual void reveal(const QString &path) = 0;
    // Opens in the code editor; false when none is installed.
    virtual bool openInEditor(const QString &path) = 0;
};

// The real desktop: file dialogs, the default applications, the file manager over D-Bus.
class DesktopPageFiles : public PageFiles {
public:
    void chooseSavePath(QWidget *window, const QString &suggestedName,
                        std::function<void(const QString &)> chosen) override;
    QStringList chooseFiles(QWidget *window, bool folder, bool several) override;
    void open(const QString &path) override;
    void reveal(const QString &path) override;
    bool openInEditor(const QString &path) override;
};

} // namespace corvane
