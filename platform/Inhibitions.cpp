/*
 * Takes holds on desktop services over D-Bus and wraps each one in an object whose destruction
 * ends it. The two inhibit functions try the portal first and go on to logind or the screen saver
 * only when it gives null. Each helper awaits one reply and stores what its release needs: a
 * request path, an open descriptor or a cookie. Releases that need a message send it without
 * waiting, so a destructor doesn't block on the bus.
 */
#include "platform/Inhibitions.h"

#include "platform/AwakeLog.h"
#include "platform/ServiceCalls.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

namespace corvane::platform {

namespace {

// A service asked for a hold that has not answered by then counts as absent.
constexpr int holdReplyTimeout = 3000;

const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");

// The portal's flags: what the hold keeps away.
constexpr uint suspendFlag = 4;
constexpr uint idleFlag = 8;

// Sends `call` and notes it when it fails; nobody waits for the answer.
void tell(QDBusMessage call)
{
    // The watcher has no parent because the hold that sent the call may already be gone when the
    // answer comes. It deletes itself in the handler, which keeps its own copy of the call for the
    // log.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, holdReplyTimeout));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [call](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        if (done->isError())
            noteFailure(call, done->reply());
        else
            noteAnswered(call);
    });
}

// The portal's hold lasts while its request object lives.
class PortalInhibition final : public Inhibition {
public:
    explicit PortalInhibition(QDBusObjectPath request) : m_request(std::move(request)) {}
    ~PortalInhibition() override
    {
        tell(QDBusMessage::createMethodCall(portalService, m_request.path(),
                                            QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close")));
    }

private:
    QDBusObjectPath m_request;
};

// logind's lock lasts while its file descriptor is open.
class LogindInhibition final : public Inhibition {
public:
    explicit LogindInhibition(QDBusUnixFileDescriptor fd) : m_fd(std::move(fd)) {}

private:
    // Needs no destructor of its own: destroying the last copy of this wrapper closes the
    // descriptor, and that ends the lock.
    QDBusUnixFileDescriptor m_fd;
};

// The screen saver knows a hold by the number it gave out, so that number must go back to the same
// service to end it.
class ScreenSaverInhibition final : public Inhibition {
public:
    explicit ScreenSaverInhibition(uint cookie) : m_cookie(cookie) {}
    ~ScreenSaverInhibition() override
    {
        QDBusMessage uninhibit = QDBusMessage::createMethodCall(
            screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver, QStringLiteral("UnInhibit"));
        uninhibit << m_cookie;
        tell(uninhibit);
    }

private:
    uint m_cookie;
};

// Parameters come by value since the coroutine suspends while it waits, and a reference could
// outlive the caller's string.
QCoro::Task<std::unique_ptr<Inhibition>> throughPortal(uint flags, QString why)
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    inhibit << QString() << flags << QVariantMap{{QStringLiteral("reason"), why}};
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const std::optional<QVariant> request = co_await askService(bus, inhibit, holdReplyTimeout);
    // No answer becomes an invalid variant, which converts to an empty path. A failed call and a
    // reply of another type therefore both end in null.
    const QDBusObjectPath path = request.value_or(QVariant()).value<QDBusObjectPath>();
    if (path.path().isEmpty())
        co_return std::unique_ptr<Inhibition>();
    co_return std::make_unique<PortalInhibition>(path);
}

QCoro::Task<std::unique_ptr<Inhibition>> throughLogind(QString why)
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("idle") << QCoreApplication::applicationName() << why << QStringLiteral("block");
    // logind lives on the system bus, unlike the portal and the screen saver, which are asked on
    // the session bus.
    const QDBusConnection bus = QDBusConnection::systemBus();
    const std::optional<QVariant> fd = co_await askService(bus, inhibit, holdReplyTimeout);
    auto lock = fd.value_or(QVariant()).value<QDBusUnixFileDescriptor>();
    if (!lock.isValid())
        co_return std::unique_ptr<Inhibition>();
    co_return std::make_unique<LogindInhibition>(std::move(lock));
}

QCoro::Task<std::unique_ptr<Inhibition>> throughScreenSaver(QString why)
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                          screenSaver, QStringLiteral("Inhibit"));
    inhibit << QCoreApplication::applicationName() << why;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const std::optional<QVariant> cookie = co_await askService(bus, inhibit, holdReplyTimeout);
    // The presence of an answer decides, not its value: a cookie of 0 is kept and handed back like
    // any other.
    if (!cookie)
        co_return std::unique_ptr<Inhibition>();
    co_return std::make_unique<ScreenSaverInhibition>(cookie->toUInt());
}

} // namespace

QCoro::Task<> blankScreenNow()
{
    QDBusMessage common = QDBusMessage::createMethodCall(screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                         screenSaver, QStringLiteral("SetActive"));
    common << true;
    const std::optional<QVariant> done = co_await askService(QDBusConnection::sessionBus(), common, holdReplyTimeout);
    // An answer of false counts like no answer: either way GNOME's own service is tried next.
    if (done && done->toBool())
        co_return;
    const QString gnome = QStringLiteral("org.gnome.ScreenSaver");
    QDBusMessage own = QDBusMessage::createMethodCall(gnome, QStringLiteral("/org/gnome/ScreenSaver"), gnome,
                                                      QStringLiteral("SetActive"));
    own << true;
    // GNOME answers with nothing: whether it did is only for the log.
    tell(own);
}

// The services are asked one after the other, never together, so at most one hold results. With
// 3000 ms for each, a silent portal followed by a silent logind gives null after about 6 seconds.
QCoro::Task<std::unique_ptr<Inhibition>> inhibitIdleSleep(QString why)
{
    if (auto held = co_await throughPortal(suspendFlag, why))
        co_return held;
    co_return co_await throughLogind(why);
}

QCoro::Task<std::unique_ptr<Inhibition>> inhibitScreenBlank(QString why)
{
    if (auto held = co_await throughPortal(idleFlag, why))
        co_return held;
    co_return co_await throughScreenSaver(why);
}

} // namespace corvane::platform
