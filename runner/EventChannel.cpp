#include "runner/EventChannel.h"

#include <QWebSocket>

namespace corvane::runner {

EventChannel::EventChannel(Snapshot snapshot, QObject *parent) : QObject(parent), m_snapshot(std::move(snapshot))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &EventChannel::publish);
}

void EventChannel::attach(QWebSocket *socket)
{
    socket->setParent(this);
    m_sockets.append(socket);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_sockets.removeOne(socket);
        socket->deleteLater();
    });
    socket->sendTextMessage(QString::fromUtf8(m_snapshot()));
}

void EventChannel::changed()
{
    if (m_timer.isActive() || m_sockets.isEmpty())
        return;
    // Wait for the rest of this turn's changes; and keep to the interval.
    const qint64 elapsed = m_sinceLast.isValid() ? m_sinceLast.elapsed() : intervalMs;
    m_timer.start(std::max<qint64>(0, intervalMs - elapsed));
}

void EventChannel::publish()
{
    m_sinceLast.start();
    if (m_sockets.isEmpty())
        return;
    const QString message = QString::fromUtf8(m_snapshot());
    for (QWebSocket *socket : std::as_const(m_sockets))
        socket->sendTextMessage(message);
}

} // namespace corvane::runner
