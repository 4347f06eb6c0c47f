/*
 * Defines the log category, whose default threshold drops info and debug messages.
 */
#include "store/StoreLog.h"

namespace corvane {

Q_LOGGING_CATEGORY(storeLog, "corvane.store", QtWarningMsg)

} // namespace corvane
