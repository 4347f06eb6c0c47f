/*
 * Awaits state changes until the process leaves Starting, looking at the state first so that one
 * already running or failed is not waited for.
 */
#include "link/ProcessStart.h"

#include <QProcess>

#include <QCoroSignal>

namespace corvane {

QCoro::Task<bool> started(QProcess &process)
{
    while (process.state() == QProcess::Starting)
        co_await qCoro(&process, &QProcess::stateChanged);
    co_return process.state() == QProcess::Running;
}

} // namespace corvane
