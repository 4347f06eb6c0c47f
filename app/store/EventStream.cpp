/*
 * Holds one web socket to the runner at a time and emits what arrives on it as bytes, whether it
 * came as text or as binary. A socket error, a disconnect and a call to abandon() all end in
 * lose(), which discards the socket, announces the drop and starts the single-shot timer whose
 * timeout opens the next one.
 */
#include "store/EventStream.h"

#include <QWebSocket>
#include <QWebSocketProtocol>

namespace corvane {

namespace {

void goAway(std::unique_ptr<QWebSocket> socket)
{
    if (!socket)
        return;
    // Disconnected first, so that closing or aborting cannot signal back into the stream, which
    // may be in its destructor.
    socket->disconnect();
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    else
        socket->abort();
    // Deletion is deferred because lose() can be running inside a signal of this very socket.
    socket.release()->deleteLater();
}

} // namespace

EventStream::EventStream(Endpoint endpoint, std::chrono::milliseconds reconnectDelay, QObject *parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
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

void EventStream::abandon()
{
    lose(m_socket.get());
}

void EventStream::open()
{
    RunnerSocket runnerSocket = m_endpoint.socket(QStringLiteral("ws/events"));
    m_socket = std::move(runnerSocket.socket);
    QWebSocket *socket = m_socket.get();
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this](const QString &text) { emit received(text.toUtf8()); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, &EventStream::received);
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { lose(socket); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket] { lose(socket); });
    socket->open(runnerSocket.handshake);
}

void EventStream::lose(QWebSocket *socket)
{
    // Each socket is lost once, whichever of its signals comes first.
    if (!socket || socket != m_socket.get())
        return;
    goAway(std::move(m_socket));
    emit dropped();
    m_reopen.start();
}

} // namespace corvane
