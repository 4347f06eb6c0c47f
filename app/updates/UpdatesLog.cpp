/*
 * Defines the log category for updates and strips addresses for logging.
 */
#include "updates/UpdatesLog.h"

namespace corvane {

Q_LOGGING_CATEGORY(updatesLog, "corvane.updates", QtWarningMsg)

QString loggable(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace corvane
