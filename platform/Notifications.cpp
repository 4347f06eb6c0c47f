#include "platform/Notifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace corvane::platform {

namespace {

constexpr auto service = "org.freedesktop.Notifications";
constexpr auto path = "/org/freedesktop/Notifications";
constexpr auto interface = "org.freedesktop.Notifications";

QDBusMessage method(const char *name)
{
    return QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                                          QLatin1String(name));
}

} // namespace

DesktopNotifications::DesktopNotifications(QObject *parent) : UserNotifications(parent)
{
    QDBusConnection::sessionBus().connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                                          QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
}

void DesktopNotifications::post(const Notification &notification)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        emit failed(QStringLiteral("No se pudo mostrar el aviso: no hay bus de sesión."));
        return;
    }
    QVariantMap hints;
    if (notification.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvane"));

    QDBusMessage call = method("Notify");
    call << QCoreApplication::applicationName() << m_ids.value(notification.identifier) << QString()
         << notification.title << notification.body.toHtmlEscaped() << QStringList() << hints << -1;

    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const QString identifier = notification.identifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            emit failed(QStringLiteral("No se pudo mostrar el aviso: %1").arg(reply.error().message()));
            return;
        }
        m_ids.insert(identifier, reply.value());
    });
}

void DesktopNotifications::withdraw(const QString &identifier)
{
    const uint id = m_ids.take(identifier);
    if (id == 0)
        return;
    QDBusMessage call = method("CloseNotification");
    call << id;
    QDBusConnection::sessionBus().asyncCall(call);
}

void DesktopNotifications::closed(uint id, uint)
{
    for (auto it = m_ids.begin(); it != m_ids.end(); ++it) {
        if (it.value() == id) {
            m_ids.erase(it);
            return;
        }
    }
}

} // namespace corvane::platform
