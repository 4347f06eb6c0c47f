#pragma once

#include "runner/Runner.h"
#include "runner/Server.h"
#include "support/Wait.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <sys/types.h>

namespace corvane::runner::test {

// A runner served in-process on a free loopback port, driven over real HTTP and
// WebSockets. Its clock starts at a fixed moment and moves only when told.
class RunnerHarness {
public:
    struct Response {
        int status = 0;
        QByteArray body;
        QJsonObject json() const;
        QString error() const { return json().value(QLatin1String("error")).toString(); }
    };

    explicit RunnerHarness(const QString &home = {}, ConnectionLimits limits = {});
    ~RunnerHarness();

    // Stops the runner and starts a new one on the same home.
    void restart();
    // Starts a new runner on a copy of the home as it is on disk now, as after the
    // runner was killed: nothing it would do when stopping is in the copy. `tamper`
    // may change the copy first.
    void restartAfterKill(const std::function<void(const QString &home)> &tamper = {});

    Response call(const QByteArray &method, const QString &path, const QByteArray &body = {},
                  const QByteArray &token = testToken, const QList<std::pair<QByteArray, QByteArray>> &headers = {});
    Response call(const QByteArray &method, const QString &path, const QJsonObject &body);
    QJsonObject state();

    // A git repository with one commit, under the harness's folder.
    QString makeRepository(const QString &name);
    // Adds the project and waits for its git state, so later snapshots compare equal.
    QString addProject(const QString &path);
    QString addShellAgent(const QString &projectId);
    // An agent that runs `command` as a program of its own; its start is not waited for.
    QString addProgramAgent(const QString &projectId, const QString &command);
    // A shell agent in the project of a new repository named "repo".
    QString addShellAgentInNewRepository();
    QJsonObject agent(const QString &id);

    QString url(const QString &path) const;
    QString home() const { return m_homePath; }
    QString folder() const { return m_dir.path(); }
    Runner &runner() { return *m_runner; }
    QDateTime now;

    static inline const QByteArray testToken = QByteArrayLiteral("secret-test-token");
    // How long a program's terminal stays quiet before it counts as ready.
    static constexpr std::chrono::milliseconds quietSpell{300};

private:
    void start();

    QTemporaryDir m_dir;
    QString m_homePath;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Server> m_server;
    ConnectionLimits m_limits;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};

// The tests' common wait, with the deadline in milliseconds.
using corvane::test::waitUntil;
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return corvane::test::waitUntil(done, std::chrono::milliseconds(timeoutMs));
}

// Jobs that a shell is told to start, one of each kind that tries to outlive it: a plain
// background job, one in a session of its own, one under nohup and one that ignores hang-up and
// terminate. Each sleeps a number of seconds of its own, by which it is found among all the
// machine's processes; whatever of them still runs is killed with the set.
class StubbornJobs {
public:
    StubbornJobs();
    ~StubbornJobs();

    // The command lines, for a shell.
    QStringList commands() const;
    // How many of them run now.
    int running() const;

private:
    static QList<pid_t> running(const QList<int> &seconds);

    QList<int> m_seconds;
};

// A WebSocket client that records what it receives.
class Watcher {
public:
    Watcher(const QString &url, const QByteArray &token = RunnerHarness::testToken);

    bool waitConnected();
    QWebSocket socket;
    QList<QString> texts;
    QList<QByteArray> binaries;
    bool disconnected = false;

    QByteArray allOutput() const;
};

} // namespace corvane::runner::test
