// The fades of the tree's rows, on a clock the test steps.
#include "sidebar/RowFades.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

TEST(RowFades, HeadForOnOrOffFromWhereTheyStand)
{
    qint64 now = 0;
    RowFades fades([&] { return now; });
    using Look = RowFades::Look;
    EXPECT_EQ(fades.value(Look::hover, QStringLiteral("a")), 0.0);
    EXPECT_FALSE(fades.moving());

    fades.set(Look::hover, QStringLiteral("a"), true);
    EXPECT_TRUE(fades.moving());
    now = 50;
    const qreal early = fades.value(Look::hover, QStringLiteral("a"));
    EXPECT_GT(early, 0.0);
    EXPECT_LT(early, 1.0);
    EXPECT_EQ(fades.value(Look::selected, QStringLiteral("a")), 0.0) << "each look on its own";

    // Sent back mid-way, it turns from where it stands, never jumping.
    fades.set(Look::hover, QStringLiteral("a"), false);
    EXPECT_DOUBLE_EQ(fades.value(Look::hover, QStringLiteral("a")), early);
    now = 100;
    EXPECT_LT(fades.value(Look::hover, QStringLiteral("a")), early);
    now = 200;
    EXPECT_EQ(fades.value(Look::hover, QStringLiteral("a")), 0.0);
    EXPECT_FALSE(fades.moving());

    // Sending it where it already heads changes nothing; at once is at once.
    fades.set(Look::ring, QStringLiteral("b"), true, false);
    EXPECT_EQ(fades.value(Look::ring, QStringLiteral("b")), 1.0);
    fades.set(Look::ring, QStringLiteral("b"), true);
    EXPECT_FALSE(fades.moving());
}

} // namespace
} // namespace corvane::test
