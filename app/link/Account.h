#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// Seconds since 1 January 1970, as the runner writes times.
inline double secondsNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// One usage-limit window of an account.
struct LimitWindow {
    double usedPct = 0;
    std::optional<double> resetsAt;
    bool operator==(const LimitWindow &) const = default;
};

// A further limit for a named part of a plan.
struct ScopedLimit {
    QString name;
    double usedPct = 0;
    std::optional<double> resetsAt;
    bool operator==(const ScopedLimit &) const = default;
};

struct Account {
    enum class Provider { claude, codex };

    // The limit windows. The raw texts are part of stored warning keys, so they never change.
    enum class Span { fiveHour, week, month };

    struct Auth {
        bool loggedIn = false;
        std::optional<QString> email;
        std::optional<QString> plan;
        bool operator==(const Auth &) const = default;
    };

    struct Tightest {
        Span span = Span::fiveHour;
        double used = 0;
        std::optional<double> resetsAt;
        bool operator==(const Tightest &) const = default;
    };

    struct Limits {
        std::optional<LimitWindow> fiveHour;
        std::optional<LimitWindow> sevenDay;
        std::optional<LimitWindow> monthly;
        std::optional<QList<ScopedLimit>> scoped;
        std::optional<double> updatedAt;

        // The window closest to its limit; a window whose reset time has passed counts as unused.
        std::optional<Tightest> tightest(double now = secondsNow()) const;
        bool operator==(const Limits &) const = default;
    };

    // Tokens used in the last 5 hours, 1 day, 7 days and 30 days.
    struct Tokens {
        double h5 = 0;
        double d1 = 0;
        double d7 = 0;
        double d30 = 0;
        bool operator==(const Tokens &) const = default;
    };

    QString id;
    QString label;
    QString color;
    std::optional<QString> loginSession;
    std::optional<Auth> auth;
    Limits limits;
    Tokens tokens;
    std::optional<Provider> provider;

    // An account without a provider is a Claude account.
    Provider providerOrClaude() const { return provider.value_or(Provider::claude); }
    bool signedIn() const { return auth && auth->loggedIn; }

    bool operator==(const Account &) const = default;
};

QString rawText(Account::Span span);
// The short tag of a window ("5 h") and its name in a sentence ("límite de 5 horas").
QString tag(Account::Span span);
QString limitName(Account::Span span);

} // namespace corvane
