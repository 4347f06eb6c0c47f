#pragma once

#include "link/Endpoint.h"
#include "link/LoginShell.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class LinkScope;

// Starts the local runner: a child process serving on a loopback socket that the Engine opens and
// hands over, with the login shell's PATH and its output in the runner log, and waits until it
// answers with the token it wrote. The token only ever goes to the address of that socket.
//
// The Engine never terminates a runner on its own. A runner's standard input is a pipe held open
// as long as the Engine holds its process; the runner ends itself when that pipe closes. Starting
// again releases the earlier process: its pipe closes and it is left to end by itself (a
// destroyed QProcess would kill its child, so released processes are kept until they finish).
// A launched runner that ends while it is still the current one, unasked, is reported.
class Engine : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int probes = 100;
        std::chrono::milliseconds pause = std::chrono::milliseconds(100);
        // How long a probe may wait for the runner's first answer, while it starts.
        std::chrono::milliseconds startPatience = Endpoint::timeout;
        // How long a later probe may wait for its answer.
        std::chrono::milliseconds probeTimeout = std::chrono::seconds(5);
        LoginShell::Timing shell;
        // stop(): how long the runner gets after the terminate request, then after a kill.
        std::chrono::milliseconds stopGrace = std::chrono::seconds(3);
    };

    explicit Engine(QObject *parent = nullptr);
    // Tests shorten the fixed waits through `timing`.
    explicit Engine(Timing timing, QObject *parent = nullptr);
    // Closes the held runners' pipes and waits a bounded time for them to end by themselves.
    ~Engine() override;

    // Launches a new runner on a new socket and returns its endpoint once "GET api/state" answers;
    // a runner of an earlier start is released first, and given Timing::stopGrace to end. A
    // runner that a start launched and that has not answered yet, but runs, is not replaced: the
    // next start waits for it again.
    // Throws RunnerError: the missing runner, no free port, the system's launch error,
    // "Corvane no pudo arrancar: …" with its exit status and last words when the runner exits,
    // "Corvane no pudo arrancar. …" when it never answers, "Otra copia de Corvane ya usa …" when
    // it exits because another runner holds its home, the runner's last refusal when it
    // refused every probe, "Corvane todavía está arrancando." when it leaves the first probe
    // unanswered for Timing::startPatience, or "Corvane no respondió a tiempo." when it leaves a
    // probe unanswered once it has answered. After a launch, a failure leaves the process
    // running in process().
    // Its probes belong to `scope` (see LinkScope): when that connection ends, the start stops
    // waiting and throws Abandoned, and leaves a runner still starting to the next start. The
    // endpoint it returns belongs to no connection.
    QCoro::Task<Endpoint> start(std::shared_ptr<LinkScope> scope = nullptr);

    // The runner of the last successful launch; null before the first one and after stop().
    QProcess *process() const { return m_process.get(); }
    bool isRunning() const;

    // For the quit path: terminates every runner still running, waits a bounded time, kills
    // what is left. Blocks for at most twice Timing::stopGrace per runner.
    void stop();

    // The text of a runner that exited or never answered; it names the log.
    static QString launchFailureText();
    // The text of a runner that runs but has not answered yet.
    static QString stillStartingText();

signals:
    // The runner of the last successful launch ended without stop(): it crashed, was killed or
    // quit by itself. Not for a runner that a newer launch released, nor at the Engine's end.
    void runnerEnded();

private:
    // Where the runner of the last launch answers, until it first has.
    struct Starting {
        QUrl base;
        QString tokenFile;
        QProcessEnvironment environment;
        QString log; // none when its output goes nowhere
        qint64 logStart = 0; // where its output starts in the log
    };

    // Launches a new runner, held as the current process and Starting.
    QCoro::Task<> launch();
    // The endpoint of `runner` once it answers at `starting`.
    QCoro::Task<Endpoint> firstAnswer(Starting starting, QPointer<QProcess> runner, std::shared_ptr<LinkScope> scope);
    void watchForEnd(QProcess *runner);
    void hold(std::unique_ptr<QProcess> process);
    void release(std::unique_ptr<QProcess> process);
    // The current runner while it runs, and every released one not yet ended.
    std::vector<QProcess *> heldProcesses() const;

    Timing m_timing;
    std::unique_ptr<QProcess> m_process;
    std::optional<Starting> m_starting;
    std::vector<std::unique_ptr<QProcess>> m_released;
};

} // namespace corvane
