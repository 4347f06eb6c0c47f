/*
 * Picks which usage window of an account is closest to its limit and gives each kind of window its
 * texts. The Span stored in the result of tightest() is what the three text functions take, so a
 * caller can go from the limits to a label without looking at the windows again.
 */
#include "link/Account.h"

#include <QCoreApplication>

namespace corvane {

std::optional<Account::Tightest> Account::Limits::tightest(double now) const
{
    std::optional<Tightest> best;
    // Shortest window first, because the tie rule below depends on this order. With five hours at
    // 80 but already reset and the week at 40, the values compared are 0 and 40, so the week is
    // returned. The result is empty only when no window is present.
    const std::pair<const std::optional<LimitWindow> *, Span> candidates[] = {
        {&fiveHour, Span::fiveHour}, {&sevenDay, Span::week}, {&monthly, Span::month}};
    for (const auto &[window, span] : candidates) {
        if (!*window)
            continue;
        const auto &resetsAt = (*window)->resetsAt;
        const double used = resetsAt && now > *resetsAt ? 0.0 : (*window)->usedPct;
        // Strictly larger: on a tie the shorter window, met first, stays.
        if (!best || used > best->used)
            best = Tightest{span, used, resetsAt};
    }
    return best;
}

QString rawText(Account::Span span)
{
    switch (span) {
    case Account::Span::fiveHour: return QStringLiteral("fiveHour");
    case Account::Span::week: return QStringLiteral("week");
    case Account::Span::month: return QStringLiteral("month");
    }
    return {};
}

QString tag(Account::Span span)
{
    switch (span) {
    case Account::Span::fiveHour: return QCoreApplication::translate("Account", "5 h");
    case Account::Span::week: return QCoreApplication::translate("Account", "sem");
    case Account::Span::month: return QCoreApplication::translate("Account", "mes");
    }
    return {};
}

QString limitName(Account::Span span)
{
    switch (span) {
    case Account::Span::fiveHour: return QCoreApplication::translate("Account", "límite de 5 horas");
    case Account::Span::week: return QCoreApplication::translate("Account", "límite semanal");
    case Account::Span::month: return QCoreApplication::translate("Account", "límite mensual");
    }
    return {};
}

} // namespace corvane
