#pragma once

#include <QLoggingCategory>

namespace corvane {

// What the Store notes for whoever reads the log: warnings (faults of stored or received
// state) show unless silenced ("corvane.store.warning=false" in QT_LOGGING_RULES); the
// rest (failed requests, runner restarts) only with "corvane.store.info=true".
Q_DECLARE_LOGGING_CATEGORY(storeLog)

} // namespace corvane
