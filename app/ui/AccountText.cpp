/*
 * Turns an account's limits and sign-in into the texts, alarm levels and lists that views show.
 * Percentages pass through usedNow(), which drops a window whose reset has passed, and then
 * through percent(), which makes them whole. The headline and the list of meters divide the
 * windows between them, so their conditions have to be changed together. Nothing is kept between
 * calls: every result comes from the arguments.
 */
#include "ui/AccountText.h"

#include "link/Names.h"

#include "link/Format.h"

#include "link/Plural.h"
#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace corvane::AccountText {

namespace {

// A percentage the runner is not expected to send (not finite, or beyond any
// integer) reads as 0 rather than as a broken number.
qint64 whole(double used)
{
    // The finite test is needed for NaN, which would pass the size comparison. The bound lies just
    // under the largest qint64, about 9.22e18, because converting a double beyond that range is
    // undefined.
    if (!std::isfinite(used) || std::abs(used) >= 9e18)
        return 0;
    return qint64(std::trunc(used));
}

QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

double usedNow(const LimitWindow &window, double now)
{
    // A window without a reset time keeps its percentage, and so does one whose reset falls
    // exactly at `now`.
    return window.resetsAt && *window.resetsAt < now ? 0 : window.usedPct;
}

double usedNow(const std::optional<LimitWindow> &window, double now)
{
    return window ? usedNow(*window, now) : 0;
}

Alarm alarm(double used)
{
    // The higher bound is tested first. The value is not truncated here, so 89.9 reads "89 %" and
    // is still a warning.
    if (used >= 90)
        return Alarm::danger;
    return used >= 70 ? Alarm::warning : Alarm::none;
}

QString percent(double used)
{
    return QStringLiteral("%1 %").arg(whole(used));
}

RowStatus rowStatus(const Account &account, double now)
{
    // The default RowStatus is the signed-out one.
    if (!account.signedIn())
        return {};
    const std::optional<Account::Tightest> tightest = account.limits.tightest(now);
    if (!tightest)
        return {RowStatus::Kind::noWindow};
    return {RowStatus::Kind::tightest, tightest->span == Account::Span::fiveHour ? QString() : tag(tightest->span),
            tightest->used};
}

QString rowTip(const Account &account, double now)
{
    if (!account.signedIn())
        return QCoreApplication::translate("AccountText", "%1: sin sesión").arg(Names::inLine(account.label));
    const auto value = [&](const std::optional<LimitWindow> &window) {
        // A missing window shows a dash, not the 0 that the optional form of usedNow() would give,
        // so unknown does not look like unused.
        return window ? percent(usedNow(*window, now)) : QStringLiteral("—");
    };
    const QString tip = QCoreApplication::translate("AccountText", "5 horas: %1. 7 días: %2.")
                            .arg(value(account.limits.fiveHour), value(account.limits.sevenDay));
    // `auth` is read without a check of its own: this line relies on the signed-out return above.
    if (account.auth->plan)
        return QStringLiteral("%1. %2").arg(capitalized(*account.auth->plan), tip);
    return tip;
}

QString capitalized(const QString &plan)
{
    QString text = plan.toLower();
    bool start = true;
    for (QChar &c : text) {
        if (start && c.isLetter())
            c = c.toUpper();
        // Only a space starts a new word, and a digit uses up the start: "PRO max" becomes "Pro
        // Max", but "5X MAX" becomes "5x Max".
        start = c.isSpace();
    }
    return text;
}

QString subtitle(const Account &account)
{
    QStringList pieces;
    if (account.auth && account.auth->plan)
        pieces << capitalized(*account.auth->plan);
    if (account.auth && account.auth->email)
        pieces << *account.auth->email;
    return pieces.isEmpty() ? QCoreApplication::translate("AccountText", "Sin sesión")
                            : pieces.join(QStringLiteral(" · "));
}

Headline headline(const Account::Limits &limits)
{
    if (limits.fiveHour)
        return {limits.fiveHour, false};
    // With neither window the result is empty and not marked monthly.
    return {limits.monthly, limits.monthly.has_value()};
}

std::optional<QString> renewal(const std::optional<double> &resetsAt, double now)
{
    const std::optional<QString> text = Format::resets(resetsAt, now);
    if (!text)
        return std::nullopt;
    return upperFirst(*text);
}

QList<Limit> limits(const Account::Limits &limits)
{
    QList<Limit> list;
    // The weekly meter is left out only when there is a monthly window and no weekly one. With
    // neither, it stays in the list without a window, and meterValue() writes its dash or "Sin
    // datos".
    if (!(limits.monthly && !limits.sevenDay))
        list.append({QCoreApplication::translate("AccountText", "Límite semanal"), limits.sevenDay});
    // Without a five-hour window the monthly one is already the headline, so listing it here would
    // show it twice.
    if (limits.monthly && limits.fiveHour)
        list.append({QCoreApplication::translate("AccountText", "Límite mensual"), limits.monthly});
    for (const ScopedLimit &scoped : limits.scoped.value_or(QList<ScopedLimit>()))
        list.append({QCoreApplication::translate("AccountText", "Límite semanal de %1").arg(Names::inLine(scoped.name)),
                     LimitWindow{scoped.usedPct, scoped.resetsAt}});
    return list;
}

QString meterValue(const std::optional<LimitWindow> &window, bool checked, double now)
{
    if (window)
        return percent(usedNow(*window, now));
    return checked ? QStringLiteral("—") : QCoreApplication::translate("AccountText", "Sin datos");
}

QString meterTip(const std::optional<LimitWindow> &window, bool checked, double now)
{
    if (window) {
        // A window without a reset text gives an empty tip; the "not reported" text is only for a
        // missing window.
        if (const std::optional<QString> text = Format::resets(window->resetsAt, now))
            return *text;
        return {};
    }
    return checked ? notReported : QString();
}

int litBlocks(double used, int blocks)
{
    // Written as a negation so that NaN lights nothing either.
    if (!(used > 0) || blocks <= 0)
        return 0;
    // Rounded up after capping at 100: of 10 blocks, 1 % lights 1, 45 % lights 5 and 150 % lights
    // 10.
    return int(std::ceil(std::min(used, 100.0) / 100.0 * blocks));
}

QList<Agent> agentsOn(const Account &account, const QList<Agent> &agents)
{
    QList<Agent> list;
    for (const Agent &agent : agents) {
        if (agent.kind != Agent::Kind::shell && agent.accountId == account.id)
            list.append(agent);
    }
    return list;
}

QList<Account> others(const Account &account, const QList<Account> &accounts)
{
    QList<Account> list;
    for (const Account &other : accounts) {
        // The account itself is left out, as are signed-out accounts and those of another
        // provider.
        if (other.id != account.id && other.signedIn() && other.providerOrClaude() == account.providerOrClaude())
            list.append(other);
    }
    return list;
}

QString agentsTitle(qsizetype count)
{
    return Plural::of(count, QCoreApplication::translate("AccountText", "1 agente usa esta cuenta"),
                      QCoreApplication::translate("AccountText", "%1 agentes usan esta cuenta"));
}

} // namespace corvane::AccountText
