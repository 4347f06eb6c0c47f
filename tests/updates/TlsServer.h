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
    // Listens on 127.0.0.1 at `port`, any free one when 0.
    explicit TlsServer(quint16 port = 0);

    QUrl url(const QString &path) const;
    // The authority that signed the server's certificate, to be trusted by the client.
    QSslCertificate authority() const { return m_authority; }
    // The path answers `body` from now on, even one that stalled or flooded before.
    void serve(const QString &path, QByteArray body)
    {
        m_stalled.remove(path);
        m_flooded.remove(path);
        m_bodies.insert(path, std::move(body));
    }
    // The path answers 404 from now on.
    void forget(const QString &path) { m_bodies.remove(path); }
    // The path is never answered, as by a server that hangs.
    void stall(const QString &path) { m_stalled.insert(path); }
    // The path answers with a body that never ends, as long as the client reads.
    void flood(const QString &path) { m_flooded.insert(path); }
    // How many requests the path had.
    int hits(const QString &path) const { return m_hits.value(path); }

private:
    void answer(QSslSocket *socket);

    QTemporaryDir m_dir;
    QSslCertificate m_authority;
    QSslServer m_server;
    QHash<QString, QByteArray> m_bodies;
    QSet<QString> m_stalled;
    QSet<QString> m_flooded;
    QHash<QString, int> m_hits;
};

} // namespace corvane::test
