#pragma once

#include <QLoggingCategory>

namespace corvane {

// What the windows note: requests they could not serve. Quiet by default;
// "corvane.shell.info=true" in QT_LOGGING_RULES shows it.
Q_DECLARE_LOGGING_CATEGORY(shellLog)

} // namespace corvane
