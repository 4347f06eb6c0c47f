/*
 * Follows logind's sleep signal, holds a delay lock while the system is awake, measures idle time
 * and asks for suspend. The constructor subscribes and requests the first lock; a signal with true
 * then announces the sleep and drops the lock, and one with false announces the wake and requests
 * another. Three members shared with the asynchronous reply keep this to one request or lock at a
 * time.
 */
#include "platform/LoginSession.h"

#include "platform/AwakeLog.h"
#include "platform/ServiceCalls.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>

namespace corvane::platform {

namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

LoginSession::LoginSession(QObject *parent) : QObject(parent)
{
    // The bus finds the slot by its name and argument type at run time, so renaming it means
    // changing this text too.
    QDBusConnection::systemBus().connect(logind, logindPath, logindManager, QStringLiteral("PrepareForSleep"), this,
                                         SLOT(prepareForSleep(bool)));
    holdOffSleep();
}

void LoginSession::holdOffSleep()
{
    // A wake may come while the first request is still unanswered. No second one is sent then: the
    // pending answer finds `m_asleep` false and is kept.
    if (m_asking || m_delay.isValid())
        return;
    m_asking = true;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(logind, logindPath, logindManager, QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << QCoreApplication::applicationName()
            << QCoreApplication::translate("LoginSession", "Anota qué agentes trabajaban antes de dormir")
            << QStringLiteral("delay");
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(inhibit, replyTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, inhibit](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        // Cleared on failure as well, or no later wake could ask again.
        m_asking = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
        if (reply.isError()) {
            noteFailure(inhibit, reply.reply());
            return;
        }
        noteAnswered(inhibit);
        // A lock that arrives once the sleep has begun would only hold it back: it goes at once.
        if (!m_asleep)
            m_delay = reply.value();
    });
}

QCoro::Task<std::optional<double>> LoginSession::idleSeconds()
{
    QDBusMessage idleTime = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
    const QDBusConnection session = QDBusConnection::sessionBus();
    const std::optional<QVariant> milliseconds = co_await askService(session, idleTime, replyTimeout);
    // Milliseconds to seconds: 90500 gives 90.5.
    if (milliseconds)
        co_return double(milliseconds->toULongLong()) / 1000.0;

    // Named first: the compiler mishandles temporaries inside a co_await.
    const QDBusConnection system = QDBusConnection::systemBus();
    const QString hint = QStringLiteral("IdleHint");
    const QString sinceHint = QStringLiteral("IdleSinceHint");
    const std::optional<QVariant> idle = co_await readProperty(system, logind, logindPath, logindManager, hint,
                                                               replyTimeout);
    if (!idle)
        co_return std::nullopt;
    if (!idle->toBool())
        co_return 0.0;
    // Microseconds of the wall clock at which the session became idle; 0 when unknown.
    const std::optional<QVariant> since = co_await readProperty(system, logind, logindPath, logindManager, sinceHint,
                                                                replyTimeout);
    // A failed read turns into 0 too, so it shares the "unknown" path below.
    const qulonglong micro = since.value_or(QVariant()).toULongLong();
    if (micro == 0)
        co_return std::nullopt;
    // Both sides become seconds since the epoch: a clock at 1000060000 ms and a hint of
    // 1000000000000 µs give 1000060 - 1000000 = 60. A wall clock set back in between would make
    // this negative, hence the floor at 0.
    const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - double(micro) / 1e6;
    co_return std::max(seconds, 0.0);
}

void LoginSession::suspend()
{
    QDBusMessage call = QDBusMessage::createMethodCall(logind, logindPath, logindManager, QStringLiteral("Suspend"));
    call << false;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call, replyTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [call](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        if (done->isError())
            noteFailure(call, done->reply(), true);
        else
            noteAnswered(call);
    });
}

// The order matters. `m_asleep` changes first, since the lock's reply reads it. Directly connected
// handlers run inside the emit, and only then does the empty descriptor replace the lock and let
// the sleep go on; dropping it earlier could suspend the system before they finish. Queued
// handlers aren't waited for.
void LoginSession::prepareForSleep(bool start)
{
    m_asleep = start;
    if (start) {
        emit goingToSleep();
        m_delay = QDBusUnixFileDescriptor();
    } else {
        emit wokeUp();
        holdOffSleep();
    }
}

} // namespace corvane::platform
