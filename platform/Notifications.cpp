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
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
    bus.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface), QStringLiteral("ActionInvoked"),
                this, SLOT(actionInvoked(uint, QString)));
    bus.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                QStringLiteral("NotificationReplied"), this, SLOT(replied(uint, QString)));
}

bool DesktopNotifications::canReply()
{
    if (!m_canReply) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(method("GetCapabilities"), QDBus::Block, 2000);
        m_canReply = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && reply.arguments().first().toStringList().contains(QStringLiteral("inline-reply"));
    }
    return *m_canReply;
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
    if (notification.urgent)
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));

    // Pairs of key and title; "default" is the click on the notice itself.
    QStringList actions{clicked, QString()};
    for (const Notification::Action &action : notification.actions)
        actions << action.key << action.title;
    std::optional<QString> replyKey;
    if (const auto &reply = notification.reply) {
        if (canReply()) {
            actions << QStringLiteral("inline-reply") << reply->title;
            hints.insert(QStringLiteral("x-kde-reply-placeholder-text"), reply->placeholder);
            replyKey = reply->key;
        } else {
            actions << reply->key << reply->title;
        }
    }
    QString body = notification.body.toHtmlEscaped();
    if (!notification.subtitle.isEmpty())
        body = notification.subtitle.toHtmlEscaped() + u'\n' + body;

    QDBusMessage call = method("Notify");
    call << QCoreApplication::applicationName() << m_ids.value(notification.identifier) << QString()
         << notification.title << body << actions << hints << -1;

    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const QString identifier = notification.identifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier, replyKey](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    emit failed(QStringLiteral("No se pudo mostrar el aviso: %1").arg(reply.error().message()));
                    return;
                }
                m_ids.insert(identifier, reply.value());
                if (replyKey)
                    m_replies.insert(reply.value(), *replyKey);
                else
                    m_replies.remove(reply.value());
            });
}

void DesktopNotifications::withdraw(const QString &identifier)
{
    const uint id = m_ids.take(identifier);
    if (id == 0)
        return;
    m_replies.remove(id);
    QDBusMessage call = method("CloseNotification");
    call << id;
    QDBusConnection::sessionBus().asyncCall(call);
}

QString DesktopNotifications::identifierOf(uint id) const
{
    return m_ids.key(id);
}

void DesktopNotifications::closed(uint id, uint)
{
    m_replies.remove(id);
    for (auto it = m_ids.begin(); it != m_ids.end(); ++it) {
        if (it.value() == id) {
            m_ids.erase(it);
            return;
        }
    }
}

void DesktopNotifications::actionInvoked(uint id, const QString &key)
{
    // The server tells every client; only our own notices count. The typed
    // answer arrives as a reply of its own.
    const QString identifier = identifierOf(id);
    if (identifier.isEmpty() || key == u"inline-reply")
        return;
    emit answered(identifier, key, std::nullopt);
}

void DesktopNotifications::replied(uint id, const QString &text)
{
    const QString identifier = identifierOf(id);
    const auto key = m_replies.constFind(id);
    if (identifier.isEmpty() || key == m_replies.constEnd())
        return;
    emit answered(identifier, *key, text);
}

} // namespace corvane::platform
