#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QSslCertificate>
#include <QSslServer>
#include <QTemporaryDir>
#include <QUrl>

namespace corvane::test {

// A local https server for the update tests: a certificate authority and a certificate for
// 127.0.0.1 made at start, and fixed bodies served by path. Nothing leaves this computer.
class TlsServer {
public:
    TlsServer();

    QUrl url(const QString &path) const;
    // The authority that signed the server's certificate, to be trusted by the client.
    QSslCertificate authority() const { return m_authority; }
    void serve(const QString &path, QByteArray body) { m_bodies.insert(path, std::move(body)); }
    // The path answers 404 from now on.
    void forget(const QString &path) { m_bodies.remove(path); }
    // The path is never answered, as by a server that hangs.
    void stall(const QString &path) { m_stalled.insert(path); }

private:
    void answer(QSslSocket *socket);

    QTemporaryDir m_dir;
    QSslCertificate m_authority;
    QSslServer m_server;
    QHash<QString, QByteArray> m_bodies;
    QSet<QString> m_stalled;
};

} // namespace corvane::test
