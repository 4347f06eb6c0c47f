#include "runner/ProcessTree.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane::runner {

namespace {

using Clock = std::chrono::steady_clock;

// How long a kill is given to take effect before the tree is looked at again.
constexpr std::chrono::milliseconds killTakesEffect{100};
constexpr int killLooks = 5;

// The home's part of every mark: short, and the same however the path is spelt.
QByteArray homePart(const QString &home)
{
    const QString canonical = QFileInfo(home).canonicalFilePath();
    const QByteArray path = (canonical.isEmpty() ? home : canonical).toUtf8();
    return QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16) + '-';
}

// Process `process` held by a descriptor, so that its number cannot pass to another process
// while it is signalled; -1 when it is gone, or its number already belongs to a later one.
int hold(const ProcessTable::Process &process)
{
    const int fd = int(::syscall(SYS_pidfd_open, process.pid, 0));
    if (fd < 0)
        return -1;
    if (ProcessTable::startOf(process.pid) != process.started) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends each of `sent` to each process, and holds them to wait for their end.
std::vector<int> signalAll(const std::vector<ProcessTable::Process> &processes, std::initializer_list<int> sent)
{
    std::vector<int> held;
    for (const ProcessTable::Process &process : processes) {
        const int fd = hold(process);
        if (fd < 0)
            continue;
        for (const int signal : sent)
            ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0);
        held.push_back(fd);
    }
    return held;
}

// Waits until every held process has ended, or until `deadline`; lets go of them all.
void waitForEnd(std::vector<int> held, Clock::time_point deadline)
{
    while (!held.empty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        std::vector<pollfd> watched;
        for (const int fd : held)
            watched.push_back({fd, POLLIN, 0});
        const int ready = ::poll(watched.data(), watched.size(), int(left.count()));
        if (ready < 0 && errno != EINTR)
            break;
        held.clear();
        for (const pollfd &entry : watched) {
            if (entry.revents)
                ::close(entry.fd);
            else
                held.push_back(entry.fd);
        }
    }
    for (const int fd : held)
        ::close(fd);
}

// Hang-up, as when a terminal closes; terminate, for what takes no notice of that; and continue,
// so that a stopped process can act on either.
std::vector<int> hangUp(const std::vector<ProcessTable::Process> &processes)
{
    return signalAll(processes, {SIGHUP, SIGTERM, SIGCONT});
}

} // namespace

ProcessTree ProcessTree::create(const QString &home)
{
    const quint64 id = QRandomGenerator::system()->generate64();
    return ProcessTree(homePart(home) + QByteArray::number(id, 16), false);
}

ProcessTree ProcessTree::ofHome(const QString &home)
{
    return ProcessTree(homePart(home), true);
}

QByteArray ProcessTree::environmentEntry() const
{
    Q_ASSERT(!m_wholeHome);
    return QByteArray(variable) + '=' + m_mark;
}

void ProcessTree::setLeader(pid_t leader)
{
    m_session = leader;
    m_leaderStarted = ProcessTable::startOf(leader).value_or(0);
}

bool ProcessTree::marks(const QByteArray &mark) const
{
    return m_wholeHome ? mark.startsWith(m_mark) : mark == m_mark;
}

std::vector<ProcessTable::Process> ProcessTree::find() const
{
    const ProcessTable table = ProcessTable::read(variable);
    const std::vector<ProcessTable::Process> &all = table.processes();
    // Only a session that the tree made is followed: never the one this process is in.
    const pid_t ownSession = ::getsid(0);
    QSet<pid_t> sessions;
    // Once the program's whole session has ended, its number may have gone to another leader.
    if (m_session > 0 && std::none_of(all.begin(), all.end(), [this](const ProcessTable::Process &process) {
            return process.pid == m_session && process.started != m_leaderStarted;
        }))
        sessions.insert(m_session);
    for (const ProcessTable::Process &process : all)
        if (marks(process.mark) && process.session > 1)
            sessions.insert(process.session);
    sessions.remove(ownSession);

    // Those, then everything that descends from them.
    QMultiHash<pid_t, const ProcessTable::Process *> children;
    for (const ProcessTable::Process &process : all)
        children.insert(process.parent, &process);
    std::vector<ProcessTable::Process> tree;
    for (const ProcessTable::Process &process : all)
        if (marks(process.mark) || sessions.contains(process.session))
            tree.push_back(process);
    QSet<pid_t> found;
    for (const ProcessTable::Process &process : tree)
        found.insert(process.pid);
    for (size_t next = 0; next < tree.size(); ++next)
        for (const ProcessTable::Process *child : children.values(tree[next].pid))
            if (!found.contains(child->pid)) {
                found.insert(child->pid);
                tree.push_back(*child);
            }
    return tree;
}

void ProcessTree::end(std::chrono::milliseconds grace) const
{
    const std::vector<int> held = hangUp(find());
    if (held.empty())
        return;
    for (const int fd : held)
        ::close(fd);
    QTimer::singleShot(grace, QCoreApplication::instance(), [tree = *this] { tree.kill(); });
}

void ProcessTree::endAndWait(std::chrono::milliseconds grace) const
{
    std::vector<int> held = hangUp(find());
    if (held.empty())
        return;
    waitForEnd(std::move(held), Clock::now() + grace);
    kill();
}

void ProcessTree::kill() const
{
    for (int look = 0; look < killLooks; ++look) {
        std::vector<int> held = signalAll(find(), {SIGKILL});
        if (held.empty())
            return;
        waitForEnd(std::move(held), Clock::now() + killTakesEffect);
    }
}

} // namespace corvane::runner
