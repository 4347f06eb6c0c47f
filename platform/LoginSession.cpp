#include "platform/LoginSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDateTime>

namespace corvane::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int replyTimeout = 2000;

std::optional<QVariant> managerProperty(const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << manager << name;
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, replyTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

} // namespace

LoginSession::LoginSession(QObject *parent) : QObject(parent)
{
    QDBusConnection::systemBus().connect(service, path, manager, QStringLiteral("PrepareForSleep"), this,
                                         SLOT(prepareForSleep(bool)));
}

std::optional<double> LoginSession::idleSeconds() const
{
    const auto idle = managerProperty(QStringLiteral("IdleHint"));
    if (!idle)
        return std::nullopt;
    if (!idle->toBool())
        return 0.0;
    // Microseconds of the wall clock at which the session became idle; 0 when unknown.
    const qulonglong since = managerProperty(QStringLiteral("IdleSinceHint")).value_or(QVariant()).toULongLong();
    if (since == 0)
        return std::nullopt;
    const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - double(since) / 1e6;
    return std::max(seconds, 0.0);
}

void LoginSession::suspend()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Suspend"));
    call << false;
    QDBusConnection::systemBus().asyncCall(call);
}

void LoginSession::prepareForSleep(bool start)
{
    if (start)
        emit goingToSleep();
    else
        emit wokeUp();
}

} // namespace corvane::platform
