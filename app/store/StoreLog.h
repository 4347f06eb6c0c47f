#pragma once

#include <QLoggingCategory>

namespace corvane {

// What the Store notes for whoever reads the log: warnings show unless silenced
// ("corvane.store.warning=false" in QT_LOGGING_RULES).
Q_DECLARE_LOGGING_CATEGORY(storeLog)

} // namespace corvane
