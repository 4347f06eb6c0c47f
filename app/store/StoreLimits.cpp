/*
 * Checks the accounts against the stored record of earlier warnings, posts the resulting notices
 * and writes the record back to the defaults, so it carries over to the next check.
 */
#include "store/Store.h"

#include "platform/Defaults.h"
#include "platform/Notifications.h"
#include "store/LimitWarnings.h"

#include <QDateTime>

namespace corvane {

void Store::warnOfLimits(const QList<Account> &accounts)
{
    const QString recordKey = QStringLiteral("limitWarnings");
    // Seconds with the fraction kept: 1500 ms becomes 1.5.
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // An absent or non-Bool "notifySound" means on.
    const bool sound = defaults().boolean(QStringLiteral("notifySound"), true);
    LimitWarnings::Outcome outcome = LimitWarnings::check(accounts, defaults().json(recordKey), now, sound);
    for (const platform::Notification &notice : outcome.notices)
        m_services.notifications->post(notice);
    if (outcome.changed)
        defaults().setJson(recordKey, outcome.record);
}

} // namespace corvane
