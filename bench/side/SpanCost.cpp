/*
 * Measures what a set of process trees and an X server cost over a span, while this tool's own
 * event loop keeps running. measure reads the processor times, waits in runFor, reads them again
 * and stores the differences, then adds memory and load as they stand at the end. The other
 * functions take a picture of the screen and check for needed programs.
 */
#include "SpanCost.h"

#include "RunnerProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace corvane::bench {

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void picture(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (QGuiApplication::primaryScreen()->grabWindow(0).save(path))
        std::printf("picture of the screen: %s\n", qPrintable(path));
}

SpanCost measure(const QList<qint64> &roots, qint64 xServer, const QByteArray &leftOut, double seconds)
{
    const CpuTimes programs = cpuTimes(processTree(roots, leftOut));
    const CpuTimes server = cpuTimes({xServer});
    QElapsedTimer clock;
    clock.start();
    runFor(int(seconds * 1000));
    SpanCost cost;
    // The tree is walked again so that processes started during the span count as well.
    const QList<qint64> after = processTree(roots, leftOut);
    cost.spent = cpuSpent(programs, cpuTimes(after));
    cost.xServer = total(cpuSpent(server, cpuTimes({xServer})));
    // Read before the memory figures, so the time spent gathering those does not lengthen the span
    // that percentages divide by.
    cost.seconds = clock.nsecsElapsed() / 1e9;
    cost.memory = memoryOf(after);
    cost.xResidentMiB = runner::bench::residentMiBOf(xServer);
    cost.load = runner::bench::loadAverage();
    return cost;
}

bool installed(const char *tool, const QList<const char *> &programs)
{
    for (const char *program : programs)
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            std::fprintf(stderr, "%s needs `%s`, which is not installed here (scripts/setup installs it)\n", tool,
                         program);
            return false;
        }
    return true;
}

} // namespace corvane::bench
