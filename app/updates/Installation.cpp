#include "updates/Installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cstdio>

namespace corvane {

Installation::Installation(QString root) : m_root(std::move(root))
{
}

Installation Installation::forUser()
{
    return Installation(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                        + QStringLiteral("/corvane"));
}

QString Installation::versionFolder(const QString &version) const
{
    return m_root + QStringLiteral("/versions/") + version;
}

QString Installation::currentFolder() const
{
    return m_root + QStringLiteral("/current");
}

QString Installation::currentProgram() const
{
    return currentFolder() + QStringLiteral("/corvane");
}

bool Installation::switchTo(const QString &version) const
{
    const QString target = versionFolder(version);
    if (!QFileInfo(target + QStringLiteral("/corvane")).isExecutable())
        return false;
    const QString temporary = m_root + QStringLiteral("/.current-") + QUuid::createUuid().toString(QUuid::Id128);
    // A relative link keeps working when the home folder moves.
    if (!QFile::link(QStringLiteral("versions/") + version, temporary))
        return false;
    // rename(2) replaces the old link atomically; QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(currentFolder()).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool Installation::canUpdate(const QString &program) const
{
    const QString versions = QFileInfo(m_root + QStringLiteral("/versions")).canonicalFilePath();
    const QFileInfo running(QFileInfo(program).canonicalFilePath());
    return !versions.isEmpty() && running.absolutePath().startsWith(versions + u'/') && QFileInfo(m_root).isWritable()
        && QFileInfo(versions).isWritable();
}

bool Installation::install(const QString &fromFolder, const QString &version, const QString &applications) const
{
    const QDir from(fromFolder);
    const QString target = versionFolder(version);
    if (!QDir().mkpath(target))
        return false;
    // Run from the installed copy itself, the files are in place already: replacing each
    // one by itself would remove it first.
    const bool inPlace = from.canonicalPath() == QDir(target).canonicalPath();
    for (const QFileInfo &file : inPlace ? QFileInfoList() : from.entryInfoList(QDir::Files)) {
        const QString copy = target + u'/' + file.fileName();
        QFile::remove(copy);
        if (!QFile::copy(file.absoluteFilePath(), copy))
            return false;
    }
    if (!switchTo(version))
        return false;
    // The entry in the folder names the program by the words "Exec=corvane"; the installed
    // entry names the `current` link so that it follows every update.
    QFile entry(from.filePath(QStringLiteral("corvane.desktop")));
    if (!entry.open(QIODevice::ReadOnly))
        return true; // a bare build has no entry; the install itself worked
    QByteArray text = entry.readAll();
    text.replace("Exec=corvane", "Exec=" + QFile::encodeName(currentProgram()));
    text.replace("Icon=corvane", "Icon=" + QFile::encodeName(currentFolder() + QStringLiteral("/corvane.svg")));
    QDir().mkpath(applications);
    QFile installed(applications + QStringLiteral("/corvane.desktop"));
    return installed.open(QIODevice::WriteOnly | QIODevice::Truncate) && installed.write(text) == text.size();
}

} // namespace corvane
