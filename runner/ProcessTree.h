#pragma once

#include "runner/ProcessTable.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <vector>

namespace corvane::runner {

// Everything a terminal's program started, wherever it went. A shell puts each job in a process
// group of its own, a job may leave for a session of its own (setsid), and once its parent ends
// it is some other process's child: neither the group, nor the session, nor the parentage holds
// the whole tree. What every one of them keeps is the environment it was started with, and each
// terminal's program starts with a variable naming its tree and the runner's home, which its
// children inherit. So the tree is the processes that carry its mark, everything in their
// sessions (a process leaves a session only for one it makes itself), and everything that
// descends from those. (A process that drops its environment, leaves its session and loses its
// parent is lost to it.)
class ProcessTree {
public:
    static constexpr const char *variable = "CORVANE_TERMINAL";

    // A new tree, for a program that the runner of `home` starts.
    static ProcessTree create(const QString &home);
    // Every tree of the runners of `home`: what a runner ends when it ends, and what a runner
    // that starts ends of an earlier one that could not (it was killed).
    static ProcessTree ofHome(const QString &home);

    // "CORVANE_TERMINAL=…", for the program's environment.
    QByteArray environmentEntry() const;
    // The session the program `leader` leads: what stays in it is the tree's, marked or not,
    // also once the program is gone.
    void setLeader(pid_t leader);

    // The processes of the tree now.
    std::vector<ProcessTable::Process> find() const;

    // Hangs up on the tree and asks it to end now, and kills what is left of it after `grace`
    // (as long as the application lives); returns at once.
    void end(std::chrono::milliseconds grace) const;
    // The same, returning once nothing of the tree is left (a process that a kill does not end
    // at once is looked at a few times, then left).
    void endAndWait(std::chrono::milliseconds grace) const;

private:
    ProcessTree(QByteArray mark, bool wholeHome) : m_mark(std::move(mark)), m_wholeHome(wholeHome) {}
    bool marks(const QByteArray &mark) const;
    // Kills the tree; a few looks, for what its processes started meanwhile.
    void kill() const;

    QByteArray m_mark; // the tree's own, or the home's part that all its trees share
    bool m_wholeHome;
    pid_t m_session = 0;
    unsigned long long m_leaderStarted = 0;
};

} // namespace corvane::runner
