// What the accounts panel and an account's detail say about usage.
#include "ui/AccountText.h"
#include "link/Names.h"
#include "ui/UsageMeters.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::test {
namespace {

// The calls that depend on time take this fixed clock, so a reset written as now - 10 has passed
// and one at now + 3600 lies ahead, whatever day the tests run.
constexpr double now = 1'800'000'000;

// Without an argument the account is signed in but carries no usage windows. The plan is stored in
// lower case, "pro max", because the tips and the subtitle are expected to turn it into "Pro Max".
Account signedIn(Account::Limits limits = {})
{
    Account account;
    account.id = QStringLiteral("a1");
    account.label = QStringLiteral("Trabajo");
    account.auth = Account::Auth{true, QStringLiteral("yo@example.com"), QStringLiteral("pro max")};
    account.limits = std::move(limits);
    return account;
}

TEST(AccountText, BlocksAndAlarm)
{
    // Partial blocks round up: 0.5 % of 24 is 0.12 and lights one, 96 % is 23.04 and lights all
    // 24. Use outside 0 to 100 is clamped, and NaN lights none.
    const struct {
        double used;
        int lit;
    } blocks[] = {
        {0, 0}, {-5, 0}, {0.5, 1}, {50, 12}, {96, 24}, {150, 24}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto &c : blocks)
        EXPECT_EQ(AccountText::litBlocks(c.used, 24), c.lit) << c.used;
    EXPECT_EQ(AccountText::litBlocks(50, -3), 0);

    // Both thresholds belong to the higher level: 70 is already a warning and 90 already danger.
    EXPECT_EQ(AccountText::alarm(69.9), AccountText::Alarm::none);
    EXPECT_EQ(AccountText::alarm(70), AccountText::Alarm::warning);
    EXPECT_EQ(AccountText::alarm(90), AccountText::Alarm::danger);

    EXPECT_EQ(Meter::fillWidth(0, 300), 0);
    // 0.5 % of 300 would be 1.5 wide, yet 3 is expected: a little use gets a visible minimum,
    // while zero use draws nothing.
    EXPECT_EQ(Meter::fillWidth(0.5, 300), 3);
    EXPECT_EQ(Meter::fillWidth(130, 300), 300);
    // The fraction is cut off, not rounded, so 42.7 reads 42 and does not overstate the use. A
    // value that is not finite reads as zero.
    EXPECT_EQ(AccountText::percent(42.7), QStringLiteral("42 %"));
    EXPECT_EQ(AccountText::percent(std::numeric_limits<double>::infinity()), QStringLiteral("0 %"));
}

TEST(AccountText, RowStatusAndTip)
{
    Account out = signedIn();
    out.auth.reset();
    EXPECT_EQ(AccountText::rowStatus(out, now).kind, AccountText::RowStatus::Kind::signedOut);
    EXPECT_EQ(AccountText::rowTip(out, now), Names::inLine("Trabajo") + ": sin sesión");

    // Signed in but with nothing reported: the tip still names both windows, each with a dash.
    const Account bare = signedIn();
    EXPECT_EQ(AccountText::rowStatus(bare, now).kind, AccountText::RowStatus::Kind::noWindow);
    EXPECT_EQ(AccountText::rowTip(bare, now), QStringLiteral("Pro Max. 5 horas: —. 7 días: —."));

    Account::Limits limits;
    limits.fiveHour = LimitWindow{95, now - 10}; // its reset has passed: unused
    limits.sevenDay = LimitWindow{70.4, now + 3600};
    const Account weekly = signedIn(limits);
    // The stored 95 would win over 70.4 if the passed reset were ignored. Counted as 0, it leaves
    // the week as the tightest window. The status keeps the fraction; only the tip cuts it to 70
    // %.
    const AccountText::RowStatus status = AccountText::rowStatus(weekly, now);
    EXPECT_EQ(status.kind, AccountText::RowStatus::Kind::tightest);
    EXPECT_EQ(status.tag, tag(Account::Span::week));
    EXPECT_DOUBLE_EQ(status.used, 70.4);
    EXPECT_EQ(AccountText::rowTip(weekly, now), QStringLiteral("Pro Max. 5 horas: 0 %. 7 días: 70 %."));
}

TEST(AccountText, HeadlineAndMeters)
{
    const auto titles = [](const Account::Limits &limits) {
        QStringList list;
        for (const AccountText::Limit &limit : AccountText::limits(limits))
            list << limit.title;
        return list;
    };
    // A lone monthly window moves up to the headline, so the list below must not repeat it and
    // ends up empty.
    Account::Limits monthlyOnly;
    monthlyOnly.monthly = LimitWindow{40, std::nullopt};
    EXPECT_TRUE(AccountText::headline(monthlyOnly).monthly);
    EXPECT_TRUE(titles(monthlyOnly).isEmpty());

    // With a five-hour window present the monthly one goes back to the list, between the weekly
    // limit and the scoped ones.
    Account::Limits all;
    all.fiveHour = LimitWindow{10, std::nullopt};
    all.sevenDay = LimitWindow{20, std::nullopt};
    all.monthly = LimitWindow{30, std::nullopt};
    all.scoped = QList<ScopedLimit>{{QStringLiteral("Opus"), 5, std::nullopt}};
    EXPECT_FALSE(AccountText::headline(all).monthly);
    EXPECT_EQ(titles(all),
              (QStringList{"Límite semanal", "Límite mensual", "Límite semanal de " + Names::inLine("Opus")}));

    // With no limits the weekly row stays in the list, so its meter needs words for an absent
    // window. The flag picks them: true gives a dash with a tip, false gives "Sin datos" and no
    // tip.
    const Account::Limits none;
    EXPECT_FALSE(AccountText::headline(none).window);
    EXPECT_EQ(titles(none), QStringList{"Límite semanal"});
    EXPECT_EQ(AccountText::meterValue(std::nullopt, true, now), QStringLiteral("—"));
    EXPECT_EQ(AccountText::meterTip(std::nullopt, true, now), AccountText::notReported);
    EXPECT_EQ(AccountText::meterValue(std::nullopt, false, now), QStringLiteral("Sin datos"));
    EXPECT_TRUE(AccountText::meterTip(std::nullopt, false, now).isEmpty());
    EXPECT_EQ(AccountText::meterValue(LimitWindow{80, now - 1}, true, now), QStringLiteral("0 %"));
}

TEST(AccountText, AgentsAndWhereTheyMayMove)
{
    // Each account left out fails a single test: mine is the account itself, codex has another
    // provider, and away still has its auth but is not logged in.
    Account mine = signedIn();
    Account other = signedIn();
    other.id = QStringLiteral("a2");
    Account codex = signedIn();
    codex.id = QStringLiteral("a3");
    codex.provider = Account::Provider::codex;
    Account away = signedIn();
    away.id = QStringLiteral("a4");
    away.auth->loggedIn = false;
    EXPECT_EQ(AccountText::others(mine, {mine, other, codex, away}).size(), 1);

    // The shell shares the account id, so only its kind keeps it out of the count.
    Agent agent;
    agent.accountId = mine.id;
    Agent shell = agent;
    shell.kind = Agent::Kind::shell;
    EXPECT_EQ(AccountText::agentsOn(mine, {agent, shell}).size(), 1);
    EXPECT_EQ(AccountText::agentsTitle(1), QStringLiteral("1 agente usa esta cuenta"));
    EXPECT_EQ(AccountText::agentsTitle(3), QStringLiteral("3 agentes usan esta cuenta"));
    EXPECT_EQ(AccountText::subtitle(mine), QStringLiteral("Pro Max · yo@example.com"));
}

} // namespace
} // namespace corvane::test
