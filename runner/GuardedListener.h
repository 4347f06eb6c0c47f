#pragma once

#include <QList>
#include <QTcpServer>
#include <QTimer>

#include <chrono>

#include <sys/socket.h>

class QSocketNotifier;

namespace corvane::runner {

class Probation;

// What the runner allows connections that have not shown the key.
struct ConnectionLimits {
    // Each of their requests must have come whole within this, or they are closed.
    std::chrono::milliseconds requestDeadline{5000};
    // At most this many are held of those that sent nothing yet, which cost next to nothing,
    // and of those that sent something, which Qt's HTTP layer keeps (each kind also at most a
    // quarter of the descriptors the runner may open); a new one closes the oldest of its kind.
    int silent = 4096;
    int speaking = 256;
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
// holder's connection. One that has sent nothing yet is held as a bare descriptor until it
// does, so that idle connections cost next to nothing to hold, take and close. Should
// descriptors run out all the same, every connection on probation is closed and accepting
// resumes a moment later.
class GuardedListener : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedListener(ConnectionLimits limits, QObject *parent = nullptr);
    ~GuardedListener() override;

    // Connections the system queues for accepting. A flood of connections must not fill the
    // queue, or a key holder's connection waits for the system's retry, a second later.
    static constexpr int backlog = SOMAXCONN;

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

    // A connection that has sent nothing yet, watched as a bare descriptor.
    struct Silent {
        QSocketNotifier *watch;
        std::chrono::steady_clock::time_point since;
    };

    // Hands the connection to Qt's HTTP layer, on probation, its first request due within
    // `deadline`; false when it cannot be.
    bool admit(qintptr descriptor, std::chrono::milliseconds deadline);
    void watchSilent(qintptr descriptor);
    void silentSpoke(QSocketNotifier *watch);
    void closeSilent(qsizetype count);
    void closeSilentPastDeadline();
    void closeSpeaking(qsizetype count);
    void acceptFailed();

    ConnectionLimits m_limits;
    qsizetype m_silentCap;
    qsizetype m_speakingCap;
    QList<Silent> m_silent; // oldest first
    QList<Probation *> m_onProbation; // oldest first
    QTimer m_sweep; // closes silent connections past the deadline
};

} // namespace corvane::runner
