/*
 * Runs usage figures for an account's five-hour window through LimitWarnings::check and reads back
 * the notices, the new record and the changed flag. What was already warned travels in the JSON
 * record, which the caller hands back on the next call. Its keys join account, window and reset
 * time, so a new reset time starts a new period. The clock is passed in as a fixed value, which
 * makes the hours in the texts and the pruning of old keys exact.
 */
#include "store/LimitWarnings.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

constexpr double now = 1'700'000'000;

// The default window renews 7200 s after now, which the texts show as 2 h. Passing nullopt gives a
// window without a reset time.
Account account(double used, std::optional<double> resetsAt = now + 7200, bool signedIn = true)
{
    Account value;
    value.id = QStringLiteral("a1");
    value.label = QStringLiteral("Trabajo");
    if (signedIn)
        value.auth = Account::Auth{true, std::nullopt, std::nullopt};
    value.limits.fiveHour = LimitWindow{used, resetsAt};
    return value;
}

QStringList identifiers(const LimitWarnings::Outcome &outcome)
{
    QStringList list;
    for (const auto &notice : outcome.notices)
        list << notice.identifier;
    return list;
}

} // namespace

TEST(LimitWarnings, WarnOncePerLevelAndPeriod)
{
    struct Step {
        double used;
        QStringList posted;
    };
    // Both levels are inclusive: 79.9 posts nothing and 80 does. The fall back to 90 stays silent
    // because 95 is already on record.
    const Step steps[] = {
        {79.9, {}}, {80, {"limit.a1.80"}}, {85, {}}, {95, {"limit.a1.95"}}, {90, {}},
    };
    QJsonObject record;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.used);
        const auto outcome = LimitWarnings::check({account(step.used)}, record, now, true);
        EXPECT_EQ(identifiers(outcome), step.posted);
        // Handing the record back is what silences repeats; with an empty one, 85 would post the
        // 80 warning again.
        record = outcome.record;
    }
    // The key ends in now + 7200, and the value is the highest level warned, still 95 after usage
    // fell to 90.
    EXPECT_EQ(record.value(QStringLiteral("a1.fiveHour.1700007200")).toDouble(), 95);

    // A new reset time is a new period: it warns again.
    const auto next = LimitWarnings::check({account(85, now + 20000)}, record, now, true);
    EXPECT_EQ(identifiers(next), QStringList{"limit.a1.80"});
}

TEST(LimitWarnings, FirstSightAboveNinetyFiveGivesOnlyTheLastWarning)
{
    const auto outcome = LimitWarnings::check({account(97)}, QJsonObject(), now, true);
    ASSERT_EQ(identifiers(outcome), QStringList{"limit.a1.95"});
    EXPECT_EQ(outcome.notices[0].title, QStringLiteral("Trabajo está por llegar a su límite de 5 horas"));
    EXPECT_EQ(outcome.notices[0].body, QStringLiteral("Sus agentes van a dejar de responder. Se renueva en 2 h."));
}

// At the limit the warning says it was reached, not that it is near; the identifier stays the
// last level's, so it replaces a warning of 95 % still on screen.
TEST(LimitWarnings, AtTheLimitTheWarningSaysItWasReached)
{
    for (const double used : {100.0, 130.0}) {
        SCOPED_TRACE(used);
        const auto outcome = LimitWarnings::check({account(used)}, QJsonObject(), now, true);
        ASSERT_EQ(identifiers(outcome), QStringList{"limit.a1.95"});
        EXPECT_EQ(outcome.notices[0].title, QStringLiteral("Trabajo llegó a su límite de 5 horas"));
        EXPECT_EQ(outcome.notices[0].body, QStringLiteral("Sus agentes dejaron de responder. Se renueva en 2 h."));
    }
}

TEST(LimitWarnings, TextsAndSound)
{
    // 83.7 reads as 83 in the title: the figure is cut, not rounded.
    const auto eighty = LimitWarnings::check({account(83.7)}, QJsonObject(), now, false);
    ASSERT_EQ(eighty.notices.size(), 1);
    EXPECT_EQ(eighty.notices[0].title, QStringLiteral("Trabajo lleva 83 % de su límite de 5 horas"));
    EXPECT_EQ(eighty.notices[0].body, QStringLiteral("Se renueva en 2 h."));
    EXPECT_FALSE(eighty.notices[0].sound);

    const auto noReset = LimitWarnings::check({account(96, std::nullopt)}, QJsonObject(), now, true);
    ASSERT_EQ(noReset.notices.size(), 1);
    EXPECT_EQ(noReset.notices[0].body, QStringLiteral("Sus agentes van a dejar de responder."));
    // With no reset time the key ends in 0, and the body drops its sentence about renewal.
    EXPECT_TRUE(noReset.record.contains(QStringLiteral("a1.fiveHour.0")));
}

TEST(LimitWarnings, PlaceMarkersInTheAccountLabelStayAsWritten)
{
    struct Case {
        double used;
        QString identifier;
        QString title;
    };
    // QString::arg would replace these markers if the label went in before another argument was
    // filled.
    const Case cases[] = {
        {83, "limit.id%1.80", "Cuenta %1 %2 %3 lleva 83 % de su límite de 5 horas"},
        {96, "limit.id%1.95", "Cuenta %1 %2 %3 está por llegar a su límite de 5 horas"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.used);
        Account marked = account(c.used);
        marked.id = QStringLiteral("id%1");
        marked.label = QStringLiteral("Cuenta %1 %2 %3");
        const auto outcome = LimitWarnings::check({marked}, QJsonObject(), now, true);
        ASSERT_EQ(outcome.notices.size(), 1);
        EXPECT_EQ(outcome.notices[0].identifier, c.identifier);
        EXPECT_EQ(outcome.notices[0].title, c.title);
    }
}

TEST(LimitWarnings, AccountsNotSignedInOrWithoutWindowsAreNeverWarned)
{
    Account noWindows = account(99);
    noWindows.limits = {};
    // One account has usage but no auth, the other auth but no windows; either lack is enough.
    const auto outcome = LimitWarnings::check({account(99, now + 60, false), noWindows}, QJsonObject(), now, true);
    EXPECT_TRUE(outcome.notices.isEmpty());
    EXPECT_FALSE(outcome.changed);
}

TEST(LimitWarnings, RecordsOfPeriodsEndedADayAgoArePrunedButNotThoseWithoutReset)
{
    // A day is 86400 s, so the period ended 90000 s ago goes and the one ended 3600 s ago stays. A
    // reset of 0 never ends, and "soon" is no number, so that key goes too.
    const QJsonObject record{
        {QStringLiteral("old.week.%1").arg(qint64(now - 90000)), 80},
        {QStringLiteral("recent.week.%1").arg(qint64(now - 3600)), 80},
        {QStringLiteral("forever.month.0"), 95},
        {QStringLiteral("odd.week.soon"), 80},
    };
    const auto outcome = LimitWarnings::check({}, record, now, true);
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.record.keys(),
              (QStringList{"forever.month.0", QStringLiteral("recent.week.%1").arg(qint64(now - 3600))}));

    const auto again = LimitWarnings::check({}, outcome.record, now, true);
    EXPECT_FALSE(again.changed);
}

TEST(LimitWarnings, ARecordThatIsNotADictionaryOfNumbersCountsAsEmpty)
{
    // The level is the text "95", not a number, so it does not count as a warning already given.
    const QJsonObject broken{{QStringLiteral("a1.fiveHour.1700007200"), QStringLiteral("95")}};
    const auto outcome = LimitWarnings::check({account(96)}, broken, now, true);
    EXPECT_EQ(identifiers(outcome), QStringList{"limit.a1.95"});
}
