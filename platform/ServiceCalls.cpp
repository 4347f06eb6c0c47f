/*
 * Sends D-Bus calls as coroutines and reduces every outcome to a value or none. readProperty()
 * builds a standard property request and passes it through askService(), which does the waiting
 * and the logging for both.
 */
#include "platform/ServiceCalls.h"

#include "platform/AwakeLog.h"

#include <QCoroDBusPendingCall>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace corvane::platform {

// The parameters are taken by value because the coroutine outlives the caller's expression once it
// suspends; references could dangle by then.
QCoro::Task<std::optional<QVariant>> askService(QDBusConnection bus, QDBusMessage call, int timeout)
{
    const QDBusPendingCall pending = bus.asyncCall(call, timeout);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        noteFailure(call, reply);
        co_return std::nullopt;
    }
    noteAnswered(call);
    co_return reply.arguments().first();
}

QCoro::Task<std::optional<QVariant>> readProperty(QDBusConnection bus, QString service, QString path, QString interface,
                                                  QString name, int timeout)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    const std::optional<QVariant> value = co_await askService(bus, get, timeout);
    if (!value)
        co_return std::nullopt;
    // Get wraps the property in a D-Bus variant, so it is unwrapped once here. An answer of
    // another type gives an invalid QVariant, not none.
    co_return value->value<QDBusVariant>().variant();
}

} // namespace corvane::platform
