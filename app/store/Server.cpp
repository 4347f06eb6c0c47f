/*
 * Turns the server list into compact JSON bytes and back. Reading is lenient: a bad entry costs
 * only itself, while bytes that are not a JSON array give an empty list; both set `damaged`.
 */
#include "store/Server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {

QByteArray encodeServers(const QList<Server> &servers)
{
    QJsonArray array;
    for (const Server &server : servers) {
        array.append(QJsonObject{
            {QStringLiteral("id"), server.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("name"), server.name},
            {QStringLiteral("url"), server.url},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

ServerList decodeServers(const QByteArray &data)
{
    ServerList list;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        list.damaged = true;
        return list;
    }
    for (const QJsonValue &entry : document.array()) {
        // An entry that is not an object becomes an empty one here, so the check below skips it
        // for its missing id.
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue url = object.value(QStringLiteral("url"));
        const QUuid uuid = QUuid::fromString(id.toString());
        // Malformed id text parses to a null UUID, so "abc" is dropped; an empty name or url
        // passes.
        if (!id.isString() || uuid.isNull() || !name.isString() || !url.isString()) {
            list.damaged = true;
            continue;
        }
        list.servers.append(Server{uuid, name.toString(), url.toString()});
    }
    return list;
}

} // namespace corvane
