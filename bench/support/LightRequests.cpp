/*
 * Writes HTTP requests by hand onto one socket, which the first send connects and a send after a
 * disconnect connects again; nothing here waits for the bytes to leave or matches an answer to its
 * request.
 */
#include "LightRequests.h"

namespace corvane::runner::bench {

LightRequests::LightRequests(quint16 port, QByteArray token) : m_port(port), m_token(std::move(token))
{
    // Drained as they arrive, so answers don't pile up in the socket's buffer.
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { m_socket.readAll(); });
}

void LightRequests::send(const QByteArray &method, const QByteArray &path, const QByteArray &body)
{
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    // Written once the connection is up, when it is not yet.
    m_socket.write(method + " /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_token
                   + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                   + "\r\n\r\n" + body);
}

} // namespace corvane::runner::bench
