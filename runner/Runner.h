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
#include <optional>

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

    // Held while a client's request is served. The changes it journals are acknowledged once
    // they are on the disk, and what the request does to the world beyond the runner's state
    // (a program started or stopped, a file removed) waits until then. One change that cannot be
    // journalled or synced takes back every change of the request, so the state stays what
    // the disk holds, and the request is refused: nothing the client is told was done may be
    // lost, and nothing refused may have happened.
    class Serving {
    public:
        explicit Serving(Runner &runner);
        ~Serving();
        Serving(const Serving &) = delete;
        Serving &operator=(const Serving &) = delete;

        // Once the request's changes are on the disk (at once when it made none), does what
        // waited for them and calls `then(true)`; when they cannot be, takes them back and calls
        // `then(false)`. Ends the serving.
        void whenSaved(std::function<void(bool saved)> then);

    private:
        Runner &m_runner;
    };

    // Does `act` once the changes journalled so far are saved: at once for the runner's own
    // changes, after those of the request being served, and never when they are refused.
    void afterSaving(std::function<void()> act);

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

    // Removes a project that no agent and no routine uses; the picture it no longer uses.
    QString removeProject(const QString &id);

private:
    // What the request being served has journalled.
    struct Request {
        qint64 mark = 0; // where the journal ended before it
        bool journalled = false;
        bool refused = false;
        QList<std::function<void()>> undo;
        QList<std::function<void()>> acts;
    };

    void changed();
    // After a change was journalled (`written`) or not. One a client asked for is taken back,
    // with the rest of its request, when it does not reach the disk; one the runner made on its
    // own (a program ended) stands, and the whole state is written again until the disk takes it.
    void journalled(bool written, std::function<void()> undo);
    void takeBack(const Request &request);
    void saveAgainLater();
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
    std::optional<Request> m_serving;
    std::chrono::milliseconds m_quitGrace;
};

} // namespace corvane::runner
