#include "runner/TermChannel.h"

#include "runner/Terminal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

namespace corvane::runner {

void TermChannel::attach(QWebSocket *socket, Terminal *terminal)
{
    new TermChannel(socket, terminal);
}

TermChannel::TermChannel(QWebSocket *socket, Terminal *terminal)
    : QObject(terminal), m_socket(socket), m_terminal(terminal)
{
    socket->setParent(this);
    // Each chunk of output goes as one frame: a message split into frames is
    // copied piece by piece, one whole frame is handed to the socket as it is.
    static_assert(frameLimit >= TerminalReader::chunkLimit && frameLimit >= Terminal::recentLimit);
    socket->setOutgoingFrameSize(frameLimit);
    connect(terminal, &Terminal::output, this, &TermChannel::forward);
    connect(socket, &QWebSocket::bytesWritten, this, &TermChannel::written);
    connect(socket, &QWebSocket::binaryMessageReceived, terminal, &Terminal::write);
    connect(socket, &QWebSocket::textMessageReceived, this, &TermChannel::textReceived);
    connect(socket, &QWebSocket::disconnected, this, &QObject::deleteLater);
    resync();
}

void TermChannel::forward(const QByteArray &chunk)
{
    if (m_resyncDue)
        return;
    // The socket's own write buffer is what this watcher has not taken yet.
    if (m_socket->bytesToWrite() > queueLimit) {
        m_resyncDue = true;
        return;
    }
    m_socket->sendBinaryMessage(chunk);
    // Hand the frame to the system now: left to the event loop, a socket writes
    // one buffered block per turn, and a frame is two of them.
    m_socket->flush();
}

void TermChannel::written()
{
    if (m_resyncDue)
        resync();
}

void TermChannel::resync()
{
    if (!m_terminal)
        return;
    if (m_socket->bytesToWrite() > 0) {
        m_resyncDue = true;
        return;
    }
    m_resyncDue = false;
    const QSize size = m_terminal->size();
    m_socket->sendTextMessage(QStringLiteral(R"({"cols":%1,"rows":%2})").arg(size.width()).arg(size.height()));
    // Always one binary frame, also when empty: the watcher treats the first binary
    // frame after a size frame as the replay.
    m_socket->sendBinaryMessage(m_terminal->recent());
}

void TermChannel::textReceived(const QString &text)
{
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue cols = frame.value(QLatin1String("cols"));
    const QJsonValue rows = frame.value(QLatin1String("rows"));
    if (!cols.isDouble() || !rows.isDouble() || !m_terminal)
        return;
    const int c = cols.toInt();
    const int r = rows.toInt();
    if (c <= 0 || r <= 0)
        return;
    // The watcher keeps its screen at the size it asked for: a replay of everything at that size
    // would draw the shell's redraws for earlier sizes at this one, and clear lines it printed.
    m_terminal->resize(QSize(c, r));
}

} // namespace corvane::runner
