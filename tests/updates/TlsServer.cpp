/*
 * Runs a small https server inside the test's own process. The constructor has the openssl program
 * make an authority and a server certificate in a temporary folder, then listens; each request is
 * collected until its head is complete and answered by path. Everything happens in the thread's
 * event loop, so a test must keep that loop running while its client waits.
 */
#include "TlsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <stdexcept>

namespace corvane::test {

namespace {

void openssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    // A program that can't be started also makes waitForFinished return false, so a missing
    // openssl throws here too.
    if (!process.waitForFinished(30'000) || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAllStandardError().toStdString());
}

QByteArray read(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TlsServer::TlsServer(quint16 port)
{
    const QString folder = m_dir.path();
    const QString subject = QStringLiteral("subjectAltName=IP:127.0.0.1");
    openssl(folder,
            {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"ec"_qs, u"-pkeyopt"_qs, u"ec_paramgen_curve:P-256"_qs,
             u"-nodes"_qs, u"-keyout"_qs, u"ca.key"_qs, u"-out"_qs, u"ca.pem"_qs, u"-days"_qs, u"2"_qs, u"-subj"_qs,
             u"/CN=Corvane test authority"_qs});
    openssl(folder,
            {u"req"_qs, u"-newkey"_qs, u"ec"_qs, u"-pkeyopt"_qs, u"ec_paramgen_curve:P-256"_qs, u"-nodes"_qs,
             u"-keyout"_qs, u"server.key"_qs, u"-out"_qs, u"server.csr"_qs, u"-subj"_qs, u"/CN=127.0.0.1"_qs,
             u"-addext"_qs, subject});
    // Signing drops the request's extensions unless told to copy them; without the address in the
    // certificate, a client that checks the host would refuse it.
    openssl(folder,
            {u"x509"_qs, u"-req"_qs, u"-in"_qs, u"server.csr"_qs, u"-CA"_qs, u"ca.pem"_qs, u"-CAkey"_qs, u"ca.key"_qs,
             u"-CAcreateserial"_qs, u"-out"_qs, u"server.pem"_qs, u"-days"_qs, u"2"_qs, u"-copy_extensions"_qs,
             u"copy"_qs});
    m_authority = QSslCertificate(read(m_dir.filePath(u"ca.pem"_qs)));

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(read(m_dir.filePath(u"server.pem"_qs))));
    tls.setPrivateKey(QSslKey(read(m_dir.filePath(u"server.key"_qs)), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
    m_server.setSslConfiguration(tls);
    QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, [this] {
        // One signal can stand for several waiting connections, so all of them are taken.
        while (m_server.hasPendingConnections()) {
            auto *socket = static_cast<QSslSocket *>(m_server.nextPendingConnection());
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { answer(socket); });
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    if (!m_server.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("no port for the test server");
}

QUrl TlsServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void TlsServer::answer(QSslSocket *socket)
{
    // A request may arrive in pieces, so what came so far is kept on the socket until the blank
    // line that ends the head.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n"))
        return;
    // "GET /feed HTTP/1.1" splits at its spaces into three parts, of which the second is the path.
    const QString path = QString::fromLatin1(head.split(' ').value(1));
    socket->setProperty("head", QByteArray());
    // Counted before the kind of answer is chosen, so stalled, flooded and unknown paths count as
    // well. Stalling wins over flooding, and flooding over a served body.
    ++m_hits[path];
    if (m_stalled.contains(path))
        return;
    if (m_flooded.contains(path)) {
        // A gigabyte promised, written a block at a time as the client takes it.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
        const auto more = [socket] {
            // Adds a block only while less than 1 MiB waits to be sent, so a slow client doesn't
            // make the queue grow without end.
            if (socket->bytesToWrite() < (1 << 20))
                socket->write(QByteArray(64 * 1024, 'x'));
        };
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
        more();
        return;
    }
    const auto found = m_bodies.constFind(path);
    const QByteArray status = found == m_bodies.cend() ? "404 Not Found" : "200 OK";
    // The lookup decides the status, not the body's length, so a path served with an empty body
    // still answers 200.
    const QByteArray body = found == m_bodies.cend() ? QByteArray() : *found;
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nConnection: close\r\n\r\n" + body);
    // The socket closes only after the pending answer has been written.
    socket->disconnectFromHost();
}

} // namespace corvane::test
