#include "link/Engine.h"
#include "link/LinkScope.h"
#include "link/LoginShell.h"
#include "link/RunnerError.h"
#include "platform/Paths.h"
#include "support/FakeRunner.h"
#include "support/RunTask.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::test::runTask;
using corvane::test::ScopedEnv;

namespace {

const QString missingPart = QStringLiteral("Falta una parte de Corvane dentro de la app. Vuelve a instalarla.");

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

class Scripts {
public:
    // An executable shell script with `body` after the "#!/bin/sh" line.
    QString write(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, "#!/bin/sh\n" + body + '\n');
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

QString runnerHome()
{
    return qEnvironmentVariable("CORVANE_HOME");
}

QString exitedMarker(const Endpoint &endpoint)
{
    return runnerHome() + QStringLiteral("/exited-%1").arg(endpoint.base().port());
}

// Another local program of the same user: it watches the command lines in /proc and binds any
// port named there with "--port" before the runner can, then answers every request as a runner
// would, keeping what it was sent. It reads only this process's children (an attacker would scan
// all of /proc; this is the same view and keeps its loop fast on a busy machine).
class PortSquatter {
public:
    PortSquatter() : m_thread([this] { run(); }) {}
    ~PortSquatter()
    {
        m_stop = true;
        m_thread.join();
        for (const int fd : m_listeners)
            ::close(fd);
        for (const auto &[fd, pending] : m_clients)
            ::close(fd);
    }

    QByteArray received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    int portsTaken() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_taken.size());
    }

private:
    void run()
    {
        while (!m_stop) {
            for (const int pid : children())
                if (const int port = portNamedBy(pid); port > 0)
                    take(port);
            serve();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    static std::vector<int> children()
    {
        std::vector<int> pids;
        std::error_code error;
        for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            std::ifstream list(task.path() / "children");
            for (int pid = 0; list >> pid;)
                pids.push_back(pid);
        }
        return pids;
    }

    static int portNamedBy(int pid)
    {
        std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
        std::vector<std::string> words;
        for (std::string word; std::getline(file, word, '\0');)
            words.push_back(word);
        for (std::size_t i = 0; i + 1 < words.size(); ++i)
            if (words[i] == "--port")
                return std::atoi(words[i + 1].c_str());
        return 0;
    }

    void take(int port)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_taken.insert(port).second)
                return;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
            ::close(fd);
            return;
        }
        m_listeners.push_back(fd);
    }

    // Accepts, keeps every byte, and answers each request head with an empty state.
    void serve()
    {
        for (const int listener : m_listeners)
            for (int client; (client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
                m_clients[client];
        for (auto &[fd, pending] : m_clients) {
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                pending.append(buffer, n);
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, n);
            }
            for (qsizetype end; (end = pending.indexOf("\r\n\r\n")) >= 0;) {
                pending.remove(0, end + 4);
                const QByteArray answer =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
                [[maybe_unused]] const auto written = ::write(fd, answer.constData(), answer.size());
            }
        }
    }

    std::atomic_bool m_stop = false;
    mutable std::mutex m_mutex;
    QByteArray m_received;
    std::set<int> m_taken;
    std::vector<int> m_listeners;
    std::map<int, QByteArray> m_clients;
    std::thread m_thread;
};

} // namespace

class EngineTest : public ::testing::Test {
protected:
    EngineTest()
    {
        QFile::remove(runnerHome() + QStringLiteral("/token"));
        timing.probes = 100;
        timing.pause = 20ms;
        timing.shell.watchdog = 2s;
        timing.shell.killDelay = 200ms;
        timing.stopGrace = 2s;
    }

    // CORVANE_RUNNER naming the test runner with `options` before the runner's own arguments.
    ScopedEnv useTestRunner(const QByteArray &options = {})
    {
        return ScopedEnv("CORVANE_RUNNER",
                         scripts.write("runner", "exec '" CORVANE_TEST_RUNNER "' " + options + " \"$@\""));
    }

    Scripts scripts;
    // Runs the command it is given, without profiles: fast and predictable.
    ScopedEnv shell{
        "SHELL",
        scripts.write("shell", R"(echo "Hola desde el perfil"; PATH=/login/bin:/usr/bin:/bin; exec /bin/sh -c "$2")")};
    Engine::Timing timing;
};

TEST_F(EngineTest, WaitsForATokenWrittenLateOverAStaleOne)
{
    writeFile(runnerHome() + "/token", "left-by-an-earlier-run\n");
    const ScopedEnv runner = useTestRunner("--token-delay 300");
    Engine engine(timing);

    const Endpoint endpoint = runTask(engine.start());

    EXPECT_EQ(endpoint.base().toString(), QStringLiteral("http://127.0.0.1:%1").arg(endpoint.base().port()));
    EXPECT_EQ(endpoint.token(), QStringLiteral("token-%1").arg(engine.process()->processId()))
        << "read fresh and without its line break";
    EXPECT_TRUE(engine.isRunning());
}

TEST_F(EngineTest, RunnerGetsItsArgumentsTheLoginPathAndAnEmptiedLog)
{
    const QString log = platform::Paths::runnerLog();
    writeFile(log, "output of an earlier runner\n");
    const ScopedEnv runner = useTestRunner();
    Engine engine(timing);

    const Endpoint endpoint = runTask(engine.start());
    const QJsonObject state = runTask(endpoint.call("GET", "api/state"));

    const QStringList argv = state.value("argv").toVariant().toStringList();
    ASSERT_EQ(argv.size(), 4);
    EXPECT_EQ(argv[0], "serve");
    EXPECT_EQ(argv[1], "--listen-fd") << "a socket it inherits, never a port to bind";
    EXPECT_EQ(argv[3], "--exit-with-stdin");
    EXPECT_EQ(state.value("path").toString(), "/login/bin:/usr/bin:/bin");
    ASSERT_TRUE(test::waitUntil([&] { return readFile(log).contains("diagnostics"); }));
    EXPECT_FALSE(readFile(log).contains("earlier runner"));
    EXPECT_TRUE(readFile(log).contains("listening")) << "standard output and error share the log";
}

// A second application of the same user (on another session) starts its own runner on the same
// log, which the first one's runner still writes: the log is written after, never emptied.
TEST_F(EngineTest, LogThatARunnerStillWritesIsWrittenAfterNotEmptied)
{
    const QString log = platform::Paths::runnerLog();
    writeFile(log, "output of a runner that still runs\n");
    QFile held(log);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_SH), 0) << "as a running runner holds its log";
    const ScopedEnv runner = useTestRunner();
    Engine engine(timing);

    runTask(engine.start());

    ASSERT_TRUE(test::waitUntil([&] { return readFile(log).contains("diagnostics"); }));
    EXPECT_TRUE(readFile(log).startsWith("output of a runner that still runs\n"));
}

TEST_F(EngineTest, RunnerThatExitsAtOnceFailsWithoutWaitingOutTheProbes)
{
    const ScopedEnv runner("CORVANE_RUNNER", scripts.write("runner", "echo 'unknown flag' >&2; exit 2"));
    timing.pause = 1s; // a hundred of these would outlast the bound below
    Engine engine(timing);
    bool reported = false;
    QObject::connect(&engine, &Engine::runnerEnded, [&] { reported = true; });

    try {
        runTask(engine.start());
        FAIL() << "a runner that exits must fail the start";
    } catch (const RunnerError &error) {
        EXPECT_EQ(error.message(),
                  "Corvane no pudo arrancar: su servicio local terminó con el código 2: «unknown "
                  "flag». Revisa ~/.local/state/corvane/runner.log.");
    }
    EXPECT_TRUE(readFile(platform::Paths::runnerLog()).contains("unknown flag"));
    EXPECT_FALSE(reported) << "a failed launch is the start's failure, not an ended runner";
}

// Another copy is named only when one holds the home: a runner that ends with the same status
// for a reason of its own is reported with that reason, and one that said nothing by its status.
TEST_F(EngineTest, ARunnerThatEndsIsReportedInItsOwnWords)
{
    const struct {
        const char *script;
        const char *message;
    } cases[] = {
        {"echo 'starting'; echo 'corvane-runner: no puedo escribir /x/token' >&2; exit 3",
         "Corvane no pudo arrancar: su servicio local terminó con el código 3: «corvane-runner: no puedo escribir "
         "/x/token». Revisa ~/.local/state/corvane/runner.log."},
        {"exit 3",
         "Corvane no pudo arrancar: su servicio local terminó con el código 3. Revisa "
         "~/.local/state/corvane/runner.log."},
        {"kill -SEGV $$",
         "Corvane no pudo arrancar: su servicio local se cerró de golpe. Revisa "
         "~/.local/state/corvane/runner.log."},
    };
    int number = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.script);
        const ScopedEnv runner("CORVANE_RUNNER", scripts.write(QStringLiteral("runner%1").arg(++number), each.script));
        Engine engine(timing);
        try {
            runTask(engine.start());
            ADD_FAILURE() << "a runner that exits must fail the start";
        } catch (const RunnerError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(each.message));
        }
    }
}

// A runner can end while the first probe waits in its socket's queue, where nothing answers or
// refuses it: a helper it left behind still holds the socket (as here), or the network layer
// misses the reset (it does, now and then, on a busy machine). The start reports the end as soon
// as the process has ended, not after the first probe's patience.
TEST_F(EngineTest, ARunnerThatEndsWhileAProbeWaitsIsReportedAtOnce)
{
    const QString holder = scripts.path(QStringLiteral("holder"));
    const ScopedEnv runner("CORVANE_RUNNER",
                           scripts.write("runner",
                                         "sleep 60 & echo $! > '" + holder.toUtf8()
                                             + "'; echo 'corvane-runner: sin permisos' >&2; exit 1"));
    const auto endHolder = qScopeGuard([&] {
        if (const int pid = readFile(holder).toInt(); pid > 0)
            ::kill(pid, SIGTERM);
    });
    Engine engine(timing);

    try {
        runTask(engine.start(), 30s); // half the first probe's patience
        FAIL() << "a runner that exits must fail the start";
    } catch (const RunnerError &error) {
        EXPECT_EQ(error.message(),
                  "Corvane no pudo arrancar: su servicio local terminó con el código 1: «corvane-runner: "
                  "sin permisos». Revisa ~/.local/state/corvane/runner.log.");
    }
}

TEST_F(EngineTest, RunnerThatNeverAnswersFailsAfterTheLastProbeAndKeepsRunning)
{
    const ScopedEnv runner = useTestRunner("--no-token");
    timing.probes = 5;
    Engine engine(timing);

    try {
        runTask(engine.start());
        FAIL() << "a runner without a token must fail the start";
    } catch (const RunnerError &error) {
        EXPECT_EQ(error.message(), Engine::launchFailureText());
    }
    EXPECT_TRUE(engine.isRunning());
}

// A runner that has answered and then keeps a probe unanswered is hung: it is neither waited for
// as one that starts, nor probe after probe. (Without its token for a while, it first refuses a
// probe without one.)
TEST_F(EngineTest, RunnerThatHangsFailsWithinOneProbesTime)
{
    const ScopedEnv runner = useTestRunner("--hang --token-delay 3000");
    timing.probes = 1000; // outlasts the wait for the token, however busy the machine
    timing.probeTimeout = 300ms;
    Engine engine(timing);

    try {
        runTask(engine.start(), 30s); // half the patience with a runner that has not answered yet
        FAIL() << "a runner that never answers must fail the start";
    } catch (const RunnerError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Corvane no respondió a tiempo."));
    }
    EXPECT_TRUE(engine.isRunning());
}

// A runner that is still starting when the first probe comes (a busy machine, a large state)
// is given its whole start, however much longer than one probe's patience that takes.
TEST_F(EngineTest, RunnerSlowToStartIsWaitedFor)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> staleToken;
    };
    for (const Case &c : {Case{"no token yet", std::nullopt}, Case{"a token of an earlier run", "stale\n"}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(runnerHome() + "/token");
        if (c.staleToken)
            writeFile(runnerHome() + "/token", *c.staleToken);
        const ScopedEnv runner = useTestRunner("--start-delay 1500");
        timing.probes = 100; // outlasts the delay, however busy the machine
        timing.probeTimeout = 300ms;
        Engine engine(timing);

        const Endpoint endpoint = runTask(engine.start(), 30s);

        EXPECT_EQ(endpoint.token(), QStringLiteral("token-%1").arg(engine.process()->processId()));
    }
}

// A runner that is still starting when the first probe's patience runs out is not replaced by
// the next start, which would start over as slowly and never be reached: the start says it is
// still starting, and the next one waits for the same runner, until it answers.
TEST_F(EngineTest, RunnerStillStartingIsWaitedForAgainNotReplaced)
{
    const ScopedEnv runner = useTestRunner("--start-delay 3000");
    timing.startPatience = 300ms;
    Engine engine(timing);
    qint64 first = 0;
    std::optional<Endpoint> endpoint;
    for (int start = 0; start < 40 && !endpoint; ++start) {
        try {
            endpoint = runTask(engine.start(), 30s);
        } catch (const RunnerError &error) {
            EXPECT_EQ(error.message().toStdString(), "Corvane todavía está arrancando.");
        }
        ASSERT_TRUE(engine.isRunning());
        if (first == 0)
            first = engine.process()->processId();
        EXPECT_EQ(engine.process()->processId(), first) << "a runner that is starting was replaced";
    }
    ASSERT_TRUE(endpoint) << "the runner was never reached";
    EXPECT_EQ(endpoint->token(), QStringLiteral("token-%1").arg(first));
}

// A start whose connection the user left while the runner starts stops waiting at once, with no
// probe left running; the next start waits for the same runner, and gets it.
TEST_F(EngineTest, AStartLeftBehindStopsProbingAndTheNextOneGetsItsRunner)
{
    const ScopedEnv runner = useTestRunner("--start-delay 1500");
    Engine engine(timing);
    const auto scope = std::make_shared<LinkScope>();
    QCoro::Task<Endpoint> left = engine.start(scope);
    ASSERT_TRUE(waitUntil([&] { return engine.isRunning(); }));
    const qint64 pid = engine.process()->processId();
    scope->end();
    EXPECT_THROW(runTask(std::move(left)), Abandoned);
    const QList<QNetworkReply *> replies = Endpoint::network().findChildren<QNetworkReply *>();
    EXPECT_TRUE(std::ranges::all_of(replies, &QNetworkReply::isFinished)) << "a probe still runs";

    const Endpoint endpoint = runTask(engine.start(), 30s);
    EXPECT_EQ(engine.process()->processId(), pid);
    EXPECT_EQ(endpoint.token(), QStringLiteral("token-%1").arg(pid));
    EXPECT_FALSE(endpoint.isAbandoned());
}

TEST_F(EngineTest, RunnerThatRefusesEveryProbeFailsWithItsOwnText)
{
    const ScopedEnv runner = useTestRunner("--refuse 'La base de datos está ocupada.'");
    Engine engine(timing);

    try {
        runTask(engine.start());
        FAIL() << "a runner that refuses every probe must fail the start";
    } catch (const RunnerError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("La base de datos está ocupada."));
    }
}

TEST_F(EngineTest, MissingRunnerFilesFail)
{
    {
        const ScopedEnv runner("CORVANE_RUNNER", scripts.path("nowhere"));
        Engine engine(timing);
        try {
            runTask(engine.start());
            FAIL();
        } catch (const RunnerError &error) {
            EXPECT_FALSE(error.message().isEmpty());
            EXPECT_NE(error.message(), missingPart) << "a named file that is missing is no missing part";
            EXPECT_NE(error.message(), Engine::launchFailureText());
            // The user reads Spanish that names the file, not the platform's English.
            EXPECT_TRUE(error.message().contains(platform::Paths::shown(scripts.path("nowhere"))))
                << error.message().toStdString();
            EXPECT_FALSE(error.message().contains(QStringLiteral("No such file"))) << error.message().toStdString();
        }
        EXPECT_EQ(engine.process(), nullptr);
    }
    {
        // No corvane-runner lives beside the test program.
        const ScopedEnv runner("CORVANE_RUNNER", std::nullopt);
        Engine engine(timing);
        try {
            runTask(engine.start());
            FAIL();
        } catch (const RunnerError &error) {
            EXPECT_EQ(error.message(), missingPart);
        }
    }
}

TEST_F(EngineTest, StartingAgainReleasesTheFirstRunnerWhichEndsByItself)
{
    const ScopedEnv runner = useTestRunner();
    Engine engine(timing);

    const Endpoint first = runTask(engine.start());
    const Endpoint second = runTask(engine.start());

    EXPECT_NE(first.base().port(), second.base().port());
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(exitedMarker(first)); }))
        << "the first runner saw its input close and ended itself";
    EXPECT_NO_THROW(runTask(second.call("GET", "api/state")));
    EXPECT_FALSE(QFile::exists(exitedMarker(second)));
}

TEST_F(EngineTest, DroppingTheEngineLetsTheRunnerEndByItself)
{
    const ScopedEnv runner = useTestRunner();
    Endpoint endpoint;
    {
        Engine engine(timing);
        endpoint = runTask(engine.start());
    }
    EXPECT_TRUE(QFile::exists(exitedMarker(endpoint)));
}

TEST_F(EngineTest, ReportsOnlyTheCurrentRunnerEndingUnasked)
{
    const ScopedEnv runner = useTestRunner();
    Engine engine(timing);
    int ended = 0;
    QObject::connect(&engine, &Engine::runnerEnded, [&] { ++ended; });

    const Endpoint first = runTask(engine.start());
    runTask(engine.start());
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(exitedMarker(first)); }));
    engine.process()->kill();
    ASSERT_TRUE(test::waitUntil([&] { return ended == 1; })) << "a killed runner is reported";

    runTask(engine.start());
    engine.stop(); // returns once every runner it held has ended
    test::runQueued();
    EXPECT_EQ(ended, 1) << "neither the released runner nor a stopped one is reported";
}

TEST_F(EngineTest, StopEndsTheRunner)
{
    const ScopedEnv runner = useTestRunner();
    Engine engine(timing);
    const Endpoint endpoint = runTask(engine.start());

    engine.stop();

    EXPECT_EQ(engine.process(), nullptr);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_THROW(runTask(endpoint.call("GET", "api/state")), TransportError);
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, endpoint.base().port()))
        << "the application kept no copy of the runner's socket";
}

TEST_F(EngineTest, NoOtherProgramCanTakeTheRunnersPlaceOrItsKey)
{
    const ScopedEnv runner("CORVANE_RUNNER", QStringLiteral(CORVANE_RUNNER_BINARY));
    timing.probes = 500; // the real runner, on a busy machine
    const QString tokenFile = runnerHome() + QStringLiteral("/token");
    QStringList keys;
    {
        // A run before the squatter came leaves its key in the home, as every run does.
        Engine earlier(timing);
        keys << runTask(earlier.start()).token();
    }
    PortSquatter squatter;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Engine engine(timing);
        const Endpoint endpoint = runTask(engine.start());
        keys << readFile(tokenFile).trimmed();
        EXPECT_EQ(endpoint.token(), keys.last()) << "the key of the runner it started";
        EXPECT_TRUE(runTask(endpoint.call("GET", "api/state")).contains("agents")) << "the runner answers, no stand-in";
    }
    for (const QString &key : keys)
        EXPECT_FALSE(squatter.received().contains(key.toUtf8())) << "a key went to another program";
    EXPECT_EQ(squatter.portsTaken(), 0) << "no port to take was named anywhere";
    EXPECT_EQ(squatter.received(), QByteArray()) << "nothing went to another program";
}

// One runner per home: a runner started again on the same home waits for the one before to let
// go of it, and another one's runner is refused with a text that says why.
TEST_F(EngineTest, OneRunnerHoldsTheHomeAtATime)
{
    const ScopedEnv runner("CORVANE_RUNNER", QStringLiteral(CORVANE_RUNNER_BINARY));
    timing.probes = 500; // the real runner, on a busy machine
    timing.stopGrace = 20s;
    Engine engine(timing);
    const Endpoint first = runTask(engine.start(), 60s);
    const Endpoint again = runTask(engine.start(), 60s);
    EXPECT_NE(first.base().port(), again.base().port());
    EXPECT_TRUE(runTask(again.call("GET", "api/state")).contains("agents"));

    Engine another(timing);
    try {
        runTask(another.start(), 60s);
        FAIL() << "a second runner on a home in use must fail the start";
    } catch (const RunnerError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Otra copia de Corvane ya usa %1. Ciérrala y vuelve a intentarlo.")
                      .arg(platform::Paths::shown(runnerHome())));
    }
    EXPECT_TRUE(runTask(again.call("GET", "api/state")).contains("agents")) << "the first runner serves on";
}

class LoginShellTest : public ::testing::Test {
protected:
    std::optional<QString> pathFrom(const QByteArray &script)
    {
        // Long enough for a loaded machine, short enough for the cases that wait it out.
        return runTask(LoginShell::path(scripts.write("shell", script), {1s, 300ms}));
    }
    Scripts scripts;
};

TEST_F(LoginShellTest, TakesTheLastNonEmptyLineWhenItIsAPath)
{
    struct Case {
        const char *name;
        QByteArray script;
        std::optional<QString> path;
    };
    const Case cases[] = {
        {"greeting first", R"(echo "Bienvenido"; echo; PATH=/a/bin:/bin; exec /bin/sh -c "$2")", "/a/bin:/bin"},
        {"no slash", "echo 'command not found'", std::nullopt},
        {"no output", "exit 0", std::nullopt},
        {"not UTF-8", R"(printf '\n/a/\377\n')", std::nullopt},
        {"output ends before the shell", R"(printf '\n/slow/bin\n'; exec sleep 30)", "/slow/bin"},
        {"ignores the terminate request", R"(trap '' TERM; printf '\n/stuck/bin\n'; while :; do sleep 0.05; done)",
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pathFrom(c.script), c.path);
    }
}

TEST_F(LoginShellTest, RunsTheCommandInAnInteractiveLoginShell)
{
    const QString arguments = scripts.path("arguments");
    pathFrom("printf '%s|%s' \"$1\" \"$2\" > '" + arguments.toUtf8() + "'");
    EXPECT_EQ(readFile(arguments), R"(-ilc|printf '\n%s\n' "$PATH")");
    EXPECT_EQ(runTask(LoginShell::path(scripts.path("missing"))), std::nullopt);
}

TEST(LoginShell, ProgramIsShellElseTheAccountsShell)
{
    QProcessEnvironment environment;
    environment.insert("SHELL", "/usr/bin/fish");
    EXPECT_EQ(LoginShell::program(environment), "/usr/bin/fish");

    const passwd *entry = getpwuid(getuid());
    const QString account = entry && *entry->pw_shell ? QString::fromLocal8Bit(entry->pw_shell) : "/bin/sh";
    EXPECT_EQ(LoginShell::program(QProcessEnvironment()), account);
}
