/*
 * Walks /proc to find the processes descended from given roots, and adds up their processor time
 * and memory. The ids that processTree returns are the input of cpuTimes and memoryOf. Processor
 * time is a running count, so a span's cost takes two cpuTimes readings, subtracted by cpuSpent
 * and summed by total. Nothing is kept between calls, and a process can end after it was listed.
 */
#include "ProcessTree.h"

#include "RunnerProcess.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <numeric>
#include <optional>

namespace corvane::bench {

namespace {

bool leftOutBy(qint64 pid, const QByteArray &leftOut)
{
    // Every command line starts with an empty prefix, so without this check the whole tree would
    // be left out.
    if (leftOut.isEmpty())
        return false;
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) && file.readAll().startsWith(leftOut);
}

// A field of /proc/<pid>/smaps_rollup, in MiB.
double rollupMiB(qint64 pid, const QByteArray &field)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives these values in kB: "Pss: 2048 kB" yields 2.0. The colon in the caller's
    // field keeps longer names such as "Pss_Anon:" from matching.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

QList<qint64> processTree(const QList<qint64> &roots, const QByteArray &leftOut)
{
    // Each process names only its parent, so one pass turns those links round before the walk
    // down.
    QMultiHash<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        if (const std::optional<runner::bench::ProcessStat> stat = runner::bench::processStat(pid))
            children.insert(stat->parent, pid);
    }
    QList<qint64> tree;
    QList<qint64> next;
    // A process not started has no id: 0 would stand for the whole machine.
    for (const qint64 root : roots)
        if (root > 0 && !leftOutBy(root, leftOut))
            next << root;
    while (!next.isEmpty()) {
        const qint64 pid = next.takeLast();
        tree << pid;
        // Equal keys lie side by side in a QMultiHash, so the loop ends at the first other key. A
        // child skipped here never reaches `next`, which drops its descendants too.
        for (auto it = children.constFind(pid); it != children.constEnd() && it.key() == pid; ++it)
            if (!leftOutBy(it.value(), leftOut))
                next << it.value();
    }
    return tree;
}

CpuTimes cpuTimes(const QList<qint64> &processes)
{
    CpuTimes times;
    for (const qint64 pid : processes)
        if (const std::optional<runner::bench::ProcessStat> stat = runner::bench::processStat(pid))
            times.insert(pid, stat->cpuSeconds + stat->childrenCpuSeconds);
    return times;
}

CpuTimes cpuSpent(const CpuTimes &before, const CpuTimes &after)
{
    CpuTimes spent;
    // A process at 3.0 s before and 4.5 s after gets 1.5; one found only in `before` gets no
    // entry.
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        spent.insert(it.key(), it.value() - before.value(it.key(), 0));
    return spent;
}

double total(const CpuTimes &times)
{
    return std::accumulate(times.constBegin(), times.constEnd(), 0.0);
}

Memory memoryOf(const QList<qint64> &processes)
{
    Memory memory;
    for (const qint64 pid : processes) {
        memory.residentMiB += std::max(0.0, runner::bench::residentMiBOf(pid));
        memory.proportionalMiB += rollupMiB(pid, "Pss:");
    }
    return memory;
}

} // namespace corvane::bench
