#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

namespace corvane::bench {

// The processes under `roots`, the roots included, as /proc shows them now, less every process
// whose command line (its arguments, each ended by a null) starts with `leftOut`, when that is
// not empty, and everything under it.
QList<qint64> processTree(const QList<qint64> &roots, const QByteArray &leftOut);

// The processor time in seconds that each process used so far: its own, and that of the ended
// children it waited for (so a helper it ran for a moment counts too).
using CpuTimes = QHash<qint64, double>;
CpuTimes cpuTimes(const QList<qint64> &processes);
// The seconds that each process of `after` used since `before`; one that came since counts whole.
CpuTimes cpuSpent(const CpuTimes &before, const CpuTimes &after);
double total(const CpuTimes &times);

// Memory of processes summed: resident, and proportional, where a page shared by several
// processes counts its share in each (so twenty copies of one program do not count its
// libraries twenty times).
struct Memory {
    double residentMiB = 0;
    double proportionalMiB = 0;
};
Memory memoryOf(const QList<qint64> &processes);

} // namespace corvane::bench
