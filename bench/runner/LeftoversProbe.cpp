// What an agent starts, after the agent or the runner ends: for each way of ending, starts the
// corvane-runner program, has a shell agent start four jobs that try to outlive it (a plain
// background job, one in a session of its own, one under nohup, one that ignores hang-up and
// terminate), ends the agent or the runner that way, and counts the jobs still running once
// the runner's grace has passed. A runner that was killed cannot end anything: its jobs are
// counted once the next runner of the same home has started.
//   leftovers_probe [way…]   (the ways: DELETE stop restart quit SIGTERM SIGINT SIGKILL; all by default)
// Exits 1 when any job survives; the survivors are killed before it ends.

#include "RunnerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

using corvane::runner::bench::loadAverage;
using corvane::runner::bench::RunnerProcess;

namespace {

// The processes running `sleep <seconds>` for one of `durations`.
std::vector<qint64> sleepers(const QList<int> &durations)
{
    std::vector<qint64> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> words = file.readAll().split('\0');
        if (words.size() >= 2 && words[0].endsWith("sleep") && durations.contains(words[1].toInt()))
            found.push_back(pid.toLongLong());
    }
    return found;
}

// Waits up to `ms` until `done` holds; whether it did.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QThread::msleep(100);
    }
    return true;
}

struct Way {
    const char *name;
    // Ends the agent `agent`, or the runner.
    std::function<void(RunnerProcess &, const QString &agent)> end;
    bool killsRunner = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The agents' login shell, on a home of its own: the user's start-up files may keep a shell
    // busy for long (a tool's rehash waiting on its lock).
    qputenv("SHELL", "/bin/bash");
    const QTemporaryDir shellHome;
    qputenv("HOME", QFile::encodeName(shellHome.path()));
    const auto post = [](RunnerProcess &runner, const QString &agent, const char *action) {
        runner.call("POST", QStringLiteral("api/agents/%1/%2").arg(agent, QLatin1String(action)));
    };
    const std::vector<Way> ways{
        {"DELETE",
         [](RunnerProcess &runner, const QString &agent) {
             runner.call("DELETE", QStringLiteral("api/agents/") + agent);
         }},
        {"stop", [&](RunnerProcess &runner, const QString &agent) { post(runner, agent, "stop"); }},
        {"restart", [&](RunnerProcess &runner, const QString &agent) { post(runner, agent, "restart"); }},
        {"quit", [](RunnerProcess &runner, const QString &) { runner.closeInput(); }},
        {"SIGTERM", [](RunnerProcess &runner, const QString &) { ::kill(pid_t(runner.pid()), SIGTERM); }},
        {"SIGINT", [](RunnerProcess &runner, const QString &) { ::kill(pid_t(runner.pid()), SIGINT); }},
        {"SIGKILL", [](RunnerProcess &runner, const QString &) { ::kill(pid_t(runner.pid()), SIGKILL); }, true},
    };

    int total = 0;
    int wayNumber = 0;
    const QStringList chosen = app.arguments().mid(1);
    for (const Way &way : ways) {
        if (!chosen.isEmpty() && !chosen.contains(QLatin1String(way.name)))
            continue;
        // Durations of this way's own, so a job of another way (or another program) is not counted.
        const int base = 4700 + 10 * wayNumber++;
        const QList<int> durations{base + 1, base + 2, base + 3, base + 4};
        RunnerProcess runner;
        if (!runner.start())
            return 2;
        const QString agent = runner.addAgent(QString(), {{QStringLiteral("kind"), QStringLiteral("shell")}});
        const QStringList jobs{
            QStringLiteral("sleep %1 &").arg(durations[0]),
            QStringLiteral("setsid sleep %1 &").arg(durations[1]),
            QStringLiteral("nohup sleep %1 >/dev/null 2>&1 &").arg(durations[2]),
            QStringLiteral("sh -c 'trap \"\" HUP TERM; sleep %1; :' &").arg(durations[3]),
        };
        // One after the other, each typed again should the shell (busy with its start-up files on a
        // busy machine) have lost it.
        for (int job = 0; job < jobs.size(); ++job) {
            for (int typed = 0; typed < 3 && sleepers({durations[job]}).empty(); ++typed) {
                runner.call("POST", QStringLiteral("api/agents/%1/order").arg(agent),
                            {{QStringLiteral("text"), jobs[job]}});
                waitUntil([&] { return !sleepers({durations[job]}).empty(); }, 10000);
            }
            if (sleepers({durations[job]}).empty()) {
                std::fprintf(stderr, "%s: the job «%s» did not start; the agent: %s\n", way.name, qPrintable(jobs[job]),
                             QJsonDocument(runner.call("GET", QStringLiteral("api/state"))).toJson().constData());
                return 2;
            }
        }

        way.end(runner, agent);
        // The runner's grace for a stopped program is 3 s; its grace at its own end, 1 s.
        waitUntil([&] { return sleepers(durations).empty(); }, 8000);
        int survivors = int(sleepers(durations).size());
        if (way.killsRunner) {
            runner.waitForEnd(5000);
            std::printf("%-8s  %d of 4 jobs left when the runner was killed\n", way.name, survivors);
            if (!runner.start())
                return 2;
            waitUntil([&] { return sleepers(durations).empty(); }, 8000);
            survivors = int(sleepers(durations).size());
            std::printf("%-8s  %d of 4 jobs running once the next runner started\n", way.name, survivors);
        } else {
            std::printf("%-8s  %d of 4 jobs running after the grace\n", way.name, survivors);
        }
        std::fflush(stdout);
        total += survivors;
        for (const qint64 pid : sleepers(durations))
            ::kill(pid_t(pid), SIGKILL);
    }
    std::printf("survivors: %d (load %.1f)\n", total, loadAverage());
    return total == 0 ? 0 : 1;
}
