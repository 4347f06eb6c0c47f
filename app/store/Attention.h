#pragma once

#include "link/Observation.h"
#include "link/Snapshot.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace corvane {

namespace platform {
class Defaults;
}

// What asks for the user: the agent whose wait is announced, the finished results the
// user has not looked at (kept across launches), and a notification that was answered
// before its agent arrived or before the main window existed.
class Attention {
public:
    // Reads the unseen results kept in `defaults`, which outlives this.
    explicit Attention(platform::Defaults &defaults);
    // Writes the unseen results to disk: they reach the file a while after each change.
    ~Attention();
    Attention(const Attention &) = delete;
    Attention &operator=(const Attention &) = delete;

    // The settings key the unseen results are kept under: a record of the Store, changed at
    // every finished turn and written to the file at most about once a second, not a preference.
    static const QString unseenKey;

    const Observed<QSet<QString>> &unseen() const { return m_unseen; }
    // Replaces the unseen results and keeps them; returns whether they changed.
    bool setUnseen(QSet<QString> ids);
    bool markSeen(const QString &id);

    const Observed<std::optional<QString>> &waitingNotice() const { return m_waitingNotice; }
    void setWaitingNotice(std::optional<QString> id) { m_waitingNotice.set(std::move(id)); }

    // An agent a notification asked for before the snapshot that has it arrived.
    const std::optional<QString> &awaitedFromNotification() const { return m_awaited; }
    void awaitFromNotification(QString id) { m_awaited = std::move(id); }
    std::optional<QString> takeAwaited() { return std::exchange(m_awaited, std::nullopt); }

    // How to bring up the main window; without one, the wish is kept for when it exists.
    void setMainWindowOpener(std::function<void()> open) { m_openMainWindow = std::move(open); }
    bool wantsMainWindow() const { return m_wantsMainWindow; }
    void bringUpMainWindow();

    // True the first time only: a desktop that cannot show notices is said once.
    bool firstNoticeFailure() { return !std::exchange(m_toldNoticesFailed, true); }

    // Agents that wait for the user, then failed ones, then unseen results, each group in
    // the sidebar's `order` (agents it lacks last).
    QList<Agent> pending(const QList<Agent> &agents, const QStringList &order) const;
    static int waiting(const QList<Agent> &agents);
    // Unseen results that are neither waiting nor failed.
    int fresh(const QList<Agent> &agents) const;

private:
    platform::Defaults &m_defaults;
    Observed<QSet<QString>> m_unseen;
    Observed<std::optional<QString>> m_waitingNotice;
    std::optional<QString> m_awaited;
    std::function<void()> m_openMainWindow;
    bool m_wantsMainWindow = false;
    bool m_toldNoticesFailed = false;
};

} // namespace corvane
