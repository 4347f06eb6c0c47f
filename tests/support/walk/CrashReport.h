#pragma once

#include <QString>
#include <QStringList>

namespace corvane::test {

// What a walk has done so far, told when the process dies of it: while one lives, a crash (a
// fatal signal, or the address sanitizer's report) first prints the story last set and the last
// lines of each log named, then ends the process as the crash would. A test whose window crashes
// thus fails with its seed and its steps, not as a process that merely vanished.
class CrashReport {
public:
    // `logs`: files whose last lines tell what led there (the runners' request logs).
    explicit CrashReport(const QStringList &logs);
    ~CrashReport();
    CrashReport(const CrashReport &) = delete;
    CrashReport &operator=(const CrashReport &) = delete;

    // The story to tell from now on; a story too long keeps its end.
    void tell(const QString &story);
};

} // namespace corvane::test
