#pragma once

#include <QString>

namespace corvane {

// The user's own install that updates can replace: each version in its own folder
// `<root>/versions/<version>/`, and the link `<root>/current` naming the one in use.
// The desktop entry starts `<root>/current/corvane`, so switching the link switches
// what the next start runs.
class Installation {
public:
    // `root` is normally ~/.local/share/corvane.
    explicit Installation(QString root);
    static Installation forUser();

    QString root() const { return m_root; }
    QString versionFolder(const QString &version) const;
    QString currentFolder() const;
    // The program that the next start runs.
    QString currentProgram() const;

    // Points `current` at an unpacked version in one step (a new link renamed over the
    // old one), so that a start at any moment finds either the old or the new version.
    bool switchTo(const QString &version) const;

    // Whether the program at `program` runs from this install and can replace itself:
    // false for a system package or a build tree, which updates must leave alone.
    bool canUpdate(const QString &program) const;

    // Copies the program's folder (the programs, the desktop entry and the icon) in as
    // `version`, switches to it and writes the desktop entry into `applications`.
    bool install(const QString &fromFolder, const QString &version, const QString &applications) const;

private:
    QString m_root;
};

} // namespace corvane
