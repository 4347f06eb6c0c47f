#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace corvane::runner {

// The processes of the machine as /proc shows them at one moment: for each, its parent, its
// session, when it started, and the value that one variable of the environment it was started
// with holds. What /proc holds of another program is that program's to write (its name, its
// environment): it is read for any bytes.
class ProcessTable {
public:
    struct Process {
        pid_t pid = 0;
        pid_t parent = 0;
        pid_t session = 0;
        // Clock ticks after boot: tells a process from a later one given the same number.
        unsigned long long started = 0;
        // 'Z' for one that ended and waits for its parent to take note.
        char state = 0;
        // The variable's value; empty when the process has none or hides its environment.
        QByteArray mark;
    };

    // Every process that runs, but this one and its ancestors, with `variable`'s value.
    static ProcessTable read(QByteArrayView variable);

    const std::vector<Process> &processes() const { return m_processes; }

    // The number, state, parent, session and start of /proc/<pid>/stat; nothing when it is no
    // such line.
    static std::optional<Process> parseStat(QByteArrayView stat);
    // The value of `variable` in an environment as /proc/<pid>/environ holds it (entries ended by
    // NUL); empty when it has none.
    static QByteArray valueIn(QByteArrayView environment, QByteArrayView variable);
    // When process `pid` started, or nothing when it is gone.
    static std::optional<unsigned long long> startOf(pid_t pid);

private:
    std::vector<Process> m_processes;
};

} // namespace corvane::runner
