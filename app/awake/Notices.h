#pragma once

#include "awake/NoticeClock.h"
#include "link/Agent.h"
#include "store/AgentNotices.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

namespace platform {
class Defaults;
}

// A finished turn waiting to be announced: the agent as it was when the turn
// ended, its project's name and the turn's length in seconds.
struct FinishedTurn {
    Agent agent;
    std::optional<QString> project;
    std::optional<double> took;

    bool operator==(const FinishedTurn &) const = default;
};

// One notice the rules decided on; its texts and actions are built from this.
struct Notice {
    enum class Kind { failed, waiting, atLimit, finished, digest };

    Kind kind;
    // "agent." and the agent's id (a newer notice of an agent replaces the
    // older), or "finished." and a new id for a digest of several turns.
    QString identifier;
    // One entry, but several for a digest; `took` only for finished turns.
    QList<FinishedTurn> turns;
};

// Where the decided notices go: the desktop's notification service.
class NoticeDesk {
public:
    virtual ~NoticeDesk() = default;

    // Without a notification service nothing is posted or withdrawn, but the
    // bookkeeping goes on.
    virtual bool available() const = 0;
    // The application is the active one.
    virtual bool inFront() const = 0;
    // The runner whose agents the notices are about now.
    virtual QString runner() const = 0;
    virtual void deliver(const Notice &notice) = 0;
    virtual void withdraw(const QString &identifier) = 0;
};

// Decides, from each changed snapshot, which agents get a desktop notice: a
// failure, a request for the user, a usage limit or a finished turn. A request
// without questions is confirmed 3 s later, since agents often leave that
// state at once; finished turns are gathered until 2.5 s pass without another,
// so agents finishing together make one notice. Notices that no longer apply
// are withdrawn. What it keeps belongs to one runner: when the desk turns to another, it is all
// dropped, so nothing of the old runner's agents is told as the new one's.
class Notices final : public AgentNotices {
public:
    static constexpr std::chrono::milliseconds confirmDelay{3000};
    static constexpr std::chrono::milliseconds gatherDelay{2500};

    // `current` gives the agents of the snapshot the board holds now, read when a delay ends.
    Notices(platform::Defaults &defaults, NoticeDesk &desk, NoticeClock &clock, std::function<QList<Agent>()> current);
    ~Notices() override;

    void observe(const QList<BoardState::AgentChange> &changed, const Snapshot &next, Store &store) override;
    // The same pass with what the user is looking at given as plain values. Only the agents that
    // changed are looked at, so a snapshot costs the same however many agents it holds.
    void observe(const QList<BoardState::AgentChange> &changed, const Snapshot &next,
                 const std::optional<QString> &selectedAgentID, bool boardShown);
    // The user looked at the agent: its asking notice goes.
    void clear(const QString &agentID) override;

    // Bookkeeping, for the views' and tests' eyes.
    bool isAsking(const QString &agentID) const { return m_asking.contains(agentID); }
    bool isConfirming(const QString &agentID) const { return m_unconfirmed.contains(agentID); }
    const QList<FinishedTurn> &gathering() const { return m_ended; }
    std::optional<QDateTime> turnStarted(const QString &agentID) const;

private:
    void post(Notice::Kind kind, const Agent &agent, const std::optional<QString> &project, bool asking);
    void confirmWaiting(const Agent &agent, const std::optional<QString> &project);
    void hold(const Agent &agent, const std::optional<QString> &project, std::optional<double> took);
    void sendEnded();
    // False, having dropped everything kept, when the desk has turned to another runner.
    bool stillSameRunner();
    void stopConfirming(const QString &agentID);
    void forgetFinished(const QString &agentID);
    bool on(const QString &key, bool fallback) const;

    platform::Defaults &m_defaults;
    NoticeDesk &m_desk;
    NoticeClock &m_clock;
    std::function<QList<Agent>()> m_current;
    QString m_runner;

    QHash<QString, QDateTime> m_turnStarted;
    QSet<QString> m_asking;
    QList<FinishedTurn> m_ended;
    std::optional<NoticeClock::Ticket> m_flush;
    QHash<QString, NoticeClock::Ticket> m_unconfirmed;
};

} // namespace corvane
