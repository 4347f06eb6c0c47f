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
        connect(view, &CorvaneTerminal::waitingShrank, this, &TerminalConnection::viewParsed);
    }
}

TerminalConnection::~TerminalConnection()
{
    // A socket reports its end as it is destroyed, when this connection is already half gone
    // (and the view that owns it with it): nothing here may hear it.
    if (m_socket)
        m_socket->disconnect(this);
}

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
    if (m_held)
        m_held->blockSignals(false);
    m_held = nullptr;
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
    if (m_endpoint.isAbandoned()) {
        finish();
        return;
    }
    RunnerSocket stream = m_endpoint.socket(QStringLiteral("ws/term/") + Endpoint::segment(m_session));
    QWebSocket *socket = stream.socket.get();
    socket->setMaxAllowedIncomingFrameSize(kLargestFrame);
    socket->setReadBufferSize(kReadBuffer);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &TerminalConnection::receivedOutput);
    connect(socket, &QWebSocket::textMessageReceived, this, &TerminalConnection::receivedText);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { streamEnded(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket] { streamEnded(socket); });
    m_pendingReplay = false;
    m_held = nullptr;
    stream.open();
    m_socket = std::move(stream.socket);
}

void TerminalConnection::streamEnded(QWebSocket *socket)
{
    // A failed stream may report both an error and its end; the first one counts.
    if (socket != m_socket.get())
        return;
    m_held = nullptr;
    m_socket.release();
    socket->disconnect(this);
    socket->deleteLater();
    if (!m_looping)
        return;
    // A stream of a connection the user left is not opened again.
    if (shouldStay() && !m_endpoint.isAbandoned())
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
        if (m_view->waitingBytes() > kHeldOutput)
            holdReading();
        return;
    }
    m_pendingReplay = false;
    // Queries, bells and clipboard writes in a replay were answered when the output first ran.
    m_view->feedReplay(bytes);
    // The runner's grid may not be the one this view's frame holds: once the replay is drawn,
    // fitting reports ours.
    m_view->fitToFrame();
}

// QWebSocket reads whatever its TCP socket (its child) receives, as it arrives, and cannot be
// paused: the TCP socket's arrivals are kept from it instead. That socket then stops once it
// holds kReadBuffer, and the system's buffers fill behind it up to the runner. A frame left half
// read when reading stops is given up by QWebSocket after 5 s, which ends the stream; the next
// stream's replay then repaints the screen.
void TerminalConnection::holdReading()
{
    if (m_held || !m_socket)
        return;
    m_held = m_socket->findChild<QAbstractSocket *>(QString(), Qt::FindDirectChildrenOnly);
    if (m_held)
        m_held->blockSignals(true);
}

void TerminalConnection::viewParsed()
{
    // Out of the view's parsing, which reading on may add to.
    if (m_held && m_view && m_view->waitingBytes() <= kHeldOutput / 4)
        QMetaObject::invokeMethod(this, &TerminalConnection::releaseReading, Qt::QueuedConnection);
}

void TerminalConnection::releaseReading()
{
    QAbstractSocket *transport = m_held;
    m_held = nullptr;
    if (!transport || !m_socket)
        return;
    transport->blockSignals(false);
    // An end that came while held was not heard.
    if (transport->state() != QAbstractSocket::ConnectedState) {
        streamEnded(m_socket.get());
        return;
    }
    // What arrived while held is read now (the stream may end on it). The socket stopped
    // taking more when its buffer filled, and starts again as its buffer size is set anew.
    emit transport->readyRead();
    if (m_socket && transport->state() == QAbstractSocket::ConnectedState) {
        transport->setReadBufferSize(0);
        transport->setReadBufferSize(kReadBuffer);
    }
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
