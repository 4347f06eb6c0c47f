#pragma once

#include <QCoroTask>

class QProcess;

namespace corvane {

// Waits, without blocking, until `process` has started or failed to; true when it runs.
// (QCoro's waitForStarted sits out its whole time-out when the program cannot be run.)
QCoro::Task<bool> started(QProcess &process);

} // namespace corvane
