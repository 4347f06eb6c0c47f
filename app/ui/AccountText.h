#pragma once

#include "link/Account.h"
#include "link/Agent.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// What the accounts panel and an account's detail say about usage. Pure: the
// time is handed in, and a window whose reset has passed counts as unused at
// that moment without anything being stored.
namespace AccountText {

// A window's used percentage now: 0 once its reset time has passed.
double usedNow(const LimitWindow &window, double now);
// 0 with no window.
double usedNow(const std::optional<LimitWindow> &window, double now);

// How alarming a used percentage is: from 70 a warning, from 90 a danger.
enum class Alarm { none, warning, danger };
Alarm alarm(double used);

// "42 %": truncated toward zero.
QString percent(double used);

// The right end of an account's row.
struct RowStatus {
    enum class Kind { signedOut, noWindow, tightest };
    Kind kind = Kind::signedOut;
    // The tightest window's short tag; empty for the five-hour window.
    QString tag{};
    double used = 0;
};
RowStatus rowStatus(const Account &account, double now);
QString rowTip(const Account &account, double now);

// "Max", "Pro Max": each word with its first letter upper-case and the rest lower-case.
QString capitalized(const QString &plan);
// Plan and e-mail joined, else "Sin sesión".
QString subtitle(const Account &account);

// The headline: the five-hour window, else the monthly one.
struct Headline {
    std::optional<LimitWindow> window;
    bool monthly = false;
};
Headline headline(const Account::Limits &limits);
// "Se renueva en 3 h": a reset text with its first letter upper-case; none without one.
std::optional<QString> renewal(const std::optional<double> &resetsAt, double now);

// One titled meter under the headline.
struct Limit {
    QString title;
    std::optional<LimitWindow> window;
};
QList<Limit> limits(const Account::Limits &limits);
// A meter's value: the percentage, else "—" once the runner has looked, else "Sin datos".
QString meterValue(const std::optional<LimitWindow> &window, bool checked, double now);
// A meter's tooltip; empty for none.
QString meterTip(const std::optional<LimitWindow> &window, bool checked, double now);

// How many of `blocks` blocks are lit: any use lights at least one.
int litBlocks(double used, int blocks);

// The agents working on the account (terminals have no account) and where others may move.
QList<Agent> agentsOn(const Account &account, const QList<Agent> &agents);
QList<Account> others(const Account &account, const QList<Account> &accounts);
QString agentsTitle(qsizetype count);

inline const QString notReported = QStringLiteral("Tu plan no reporta este límite ahora");

} // namespace AccountText

} // namespace corvane
