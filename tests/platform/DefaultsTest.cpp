#include "platform/Defaults.h"
#include "support/Wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using corvane::platform::Defaults;

namespace {

class DefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        defaults().useFile(path());
    }
    QString path() const { return m_dir.filePath(QStringLiteral("defaults.ini")); }
    // The file as it is on disk now.
    QByteArray onDisk() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static Defaults &defaults() { return Defaults::shared(); }
    // Reads the file afresh, as the next start of the application would.
    void reopen()
    {
        defaults().sync();
        defaults().useFile(path());
    }

    QTemporaryDir m_dir;
};

TEST_F(DefaultsTest, StartsUnderTheXdgConfigDirectory)
{
    EXPECT_TRUE(Defaults::defaultFileName().endsWith(QStringLiteral("/Corvane/Corvane.ini")));
    EXPECT_TRUE(Defaults::defaultFileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

TEST_F(DefaultsTest, MissingKeysGiveTheCallersFallback)
{
    EXPECT_FALSE(defaults().contains(QStringLiteral("accent")));
    EXPECT_EQ(defaults().string(QStringLiteral("accent"), QStringLiteral("blue")), QStringLiteral("blue"));
    EXPECT_TRUE(defaults().boolean(QStringLiteral("notifyNeedsYou"), true));
    EXPECT_EQ(defaults().integer(QStringLiteral("terminalFontSize"), 13), 13);
    EXPECT_EQ(defaults().number(QStringLiteral("zoom"), 0.5), 0.5);
    EXPECT_EQ(defaults().stringList(QStringLiteral("quietedServers"), {QStringLiteral("x")}),
              QStringList{QStringLiteral("x")});
    EXPECT_EQ(defaults().bytes(QStringLiteral("blob"), "b"), QByteArray("b"));
    EXPECT_EQ(defaults().json(QStringLiteral("servers"), QJsonArray{}), QJsonValue(QJsonArray{}));
}

TEST_F(DefaultsTest, ValuesSurviveARestart)
{
    const QJsonArray servers{QJsonObject{{QStringLiteral("id"), QStringLiteral("a")},
                                         {QStringLiteral("name"), QStringLiteral("Casa, oficina")}}};
    defaults().setString(QStringLiteral("accent"), QStringLiteral("teal"));
    defaults().setString(QStringLiteral("comma"), QStringLiteral("uno, dos"));
    defaults().setBoolean(QStringLiteral("welcomeShown"), true);
    defaults().setInteger(QStringLiteral("terminalFontSize"), 15);
    defaults().setNumber(QStringLiteral("zoom"), 0.75);
    defaults().setStringList(QStringLiteral("one"), {QStringLiteral("solo")});
    defaults().setStringList(QStringLiteral("two"), {QStringLiteral("a"), QStringLiteral("b")});
    defaults().setBytes(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
    defaults().setJson(QStringLiteral("servers"), servers);
    reopen();

    EXPECT_EQ(defaults().string(QStringLiteral("accent")), QStringLiteral("teal"));
    EXPECT_EQ(defaults().string(QStringLiteral("comma")), QStringLiteral("uno, dos"));
    EXPECT_TRUE(defaults().boolean(QStringLiteral("welcomeShown"), false));
    EXPECT_EQ(defaults().integer(QStringLiteral("terminalFontSize"), 13), 15);
    EXPECT_EQ(defaults().number(QStringLiteral("zoom"), 1), 0.75);
    EXPECT_EQ(defaults().stringList(QStringLiteral("one")), QStringList{QStringLiteral("solo")});
    EXPECT_EQ(defaults().stringList(QStringLiteral("two")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(defaults().bytes(QStringLiteral("blob")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(defaults().json(QStringLiteral("servers")), QJsonValue(servers));
}

TEST_F(DefaultsTest, ValuesOfAnotherTypeGiveTheFallback)
{
    defaults().setString(QStringLiteral("flag"), QStringLiteral("maybe"));
    defaults().setString(QStringLiteral("size"), QStringLiteral("13.5pt"));
    defaults().setString(QStringLiteral("servers"), QStringLiteral("{broken"));
    defaults().setBytes(QStringLiteral("blob"), "abc");
    reopen();

    EXPECT_TRUE(defaults().boolean(QStringLiteral("flag"), true));
    EXPECT_FALSE(defaults().boolean(QStringLiteral("flag"), false));
    EXPECT_EQ(defaults().integer(QStringLiteral("size"), 13), 13);
    EXPECT_EQ(defaults().number(QStringLiteral("size"), 2.0), 2.0);
    EXPECT_EQ(defaults().json(QStringLiteral("servers"), QJsonArray{}), QJsonValue(QJsonArray{}));
    EXPECT_EQ(defaults().string(QStringLiteral("blob"), QStringLiteral("none")), QStringLiteral("none"));
}

TEST_F(DefaultsTest, EveryWriteAndRemovalIsAnnounced)
{
    QStringList keys;
    QObject context;
    QObject::connect(&defaults(), &Defaults::changed, &context, [&](const QString &key) { keys << key; });
    defaults().setString(QStringLiteral("accent"), QStringLiteral("pink"));
    defaults().setString(QStringLiteral("accent"), QStringLiteral("pink"));
    defaults().remove(QStringLiteral("accent"));

    EXPECT_EQ(keys, QStringList(3, QStringLiteral("accent")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("accent")));
}

// A record rewritten often is read at once and reaches the file later, by itself or at sync().
TEST_F(DefaultsTest, ARecordWrittenSoonIsReadAtOnceAndReachesTheFileLater)
{
    const QString key = QStringLiteral("unseenResults");
    QStringList keys;
    QObject context;
    QObject::connect(&defaults(), &Defaults::changed, &context, [&](const QString &changed) { keys << changed; });
    defaults().setStringListSoon(key, {QStringLiteral("a")});
    defaults().setStringListSoon(key, {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(keys, QStringList(2, key));
    EXPECT_TRUE(defaults().contains(key));
    EXPECT_EQ(defaults().stringList(key), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_TRUE(corvane::test::waitUntil([&] { return onDisk().contains("unseenResults=a, b"); }));

    // A removal, or a plain write, replaces the value that waits.
    defaults().setStringListSoon(key, {QStringLiteral("c")});
    defaults().remove(key);
    EXPECT_FALSE(defaults().contains(key));
    defaults().setStringListSoon(key, {QStringLiteral("d")});
    defaults().setStringList(key, {QStringLiteral("e")});
    reopen();
    EXPECT_EQ(defaults().stringList(key), QStringList{QStringLiteral("e")});

    defaults().setStringListSoon(key, {QStringLiteral("f")});
    defaults().sync();
    EXPECT_TRUE(onDisk().contains("unseenResults=f"));
}

} // namespace
