#include "link/Engine.h"

#include "link/Guarded.h"
#include "link/LinkLog.h"
#include "link/LinkScope.h"
#include "link/ProcessStart.h"
#include "link/RunnerError.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <QCoroProcess>
#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane {

using platform::Paths;

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("Engine", source);
}

// CORVANE_RUNNER is taken as given, so a wrong value shows that its program could not be run.
QString runnerExecutable()
{
    if (qEnvironmentVariableIsSet("CORVANE_RUNNER"))
        return qEnvironmentVariable("CORVANE_RUNNER");
    const QString bundled = Paths::bundledRunner();
    if (QFileInfo::exists(bundled))
        return bundled;
    throw LastingError(text("Falta una parte de Corvane dentro de la app. Vuelve a instalarla."));
}

// The runner's listening socket, opened here and handed to it as an inherited descriptor:
// a port passed by number could be bound by another program before the runner binds it,
// and that program would then be sent the token. Only the runner accepts on it.
void listenForRunner(QTcpServer &listener)
{
    if (!listener.listen(QHostAddress::LocalHost, 0))
        throw RunnerError(text("No hay un puerto local libre."));
    listener.pauseAccepting();
}

QCoro::Task<QProcessEnvironment> runnerEnvironment(LoginShell::Timing timing)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (const auto path = co_await LoginShell::path(LoginShell::program(environment), timing))
        environment.insert(QStringLiteral("PATH"), *path);
    co_return environment;
}

// The log, emptied so it holds the current runner's output only, but never while a runner still
// writes it: another application of this user (on another session, on the same home or on
// another) starts its runner on the same log, and would empty it at each attempt. Each runner
// holds a shared lock on its log for its life; the log is emptied only under an exclusive one,
// and otherwise written after what is there. The null device when it cannot be written, so the
// runner still starts.
QString logForNextRunner()
{
    const QString log = Paths::runnerLog();
    QDir().mkpath(QFileInfo(log).path());
    QFile file(log);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QProcess::nullDevice();
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) == 0)
        file.resize(0);
    return log;
}

// Read on every probe: the runner may write it late, or over the token of an earlier run.
std::optional<QString> readToken(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The runner's exit status when another runner holds its home.
constexpr int homeTakenExitCode = 3;
// The most of a runner's last words an alert quotes.
constexpr int mostWords = 160;

// Whether a runner holds `home` now: its lock (runner/HomeLock) is taken. Only asked once a runner
// ended, so nothing is held for longer than the question.
bool homeHeld(const QString &home)
{
    const int descriptor = ::open(QFile::encodeName(home + QStringLiteral("/lock")).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    int result;
    do
        result = ::flock(descriptor, LOCK_SH | LOCK_NB);
    while (result != 0 && errno == EINTR);
    const bool held = result != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

// The last line a runner wrote to its log after `from`, the end of what was there before it.
QString lastWords(const QString &log, qint64 from)
{
    QFile file(log);
    if (log.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // The last lines are enough; a runner that wrote much before ending is not read whole.
    constexpr qint64 tail = 4096;
    file.seek(std::max(from, file.size() - tail));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString words = line->simplified();
        if (!words.isEmpty())
            return words.size() > mostWords ? words.left(mostWords - 1) + QChar(0x2026) : words;
    }
    return {};
}

// Why a runner ended before it answered, in its own words where it left any.
QString endedText(const QProcess &runner, const QProcessEnvironment &environment, const QString &log, qint64 logStart)
{
    const QString home = Paths::runnerHome(environment);
    // The runner says so with its exit status, and the lock tells that it is so: another program
    // may end with the same status for a reason of its own.
    if (runner.exitStatus() == QProcess::NormalExit && runner.exitCode() == homeTakenExitCode && homeHeld(home))
        return text("Otra copia de Corvane ya usa %1. Ciérrala y vuelve a intentarlo.").arg(Paths::shown(home));
    const QString how = runner.exitStatus() == QProcess::CrashExit
        ? text("se cerró de golpe")
        : text("terminó con el código %1").arg(runner.exitCode());
    const QString words = lastWords(log, logStart);
    const QString cause = words.isEmpty() ? how : text("%1: «%2»").arg(how, words);
    return text("Corvane no pudo arrancar: su servicio local %1. Revisa %2.")
        .arg(cause, Paths::shown(Paths::runnerLog()));
}

// A scope that ends with `scope` and when `runner` ends, for the probes of a starting runner. A
// probe waiting in the queue of the runner's socket hears nothing of the runner's end while
// something it left behind still holds that socket, nor when the network layer misses the
// reset (it does, now and then, on a busy machine): it would wait out its whole patience.
std::shared_ptr<LinkScope> whileRunning(const QProcess &runner, const std::shared_ptr<LinkScope> &scope)
{
    auto running = std::make_shared<LinkScope>();
    // The end is heard on stateChanged, not on finished: a connection to finished can give this
    // program its own copy of the table of that signal's argument types, which QCoro's library,
    // built by another compiler for the sanitized build, fills only in part; its waits for a
    // process's end then receive no arguments and crash.
    QObject::connect(&runner, &QProcess::stateChanged, running.get(),
                     [ending = running.get()](QProcess::ProcessState state) {
                         if (state == QProcess::NotRunning)
                             ending->end();
                     });
    if (scope) {
        QObject::connect(scope.get(), &LinkScope::ended, running.get(), &LinkScope::end);
        if (scope->hasEnded())
            running->end();
    }
    return running;
}

// The platform's reason is English and technical: it goes to the log, the user reads which
// program could not be run.
RunnerError notStarted(const QString &program, const QProcess &runner)
{
    qCWarning(linkLog) << "the runner" << program << "did not start:" << runner.errorString();
    return RunnerError(
        text("No se pudo ejecutar %1. Revisa que exista y que se pueda ejecutar.").arg(Paths::shown(program)));
}

} // namespace

Engine::Engine(QObject *parent) : Engine(Timing(), parent)
{
}

Engine::Engine(Timing timing, QObject *parent) : QObject(parent), m_timing(timing)
{
}

Engine::~Engine()
{
    // As when the application ends: the pipes close and the runners end by themselves. A
    // QProcess destroyed while running kills its child, so give them a bounded moment first.
    // Those ends are asked for: nobody hears of them.
    if (m_process)
        m_process->disconnect(this);
    const std::vector<QProcess *> running = heldProcesses();
    for (QProcess *process : running)
        process->closeWriteChannel();
    for (QProcess *process : running)
        process->waitForFinished(int(m_timing.stopGrace.count()));
}

QString Engine::stillStartingText()
{
    return text("Corvane todavía está arrancando.");
}

QString Engine::launchFailureText()
{
    return text("Corvane no pudo arrancar. Revisa %1.").arg(Paths::shown(Paths::runnerLog()));
}

std::vector<QProcess *> Engine::heldProcesses() const
{
    std::vector<QProcess *> held;
    if (isRunning())
        held.push_back(m_process.get());
    for (const auto &released : m_released)
        held.push_back(released.get());
    return held;
}

bool Engine::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QCoro::Task<Endpoint> Engine::start(std::shared_ptr<LinkScope> scope)
{
    // A runner that is still starting is waited for, not replaced: its replacement would wait for
    // the same home, and a start slower than one probe's patience would never end.
    if (!m_starting || !isRunning())
        co_await launch();
    const Starting starting = *m_starting;
    co_return co_await guarded(this, firstAnswer(starting, m_process.get(), std::move(scope)));
}

QCoro::Task<> Engine::launch()
{
    // Every wait is guarded: nothing below touches `this` once the Engine is gone.
    const Timing timing = m_timing;
    const QString program = runnerExecutable();
    QTcpServer listener;
    listenForRunner(listener);
    const quint16 port = listener.serverPort();
    const int descriptor = int(listener.socketDescriptor());
    const QProcessEnvironment environment = co_await guarded(this, runnerEnvironment(timing.shell));

    // An earlier runner holds the home until it ends, and a new one would find it taken: it is
    // let go first, and given a bounded time to end by itself.
    if (m_process)
        release(std::move(m_process));
    for (const auto deadline = std::chrono::steady_clock::now() + timing.stopGrace;
         !m_released.empty() && std::chrono::steady_clock::now() < deadline;)
        co_await guarded(this, QCoro::sleepFor(timing.pause));

    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments({QStringLiteral("serve"), QStringLiteral("--listen-fd"), QString::number(descriptor),
                           QStringLiteral("--exit-with-stdin")});
    // Qt opens its descriptors closed-on-exec: this one stays open across the exec, in the child only.
    process->setChildProcessModifier([descriptor] { ::fcntl(descriptor, F_SETFD, 0); });
    process->setProcessEnvironment(environment);
    // Standard input stays QProcess's own pipe: never written, open while the process is held.
    process->setProcessChannelMode(QProcess::MergedChannels);
    const QString log = logForNextRunner();
    // What the runner writes comes after what the log holds now: its last words, should it end.
    const qint64 logStart = log == QProcess::nullDevice() ? 0 : QFileInfo(log).size();
    process->setStandardOutputFile(log, QIODevice::Append);
    process->start();
    const bool running = co_await guarded(this, started(*process));
    // The runner holds the socket now; with it gone, so is the port.
    listener.close();
    if (!running)
        throw notStarted(program, *process);

    hold(std::move(process));
    m_starting = Starting{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)),
                          Paths::runnerHome(environment) + QStringLiteral("/token"), environment,
                          log == QProcess::nullDevice() ? QString() : log, logStart};
}

QCoro::Task<Endpoint> Engine::firstAnswer(Starting starting, QPointer<QProcess> runner,
                                          std::shared_ptr<LinkScope> scope)
{
    const Timing timing = m_timing;
    // The runner's last refusal, shown when it never answers otherwise.
    std::optional<QString> refused;
    // Until it first answers, the runner is starting (reading its state, looking for its tools),
    // and the busier the machine the longer that takes. Its socket takes connections from the
    // start, so a probe waits for that first answer as long as any request may; only a probe
    // that a runner which has answered leaves unanswered means it hangs.
    bool answered = false;
    const std::shared_ptr<LinkScope> running = runner ? whileRunning(*runner, scope) : scope;
    for (int attempt = 0; attempt < timing.probes; ++attempt) {
        if (!runner || runner->state() == QProcess::NotRunning)
            throw RunnerError(runner ? endedText(*runner, starting.environment, starting.log, starting.logStart)
                                     : launchFailureText());
        const std::optional<QString> token = readToken(starting.tokenFile);
        // Before its token is there, a probe without one still hears when the runner is up: it
        // is refused.
        if (token || !answered) {
            const Endpoint endpoint(starting.base, token.value_or(QString()));
            try {
                const Endpoint probing = endpoint.within(running);
                co_await guarded(this, probing.probe(answered ? timing.probeTimeout : timing.startPatience));
                if (runner && runner == m_process.get()) {
                    m_starting.reset();
                    watchForEnd(runner);
                }
                co_return endpoint;
            } catch (const TransportError &error) {
                // Not listening (it ended, or closed its socket): seen at the next attempt.
                if (error.code() == QNetworkReply::TimeoutError) {
                    // Still starting, it is waited for again at the next start.
                    if (!answered)
                        throw RunnerError(stillStartingText());
                    throw;
                }
            } catch (const RunnerError &error) {
                answered = true;
                // A token left by an earlier run, or the runner's own refusal.
                if (token)
                    refused = error.message();
            } catch (const Abandoned &) {
                // Unless its connection ended, the runner did: the next attempt reports it, once the
                // process has told how it ended.
                if (scope && scope->hasEnded())
                    throw;
            }
        }
        co_await guarded(this, QCoro::sleepFor(timing.pause));
    }
    throw RunnerError(refused.value_or(launchFailureText()));
}

void Engine::hold(std::unique_ptr<QProcess> process)
{
    if (m_process)
        release(std::move(m_process));
    m_process = std::move(process);
}

void Engine::watchForEnd(QProcess *runner)
{
    connect(runner, &QProcess::finished, this, [this, runner] {
        if (runner != m_process.get())
            return;
        qCInfo(linkLog) << "the local runner ended with" << runner->exitStatus() << runner->exitCode();
        emit runnerEnded();
    });
}

void Engine::release(std::unique_ptr<QProcess> process)
{
    m_starting.reset();
    if (process->state() == QProcess::NotRunning)
        return;
    // Closing its standard input lets the runner end by itself; keep the object until then.
    process->closeWriteChannel();
    QProcess *released = process.get();
    connect(released, &QProcess::finished, this, [this, released] {
        const auto it = std::find_if(m_released.begin(), m_released.end(),
                                     [released](const auto &held) { return held.get() == released; });
        if (it != m_released.end()) {
            it->release()->deleteLater();
            m_released.erase(it);
        }
    });
    m_released.push_back(std::move(process));
}

void Engine::stop()
{
    if (m_process)
        m_process->disconnect(this);
    const std::vector<QProcess *> running = heldProcesses();
    for (QProcess *process : running)
        process->terminate();
    const int grace = int(m_timing.stopGrace.count());
    for (QProcess *process : running) {
        if (!process->waitForFinished(grace)) {
            process->kill();
            process->waitForFinished(grace);
        }
    }
    m_process.reset();
    m_starting.reset();
}

} // namespace corvane
