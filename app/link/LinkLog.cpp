/*
 * Defines the link's logging category; by default its info messages stay silent.
 */
#include "link/LinkLog.h"

namespace corvane {

Q_LOGGING_CATEGORY(linkLog, "corvane.link", QtWarningMsg)

} // namespace corvane
