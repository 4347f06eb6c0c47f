#include "runner/GuardedListener.h"

#include "runner/DescriptorLimit.h"
#include "runner/Reply.h"
#include "runner/RequestLimits.h"
#include "runner/RunnerLog.h"

#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace corvane::runner {

namespace {

// Longer heads are refused by Qt's parser on its own.
constexpr qsizetype maxHeadBytes = 96 * 1024;
// A refused client that still sends has its bytes discarded until it falls quiet this long,
// or for this long at most, so a slow sender still reads the answer and none holds on forever.
constexpr int quietMs = 2000;
constexpr int lingerMs = 30000;
// After accepting failed (no descriptor left), the pause before trying again: a descriptor
// may free only slowly, and trying at once would spin.
constexpr std::chrono::milliseconds acceptPause{100};

// Follows one connection's requests as their bytes arrive. It is connected to
// readyRead before Qt's HTTP layer, so it sees each chunk before that layer does.
class BodyWatch : public QObject {
    Q_OBJECT
public:
    explicit BodyWatch(QTcpSocket *socket) : QObject(socket), m_socket(socket)
    {
        connect(socket, &QTcpSocket::readyRead, this, &BodyWatch::arrived);
    }

    void restart()
    {
        m_head.clear();
        m_request.reset();
        m_bodyBytes = 0;
    }

private:
    void arrived()
    {
        // Bytes that Qt's layer has not read yet: those of this chunk.
        const qint64 fresh = m_socket->bytesAvailable();
        if (!m_request) {
            const qsizetype room = maxHeadBytes - m_head.size();
            const QByteArray seen = m_socket->peek(std::min<qint64>(fresh, room));
            // Read the head only once an empty line may have come, so a head sent a
            // byte at a time is not read again for every byte.
            const qsizetype from = std::max<qsizetype>(0, m_head.size() - 2);
            m_head += seen;
            const bool mayEnd = m_head.indexOf("\n\n", from) >= 0 || m_head.indexOf("\n\r\n", from) >= 0;
            if (mayEnd)
                m_request = RequestHead::read(m_head);
            if (!m_request) {
                if (m_head.size() >= maxHeadBytes)
                    deleteLater();
                return;
            }
            m_limit = bodyLimit(m_request->method, pathSegments(QUrl::fromEncoded(m_request->target)));
            m_bodyBytes = m_head.size() - m_request->size + (fresh - seen.size());
        } else {
            m_bodyBytes += fresh;
        }
        if (m_request->contentLength > m_limit.bytes || m_bodyBytes > m_limit.bytes)
            refuse();
    }

    void refuse()
    {
        QTcpSocket *socket = m_socket;
        // Qt's layer reads no more of this connection, and drops what it holds.
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        if (socket->isTransactionStarted())
            socket->commitTransaction();
        socket->skip(socket->bytesAvailable());

        const Reply reply = Reply::error(413, m_limit.message);
        QByteArray answer = "HTTP/1.1 413 Payload Too Large\r\nContent-Type: " + reply.contentType
            + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
            + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(answer);

        // Closing with unread input would reset the connection and could lose the
        // answer; so end the sending side once it is out and discard what still
        // comes until the client closes or falls quiet.
        auto *quiet = new QTimer(socket);
        quiet->setSingleShot(true);
        connect(quiet, &QTimer::timeout, socket, &QTcpSocket::abort);
        connect(socket, &QTcpSocket::readyRead, socket, [socket, quiet] {
            socket->skip(socket->bytesAvailable());
            quiet->start(quietMs);
        });
        quiet->start(quietMs);
        const auto endSending = [socket] {
            if (socket->bytesToWrite() == 0 && socket->socketDescriptor() >= 0)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, endSending);
        QTimer::singleShot(lingerMs, socket, &QTcpSocket::abort);
        deleteLater();
    }

    QTcpSocket *m_socket;
    QByteArray m_head;
    std::optional<RequestHead> m_request;
    BodyLimit m_limit{0, {}};
    qint64 m_bodyBytes = 0;
};

BodyWatch *watchOf(QTcpSocket *socket)
{
    return socket->findChild<BodyWatch *>(QString(), Qt::FindDirectChildrenOnly);
}

// What a connection has sent that nobody read yet; 0 too when it hung up.
int bytesWaiting(qintptr descriptor)
{
    int waiting = 0;
    return ::ioctl(int(descriptor), FIONREAD, &waiting) == 0 ? waiting : 0;
}

} // namespace

// A connection that has not shown the key: the listener counts it, and it is closed when a
// request of its has not come whole by the deadline.
class Probation : public QObject {
    Q_OBJECT
public:
    // The first request must have come whole within `first`.
    Probation(QTcpSocket *socket, GuardedListener *listener, std::chrono::milliseconds first)
        : QObject(socket), m_socket(socket), m_listener(listener)
    {
        m_deadline.setSingleShot(true);
        m_deadline.setInterval(listener->m_limits.requestDeadline);
        connect(&m_deadline, &QTimer::timeout, this, &Probation::close);
        m_deadline.start(first);
        listener->m_onProbation.append(this);
    }
    ~Probation() override { leave(); }

    static Probation *of(QTcpSocket *socket)
    {
        return socket->findChild<Probation *>(QString(), Qt::FindDirectChildrenOnly);
    }

    void restart() { m_deadline.start(); }

    // At the deadline.
    void close()
    {
        qCInfo(runnerLog) << "closed a connection that did not show the key in time";
        leave();
        m_socket->abort();
        // Qt's HTTP layer deletes a socket when it disconnects, but not one whose request it
        // could not parse: it only cuts that one's signals.
        m_socket->deleteLater();
    }

    // For a newer connection, from outside this one's signals. Deleted at once, not later: a
    // flood closes thousands in one go, and every socket still alive slows down each new one
    // that Qt's HTTP layer takes.
    void evict()
    {
        leave();
        delete m_socket; // and this with it
    }

    void leave()
    {
        if (m_listener)
            m_listener->m_onProbation.removeOne(this);
        m_listener = nullptr;
    }

private:
    QTcpSocket *m_socket;
    GuardedListener *m_listener;
    QTimer m_deadline;
};

GuardedListener::GuardedListener(ConnectionLimits limits, QObject *parent)
    : QTcpServer(parent)
    , m_limits(limits)
    , m_silentCap(qsizetype(std::clamp<std::uint64_t>(DescriptorLimit::current() / 4, 1, limits.silent)))
    , m_speakingCap(qsizetype(std::clamp<std::uint64_t>(DescriptorLimit::current() / 4, 1, limits.speaking)))
{
    setListenBacklogSize(backlog);
    connect(this, &QTcpServer::acceptError, this, &GuardedListener::acceptFailed);
    m_sweep.setInterval(std::max(limits.requestDeadline / 4, std::chrono::milliseconds(1)));
    connect(&m_sweep, &QTimer::timeout, this, &GuardedListener::closeSilentPastDeadline);
}

GuardedListener::~GuardedListener()
{
    // The sockets, and their probations with them, go after the list they would leave.
    while (!m_onProbation.isEmpty())
        m_onProbation.first()->leave();
    closeSilent(m_silent.size());
}

void GuardedListener::incomingConnection(qintptr descriptor)
{
    // A client has mostly sent its request by the time it is accepted. One that has not is only
    // watched until it does.
    if (bytesWaiting(descriptor) == 0)
        watchSilent(descriptor);
    else
        admit(descriptor, m_limits.requestDeadline);
}

bool GuardedListener::admit(qintptr descriptor, std::chrono::milliseconds deadline)
{
    closeSpeaking(m_onProbation.size() + 1 - m_speakingCap);
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return false;
    }
    new BodyWatch(socket);
    new Probation(socket, this, deadline);
    addPendingConnection(socket);
    return true;
}

void GuardedListener::watchSilent(qintptr descriptor)
{
    closeSilent(m_silent.size() + 1 - m_silentCap);
    auto *watch = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(watch, &QSocketNotifier::activated, this, [this, watch] { silentSpoke(watch); });
    m_silent.append({watch, std::chrono::steady_clock::now()});
    if (!m_sweep.isActive())
        m_sweep.start();
}

void GuardedListener::silentSpoke(QSocketNotifier *watch)
{
    const auto it = std::find_if(m_silent.begin(), m_silent.end(),
                                 [watch](const Silent &s) { return s.watch == watch; });
    if (it == m_silent.end())
        return;
    const auto silentFor = std::chrono::steady_clock::now() - it->since;
    m_silent.erase(it);
    const qintptr descriptor = watch->socket();
    // Not deleted in its own signal.
    watch->setEnabled(false);
    watch->deleteLater();
    if (bytesWaiting(descriptor) > 0)
        admit(descriptor,
              std::max(std::chrono::milliseconds(1),
                       m_limits.requestDeadline - std::chrono::duration_cast<std::chrono::milliseconds>(silentFor)));
    else
        ::close(int(descriptor)); // it hung up
}

void GuardedListener::closeSilent(qsizetype count)
{
    while (count-- > 0 && !m_silent.isEmpty()) {
        QSocketNotifier *watch = m_silent.takeFirst().watch;
        const qintptr descriptor = watch->socket();
        delete watch;
        ::close(int(descriptor));
    }
}

void GuardedListener::closeSilentPastDeadline()
{
    const auto due = std::chrono::steady_clock::now() - m_limits.requestDeadline;
    qsizetype count = 0;
    while (count < m_silent.size() && m_silent[count].since <= due)
        ++count;
    closeSilent(count);
    if (m_silent.isEmpty())
        m_sweep.stop();
}

void GuardedListener::closeSpeaking(qsizetype count)
{
    while (count-- > 0 && !m_onProbation.isEmpty())
        m_onProbation.first()->evict();
}

void GuardedListener::acceptFailed()
{
    // Qt stops accepting after such a failure (here: no descriptor left).
    qWarning("corvane-runner: no pude aceptar una conexión (%s); cierro las que no mostraron la clave",
             qPrintable(errorString()));
    closeSilent(m_silent.size());
    closeSpeaking(m_onProbation.size());
    QTimer::singleShot(acceptPause, this, &QTcpServer::resumeAccepting);
}

void GuardedListener::requestTaken(QTcpSocket *socket)
{
    if (BodyWatch *watch = watchOf(socket))
        watch->restart();
    if (Probation *probation = Probation::of(socket))
        probation->restart();
}

void GuardedListener::trust(QTcpSocket *socket)
{
    delete Probation::of(socket);
}

void GuardedListener::release(QTcpSocket *socket)
{
    trust(socket);
    delete watchOf(socket);
}

} // namespace corvane::runner

#include "GuardedListener.moc"
