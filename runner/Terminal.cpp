#include "runner/Terminal.h"

#include "runner/DescriptorLimit.h"
#include "runner/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <pty.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace corvane::runner {

namespace {

struct CStrings {
    std::vector<QByteArray> storage;
    std::vector<char *> pointers;

    explicit CStrings(const QList<QByteArray> &items) : storage(items.begin(), items.end())
    {
        for (QByteArray &item : storage)
            pointers.push_back(item.data());
        pointers.push_back(nullptr);
    }
};

// glibc keeps what is freed inside its heap for reuse. A terminal's output passes
// through buffers of every size, from a key's echo to a few MiB, and under steady
// output the free gaps between live blocks add up: 20 busy agents left the runner
// holding some 20 MiB it no longer used after an hour, and rising. So what is freed
// goes back to the system a moment after a terminal is gone (a burst of removals
// trims once), and every half minute while output flows.
QTimer *freedMemoryRelease()
{
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { ::malloc_trim(0); });
    }
    return timer;
}

void releaseFreedMemorySoon()
{
    constexpr std::chrono::milliseconds soon{500};
    if (QTimer *release = freedMemoryRelease();
        release && (!release->isActive() || release->remainingTimeAsDuration() > soon))
        release->start(soon);
}

void releaseFreedMemoryWhileOutputFlows()
{
    if (QTimer *release = freedMemoryRelease(); release && !release->isActive())
        release->start(std::chrono::seconds(30));
}

// What a new program's process does before it runs the program: the terminal's
// other end becomes its controlling terminal and standard streams.
struct ChildSetup {
    pid_t runner;
    int terminal;
    const char *directory;
    char *const *arguments;
    char *const *environment;
};

int runChild(void *data)
{
    const auto &setup = *static_cast<const ChildSetup *>(data);
    // Handlers are this process's code: none may run in the child. The signals the
    // runner handles or ignores for itself get their usual action back.
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action {};
        if (::sigaction(sig, nullptr, &action) != 0)
            continue;
        const bool own = sig == SIGINT || sig == SIGQUIT || sig == SIGTERM || sig == SIGHUP || sig == SIGPIPE
            || sig == SIGCHLD;
        if (own || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN))
            ::signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::setsid() < 0 || ::ioctl(setup.terminal, TIOCSCTTY, 0) != 0)
        ::_exit(126);
    for (int stream = 0; stream < 3; ++stream)
        if (::dup2(setup.terminal, stream) < 0)
            ::_exit(126);
    // The terminal and nothing else: whatever else the runner holds (a descriptor it inherited,
    // one opened without close-on-exec) stays out of the program's reach.
    if (::close_range(3, ~0U, 0) != 0)
        ::_exit(126);
    // The program ends with the runner, even one that ignores the hang-up its terminal gets:
    // left behind, it would run on unseen. (The signal follows the thread that made the process:
    // terminals start on the runner's main thread.) A runner gone already is not waited for.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != setup.runner)
        ::_exit(126);
    DescriptorLimit::restoreInChild();
    if (::chdir(setup.directory) != 0)
        ::_exit(126);
    ::execve(setup.arguments[0], setup.arguments, setup.environment);
    ::_exit(127);
}

// Starts a process for a program, as posix_spawn does: it shares this process's
// memory and this thread waits until it has run the program. A fork would copy the
// runner's page tables for each new agent, so creating agents got slower the more
// there were.
pid_t spawn(const ChildSetup &setup)
{
    alignas(16) static thread_local char stack[64 * 1024];
    // No handler may run in the child before it has set them all back.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::clone(runChild, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD,
                              const_cast<ChildSetup *>(&setup));
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return pid;
}

winsize windowSize(QSize size)
{
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(qBound(1, size.width(), 1000));
    ws.ws_row = static_cast<unsigned short>(qBound(1, size.height(), 1000));
    return ws;
}

} // namespace

Terminal::Terminal(QString home, QObject *parent) : QObject(parent), m_home(std::move(home))
{
}

Terminal::~Terminal()
{
    if (m_pid > 0) {
        // A child that has not yet made its own session has no group to signal: kill it as well,
        // or the wait below never ends.
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    closeMaster();
    releaseFreedMemorySoon();
}

QString Terminal::loginShell()
{
    const QString fromEnvironment = qEnvironmentVariable("SHELL");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell)
        return QString::fromLocal8Bit(entry->pw_shell);
    return QStringLiteral("/bin/sh");
}

QStringList Terminal::terminalEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    environment.insert(QStringLiteral("COLORTERM"), QStringLiteral("truecolor"));
    return environment.toStringList();
}

bool Terminal::start(const Launch &launch, QString *error)
{
    Q_ASSERT(m_pid == 0);
    const QString program = launch.program.contains(u'/') ? launch.program
                                                          : QStandardPaths::findExecutable(launch.program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        *error = QStringLiteral("No encontré el programa «%1».").arg(excerpt(launch.program));
        return false;
    }
    if (!QFileInfo(launch.workingDirectory).isDir()) {
        *error = QStringLiteral("La carpeta «%1» no existe.").arg(excerpt(launch.workingDirectory));
        return false;
    }

    // Everything the child needs is prepared before it is made: it shares this
    // process's memory until it runs the program, and makes only system calls.
    QList<QByteArray> argv{QFile::encodeName(program)};
    for (const QString &argument : launch.arguments)
        argv << argument.toLocal8Bit();
    // The program and all it starts carry the mark of its own tree, never one it inherited.
    const ProcessTree tree = ProcessTree::create(m_home);
    const QByteArray inherited = QByteArray(ProcessTree::variable) + '=';
    QList<QByteArray> envp;
    for (const QString &entry : launch.environment.isEmpty() ? terminalEnvironment() : launch.environment)
        if (QByteArray local = entry.toLocal8Bit(); !local.startsWith(inherited))
            envp << std::move(local);
    envp << tree.environmentEntry();
    CStrings arguments(argv);
    CStrings environment(envp);
    const QByteArray directory = QFile::encodeName(launch.workingDirectory);
    winsize ws = windowSize(launch.size);

    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        *error = QStringLiteral("No pude abrir una terminal: %1.").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Neither end stays open in the program but as its standard streams.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    const ChildSetup setup{::getpid(), slave, directory.constData(), arguments.pointers.data(),
                           environment.pointers.data()};
    const pid_t pid = spawn(setup);
    const int spawnError = errno;
    ::close(slave);
    if (pid < 0) {
        ::close(master);
        *error = QStringLiteral("No pude abrir una terminal: %1.").arg(QString::fromLocal8Bit(strerror(spawnError)));
        return false;
    }

    m_pid = pid;
    m_tree = tree;
    m_tree->setLeader(pid);
    m_master = master;
    m_size = QSize(ws.ws_col, ws.ws_row);
    m_sizes = {{m_kept, m_size}};
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // The program's end is seen even when something it left behind keeps the
    // terminal open.
    m_exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    readBy(TerminalReader::forNewTerminal());
    return true;
}

void Terminal::readBy(TerminalReader &reader, QByteArray gathered)
{
    m_reader = &reader;
    // Called on the reader's thread; the terminal is removed from the reader before it
    // is destroyed, and a queued call to a destroyed object is dropped.
    m_reading = reader.add(
        m_master, m_exitFd, [this] { QMetaObject::invokeMethod(this, &Terminal::takeOutput, Qt::QueuedConnection); },
        std::move(gathered));
}

void Terminal::takeOutput()
{
    if (!m_reading)
        return;
    TerminalReader::Taken taken;
    if (!m_reader->readsFloods() && m_reader->floods(*m_reading)) {
        // A flood goes to a reader of its own, moved before anything is taken: a take would
        // let the reader go on reading meanwhile, past what one take may hold. What it had
        // read comes along, what it gathered for a chunk goes on being gathered, and what it
        // had not read stays in the terminal for the next one.
        taken = m_reader->remove(*m_reading);
        m_reading.reset();
        if (!taken.closed && !taken.exited)
            readBy(TerminalReader::forFlood(), std::exchange(taken.gathered, {}));
        else // it ended in between
            taken.chunks.append(std::exchange(taken.gathered, {}));
    } else {
        taken = m_reader->take(*m_reading);
    }
    for (const QByteArray &chunk : taken.chunks)
        publish(chunk);
    if (taken.closed || taken.exited)
        reap();
}

void Terminal::publish(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    m_recent.append(chunk);
    m_kept += chunk.size();
    emit output(chunk);
    releaseFreedMemoryWhileOutputFlows();
}

QList<QByteArray> Terminal::closeMaster()
{
    QList<QByteArray> rest;
    if (m_reading) {
        TerminalReader::Taken left = m_reader->remove(*m_reading);
        rest = left.chunks;
        rest.append(left.gathered);
        m_reading.reset();
    }
    if (m_exitFd >= 0) {
        ::close(m_exitFd);
        m_exitFd = -1;
    }
    // What the program wrote last may still wait in the terminal (bounded, in case
    // something left behind keeps writing).
    if (m_master >= 0) {
        QByteArray last;
        char buffer[TerminalReader::readPiece];
        ssize_t n = 0;
        while (last.size() < recentLimit && (n = ::read(m_master, buffer, sizeof buffer)) > 0)
            last.append(buffer, n);
        ::close(m_master);
        m_master = -1;
        rest.append(last);
    }
    return rest;
}

void Terminal::reap()
{
    if (m_pid <= 0)
        return;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == 0) {
        // The terminal closed before the process ended: look again shortly.
        if (!m_reaper) {
            m_reaper = new QTimer(this);
            m_reaper->setInterval(20);
            connect(m_reaper, &QTimer::timeout, this, &Terminal::reap);
        }
        m_reaper->start();
        return;
    }
    if (m_reaper)
        m_reaper->stop();
    if (m_killer)
        m_killer->stop();
    m_pid = 0;
    for (const QByteArray &chunk : closeMaster())
        publish(chunk);
    const int code = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const int signal = done > 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    emit finished(code, signal);
}

void Terminal::write(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    // The program's answer (a key's echo) is read as soon as it comes.
    if (m_reading)
        m_reader->typed(m_reading);
    qsizetype offset = 0;
    int spins = 0;
    while (offset < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + offset, bytes.size() - offset);
        if (n > 0) {
            offset += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full input queue: the program is not reading. Give it a moment, then drop.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++spins < 50) {
            ::usleep(1000);
            continue;
        }
        break;
    }
}

namespace {

QByteArray sizeSequence(QSize size)
{
    return "\x1b[8;" + QByteArray::number(size.height()) + ';' + QByteArray::number(size.width()) + 't';
}

} // namespace

void Terminal::resize(QSize size)
{
    if (m_master < 0 || size.width() <= 0 || size.height() <= 0)
        return;
    winsize ws = windowSize(size);
    if (::ioctl(m_master, TIOCSWINSZ, &ws) != 0 || QSize(ws.ws_col, ws.ws_row) == m_size)
        return;
    m_size = QSize(ws.ws_col, ws.ws_row);
    // Kept for replays only: a watcher sized its own grid when it asked.
    const QByteArray sequence = sizeSequence(m_size);
    m_recent.append(sequence);
    m_kept += sequence.size();
    m_sizes.push_back({m_kept, m_size});
    // The sizes of bytes the recent output no longer keeps are forgotten, but the one its oldest
    // byte was printed at.
    const qint64 oldest = std::max<qint64>(0, m_kept - recentLimit);
    while (m_sizes.size() > 1 && m_sizes[1].at <= oldest)
        m_sizes.pop_front();
}

QByteArray Terminal::recent() const
{
    const QByteArray bytes = m_recent.bytes();
    const qint64 oldest = m_kept - bytes.size();
    QSize first = m_size;
    for (const SizeFrom &from : m_sizes)
        if (from.at <= oldest)
            first = from.size;
    return first.isValid() ? sizeSequence(first) + bytes : bytes;
}

void Terminal::terminate(std::chrono::milliseconds grace)
{
    if (m_tree)
        m_tree->end(grace);
    if (m_pid <= 0)
        return;
    // The program itself is asked directly as well, whatever /proc shows.
    ::kill(-m_pid, SIGHUP);
    ::kill(-m_pid, SIGTERM);
    ::kill(m_pid, SIGTERM);
    if (!m_killer) {
        m_killer = new QTimer(this);
        m_killer->setSingleShot(true);
        connect(m_killer, &QTimer::timeout, this, [this] {
            if (m_pid > 0) {
                ::kill(-m_pid, SIGKILL);
                ::kill(m_pid, SIGKILL);
                reap();
            }
        });
    }
    m_killer->start(grace);
    // The process may already be gone with its terminal still open elsewhere.
    reap();
}

} // namespace corvane::runner
