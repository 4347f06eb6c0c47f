#include "store/LimitWarnings.h"

#include "link/Format.h"

#include <QCoreApplication>

#include <cmath>

namespace corvane {

namespace {

QJsonObject readRecord(const QJsonValue &stored)
{
    const QJsonObject record = stored.toObject();
    for (const QJsonValue &level : record) {
        if (!level.isDouble())
            return {};
    }
    return record;
}

} // namespace

QString LimitWarnings::key(const Account &account, const Account::Tightest &window)
{
    const QString reset = window.resetsAt ? QString::number(qint64(std::trunc(*window.resetsAt))) : QStringLiteral("0");
    return account.id + QLatin1Char('.') + rawText(window.span) + QLatin1Char('.') + reset;
}

LimitWarnings::Outcome LimitWarnings::check(const QList<Account> &accounts, const QJsonValue &stored, double now,
                                            bool sound)
{
    Outcome outcome;
    outcome.record = readRecord(stored);

    for (const Account &account : accounts) {
        if (!account.signedIn())
            continue;
        const std::optional<Account::Tightest> window = account.limits.tightest(now);
        if (!window)
            continue;
        int level = 0;
        if (window->used >= 95)
            level = 95;
        else if (window->used >= 80)
            level = 80;
        else
            continue; // also a used share that is not a number
        const QString warningKey = key(account, *window);
        if (outcome.record.value(warningKey).toDouble(0) >= level)
            continue;
        outcome.record.insert(warningKey, level);

        std::optional<QString> renews = Format::resets(window->resetsAt, now);
        if (renews && !renews->isEmpty())
            *renews = renews->left(1).toUpper() + renews->mid(1) + QLatin1Char('.');
        platform::Notification notice;
        // One arg() call per text: a chained one would read a "%1" inside the label as a place.
        notice.identifier = QStringLiteral("limit.%1.%2").arg(account.id, QString::number(level));
        if (level == 95) {
            // At the limit it was reached, in the words of the sidebar's notice; the same
            // identifier, so it replaces the warning that it was near.
            const bool reached = window->used >= 100;
            notice.title = (reached ? QCoreApplication::translate("LimitWarnings", "%1 llegó a su %2")
                                    : QCoreApplication::translate("LimitWarnings", "%1 está por llegar a su %2"))
                               .arg(account.label, limitName(window->span));
            notice.body = reached
                ? QCoreApplication::translate("LimitWarnings", "Sus agentes dejaron de responder.")
                : QCoreApplication::translate("LimitWarnings", "Sus agentes van a dejar de responder.");
            if (renews)
                notice.body += QLatin1Char(' ') + *renews;
        } else {
            notice.title = QCoreApplication::translate("LimitWarnings", "%1 lleva %2 % de su %3")
                               .arg(account.label, QString::number(qint64(std::trunc(window->used))),
                                    limitName(window->span));
            notice.body = renews.value_or(QString());
        }
        notice.sound = sound;
        outcome.notices.append(std::move(notice));
    }

    // Periods that ended more than a day ago are forgotten; windows without a reset are kept.
    for (auto it = outcome.record.begin(); it != outcome.record.end();) {
        const QString last = it.key().section(QLatin1Char('.'), -1);
        bool number = false;
        const double reset = last.toDouble(&number);
        if ((number ? reset : 0) > now - 86400 || it.key().endsWith(QLatin1String(".0"))) {
            ++it;
        } else {
            it = outcome.record.erase(it);
            outcome.changed = true;
        }
    }
    outcome.changed = outcome.changed || !outcome.notices.isEmpty();
    return outcome;
}

} // namespace corvane
