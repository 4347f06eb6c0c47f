/*
 * Defines the shell's log category, with warnings as its default threshold.
 */
#include "shell/ShellLog.h"

namespace corvane {

Q_LOGGING_CATEGORY(shellLog, "corvane.shell", QtWarningMsg)

} // namespace corvane
