#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::runner {

class Home;
class ProjectRegistry;
class Sessions;
class Terminal;
class Tools;

// The agents: their saved records, the program each runs in a terminal of its
// own, and statuses that follow those programs. Every operation that takes an id
// or a request body throws an ApiError for an unknown id or bad input, before
// anything changes.
//
// A change that starts or ends a program comes in two steps: the change of the records,
// which is saved first, and what it does to the programs (start(), finishRemoval()), once it
// is saved; so a change the disk refuses starts and ends nothing.
class AgentRegistry : public QObject {
    Q_OBJECT
public:
    // How long after a program starts the order it was created with is typed into it.
    static constexpr std::chrono::milliseconds promptDelay{300};

    struct Options {
        std::chrono::milliseconds stopGrace{3000};
        // How long a program's terminal stays silent before it counts as ready.
        std::chrono::milliseconds quietSpell{3000};
    };

    AgentRegistry(const Home &home, ProjectRegistry &projects, Tools &tools, Sessions &sessions, Options options,
                  QObject *parent = nullptr);

    // Agents whose programs were running when the runner last stopped come back stopped.
    void load(const QJsonArray &saved);
    QJsonArray saved() const;
    // The saved form of one agent.
    QJsonObject saved(const QString &id) const;
    QJsonArray snapshot() const;
    // The snapshot's list, serialised as compact JSON, from each agent's record kept serialised.
    QByteArray snapshotJson() const;

    bool contains(const QString &id) const { return m_index.contains(id); }
    bool usesProject(const QString &projectId) const;
    bool isLive(const QString &id) const;
    Terminal *terminal(const QString &id) const;
    // Checks account ids given in a body; set by the runner.
    std::function<bool(const QString &)> accountExists;

    // A new agent, with its isolated copy when it asks for one; its program starts with start().
    QString create(const QJsonObject &body);
    // Starts the agent's program, ending the one it runs: for an agent made or restarted.
    void start(const QString &id);
    void order(const QString &id, const QString &text);
    void interrupt(const QString &id);
    void stop(const QString &id);
    // The agent's record as its program starts again; start() starts it.
    void restart(const QString &id);
    void patch(const QString &id, const QJsonObject &body);
    // Takes the agent out of the list; its program runs on until finishRemoval().
    void remove(const QString &id);
    // Ends the program of an agent removed and lets go of its isolated copy, unless the copy
    // holds changes. The reply: {"kept_worktree": folder} when a copy with changes was kept.
    QJsonObject finishRemoval(const QString &id);
    // Puts agent `id` back as `saved` holds it (gone when it is empty), as after a restart,
    // except that a program it runs goes on, and so does the status that program gives it.
    // For a change that could not be saved: the agent is again what the disk holds, one
    // removed comes back with its program, and one made goes with its copy and its branch.
    void restore(const QString &id, const QJsonObject &saved);
    // Stores one run setting: "model", "effort", "permission_mode" or "account_id".
    void setSetting(const QString &id, const QString &key, const QString &value);
    // Whether the agent must start() again to continue the conversation chosen.
    bool setConversation(const QString &id, const QString &session);
    void clearSuggestion(const QString &id);
    // Publishes the agent's isolated copy; the reply may carry "compare_url".
    QJsonObject push(const QString &id);
    // A login shell beside the agent, in its folder: the new session's id.
    QString openShell(const QString &id);

signals:
    // Agent `id` changed (or was removed); `persist` when the change must be saved.
    void changed(const QString &id, bool persist);

private:
    struct Agent {
        QJsonObject wire; // the snapshot's fields, saved as they are
        QJsonObject extra; // saved, never shown: keep_branch, prompt
        Terminal *terminal = nullptr;
        bool stopping = false;
        // The program's next start is its first: it gets the order the agent was made with.
        bool firstRun = false;
        // `wire` as compact JSON, made when first asked for after it changed.
        mutable QByteArray json{};
    };

    static QJsonObject saved(const Agent &agent);
    // An agent as loaded from its saved record; nothing for a record that is no agent.
    static std::optional<Agent> fromSaved(QJsonObject record);
    // Ends the agent's program and lets go of an isolated copy without changes, and of its
    // branch too when asked or when the agent did not keep its branch.
    QJsonObject letGo(Agent &agent, bool dropBranch);
    // Takes the agent out of the list.
    Agent take(const QString &id);
    // Puts an agent into the list at `place` (at most its end).
    void put(Agent agent, qsizetype place);
    Agent &at(const QString &id);
    const Agent &at(const QString &id) const;
    Terminal &running(const QString &id);
    // The record of an agent whose program is about to start, saved before it starts.
    static void prepareStart(Agent &agent);
    // Starts the agent's program; whether its saved record changed (its command ran for the
    // first time). A program that cannot start gives the agent the status "error".
    bool launch(Agent &agent);
    void retire(Agent &agent);
    void setStatus(const QString &id, const QString &status, const QString &detail = {});
    void setActivity(const QString &id, const Terminal *terminal, bool working);
    // Every change of an agent's record ends here: its serialised form is made again.
    void announce(const QString &id, bool persist);

    const Home &m_home;
    ProjectRegistry &m_projects;
    Tools &m_tools;
    Sessions &m_sessions;
    Options m_options;
    QList<Agent> m_agents;
    QHash<QString, qsizetype> m_index;
    // Removed, their programs running until the removal is saved, with the place each had: a
    // removal taken back puts the agent where it was.
    struct Removed {
        Agent agent;
        qsizetype place;
    };
    QHash<QString, Removed> m_removed;
};

} // namespace corvane::runner
