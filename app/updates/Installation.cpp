#include "updates/Installation.h"

#include "platform/DiskSync.h"
#include "ui/TrayMark.h"
#include "updates/UpdatesLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cstdio>

namespace corvane {

Installation::Installation(QString root) : m_root(std::move(root)), m_sync(platform::syncToDisk)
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

QString Installation::provenFolder() const
{
    return m_root + QStringLiteral("/proven");
}

QString Installation::launcherProgram() const
{
    const QString proven = provenFolder() + QStringLiteral("/corvane");
    return QFileInfo(proven).isExecutable() ? proven : currentProgram();
}

QString Installation::versionAt(const QString &path) const
{
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    const QString versions = QFileInfo(m_root + QStringLiteral("/versions")).canonicalFilePath();
    if (versions.isEmpty() || target.filePath().isEmpty())
        return {};
    // A program names the folder it lies in; a link names the folder itself.
    const QFileInfo folder = target.isDir() ? target : QFileInfo(target.absolutePath());
    return folder.absolutePath() == versions ? folder.fileName() : QString();
}

bool Installation::pointLink(const QString &link, const QString &version) const
{
    if (!QFileInfo(versionFolder(version) + QStringLiteral("/corvane")).isExecutable())
        return false;
    const QString temporary = m_root + QStringLiteral("/.link-") + QUuid::createUuid().toString(QUuid::Id128);
    // A relative link keeps working when the home folder moves.
    if (!QFile::link(QStringLiteral("versions/") + version, temporary))
        return false;
    // rename(2) replaces the old link atomically; QFile::rename would refuse an existing target.
    // The new link is on disk before it replaces the old one, and the replacement after.
    if (!m_sync(m_root)
        || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(link).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return m_sync(m_root);
}

bool Installation::switchTo(const QString &version) const
{
    return pointLink(currentFolder(), version);
}

bool Installation::prove(const QString &version) const
{
    return pointLink(provenFolder(), version);
}

bool Installation::syncTree(const QString &folder) const
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (!m_sync(entries.next()))
            return false;
    }
    return m_sync(folder);
}

bool Installation::place(const QString &unpacked, const QString &version) const
{
    const QString folder = versionFolder(version);
    const QString versions = m_root + QStringLiteral("/versions");
    if (!syncTree(unpacked))
        return false;
    QDir(folder).removeRecursively();
    return QDir().rename(unpacked, folder) && m_sync(versions) && switchTo(version);
}

void Installation::removeLeftovers(const QString &running) const
{
    const auto removed = [](const QString &path) {
        qCInfo(updatesLog).noquote() << "removed" << path << "- nothing uses it";
    };
    const QDir root(m_root);
    for (const QString &name : root.entryList({QStringLiteral(".link-*"), QStringLiteral(".download-*")},
                                              QDir::AllEntries | QDir::System | QDir::Hidden)) {
        if (QFile::remove(root.filePath(name)))
            removed(root.filePath(name));
    }
    const QString current = versionAt(currentFolder());
    if (current.isEmpty())
        return;
    const QStringList starting{current, versionAt(provenFolder()), versionAt(running)};
    // A link to a folder elsewhere is not ours to empty.
    const QDir versions(m_root + QStringLiteral("/versions"));
    for (const QString &name :
         versions.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (!starting.contains(name) && QDir(versions.filePath(name)).removeRecursively())
            removed(versions.filePath(name));
    }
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
    // The program carries its icon, for a folder that has none beside it (a build folder).
    const QString icon = target + QStringLiteral("/corvane.svg");
    if (!QFileInfo::exists(icon)
        && (!QFile::copy(QStringLiteral(":/corvane/corvane.svg"), icon)
            || !QFile::setPermissions(icon,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther)))
        return false;
    // Installed by hand, the version is trusted to start.
    if (!syncTree(target) || !switchTo(version) || !prove(version))
        return false;
    // The entry the program carries names it by the words "Exec=corvane"; the installed entry
    // names the proven version's program, which starts whatever is current.
    QFile entry(QStringLiteral(":/corvane/corvane.desktop"));
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = entry.readAll();
    text.replace("Exec=corvane", "Exec=" + desktopExecArgument(launcherProgram()));
    // An icon is a plain string value: only its backslashes need escaping.
    text.replace("Icon=corvane",
                 "Icon=" + QFile::encodeName(provenFolder() + QStringLiteral("/corvane.svg")).replace('\\', "\\\\"));
    QDir().mkpath(applications);
    QFile installed(applications + QStringLiteral("/corvane.desktop"));
    return installed.open(QIODevice::WriteOnly | QIODevice::Truncate) && installed.write(text) == text.size()
        && installTrayMarks(applications);
}

bool installTrayMarks(const QString &applications)
{
    // In the icon theme of the same data folder, where panels look the tray's name up.
    const QString folder = QDir(applications).absoluteFilePath(QStringLiteral("../icons/hicolor/symbolic/apps"));
    if (!QDir().mkpath(folder))
        return false;
    for (const bool awake : {false, true}) {
        QFile icon(folder + u'/' + TrayMark::iconName(awake) + QStringLiteral(".svg"));
        const QByteArray svg = TrayMark::symbolicSvg(awake);
        if (!icon.open(QIODevice::WriteOnly | QIODevice::Truncate) || icon.write(svg) != svg.size())
            return false;
    }
    return true;
}

LaunchRecord Installation::record() const
{
    return LaunchRecord::read(m_root + QStringLiteral("/launch.json"));
}

bool Installation::keep(const LaunchRecord &record) const
{
    return record.write(m_root + QStringLiteral("/launch.json"));
}

QByteArray desktopExecArgument(const QString &path)
{
    // The Exec key's quoting: inside double quotes, '"', '`', '$' and '\' take a backslash; '%'
    // would start a field code and is doubled.
    QByteArray quoted = "\"";
    for (const char c : QFile::encodeName(path)) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The key's value is a string first: its own escapes apply before the quoting is undone.
    QByteArray escaped;
    for (const char c : std::as_const(quoted)) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace corvane
