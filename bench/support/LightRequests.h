#pragma once

#include <QByteArray>
#include <QTcpSocket>

namespace corvane::runner::bench {

// Authorised requests to a runner on 127.0.0.1, written on one connection kept open and never
// waited for, their answers read and dropped: a tool that measures its own processor time while
// it drives a runner spends next to nothing on them.
class LightRequests {
public:
    LightRequests(quint16 port, QByteArray token);

    // `method` on `path` (with no leading slash) with the JSON `body`.
    void send(const QByteArray &method, const QByteArray &path, const QByteArray &body);

private:
    QTcpSocket m_socket;
    quint16 m_port;
    QByteArray m_token;
};

} // namespace corvane::runner::bench
