/*
 * Keeps a web socket to the event channel going and turns its messages into signals. Each open()
 * creates a socket whose handlers lead to decode() or lose(); lose() discards it and starts the
 * single-shot timer, which leads back to open(). The handlers capture the socket they belong to,
 * and lose() compares it with m_socket, so a failure acts only on the current one. A socket that
 * never connected also sets off askWhyRefused().
 */
#include "link/EventStream.h"

#include "link/Guarded.h"
#include "link/LinkLog.h"
#include "link/LinkScope.h"
#include "link/RunnerError.h"

#include <QPointer>
#include <QWebSocket>
#include <QWebSocketProtocol>

namespace corvane {

namespace {

void goAway(std::unique_ptr<QWebSocket> socket)
{
    if (!socket)
        return;
    // Cut first: close() and abort() can emit disconnected, which would call back into the stream.
    socket->disconnect();
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    else
        socket->abort();
    // The caller may be running inside one of this socket's own signals, so deletion waits for the
    // event loop.
    socket.release()->deleteLater();
}

} // namespace

EventStream::EventStream(Endpoint endpoint, std::chrono::milliseconds reconnectDelay, QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint))
{
    m_reopen.setSingleShot(true);
    m_reopen.setInterval(reconnectDelay);
    QObject::connect(&m_reopen, &QTimer::timeout, this, &EventStream::open);
}

EventStream::~EventStream()
{
    goAway(std::move(m_socket));
}

void EventStream::start()
{
    open();
}

void EventStream::open()
{
    RunnerSocket runnerSocket = m_endpoint.socket(QStringLiteral("ws/events"));
    m_socket = std::move(runnerSocket.socket);
    QWebSocket *socket = m_socket.get();
    m_taken = false;
    QObject::connect(socket, &QWebSocket::connected, this, [this] { m_taken = true; });
    // Qt hands text messages over as UTF-16 only; the decoder reads UTF-8.
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, socket](const QString &text) { decode(socket, text.toUtf8()); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                     [this, socket](const QByteArray &bytes) { decode(socket, bytes); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { lose(socket); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket] { lose(socket); });
    // Opened last, when every handler is in place.
    socket->open(runnerSocket.handshake);
}

void EventStream::decode(QWebSocket *socket, QByteArrayView message)
{
    std::optional<Snapshot> snapshot;
    try {
        snapshot = m_decoder.decode(message);
    } catch (const DecodeError &error) {
        qCWarning(linkLog) << "an event does not decode:" << error.what();
        // The reader may end this stream while it hears of the error.
        QPointer<EventStream> self(this);
        emit unreadable(error);
        if (self)
            lose(socket);
        return;
    }
    emit received(*snapshot);
}

void EventStream::lose(QWebSocket *socket)
{
    // Each socket is lost once, whichever of its signals comes first.
    if (!socket || socket != m_socket.get())
        return;
    qCInfo(linkLog) << "the event channel dropped:" << socket->errorString() << "- reopening in" << m_reopen.interval()
                    << "ms";
    // Moving empties m_socket, so a further signal of this socket fails the check above; the log
    // line needs the socket and comes before.
    goAway(std::move(m_socket));
    emit dropped();
    m_reopen.start();
    // A socket that did connect was not refused, so its loss raises no question.
    if (!m_taken)
        askWhyRefused();
}

QCoro::Task<> EventStream::askWhyRefused()
{
    if (m_asking)
        co_return;
    m_asking = true;
    std::optional<QString> answer;
    try {
        // Named, not a temporary of the awaited expression: the compiler mishandles those.
        QCoro::Task<QJsonObject> asking = m_endpoint.call(QByteArrayLiteral("GET"), QStringLiteral("api/state"));
        // If the stream is gone by now, OwnerGone passes the handlers below and no member is
        // touched again.
        co_await guarded(this, std::move(asking));
    } catch (const Abandoned &) {
        m_asking = false;
        co_return;
    } catch (const TransportError &) {
        // No answer at all: the channel's own failure says all there is to say.
    } catch (const RunnerError &error) {
        answer = error.message();
    }
    // Cleared before the signal, so that a receiver's reaction can lead to a new question.
    m_asking = false;
    emit refusal(answer);
}

} // namespace corvane
