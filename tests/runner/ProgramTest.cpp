#include "RunnerHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace corvane::runner::test;

// The program as the application starts it: on its own home and a free port, with a token file.
class RunnerProgram : public testing::Test {
protected:
    // Starts serving on a free port with `arguments` after the port's, and waits for the address
    // and the token.
    void serve(const QStringList &arguments = {})
    {
        start(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    }

    // Starts "serve" with `arguments` and waits for the address and the token.
    void start(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_HOME"), home.path());
        runner.setProcessEnvironment(environment);
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(QStringLiteral(CORVANE_RUNNER_BINARY), QStringList{QStringLiteral("serve")} + arguments);
        ASSERT_TRUE(runner.waitForStarted());
        static const QRegularExpression listening(QStringLiteral(R"(127\.0\.0\.1:(\d+))"));
        ASSERT_TRUE(waitUntil([&] {
            log += QString::fromUtf8(runner.readAll());
            return listening.match(log).hasMatch();
        })) << qPrintable(log);
        port = listening.match(log).captured(1);
        QFile tokenFile(tokenPath());
        ASSERT_TRUE(tokenFile.open(QIODevice::ReadOnly));
        token = tokenFile.readAll().trimmed();
    }

    QString tokenPath() const { return home.path() + QStringLiteral("/token"); }

    // A request to the program, with its token.
    QNetworkRequest request(const QString &path) const
    {
        QNetworkRequest made{QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port, path))};
        made.setRawHeader("Authorization", "Bearer " + token);
        return made;
    }

    QJsonObject call(const QByteArray &method, const QString &path, const QJsonObject &body)
    {
        QNetworkRequest json = request(path);
        json.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = network.sendCustomRequest(json, method, QJsonDocument(body).toJson());
        waitUntil([reply] { return reply->isFinished(); });
        reply->deleteLater();
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << qPrintable(path);
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // A command-line agent running `command` (or an agent of another `kind`) in a project on the
    // home folder; its id.
    QString addAgent(const QString &command, const QString &kind = QStringLiteral("cli"))
    {
        if (project.isEmpty())
            project = call("POST", QStringLiteral("api/projects"), {{QStringLiteral("path"), home.path()}})
                          .value(QLatin1String("id"))
                          .toString();
        return call("POST", QStringLiteral("api/agents"),
                    {{QStringLiteral("kind"), kind},
                     {QStringLiteral("cli"), QStringLiteral("custom")},
                     {QStringLiteral("command"), command},
                     {QStringLiteral("project_id"), project}})
            .value(QLatin1String("id"))
            .toString();
    }

    QTemporaryDir home;
    QString project;
    QProcess runner;
    QString log;
    QString port;
    QByteArray token;
    QNetworkAccessManager network;
};

// It ends when the application's pipe on its standard input closes.
TEST_F(RunnerProgram, ServesWithAPrivateTokenAndEndsWithItsInput)
{
    ASSERT_NO_FATAL_FAILURE(serve({QStringLiteral("--exit-with-stdin")}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(tokenPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);

    QNetworkReply *reply = network.get(request(QStringLiteral("api/state")));
    ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();

    runner.closeWriteChannel();
    EXPECT_TRUE(runner.waitForFinished(20000));
    log += QString::fromUtf8(runner.readAll());
    EXPECT_FALSE(log.contains(QString::fromUtf8(token))) << "the token is never logged";
}

TEST_F(RunnerProgram, RefusesABadCommandLine)
{
    const QStringList cases[] = {
        {"serve", "--port", "x"},
        {"serve"},
        {"serve", "--port", "0", "--listen-fd", "0"},
        {"serve", "--listen-fd", "x"},
        {"serve", "--listen-fd", "0"}, // standard input: no listening socket
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(qPrintable(arguments.join(u' ')));
        QProcess refused;
        refused.start(QStringLiteral(CORVANE_RUNNER_BINARY), arguments);
        ASSERT_TRUE(refused.waitForFinished(20000));
        EXPECT_NE(refused.exitCode(), 0);
    }
}

// A state file or journal that is there but cannot be read is no empty state: the program
// stops at start, names the file, and leaves it as it is.
TEST_F(RunnerProgram, StopsAtStartOnAStateItCannotOpen)
{
    for (const QString &name : {QStringLiteral("state.json"), QStringLiteral("state.journal")}) {
        SCOPED_TRACE(qPrintable(name));
        QTemporaryDir stateHome;
        ASSERT_TRUE(QDir(stateHome.path()).mkdir(name));
        QProcess refused;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_HOME"), stateHome.path());
        refused.setProcessEnvironment(environment);
        refused.setProcessChannelMode(QProcess::MergedChannels);
        refused.start(QStringLiteral(CORVANE_RUNNER_BINARY),
                      {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0")});
        ASSERT_TRUE(refused.waitForFinished(20000));
        EXPECT_NE(refused.exitCode(), 0);
        EXPECT_TRUE(refused.readAll().contains(name.toUtf8()));
        EXPECT_TRUE(QFileInfo(stateHome.filePath(name)).isDir());
        EXPECT_FALSE(QFile::exists(stateHome.filePath(QStringLiteral("token"))));
    }
}

// How the application starts it: on a socket the application opened, so no other program can
// take the port first. The programs it runs do not hold that socket.
TEST_F(RunnerProgram, ServesOnAnInheritedSocketThatItsProgramsDoNotHold)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    listener.pauseAccepting();
    const int descriptor = int(listener.socketDescriptor());
    runner.setChildProcessModifier([descriptor] { ::fcntl(descriptor, F_SETFD, 0); });
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--listen-fd"), QString::number(descriptor)}));
    const quint16 inherited = listener.serverPort();
    listener.close();
    EXPECT_EQ(port.toUShort(), inherited);

    const QString descriptors = home.path() + QStringLiteral("/descriptors");
    const QString agent = addAgent(
        QStringLiteral("sh -c 'ls -l /proc/$$/fd > %1.part; mv %1.part %1'").arg(descriptors));
    ASSERT_FALSE(agent.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(descriptors); }));
    QFile listing(descriptors);
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    EXPECT_FALSE(listing.readAll().contains("socket:")) << "the listening socket stays the runner's";
}

// Each connection and terminal takes a descriptor: the runner takes all the system allows it, and
// the programs it runs get the limit it was given, as from any shell.
TEST_F(RunnerProgram, RaisesItsDescriptorLimitButNotItsPrograms)
{
    runner.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 512);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    ASSERT_NO_FATAL_FAILURE(serve());
    rlimit ours{};
    ::getrlimit(RLIMIT_NOFILE, &ours);
    if (ours.rlim_max <= 512)
        GTEST_SKIP() << "the hard limit here is no higher than the lowered one";

    QFile limits(QStringLiteral("/proc/%1/limits").arg(runner.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    static const QRegularExpression openFiles(QStringLiteral(R"(Max open files\s+(\S+)\s+(\S+))"));
    const QRegularExpressionMatch found = openFiles.match(QString::fromUtf8(limits.readAll()));
    ASSERT_TRUE(found.hasMatch());
    EXPECT_EQ(found.captured(1), found.captured(2)) << "the soft limit is raised to the hard one";

    const QString reported = home.path() + QStringLiteral("/limit");
    addAgent(QStringLiteral("sh -c 'ulimit -n > %1.part; mv %1.part %1'").arg(reported));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(reported); }));
    QFile limit(reported);
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    EXPECT_EQ(limit.readAll().trimmed(), "512");
}

// With few descriptors to spare, connections that never showed the key cannot take them all.
TEST_F(RunnerProgram, ServesAKeyHolderWhenDescriptorsRunShort)
{
    runner.setChildProcessModifier([] {
        const rlimit few{128, 128};
        ::setrlimit(RLIMIT_NOFILE, &few);
    });
    ASSERT_NO_FATAL_FAILURE(serve());
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, port.toUShort());
    }
    waitUntil([&] {
        return std::all_of(idle.begin(), idle.end(),
                           [](const auto &socket) { return socket->state() != QAbstractSocket::ConnectingState; });
    });
    QNetworkReply *reply = network.get(request(QStringLiteral("api/state")));
    ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();
}

// What the program acknowledged is on disk when it is killed outright.
TEST_F(RunnerProgram, AcknowledgedChangesSurviveKill9)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    QStringList agents;
    for (int i = 0; i < 20; ++i)
        agents << addAgent(QStringLiteral("sleep 60"));
    for (int i = 0; i < agents.size(); ++i)
        call("PATCH", QStringLiteral("api/agents/") + agents[i], {{QStringLiteral("x"), i * 10}});
    ::kill(pid_t(runner.processId()), SIGKILL);
    ASSERT_TRUE(runner.waitForFinished(20000));

    RunnerHarness after(home.path());
    EXPECT_EQ(after.state()[QLatin1String("agents")].toArray().size(), agents.size());
    for (int i = 0; i < agents.size(); ++i)
        EXPECT_EQ(after.agent(agents[i])[QLatin1String("x")].toDouble(), i * 10) << i;
}

namespace {

// Whether a process lives and has not ended (a zombie that nobody reaps has ended).
bool alive(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = status.readAll();
    const qsizetype afterName = stat.lastIndexOf(')');
    return afterName > 0 && stat.size() > afterName + 2 && stat[afterName + 2] != 'Z';
}

} // namespace

// A runner killed outright takes its programs with it, even one that ignores the hang-up its
// terminal sends: none is left running that the next runner would show as stopped.
TEST_F(RunnerProgram, ProgramsEndWithTheirRunnerKilledOutright)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    const QString pidFile = home.path() + QStringLiteral("/agent.pid");
    addAgent(QStringLiteral("sh -c 'trap \"\" HUP; echo $$ > %1.part; mv %1.part %1; exec sleep 600'").arg(pidFile));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(pidFile); }));
    QFile written(pidFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const pid_t agent = pid_t(written.readAll().trimmed().toInt());
    ASSERT_GT(agent, 0);
    const auto noOrphan = qScopeGuard([agent] { ::kill(agent, SIGKILL); });
    ASSERT_TRUE(alive(agent));

    ::kill(pid_t(runner.processId()), SIGKILL);
    ASSERT_TRUE(runner.waitForFinished(20000));
    EXPECT_TRUE(waitUntil([agent] { return !alive(agent); })) << "the agent outlived its runner";
}

// A second runner on the same home would write its own token and state over the first's: it
// refuses at once, with its own exit status, and the first goes on untouched.
TEST_F(RunnerProgram, ASecondRunnerOnTheSameHomeRefusesAndTouchesNothing)
{
    ASSERT_NO_FATAL_FAILURE(serve({QStringLiteral("--exit-with-stdin")}));
    const QString agent = addAgent(QStringLiteral("sleep 60"));

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_HOME"), home.path());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(CORVANE_RUNNER_BINARY),
                 {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(second.waitForFinished(20000)) << "the second runner did not give way";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_TRUE(second.readAll().contains("ya usa")) << "it says why";

    QFile tokenFile(tokenPath());
    ASSERT_TRUE(tokenFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(tokenFile.readAll().trimmed(), token) << "the first runner's key stays";
    call("PATCH", QStringLiteral("api/agents/") + agent, {{QStringLiteral("x"), 7}});
    runner.closeWriteChannel();
    ASSERT_TRUE(runner.waitForFinished(20000));
    RunnerHarness after(home.path());
    EXPECT_EQ(after.agent(agent)[QLatin1String("x")].toDouble(), 7) << "the first runner's changes stay";
}

// However the runner ends, what its agents started ends with it: at a clean end (its input
// closes, or a signal asks it to stop) hang-up first, then a kill after a short grace; killed
// outright, it can end nothing, and the next runner of its home ends what it left.
TEST_F(RunnerProgram, JobsOfItsAgentsEndWithTheRunnerHoweverItEnds)
{
    struct Case {
        const char *name;
        int signal; // 0: its input closes
    };
    for (const Case &c : {Case{"input closes", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT},
                          Case{"SIGHUP", SIGHUP}, Case{"SIGKILL", SIGKILL}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        ASSERT_NO_FATAL_FAILURE(serve({QStringLiteral("--exit-with-stdin")}));
        const QString agent = addAgent(QString(), QStringLiteral("shell"));
        StubbornJobs jobs;
        for (const QString &job : jobs.commands())
            call("POST", QStringLiteral("api/agents/%1/order").arg(agent), {{QStringLiteral("text"), job}});
        ASSERT_TRUE(waitUntil([&] { return jobs.running() == 4; }, 20000));

        if (c.signal == 0)
            runner.closeWriteChannel();
        else
            ::kill(pid_t(runner.processId()), c.signal);
        ASSERT_TRUE(runner.waitForFinished(20000));
        if (c.signal == SIGKILL) {
            log.clear();
            ASSERT_NO_FATAL_FAILURE(serve({QStringLiteral("--exit-with-stdin")}));
        }

        EXPECT_TRUE(waitUntil([&] { return jobs.running() == 0; }, 20000)) << jobs.running() << " still run";
        runner.closeWriteChannel();
        ASSERT_TRUE(runner.state() == QProcess::NotRunning || runner.waitForFinished(20000));
    }
}

// Another application of the same user empties the runner log before it starts its own runner:
// the log of a runner that runs is held, so that it is written after, never emptied.
TEST_F(RunnerProgram, HoldsItsLogForItsLife)
{
    const QString logPath = home.filePath(QStringLiteral("runner.log"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_HOME"), home.path());
    runner.setProcessEnvironment(environment);
    runner.setProcessChannelMode(QProcess::MergedChannels);
    runner.setStandardOutputFile(logPath, QIODevice::Append);
    runner.start(
        QStringLiteral(CORVANE_RUNNER_BINARY),
        {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-with-stdin")});
    ASSERT_TRUE(waitUntil([&] {
        QFile logFile(logPath);
        return logFile.open(QIODevice::ReadOnly) && logFile.readAll().contains("127.0.0.1:");
    })) << "it did not start";
    const auto emptyingAllowed = [&] {
        QFile other(logPath);
        return other.open(QIODevice::WriteOnly | QIODevice::Append) && ::flock(other.handle(), LOCK_EX | LOCK_NB) == 0;
    };

    EXPECT_FALSE(emptyingAllowed());
    runner.closeWriteChannel();
    ASSERT_TRUE(runner.waitForFinished(20000));
    EXPECT_TRUE(emptyingAllowed());
}
