#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

namespace corvane {

// The time the notice rules read and the delays they wait for. Tests drive a
// fake by hand, so no test sleeps.
class NoticeClock {
public:
    using Ticket = quint64;

    virtual ~NoticeClock() = default;

    virtual QDateTime now() const = 0;
    // Calls `fire` once after `delay` unless cancelled first.
    virtual Ticket after(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    // Forgets a delay; an unknown or fired ticket is ignored.
    virtual void cancel(Ticket ticket) = 0;
};

// The wall clock and single-shot timers of the event loop.
class SystemNoticeClock final : public QObject, public NoticeClock {
    Q_OBJECT
public:
    using QObject::QObject;

    QDateTime now() const override { return QDateTime::currentDateTime(); }
    Ticket after(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void cancel(Ticket ticket) override;

private:
    QHash<Ticket, QTimer *> m_timers;
    Ticket m_last = 0;
};

} // namespace corvane
