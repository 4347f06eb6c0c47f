#pragma once

#include "runner/Home.h"
#include "runner/Scheduler.h"
#include "runner/StateStore.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::runner {

class Accounts;
class AgentRegistry;
class EventChannel;
class ProjectRegistry;
class Sessions;
class Terminal;
class Tools;

struct RunnerOptions {
    QString home = Home::defaultPath();
    Scheduler::Clock clock = [] { return QDateTime::currentDateTime(); };
    int schedulerTickMs = 15000;
    int gitRefreshMs = 5000;
    std::chrono::milliseconds stopGrace{3000};
    // How long the programs get to end when the runner ends, before they are killed: well
    // within the time the application gives the runner to end. The same for what a runner
    // that was killed left running, when the next one starts.
    std::chrono::milliseconds quitGrace{1000};
    std::chrono::milliseconds quietSpell{3000};
    bool detectTools = true;
};

// Everything the runner keeps, in one place: it loads the saved state, journals
// every change that must survive before it is acknowledged, builds the snapshot
// and tells the event channel when it changed.
class Runner : public QObject {
    Q_OBJECT
public:
    using Options = RunnerOptions;

    static inline const QString version = QStringLiteral("0.1.0");

    explicit Runner(Options options = {}, QObject *parent = nullptr);
    ~Runner() override;

    // Why the saved state could not be read, when it could not: a runner that went on would
    // start empty and save that over what is on disk, so it must stop.
    const QString &startError() const { return m_startError; }

    // Held while a client's request is served. A change it makes that cannot be journalled is
    // undone, so the state stays what the disk holds, and the request must be refused: nothing
    // the client is told was done may be lost.
    class Serving {
    public:
        explicit Serving(Runner &runner);
        ~Serving();
        Serving(const Serving &) = delete;
        Serving &operator=(const Serving &) = delete;

        bool refusedAChange() const { return m_runner.m_refused; }

    private:
        Runner &m_runner;
    };

    const Home &home() const { return m_home; }
    ProjectRegistry &projects() { return *m_projects; }
    AgentRegistry &agents() { return *m_agents; }
    Scheduler &scheduler() { return *m_scheduler; }
    Accounts &accounts() { return *m_accounts; }
    Tools &tools() { return *m_tools; }
    Sessions &sessions() { return *m_sessions; }
    EventChannel &events() { return *m_events; }

    QJsonObject snapshot() const;
    QByteArray snapshotJson() const;

    // The account-switching settings and the agents' browser settings (throw an
    // ApiError on bad input).
    void setAccountSettings(const QJsonObject &body);
    void setBrowserSettings(const QJsonObject &body);

    // The terminal of an agent, or of a session beside one; null when there is none.
    Terminal *terminal(const QString &id) const;

    // Removes a project that no agent and no routine uses.
    void removeProject(const QString &id);

private:
    void changed();
    // After a change was journalled (`written`) or not. One a client asked for that did not
    // reach the disk is undone; one the runner made on its own (a program ended) stands, and
    // the whole state is written again until the disk takes it.
    void journalled(bool written, const std::function<void()> &undo);
    // The whole state is written again once the journal is long.
    void compactWhenDue();
    void saveWhole();
    void saveAgent(const QString &id);
    void saveSettings();
    QJsonObject savedState() const;
    // The settings with their defaults under what `saved` holds.
    static QJsonObject settingsFrom(const QJsonObject &saved);
    // The snapshot with an empty list in place of the agents'.
    QJsonObject snapshotBesideAgents() const;
    QString runRoutine(QJsonObject &routine);

    Home m_home;
    StateStore m_store;
    QJsonObject m_settings;
    std::unique_ptr<Tools> m_tools;
    std::unique_ptr<Sessions> m_sessions;
    std::unique_ptr<ProjectRegistry> m_projects;
    std::unique_ptr<AgentRegistry> m_agents;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<Accounts> m_accounts;
    std::unique_ptr<EventChannel> m_events;
    bool m_compactionQueued = false;
    QTimer m_saveAgain;
    QString m_startError;
    bool m_serving = false;
    bool m_refused = false;
    std::chrono::milliseconds m_quitGrace;
};

} // namespace corvane::runner
