#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

namespace corvane {

// A saved remote runner. Its key lives in the secret store under its id.
struct Server {
    QUuid id;
    QString name;
    QString url; // as the user typed it; parsed only when connecting

    bool operator==(const Server &) const = default;
};

// The saved list as read back: the servers that decoded and whether anything
// stored could not be read (so the loss is said, not silent).
struct ServerList {
    QList<Server> servers;
    bool damaged = false;
};

// The stored form: a JSON array of {"id", "name", "url"}, the id as upper-case UUID text.
QByteArray encodeServers(const QList<Server> &servers);
// An entry that lacks a key or has the wrong type is skipped; the others are kept.
ServerList decodeServers(const QByteArray &data);

} // namespace corvane
