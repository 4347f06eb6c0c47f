#include "platform/Notifications.h"

#include "platform/AwakeLog.h"
#include "platform/ServiceCalls.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

#include <utility>

namespace corvane::platform {

namespace {

constexpr auto service = "org.freedesktop.Notifications";
constexpr auto path = "/org/freedesktop/Notifications";
constexpr auto interface = "org.freedesktop.Notifications";
constexpr int capabilitiesTimeout = 2000;
// Per notice closed as the application quits.
constexpr int quitTimeout = 1000;

QDBusMessage method(const char *name)
{
    return QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                                          QLatin1String(name));
}

QDBusMessage closing(uint id)
{
    QDBusMessage close = method("CloseNotification");
    close << id;
    return close;
}

// Why a notice could not be shown, in the user's words; the bus's own text goes to the log.
QString refusal(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return QStringLiteral("No se pudo mostrar el aviso: el escritorio no tiene un servicio de avisos.");
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return QStringLiteral("No se pudo mostrar el aviso: el servicio de avisos no respondió.");
    default: return QStringLiteral("No se pudo mostrar el aviso: el servicio de avisos lo rechazó.");
    }
}

} // namespace

QCoro::Task<bool> notificationServerAnswers(QDBusConnection bus)
{
    co_return (co_await askService(bus, method("GetCapabilities"), capabilitiesTimeout)).has_value();
}

DesktopNotifications::DesktopNotifications(QObject *parent) : UserNotifications(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
    bus.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface), QStringLiteral("ActionInvoked"),
                this, SLOT(actionInvoked(uint, QString)));
    bus.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                QStringLiteral("NotificationReplied"), this, SLOT(replied(uint, QString)));
    auto *server = new QDBusServiceWatcher(QLatin1String(service), bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(server, &QDBusServiceWatcher::serviceOwnerChanged, this, &DesktopNotifications::ownerChanged);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DesktopNotifications::closeAnswerable);
}

void DesktopNotifications::ownerChanged(const QString &, const QString &before, const QString &)
{
    if (before.isEmpty())
        return; // the first server to come knows none of our notices
    // The server that showed our notices is gone, and they went with it; its ids will name the next
    // one's notices. Whether that one takes typed answers is asked anew.
    m_replies.clear();
    m_canReply.reset();
    const QStringList identifiers = m_notices.keys();
    for (const QString &identifier : identifiers) {
        m_notices[identifier].id = 0;
        settle(identifier);
    }
}

void DesktopNotifications::askCapabilities()
{
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    const QDBusMessage ask = method("GetCapabilities");
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask, capabilitiesTimeout),
                                                this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ask](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        m_askingCapabilities = false;
        const QDBusPendingReply<QStringList> reply = *done;
        if (reply.isError())
            noteFailure(ask, reply.reply());
        // Without an answer the notices go out all the same, their replies as plain buttons.
        m_canReply = !reply.isError() && reply.value().contains(QStringLiteral("inline-reply"));
        const QStringList waiting = std::exchange(m_awaitingCapabilities, {});
        for (const QString &identifier : waiting)
            settle(identifier);
    });
}

void DesktopNotifications::post(const Notification &notification)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        emit failed(QStringLiteral("No se pudo mostrar el aviso: no hay bus de sesión."));
        return;
    }
    Shown &shown = m_notices[notification.identifier];
    shown.next = notification;
    shown.close = false;
    settle(notification.identifier);
}

void DesktopNotifications::withdraw(const QString &identifier)
{
    const auto shown = m_notices.find(identifier);
    if (shown == m_notices.end())
        return;
    shown->next.reset();
    shown->close = true;
    settle(identifier);
}

void DesktopNotifications::settle(const QString &identifier)
{
    const auto shown = m_notices.find(identifier);
    if (shown == m_notices.end() || shown->posting)
        return;
    if (shown->close || (!shown->next && shown->id == 0)) {
        if (shown->id != 0)
            closeOnServer(shown->id, false);
        m_notices.erase(shown);
        return;
    }
    if (!shown->next)
        return;
    if (!m_canReply) {
        if (!m_awaitingCapabilities.contains(identifier))
            m_awaitingCapabilities.append(identifier);
        askCapabilities();
        return;
    }
    const Notification next = *std::exchange(shown->next, std::nullopt);
    shown->posting = true;
    notify(identifier, next, shown->id);
}

void DesktopNotifications::closeOnServer(uint id, bool quiet)
{
    m_replies.remove(id);
    const QDBusMessage close = closing(id);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(close), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [close, quiet](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        if (done->isError() && !quiet)
            noteFailure(close, done->reply(), true);
    });
}

void DesktopNotifications::closeAnswerable()
{
    for (auto shown = m_notices.begin(); shown != m_notices.end();) {
        if (shown->id == 0 || !shown->answerable) {
            ++shown;
            continue;
        }
        m_replies.remove(shown->id);
        const QDBusMessage close = closing(shown->id);
        shown = m_notices.erase(shown);
        // The application is on its way out: no answer to wait for in the background, and a
        // server that does not answer at all is not asked again.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(close, QDBus::Block, quitTimeout);
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == u"org.freedesktop.DBus.Error.NoReply")
            break;
    }
}

void DesktopNotifications::notify(const QString &identifier, const Notification &notification, uint replaces)
{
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
    std::optional<QString> replyKey;
    for (const Notification::Action &action : notification.actions) {
        if (!action.placeholder) {
            actions << action.key << action.title;
        } else if (*m_canReply && !replyKey) {
            actions << QStringLiteral("inline-reply") << action.title;
            hints.insert(QStringLiteral("x-kde-reply-placeholder-text"), *action.placeholder);
            replyKey = action.key;
        }
    }
    QStringList lines;
    for (const QString &line : {notification.subtitle, notification.body}) {
        if (!line.isEmpty())
            lines << line.toHtmlEscaped();
    }

    QDBusMessage call = method("Notify");
    call << QCoreApplication::applicationName() << replaces << QString() << notification.title << lines.join(u'\n')
         << actions << hints << -1;

    const bool answerable = actions.size() > 2;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier, replyKey, answerable, call](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                // A notice being posted is never forgotten until its answer is in.
                Shown &shown = m_notices[identifier];
                shown.posting = false;
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isError()) {
                    noteFailure(call, reply.reply(), true);
                    emit failed(refusal(reply.error()));
                } else {
                    shown.id = reply.value();
                    shown.answerable = answerable;
                    if (replyKey)
                        m_replies.insert(shown.id, *replyKey);
                    else
                        m_replies.remove(shown.id);
                }
                settle(identifier);
            });
}

QString DesktopNotifications::identifierOf(uint id) const
{
    for (auto it = m_notices.constBegin(); it != m_notices.constEnd(); ++it) {
        if (it->id == id)
            return it.key();
    }
    return {};
}

void DesktopNotifications::closed(uint id, uint)
{
    m_replies.remove(id);
    const QString identifier = identifierOf(id);
    if (identifier.isEmpty())
        return;
    // A replacement on its way makes a new notice; nothing else is left to close.
    m_notices[identifier].id = 0;
    settle(identifier);
}

void DesktopNotifications::actionInvoked(uint id, const QString &key)
{
    // The typed answer arrives as a reply of its own.
    if (key != u"inline-reply")
        answer(id, key, std::nullopt);
}

void DesktopNotifications::replied(uint id, const QString &text)
{
    // A copy: answering forgets the notice's reply key.
    const QString key = m_replies.value(id);
    if (!key.isEmpty())
        answer(id, key, text);
}

void DesktopNotifications::answer(uint id, const QString &key, const std::optional<QString> &text)
{
    // The server tells every client; only our own notices count.
    const QString identifier = identifierOf(id);
    if (identifier.isEmpty())
        return;
    emit answered(identifier, key, text);
    // Handled, the notice has done its work; it stays only when the answer put a new one in its
    // place. A server that closed it by itself answers the close with an error, which is expected.
    const auto shown = m_notices.find(identifier);
    if (shown == m_notices.end() || shown->id != id || shown->posting || shown->next)
        return;
    closeOnServer(id, true);
    m_notices.erase(shown);
}

} // namespace corvane::platform
