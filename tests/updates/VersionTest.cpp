#include "updates/Version.h"

#include <QString>

#include <gtest/gtest.h>

namespace corvane {

TEST(VersionTest, OrdersVersionsAsPeopleReadThem)
{
    struct Case {
        const char16_t *a;
        const char16_t *b;
        int order;
    };
    const Case cases[] = {
        {u"1.2.0", u"1.2.0", 0},
        {u"1.2", u"1.2.0", 0}, // a missing number counts as 0
        {u"1.10", u"1.9", 1}, // numbers, not text
        {u"2.0", u"1.99.99", 1},
        {u"0.1.1", u"0.1.0", 1},
        {u"1.2.0-rc1", u"1.2.0", -1}, // a pre-release comes before its release
        {u"1.2.0-rc2", u"1.2.0-rc1", 1},
        {u"1.2.1-rc1", u"1.2.0", 1},
        {u"1.0-rc.10", u"1.0-rc.2", 1},
        {u" 1.3 ", u"1.3", 0},
        {u"", u"0", 0},
        {u"desarrollo", u"0.1.0", -1}, // a build without a number is older than any release
        {u"99999999999999999999999", u"1", 1},
    };
    for (const Case &c : cases) {
        const int forward = compareVersions(QStringView(c.a), QStringView(c.b));
        const int backward = compareVersions(QStringView(c.b), QStringView(c.a));
        EXPECT_EQ((forward > 0) - (forward < 0), c.order)
            << QString::fromUtf16(c.a).toStdString() << " vs " << QString::fromUtf16(c.b).toStdString();
        EXPECT_EQ(backward, -forward);
    }
}

} // namespace corvane
