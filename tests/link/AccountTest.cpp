/*
 * Checks how accounts are read from a snapshot, which of an account's limit windows counts as the
 * tightest, and how reset times and token counts are worded. Decoding tests change the fixtures'
 * minimal JSON and decode the whole document, while the others call the rule directly on a table
 * of rows. Code that depends on the time is given the fixed `now` below, so the results do not
 * change with the clock.
 */
#include "ModelFixtures.h"

#include "link/Format.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// In seconds, as are the reset times compared with it.
constexpr double now = 1'800'000'000;

TEST(AccountDecoding, ProviderIsOptionalAndAbsentMeansClaude)
{
    const Account plain = decode(minimalSnapshot()).accounts.at(0);
    // The field stays empty, so an absent provider can still be told from a stated one; only
    // providerOrClaude() fills in the default.
    EXPECT_FALSE(plain.provider);
    EXPECT_EQ(plain.providerOrClaude(), Account::Provider::claude);
    EXPECT_FALSE(plain.limits.tightest(now));

    QJsonObject account = minimalAccount();
    account["provider"] = "codex";
    account["auth"] = QJsonObject{{"logged_in", true}, {"email", "a@b.c"}};
    account["limits"] = QJsonObject{{"five_hour", QJsonObject{{"used_pct", 12}, {"resets_at", 1.8e9}}},
                                    {"scoped", QJsonArray{QJsonObject{{"name", "Opus"}, {"used_pct", 3.5}}}}};
    QJsonObject document = minimalSnapshot();
    document["accounts"] = QJsonArray{account};
    const Account codex = decode(document).accounts.at(0);
    EXPECT_EQ(codex.provider, Account::Provider::codex);
    EXPECT_TRUE(codex.signedIn());
    EXPECT_EQ(codex.limits.fiveHour, (LimitWindow{12, 1.8e9}));
    // The scoped limit was sent without a reset time, which decodes to no value and not to zero.
    EXPECT_EQ(codex.limits.scoped, (QList<ScopedLimit>{{"Opus", 3.5, std::nullopt}}));
    // Nothing above sets tokens, so these four numbers come from minimalAccount().
    EXPECT_EQ(codex.tokens, (Account::Tokens{1, 2, 3, 4}));
}

TEST(AccountLimits, TightestWindow)
{
    using Span = Account::Span;
    using W = std::optional<LimitWindow>;
    struct Row {
        const char *name;
        W fiveHour, sevenDay, monthly;
        std::optional<Account::Tightest> tightest;
    };
    // The highest percentage wins, but a window whose reset lies before `now` counts as zero: 90 %
    // that was reset a second ago loses to 40 %. On a tie the shorter window wins. A passed window
    // that stands alone is still returned, with 0 % and its old reset time.
    const Row rows[] = {
        {"none", {}, {}, {}, std::nullopt},
        {"passed reset counts zero",
         LimitWindow{90, now - 1},
         LimitWindow{40, {}},
         {},
         Account::Tightest{Span::week, 40, {}}},
        {"reset exactly now still counts",
         LimitWindow{90, now},
         LimitWindow{40, {}},
         {},
         Account::Tightest{Span::fiveHour, 90, now}},
        {"tie goes to the shorter window",
         LimitWindow{50, {}},
         LimitWindow{50, {}},
         {},
         Account::Tightest{Span::fiveHour, 50, {}}},
        {"week before month",
         {},
         LimitWindow{50, now + 9},
         LimitWindow{50, {}},
         Account::Tightest{Span::week, 50, now + 9}},
        {"full without reset",
         LimitWindow{100, {}},
         {},
         LimitWindow{99, {}},
         Account::Tightest{Span::fiveHour, 100, {}}},
        {"only passed windows", LimitWindow{80, now - 5}, {}, {}, Account::Tightest{Span::fiveHour, 0, now - 5}},
    };
    for (const Row &row : rows) {
        Account::Limits limits;
        limits.fiveHour = row.fiveHour;
        limits.sevenDay = row.sevenDay;
        limits.monthly = row.monthly;
        EXPECT_EQ(limits.tightest(now), row.tightest) << row.name;
    }
}

TEST(AccountLimits, SpanTexts)
{
    EXPECT_EQ(rawText(Account::Span::fiveHour), "fiveHour");
    EXPECT_EQ(rawText(Account::Span::week), "week");
    EXPECT_EQ(rawText(Account::Span::month), "month");
    EXPECT_EQ(tag(Account::Span::week), "sem");
    EXPECT_EQ(limitName(Account::Span::fiveHour), "límite de 5 horas");
}

TEST(Format, Resets)
{
    // Units are rounded down, but a time still to come shows at least one minute: 3599 s is 59
    // min, 47 h 59 min is 1 d, and half a second is 1 min. A reset that is due, past, absent or
    // absurdly far off gives no text.
    const std::pair<std::optional<double>, std::optional<QString>> rows[] = {
        {now + 30, "se renueva en 1 min"},
        {now + 3599, "se renueva en 59 min"},
        {now + 3600, "se renueva en 1 h"},
        {now + 86399, "se renueva en 23 h"},
        {now + 86400, "se renueva en 1 d"},
        {now + 47 * 3600 + 59 * 60, "se renueva en 1 d"},
        {now + 0.5, "se renueva en 1 min"},
        {now, std::nullopt},
        {now - 10, std::nullopt},
        {std::nullopt, std::nullopt},
        {1e300, std::nullopt},
    };
    for (const auto &[resetsAt, text] : rows)
        EXPECT_EQ(Format::resets(resetsAt, now), text) << resetsAt.value_or(-1);
}

TEST(Format, Tokens)
{
    // The unit is chosen before rounding, so 999999 becomes "1000 mil" and not "1.0 M".
    const std::pair<double, const char *> rows[] = {
        {0, "0"},           {999, "999"},       {1000, "1 mil"},           {12345, "12 mil"}, {999999, "1000 mil"},
        {1000000, "1.0 M"}, {1234567, "1.2 M"}, {3500000000, "3.5 mil M"}, {-5, "-5"},
    };
    for (const auto &[count, text] : rows)
        EXPECT_EQ(Format::tokens(count), text) << count;
}

TEST(Format, TokensIgnoreTheLocale)
{
    // A default-constructed QLocale copies the current default, which is put back at the end
    // because it holds for the whole process. German would write the decimal as a comma. The check
    // does not stop the test when it fails, so the restore still runs.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Format::tokens(1234567), "1.2 M");
    QLocale::setDefault(previous);
}

} // namespace
