#pragma once

#include "awake/NoticeContent.h"
#include "platform/Notifications.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace corvane {

class Store;

// The buttons of a notice's category, its typed answer among them, in order. A
// question category ("question." and a hash) makes one button per option in
// `info`; "open-link" comes only with a link to open.
QList<platform::Notification::Action> buttonsOf(const QString &category, const QVariantMap &info);

// Carries out the user's answer to a notice: one request to the runner that
// raised it, or the application opened where the answer points.
class NoticeAnswers {
    Q_DECLARE_TR_FUNCTIONS(NoticeAnswers)

public:
    // `resume` restarts this computer's agents cut off by a sleep.
    NoticeAnswers(Store &store, std::function<void(const QStringList &)> resume);

    // `text` is what the user typed into a typed answer; none for a button.
    void respond(const QString &action, const QVariantMap &info, const std::optional<QString> &text);

    // The runner the Store is connected to, as the notices record it.
    static QString runnerOf(const Store &store);

private:
    void open(const QVariantMap &info, const std::optional<QString> &agent);

    Store &m_store;
    std::function<void(const QStringList &)> m_resume;
};

} // namespace corvane
