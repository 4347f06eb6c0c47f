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
    m_behind.insert(socket, false);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_behind.remove(socket);
        socket->deleteLater();
    });
    connect(socket, &QWebSocket::bytesWritten, this, [this, socket] {
        if (m_behind.value(socket))
            offer(socket);
    });
    // The state as it is now: the latest message may be older than a change not yet published.
    m_latest = QString::fromUtf8(m_snapshot());
    socket->sendTextMessage(m_latest);
}

void EventChannel::changed()
{
    if (m_timer.isActive() || m_behind.isEmpty())
        return;
    // Wait for the rest of this turn's changes; and keep to the interval.
    const qint64 elapsed = m_sinceLast.isValid() ? m_sinceLast.elapsed() : intervalMs;
    m_timer.start(std::max<qint64>(0, intervalMs - elapsed));
}

void EventChannel::publish()
{
    m_sinceLast.start();
    if (m_behind.isEmpty())
        return;
    m_latest = QString::fromUtf8(m_snapshot());
    for (auto it = m_behind.begin(); it != m_behind.end(); ++it)
        it.value() = true;
    for (QWebSocket *socket : m_behind.keys())
        offer(socket);
}

void EventChannel::offer(QWebSocket *socket)
{
    if (socket->bytesToWrite() > 0)
        return;
    m_behind.insert(socket, false);
    socket->sendTextMessage(m_latest);
}

} // namespace corvane::runner
