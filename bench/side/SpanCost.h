#pragma once

#include "ProcessTree.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane::bench {

// Runs this tool's event loop for `ms`.
void runFor(int ms);

// Saves a picture of this tool's screen in `folder` as `name`, when there is a folder.
void picture(const QString &folder, const QString &name);

// What programs cost over a span of time, from /proc.
struct SpanCost {
    double seconds = 0;
    // Processor seconds of each of the programs' processes, and of the X server.
    CpuTimes spent;
    double xServer = 0;
    Memory memory;
    double xResidentMiB = 0;
    double load = 0;

    double programs() const { return bench::total(spent); }
    double total() const { return programs() + xServer; }
    // `cpu` seconds over the span, as % of a core.
    double percent(double cpu) const { return 100.0 * cpu / seconds; }
    // The process `pid`'s, as % of a core.
    double percentOf(qint64 pid) const { return percent(spent.value(pid)); }
};

// What the processes under `roots`, less those under `leftOut` (see processTree), and the X
// server `xServer` cost while this tool's event loop runs for `seconds`.
SpanCost measure(const QList<qint64> &roots, qint64 xServer, const QByteArray &leftOut, double seconds);

// Whether `programs` are installed; when one is not, says so for `tool` on standard error.
bool installed(const char *tool, const QList<const char *> &programs);

} // namespace corvane::bench
