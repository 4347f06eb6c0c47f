#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace corvane::platform {

// One user notification. `identifier` is ours ("agent.<id>", "limit.<id>.95"):
// posting again under the same identifier replaces the earlier notice.
struct Notification {
    QString identifier;
    QString title;
    QString body;
    bool sound = true;
};

// Posting and withdrawing user notifications. A notice that cannot be shown
// is announced through `failed`, so the application can say so instead of
// losing it silently.
class UserNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void post(const Notification &notification) = 0;
    virtual void withdraw(const QString &identifier) = 0;

signals:
    void failed(const QString &message);
};

// org.freedesktop.Notifications on the session bus. Our identifiers map to the
// server's numeric ids (replaces_id, CloseNotification); bodies are escaped
// because servers may read them as markup.
class DesktopNotifications final : public UserNotifications {
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject *parent = nullptr);

    void post(const Notification &notification) override;
    void withdraw(const QString &identifier) override;

    // The server's id of a shown notice, 0 when none is known.
    uint serverId(const QString &identifier) const { return m_ids.value(identifier); }

private slots:
    void closed(uint id, uint reason);

private:
    QHash<QString, uint> m_ids;
};

} // namespace corvane::platform
