/*
 * Maps the launch record to one JSON object and back. A key that is absent or of the wrong type
 * reads as an empty string, 0 or an empty list, so a partly usable file still yields a usable
 * record.
 */
#include "updates/LaunchRecord.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace corvane {

LaunchRecord LaunchRecord::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 64 KiB; JSON cut off there no longer parses and gives an empty record.
    const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    LaunchRecord record;
    record.trying = object.value(u"trying").toString();
    record.tries = object.value(u"tries").toInt();
    for (const QJsonValue version : object.value(u"refused").toArray())
        record.refused.append(version.toString());
    record.wentBackFrom = object.value(u"wentBackFrom").toString();
    record.wentBackTo = object.value(u"wentBackTo").toString();
    return record;
}

bool LaunchRecord::write(const QString &path) const
{
    const QJsonObject object{
        {QStringLiteral("trying"), trying},
        {QStringLiteral("tries"), tries},
        {QStringLiteral("refused"), QJsonArray::fromStringList(refused)},
        {QStringLiteral("wentBackFrom"), wentBackFrom},
        {QStringLiteral("wentBackTo"), wentBackTo},
    };
    // QSaveFile writes a temporary file, flushes it to disk and renames it over the old one.
    QSaveFile file(path);
    // When opening or writing fails, commit() is not reached and the previous file stays as it
    // was.
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson()) >= 0 && file.commit();
}

void LaunchRecord::refuse(const QString &version)
{
    if (!refused.contains(version))
        refused.append(version);
}

} // namespace corvane
