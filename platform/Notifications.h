#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane::platform {

// One user notification. `identifier` is ours ("agent.<id>", "limit.<id>.95"):
// posting again under the same identifier replaces the earlier notice.
struct Notification {
    // A button: `key` comes back when it is pressed. With a placeholder it is a typed answer
    // instead, offered only where the server takes text (elsewhere it would answer nothing), and
    // its text comes back with the key. A server takes one typed answer per notice.
    struct Action {
        QString key;
        QString title;
        std::optional<QString> placeholder{};
        bool operator==(const Action &) const = default;
    };

    QString identifier;
    QString title;
    QString body;
    bool sound = true;
    // The servers know no subtitle: it leads the body on a line of its own.
    QString subtitle{};
    // In the order they show.
    QList<Action> actions{};
    // Stays until the user deals with it, where the server honours urgency.
    bool urgent = false;
};

// Whether a notification server answers on `bus`: the one that runs, or the one the bus starts
// for the call. Without one no notice reaches the user.
QCoro::Task<bool> notificationServerAnswers(QDBusConnection bus);

// Posting and withdrawing user notifications. A notice that cannot be shown
// is announced through `failed`, so the application can say so instead of
// losing it silently.
class UserNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void post(const Notification &notification) = 0;
    virtual void withdraw(const QString &identifier) = 0;

    // A click on the notice itself comes back as this action.
    static inline const QString clicked = QStringLiteral("default");

signals:
    void failed(const QString &message);
    // The user pressed `action` on the notice `identifier`, or clicked it
    // (`clicked`); `text` is the typed answer of a reply, none otherwise.
    void answered(const QString &identifier, const QString &action, const std::optional<QString> &text);
};

// org.freedesktop.Notifications on the session bus. Our identifiers map to the server's numeric
// ids (replaces_id, CloseNotification); bodies are escaped because servers may read them as
// markup. An answered notice is closed, and the answerable ones are closed on quit. The server's id is known only once
// Notify answers: a notice posted again or withdrawn before then waits for it, so it replaces or closes that notice
// instead of leaving it up. A server that ends takes its notices with it, and the next one counts its ids from the
// start again: the ids of the one before are forgotten as it goes.
class DesktopNotifications final : public UserNotifications {
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject *parent = nullptr);

    void post(const Notification &notification) override;
    void withdraw(const QString &identifier) override;

    // The server's id of a shown notice, 0 when none is known.
    uint serverId(const QString &identifier) const { return m_notices.value(identifier).id; }

    // Closes the shown notices whose buttons or reply would answer a program that is gone; done
    // as the application quits. Waits for the server, but never long: plain notices stay.
    void closeAnswerable();

private slots:
    void ownerChanged(const QString &service, const QString &before, const QString &now);
    void closed(uint id, uint reason);
    void actionInvoked(uint id, const QString &key);
    void replied(uint id, const QString &text);

private:
    // One of our identifiers: the server's id of its notice, and what waits for Notify's answer.
    struct Shown {
        uint id = 0;
        bool answerable = false; // it has buttons or a reply
        bool posting = false;
        std::optional<Notification> next{};
        bool close = false;
    };

    // Carries out what waits for `identifier`, unless a Notify of it is on its way.
    void settle(const QString &identifier);
    // Asks the server to close notice `id`. A notice the server already closed by itself gives
    // an error, noted unless `quiet`.
    void closeOnServer(uint id, bool quiet);
    // Hands on the answer to notice `id`, then closes it: some servers leave it up otherwise.
    void answer(uint id, const QString &key, const std::optional<QString> &text);
    void notify(const QString &identifier, const Notification &notification, uint replaces);
    // Whether the server takes typed answers ("inline-reply") is asked before its first post.
    void askCapabilities();
    QString identifierOf(uint id) const;

    QHash<QString, Shown> m_notices;
    // The key of each shown notice's reply, by server id.
    QHash<uint, QString> m_replies;
    std::optional<bool> m_canReply;
    bool m_askingCapabilities = false;
    // The identifiers whose notices wait for the server's capabilities, in the order they were
    // posted: notices posted together go out in that order.
    QStringList m_awaitingCapabilities;
};

} // namespace corvane::platform
