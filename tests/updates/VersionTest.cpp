#include "updates/Version.h"
#include "updates/UpdateSetup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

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
        {u"1.0.0-rc10", u"1.0.0-rc2", 1}, // numbers inside a word compare as numbers
        {u"1.0.0-beta.11", u"1.0.0-beta.2", 1},
        {u"1.0.0-alpha", u"1.0.0-alpha.1", -1}, // fewer identifiers come first
        {u"1.0.0-alpha.1", u"1.0.0-alpha.beta", -1}, // a number before a word
        {u"1.0.0-beta", u"1.0.0-alpha.beta", 1},
        {u"1.0.0-rc.1", u"1.0.0-rc-1", 0}, // both separators split identifiers
        {u"1.0.0-rc2", u"1.0.0-rc10", -1},
        {u"1.0.0+build.7", u"1.0.0+build.9", 0}, // build metadata does not order
        {u"1.0.0-0007", u"1.0.0-7", 0},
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

// A build is named by its release, else by the commit of its sources, else "local"; never "?".
TEST(BuildNameTest, NamesTheBuildByItsReleaseElseByItsSources)
{
    // This build was made without a release name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9a-f]{12}|local)$")).match(currentBuild()).hasMatch())
        << currentBuild().toStdString();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString header = folder.filePath(QStringLiteral("BuildName.h"));
    const auto named = [&](const QString &build, const QString &source) {
        QProcess cmake;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Sources outside any checkout, even when the test's own folder lies in one.
        environment.insert(QStringLiteral("GIT_CEILING_DIRECTORIES"), QFileInfo(folder.path()).path());
        cmake.setProcessEnvironment(environment);
        cmake.start(QStringLiteral(CORVANE_CMAKE),
                    {QStringLiteral("-DBUILD=") + build, QStringLiteral("-DSOURCE=") + source,
                     QStringLiteral("-DOUTPUT=") + header, QStringLiteral("-P"),
                     QStringLiteral(CORVANE_SOURCE_DIR "/app/updates/BuildName.cmake")});
        EXPECT_TRUE(cmake.waitForFinished(60000));
        EXPECT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();
        QFile file(header);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch line = QRegularExpression(QStringLiteral("#define CORVANE_BUILD \"([^\"]*)\""))
                                                 .match(QString::fromUtf8(file.readAll()));
        return line.hasMatch() ? line.captured(1) : QString();
    };
    EXPECT_EQ(named(QStringLiteral("r42"), QStringLiteral(CORVANE_SOURCE_DIR)), QStringLiteral("r42"));
    EXPECT_EQ(named(QString(), folder.path()), QStringLiteral("local"));

    // The same name leaves the header as it was, so nothing compiles again.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-1);
    {
        QFile file(header);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(named(QString(), folder.path()), QStringLiteral("local"));
    EXPECT_EQ(QFileInfo(header).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
}

} // namespace corvane
