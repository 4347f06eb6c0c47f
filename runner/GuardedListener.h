#pragma once

#include <QList>
#include <QTcpServer>

#include <chrono>

namespace corvane::runner {

class Probation;

// What the runner allows connections that have not shown the key.
struct ConnectionLimits {
    // Each of their requests must have come whole within this, or they are closed.
    std::chrono::milliseconds requestDeadline{5000};
    // At most this many are held (and at most a quarter of the descriptors the runner may
    // open); a new one closes the oldest.
    int untrusted = 256;
};

// The server's listening socket, which guards the runner against what a client can do
// before it has shown the key.
//
// Qt's HTTP layer keeps a whole request in memory (twice, while it parses) before the
// server sees it, so this watches what each connection sends and answers 413 as soon as a
// body is known to pass its limit: from its Content-Length, or from the bytes that have
// come. The connection then stops being read and is closed once the client has had the
// answer.
//
// A connection is on probation until a request of its carries the key (or a page's
// session): it must send each request whole within the deadline, and only so many such
// connections are held, the oldest closed for a new one. So idle or slow connections can
// neither hold every descriptor nor keep a key holder out, and nothing closes a key
// holder's connection. Should descriptors run out all the same, every connection on
// probation is closed and accepting resumes a moment later.
class GuardedListener : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedListener(ConnectionLimits limits, QObject *parent = nullptr);
    ~GuardedListener() override;

    // The server took the request the connection was sending: what comes next is a new one.
    static void requestTaken(QTcpSocket *socket);
    // A request of the connection carried the key: it is no longer on probation.
    static void trust(QTcpSocket *socket);
    // The connection becomes a WebSocket (with the key), whose messages are no request bodies.
    static void release(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class Probation;

    void closeOldest(qsizetype count);
    void acceptFailed();

    ConnectionLimits m_limits;
    qsizetype m_untrustedCap;
    QList<Probation *> m_onProbation; // oldest first
};

} // namespace corvane::runner
