/*
 * Compares the running version with the stored "seenVersion" and holds its notes until they are
 * acknowledged. note() either fills m_installed and leaves the setting alone, or stores the
 * running version at once. Notes that are never acknowledged therefore come back at the next
 * launch.
 */
#include "updates/LaunchNote.h"

#include "platform/Defaults.h"
#include "updates/Version.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {

namespace {

const QString seenKey = QStringLiteral("seenVersion");

} // namespace

QStringList Novedades::notes(const QString &version, const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // One malformed entry makes the whole file unreadable: better no notes than wrong ones.
    QStringList found;
    bool matched = false;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject entry = value.toObject();
        if (!entry.value(u"version").isString() || !entry.value(u"notes").isArray())
            return {};
        QStringList lines;
        for (const QJsonValue &line : entry.value(u"notes").toArray()) {
            if (!line.isString())
                return {};
            lines.append(line.toString());
        }
        // The first entry for a version wins. The loop still runs to the end after a match,
        // because a malformed entry further down must discard the result too.
        if (!matched && entry.value(u"version").toString() == version) {
            found = lines;
            matched = true;
        }
    }
    return found;
}

QStringList Novedades::notes(const QString &version)
{
    QFile file(QStringLiteral(":/corvane/Novedades.json"));
    return file.open(QIODevice::ReadOnly) ? notes(version, file.readAll()) : QStringList();
}

LaunchNote::LaunchNote(QString running, QObject *parent) : QObject(parent), m_running(std::move(running))
{
}

bool LaunchNote::note(const QStringList &notes)
{
    platform::Defaults &defaults = platform::Defaults::shared();
    const QString seen = defaults.string(seenKey);
    const bool fresh = seen.isEmpty() || isNewer(m_running, seen);
    if (fresh && !notes.isEmpty()) {
        m_installed = Release{m_running, notes, false};
        emit changed();
    } else {
        // A downgrade lands here too: with 1.3 seen and 1.2 running, 1.2 is stored, so a later
        // return to 1.3 counts as fresh again.
        defaults.setString(seenKey, m_running);
    }
    return fresh;
}

void LaunchNote::acknowledge()
{
    platform::Defaults::shared().setString(seenKey, m_running);
    // Without waiting notes nothing visible changes, so changed() stays silent.
    if (!m_installed)
        return;
    m_installed.reset();
    emit changed();
}

} // namespace corvane
