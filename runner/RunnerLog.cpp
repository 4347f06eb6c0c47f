/*
 * Defines the category whose default threshold, QtWarningMsg, keeps qCInfo lines silent.
 */
#include "runner/RunnerLog.h"

namespace corvane::runner {

Q_LOGGING_CATEGORY(runnerLog, "corvane.runner", QtWarningMsg)

} // namespace corvane::runner
