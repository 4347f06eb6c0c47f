/*
 * Runs a Runner and its Server inside the test process and talks to them over HTTP and WebSocket
 * on a local port. start() builds the pair on m_homePath; the two restarts tear it down and build
 * it again, on the same home or on a copy. Projects and agents are added through the API, and some
 * helpers then poll the runner's snapshots until the result has settled. StubbornJobs supplies
 * jobs that are hard to end and counts them in /proc; Watcher collects what a socket receives.
 */
#include "RunnerHarness.h"

#include "runner/AgentRegistry.h"
#include "runner/ProjectRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace corvane::runner::test {

QJsonObject RunnerHarness::Response::json() const
{
    return QJsonDocument::fromJson(body).object();
}

RunnerHarness::RunnerHarness(const QString &home, ConnectionLimits limits)
    : now(QDateTime(QDate(2026, 3, 2), QTime(8, 0)))
    , m_homePath(home.isEmpty() ? m_dir.path() + QStringLiteral("/home") : home)
    , m_limits(limits)
{
    start();
}

RunnerHarness::~RunnerHarness()
{
    // The server was built on *m_runner, so it goes first.
    m_server.reset();
    m_runner.reset();
}

void RunnerHarness::start()
{
    RunnerOptions options;
    options.home = m_homePath;
    // Read through `this` at each call: assigning `now` moves the runner's time without a restart.
    options.clock = [this] { return now; };
    options.schedulerTickMs = 0; // the tests tick the scheduler themselves
    options.gitRefreshMs = 0;
    options.stopGrace = std::chrono::milliseconds(500);
    options.quietSpell = quietSpell;
    options.detectTools = false;
    m_runner = std::make_unique<Runner>(options);
    m_server = std::make_unique<Server>(*m_runner, Token(testToken), m_limits);
    // The system chooses the port, so an address made before a restart may no longer hold after
    // it.
    m_port = m_server->listenLocal(0);
    // A failure here leaves start() only: the constructor still completes and the test goes on.
    ASSERT_NE(m_port, 0);
}

void RunnerHarness::restart()
{
    m_server.reset();
    // Ended before start(), where make_unique would otherwise build the new runner while the old
    // one still had the home.
    m_runner.reset();
    start();
}

// Stands in for a kill: the home is copied while the runner still runs, so what its destructor may
// write lands in the old folder and not in the copy. `tamper` changes the copy before a runner
// opens it.
void RunnerHarness::restartAfterKill(const std::function<void(const QString &home)> &tamper)
{
    static int copies = 0;
    const QString copy = m_dir.path() + QStringLiteral("/home-after-kill-%1").arg(++copies);
    QDirIterator files(m_homePath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = copy + file.mid(m_homePath.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
    if (tamper)
        tamper(copy);
    m_server.reset();
    m_runner.reset();
    m_homePath = copy;
    start();
}

QString RunnerHarness::url(const QString &path) const
{
    // The path goes in last, so that a percent escape in it is not taken for a place marker.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
}

RunnerHarness::Response RunnerHarness::call(const QByteArray &method, const QString &path, const QByteArray &body,
                                            const QByteArray &token,
                                            const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request{QUrl(url(path))};
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    // With no answer in time the status below is 0, as the attribute is unset.
    waitUntil([reply] { return reply->isFinished(); }, 20000);
    Response response{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return response;
}

RunnerHarness::Response RunnerHarness::call(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    return call(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QJsonObject RunnerHarness::state()
{
    return call("GET", QStringLiteral("api/state")).json();
}

QString RunnerHarness::makeRepository(const QString &name)
{
    const QString path = m_dir.path() + u'/' + name;
    QDir().mkpath(path);
    const auto git = [&](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(path);
        process.start(QStringLiteral("git"),
                      QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                  QStringLiteral("user.email=t@t")}
                          + arguments);
        process.waitForFinished();
    };
    git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
         QStringLiteral("first")});
    return path;
}

QString RunnerHarness::addProject(const QString &path)
{
    const QString id = call("POST", QStringLiteral("api/projects"), QJsonObject{{QStringLiteral("path"), path}})
                           .json()
                           .value(QLatin1String("id"))
                           .toString();
    // A plain folder is ready once listed; a repository only when its entry has gained `repo`. The
    // id is returned even if the wait runs out.
    waitUntil([&] {
        for (const QJsonValue &project : m_runner->projects().snapshot())
            if (project[QLatin1String("id")].toString() == id)
                return !project[QLatin1String("is_git")].toBool() || project.toObject().contains(QLatin1String("repo"));
        return false;
    });
    return id;
}

QString RunnerHarness::addShellAgentInNewRepository()
{
    return addShellAgent(addProject(makeRepository(QStringLiteral("repo"))));
}

QString RunnerHarness::addShellAgent(const QString &projectId)
{
    const QString id = call("POST", QStringLiteral("api/agents"),
                            QJsonObject{{QStringLiteral("kind"), QStringLiteral("shell")},
                                        {QStringLiteral("name"), QStringLiteral("terminal-1")},
                                        {QStringLiteral("project_id"), projectId}})
                           .json()
                           .value(QLatin1String("id"))
                           .toString();
    waitUntil([&] { return agent(id).value(QLatin1String("status")).toString() == QLatin1String("running"); });
    return id;
}

// Does not wait for the program to run, unlike addShellAgent: a caller that needs it started has
// to wait itself.
QString RunnerHarness::addProgramAgent(const QString &projectId, const QString &command)
{
    return call("POST", QStringLiteral("api/agents"),
                QJsonObject{{QStringLiteral("kind"), QStringLiteral("cli")},
                            {QStringLiteral("cli"), QStringLiteral("custom")},
                            {QStringLiteral("command"), command},
                            {QStringLiteral("project_id"), projectId}})
        .json()
        .value(QLatin1String("id"))
        .toString();
}

QJsonObject RunnerHarness::agent(const QString &id)
{
    for (const QJsonValue &agent : m_runner->agents().snapshot())
        if (agent[QLatin1String("id")].toString() == id)
            return agent.toObject();
    return {};
}

StubbornJobs::StubbornJobs()
{
    // Durations no other test and no other run of this one picks.
    const int first = 100000 + int(QRandomGenerator::global()->bounded(800000)) * 4;
    // Draw 0 gives 100000 to 100003 and draw 1 gives 100004 to 100007, so different draws never
    // overlap; the highest, 3299999, fits an int.
    m_seconds = {first, first + 1, first + 2, first + 3};
}

StubbornJobs::~StubbornJobs()
{
    for (const pid_t pid : running(m_seconds))
        ::kill(pid, SIGKILL);
}

QStringList StubbornJobs::commands() const
{
    // An ordinary job, one in its own session, one that ignores the hang-up, and one whose shell
    // ignores TERM as well and passes that on to its sleep. The final `:` keeps sh from replacing
    // itself with sleep.
    return {QStringLiteral("sleep %1 &").arg(m_seconds[0]), QStringLiteral("setsid sleep %1 &").arg(m_seconds[1]),
            QStringLiteral("nohup sleep %1 >/dev/null 2>&1 &").arg(m_seconds[2]),
            QStringLiteral("sh -c 'trap \"\" HUP TERM; sleep %1; :' &").arg(m_seconds[3])};
}

int StubbornJobs::running() const
{
    return int(running(m_seconds).size());
}

QList<pid_t> StubbornJobs::running(const QList<int> &seconds)
{
    QList<pid_t> found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        // `sleep 100000` splits into sleep, 100000 and an empty word. The sh of the fourth job
        // does not begin with sleep, and a zombie has an empty command line, so neither counts.
        const QList<QByteArray> words = commandLine.readAll().split('\0');
        if (words.size() >= 2 && words[0].endsWith("sleep") && seconds.contains(words[1].toInt()))
            found << pid_t(pid.toInt());
    }
    return found;
}

Watcher::Watcher(const QString &url, const QByteArray &token)
{
    // Connected before open(), so that no message is missed; the handlers hold `this`, so a
    // Watcher must stay where it is.
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) { texts << text; });
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray &data) { binaries << data; });
    QObject::connect(&socket, &QWebSocket::disconnected, [this] { disconnected = true; });
    QNetworkRequest request{QUrl(QString(url).replace(QLatin1String("http://"), QLatin1String("ws://")))};
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    socket.open(request);
}

// A socket that closes early ends the wait at once, and counts as not connected even if it was for
// a moment.
bool Watcher::waitConnected()
{
    return waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || disconnected; })
        && !disconnected;
}

QByteArray Watcher::allOutput() const
{
    QByteArray all;
    for (const QByteArray &chunk : binaries)
        all += chunk;
    return all;
}

} // namespace corvane::runner::test
