#include "platform/Inhibitions.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

namespace corvane::platform {

namespace {

// The hold is asked for while the user waits on nothing: a service that does
// not answer soon counts as absent.
constexpr int replyTimeout = 3000;

QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

// The portal's hold lasts while its request object lives.
class PortalInhibition final : public Inhibition {
public:
    explicit PortalInhibition(QDBusObjectPath request) : m_request(std::move(request)) {}
    ~PortalInhibition() override
    {
        QDBusConnection::sessionBus().asyncCall(call(QStringLiteral("org.freedesktop.portal.Desktop"), m_request.path(),
                                                     QStringLiteral("org.freedesktop.portal.Request"),
                                                     QStringLiteral("Close")));
    }

private:
    QDBusObjectPath m_request;
};

// logind's lock lasts while its file descriptor is open.
class LogindInhibition final : public Inhibition {
public:
    explicit LogindInhibition(QDBusUnixFileDescriptor fd) : m_fd(std::move(fd)) {}

private:
    QDBusUnixFileDescriptor m_fd;
};

class ScreenSaverInhibition final : public Inhibition {
public:
    explicit ScreenSaverInhibition(uint cookie) : m_cookie(cookie) {}
    ~ScreenSaverInhibition() override
    {
        QDBusMessage uninhibit = call(QStringLiteral("org.freedesktop.ScreenSaver"),
                                      QStringLiteral("/org/freedesktop/ScreenSaver"),
                                      QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        uninhibit << m_cookie;
        QDBusConnection::sessionBus().asyncCall(uninhibit);
    }

private:
    uint m_cookie;
};

// The first argument of a reply, or an invalid value when the service failed or is absent.
QVariant answer(const QDBusConnection &bus, const QDBusMessage &message)
{
    const QDBusMessage reply = bus.call(message, QDBus::Block, replyTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first();
}

std::unique_ptr<Inhibition> throughPortal(const QString &why)
{
    constexpr uint suspend = 4;
    constexpr uint idle = 8;
    QDBusMessage inhibit = call(QStringLiteral("org.freedesktop.portal.Desktop"),
                                QStringLiteral("/org/freedesktop/portal/desktop"),
                                QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    inhibit << QString() << (suspend | idle) << QVariantMap{{QStringLiteral("reason"), why}};
    const auto request = answer(QDBusConnection::sessionBus(), inhibit).value<QDBusObjectPath>();
    if (request.path().isEmpty())
        return nullptr;
    return std::make_unique<PortalInhibition>(request);
}

std::unique_ptr<Inhibition> throughLogind(const QString &why)
{
    QDBusMessage inhibit = call(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("idle") << QCoreApplication::applicationName() << why << QStringLiteral("block");
    auto fd = answer(QDBusConnection::systemBus(), inhibit).value<QDBusUnixFileDescriptor>();
    if (!fd.isValid())
        return nullptr;
    return std::make_unique<LogindInhibition>(std::move(fd));
}

} // namespace

std::unique_ptr<Inhibition> inhibitIdleSleep(const QString &why)
{
    if (auto held = throughPortal(why))
        return held;
    return throughLogind(why);
}

std::unique_ptr<Inhibition> inhibitScreenBlank(const QString &why)
{
    QDBusMessage inhibit = call(QStringLiteral("org.freedesktop.ScreenSaver"),
                                QStringLiteral("/org/freedesktop/ScreenSaver"),
                                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    inhibit << QCoreApplication::applicationName() << why;
    const QVariant cookie = answer(QDBusConnection::sessionBus(), inhibit);
    if (!cookie.isValid())
        return nullptr;
    return std::make_unique<ScreenSaverInhibition>(cookie.toUInt());
}

} // namespace corvane::platform
