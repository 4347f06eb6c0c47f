#pragma once

#include "link/Account.h"
#include "platform/Notifications.h"

#include <QJsonObject>
#include <QList>

namespace corvane {

// One notice per account, limit window, reset period and level (80 % and
// 95 % of the account's tightest window), remembered in a record that
// survives restarts and forgets a period a day after it ended.
class LimitWarnings {
public:
    struct Outcome {
        QList<platform::Notification> notices;
        QJsonObject record; // warning key → the highest level warned
        bool changed = false; // something was posted or pruned: the record is to be saved
    };

    // `record` as stored: anything but a dictionary of numbers counts as empty.
    static Outcome check(const QList<Account> &accounts, const QJsonValue &record, double now, bool sound);

    // "<account>.<window>.<reset second>", "0" for a window without a reset time.
    static QString key(const Account &account, const Account::Tightest &window);
};

} // namespace corvane
