/*
 * Checks how the distance between a moment and a given now is put into Spanish words, in the
 * default style and in the short numeric one for list rows. Both tests pass a fixed now, so the
 * machine's clock plays no part.
 */
#include "ui/TimeAgo.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

TEST(SpanishAgo, SaysHowLongAgoInWords)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const std::pair<QDateTime, QString> cases[] = {
        {now.addSecs(-20), u"ahora"_qs},
        {now.addSecs(-5 * 60), u"hace 5 minutos"_qs},
        {now.addSecs(-3 * 3600), u"hace 3 horas"_qs},
        {now.addDays(-1), u"ayer"_qs},
        {now.addDays(-3), u"hace 3 días"_qs},
    };
    for (const auto &[then, words] : cases)
        EXPECT_EQ(spanishAgo(then, now), words) << then.toString().toStdString();
}

TEST(SpanishAgo, ListRowsSayItWithANumberAndShortUnits)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    // Days beyond the whole unit are not shown: 45 days read as 1 month, 100 as 3 months and 800
    // as 2 years.
    const std::pair<QDateTime, QString> cases[] = {
        {now.addSecs(-20), u"ahora"_qs},
        {now.addSecs(-5 * 60), u"hace 5 min"_qs},
        {now.addDays(-1), u"hace 1 d"_qs}, // a number, not "ayer"
        // A month or a year never reads as a minute ("hace 1 m") or as nothing clear ("hace 2 a").
        {now.addDays(-45), u"hace 1 mes"_qs},
        {now.addDays(-100), u"hace 3 meses"_qs},
        {now.addDays(-800), u"hace 2 años"_qs},
    };
    for (const auto &[then, words] : cases)
        EXPECT_EQ(spanishAgo(then, now, AgoStyle::numericShort), words) << then.toString().toStdString();
}

} // namespace
