#pragma once

#include "updates/LaunchRecord.h"

#include <QString>

#include <functional>

namespace corvane {

// The user's own install that updates can replace: each version in its own folder
// `<root>/versions/<version>/`, the link `<root>/current` naming the one to start, and the
// link `<root>/proven` naming the last one that reached its window. The desktop entry starts
// the proven version, which starts the current one unless it failed to (the launcher), so a
// new version that cannot start never strands the user.
class Installation {
public:
    // Flushes one file or folder to disk; tests watch the order of flushes and renames.
    using Sync = std::function<bool(const QString &path)>;

    // `root` is normally ~/.local/share/corvane.
    explicit Installation(QString root);
    static Installation forUser();

    QString root() const { return m_root; }
    QString versionFolder(const QString &version) const;
    QString currentFolder() const;
    // The program that the next start runs.
    QString currentProgram() const;
    QString provenFolder() const;
    // What the desktop entry and a restart start: the proven version's program, or the current
    // one's in an install made before versions were proven.
    QString launcherProgram() const;
    // The version a link or a program's folder names; empty when it names none of `versions/`.
    QString versionAt(const QString &path) const;

    // Points `current` at an unpacked version in one step (a new link renamed over the
    // old one), so that a start at any moment finds either the old or the new version.
    bool switchTo(const QString &version) const;
    // Points `proven` at a version, the same way.
    bool prove(const QString &version) const;

    // Moves an unpacked and checked folder into place as `version`, replacing a folder of that
    // version, and switches `current` to it. Everything is flushed to disk before the rename that
    // publishes it and after, so that a crash or power cut leaves either the old or the new
    // version whole. False when anything fails; `unpacked` is then the caller's to remove.
    bool place(const QString &unpacked, const QString &version) const;

    // Removes what updates cut short left: downloads, unpacked builds, links never renamed into
    // place, and every version that neither link names nor holds the program at `running`, which
    // nothing starts again. Only while `current` names a version: a broken install is left as it is.
    void removeLeftovers(const QString &running) const;

    // Whether the program at `program` runs from this install and can replace itself:
    // false for a system package or a build tree, which updates must leave alone.
    bool canUpdate(const QString &program) const;

    // Copies the program's folder (the programs, and the icon when there is one) in as
    // `version`, makes it current and proven and writes the desktop entry, made from the one
    // this program carries, into `applications`, and the tray's symbolic marks beside it
    // (installTrayMarks).
    bool install(const QString &fromFolder, const QString &version, const QString &applications) const;

    LaunchRecord record() const;
    bool keep(const LaunchRecord &record) const;

    void setSync(Sync sync) { m_sync = std::move(sync); }

private:
    bool pointLink(const QString &link, const QString &version) const;
    bool syncTree(const QString &folder) const;

    QString m_root;
    Sync m_sync;
};

// The path as one argument of a desktop entry's Exec key: quoted, with the characters the
// quoting and the key's string escapes reserve escaped.
QByteArray desktopExecArgument(const QString &path);

// Writes the tray's symbolic marks (TrayMark) into the icon theme of the data folder that holds
// `applications`, as hicolor/symbolic/apps under its "icons": panels find them there by name.
bool installTrayMarks(const QString &applications);

} // namespace corvane
