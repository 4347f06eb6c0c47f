#pragma once

#include <QLoggingCategory>

namespace corvane::runner {

// Requests the runner refused before reading them (no key, a body over its limit). Quiet
// by default; "corvane.runner.info=true" in QT_LOGGING_RULES shows it. Never the key.
Q_DECLARE_LOGGING_CATEGORY(runnerLog)

} // namespace corvane::runner
