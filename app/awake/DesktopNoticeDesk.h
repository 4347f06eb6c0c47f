#pragma once

#include "awake/NoticeAnswers.h"
#include "awake/NoticeContent.h"
#include "awake/Notices.h"
#include "link/Observation.h"

#include <QHash>
#include <QObject>

namespace corvane {

namespace platform {
class UserNotifications;
}

// The notices on the desktop's notification service: builds each decided
// notice's texts and buttons, keeps what its answers read back, and hands the
// user's answers on. Notices carry the runner that raised them: when the Store
// turns to another runner, those of the old one are withdrawn.
class DesktopNoticeDesk final : public QObject, public NoticeDesk {
    Q_OBJECT
public:
    static constexpr qsizetype remembered = 100;

    DesktopNoticeDesk(Store &store, platform::UserNotifications &notifications, NoticeAnswers &answers,
                      QObject *parent = nullptr);

    bool available() const override { return true; }
    bool inFront() const override;
    QString runner() const override;
    void deliver(const Notice &notice) override;
    void withdraw(const QString &identifier) override;

    // Posts `content` under `identifier`, replacing a notice of the same identifier.
    void post(const QString &identifier, NoticeContent content);

private:
    void answered(const QString &identifier, const QString &action, const std::optional<QString> &text);
    void runnerChanged();

    Store &m_store;
    platform::UserNotifications &m_notifications;
    NoticeAnswers &m_answers;
    // What the answers of the newest notices read back; an older one's answer only opens the application.
    QHash<QString, QVariantMap> m_shown;
    QStringList m_order;
    QString m_runner;
    UpdateTracker m_tracker;
};

} // namespace corvane
