#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane::test {

// One member of a release archive as a test writes it, hostile ones included.
struct ArchiveMember {
    QString path;
    QByteArray data;
    int mode = 0755;
    QString linkTo = {}; // a symbolic link when set
    QString hardLinkTo = {}; // a hard link that still carries `data` when set
};

// Writes a .tar.gz holding exactly `members`, with no cleaning of their paths, owned by the
// user running the test (whose set-id bits an unpacker would otherwise keep).
QByteArray makeArchive(const QList<ArchiveMember> &members);

// A stand-in for a build's program: it answers `--version` as `version`, then runs `otherwise`.
QByteArray buildAnswering(const QString &version, const QByteArray &otherwise = {});

// The smallest release that installs: a program and its desktop entry.
QByteArray releaseArchive(const QString &version);

} // namespace corvane::test
