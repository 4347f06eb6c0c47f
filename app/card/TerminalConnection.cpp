#include "card/TerminalConnection.h"

#include "card/CorvaneTerminal.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QStringDecoder>
#include <QUrl>
#include <QWebSocket>

namespace corvane {

namespace {

std::chrono::milliseconds reconnectDelay = TerminalConnection::kReconnectDelay;

} // namespace

TerminalConnection::TerminalConnection(Endpoint endpoint, QString session, CorvaneTerminal *view, QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_session(std::move(session)), m_view(view)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &TerminalConnection::connectStream);
    if (view) {
        connect(view, &CorvaneTerminal::sizeChanged, this, &TerminalConnection::viewResized);
        connect(view, &CorvaneTerminal::bytesToSend, this, &TerminalConnection::viewSends);
        connect(view, &CorvaneTerminal::linkActivated, this, &TerminalConnection::viewOpensLink);
        connect(view, &CorvaneTerminal::clipboardCopy, this, &TerminalConnection::viewCopies);
        connect(view, &CorvaneTerminal::bell, this, &TerminalConnection::viewRings);
    }
}

TerminalConnection::~TerminalConnection() = default;

void TerminalConnection::setReconnectDelayForTesting(std::chrono::milliseconds delay)
{
    reconnectDelay = delay;
}

void TerminalConnection::attach()
{
    if (m_looping)
        return;
    m_looping = true;
    connectStream();
}

void TerminalConnection::close()
{
    m_retry.stop();
    if (m_socket) {
        QWebSocket *socket = m_socket.release();
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        socket->deleteLater();
    }
    if (m_looping)
        finish();
}

void TerminalConnection::connectStream()
{
    if (!m_looping)
        return;
    RunnerSocket stream = m_endpoint.socket(QStringLiteral("ws/term/") + Endpoint::segment(m_session));
    QWebSocket *socket = stream.socket.get();
    connect(socket, &QWebSocket::binaryMessageReceived, this, &TerminalConnection::receivedOutput);
    connect(socket, &QWebSocket::textMessageReceived, this, &TerminalConnection::receivedText);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { streamEnded(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket] { streamEnded(socket); });
    m_pendingReplay = false;
    stream.open();
    m_socket = std::move(stream.socket);
}

void TerminalConnection::streamEnded(QWebSocket *socket)
{
    // A failed stream may report both an error and its end; the first one counts.
    if (socket != m_socket.get())
        return;
    m_socket.release();
    socket->disconnect(this);
    socket->deleteLater();
    if (!m_looping)
        return;
    if (shouldStay())
        m_retry.start(reconnectDelay);
    else
        finish();
}

void TerminalConnection::finish()
{
    m_looping = false;
    m_retry.stop();
    if (onEnded)
        onEnded();
}

bool TerminalConnection::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TerminalConnection::receivedOutput(const QByteArray &bytes)
{
    if (!m_view)
        return;
    if (!m_pendingReplay) {
        m_view->feed(bytes);
        return;
    }
    m_pendingReplay = false;
    // Queries, bells and clipboard writes in a replay were answered when the output first ran.
    m_view->feedReplay(bytes);
    // The runner's grid may not be the one this view's frame holds: once the replay is drawn,
    // fitting reports ours.
    m_view->fitToFrame();
}

void TerminalConnection::receivedText(const QString &text)
{
    const auto size = parseSizeFrame(text);
    if (!size)
        return;
    if (m_attachedOnce && m_view)
        m_view->reset();
    m_attachedOnce = true;
    if (m_view)
        m_view->resizeGrid(size->cols, size->rows);
    m_pendingReplay = true;
}

void TerminalConnection::viewResized(int cols, int rows)
{
    if (cols > 0 && rows > 0 && isOpen())
        m_socket->sendTextMessage(sizeFrame({cols, rows}));
}

void TerminalConnection::viewSends(const QByteArray &bytes)
{
    if (!acceptsInput() && !isTerminalReply(bytes))
        return;
    if (isOpen())
        m_socket->sendBinaryMessage(bytes);
}

void TerminalConnection::viewOpensLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https"))
        QDesktopServices::openUrl(url);
}

void TerminalConnection::viewCopies(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return;
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void TerminalConnection::viewRings()
{
    QApplication::beep();
}

} // namespace corvane
