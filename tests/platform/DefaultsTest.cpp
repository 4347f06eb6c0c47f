/*
 * Checks the settings store: typed reads with a fallback, values that survive a restart, change
 * announcements, delayed writes and the rescue of a damaged file. Defaults::shared() is one object
 * for the whole process, so the fixture points it at a file in a fresh temporary directory before
 * each test. A restart is imitated by reopen(), which writes out what is pending and loads the
 * same file again. Some tests also read or write the file's bytes directly, behind the store's
 * back.
 */
#include "platform/Defaults.h"
#include "support/Wait.h"

#include <QDir>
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
        // A file that cannot be opened reads as empty, so a wait on its contents can start before
        // the file exists.
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static Defaults &defaults() { return Defaults::shared(); }
    // Reads the file afresh, as the next start of the application would.
    void reopen()
    {
        // Must come before the reload, since a value set with setStringListSoon() may not have
        // reached the file yet.
        defaults().sync();
        defaults().useFile(path());
    }

    // The copies of a damaged file kept beside it.
    QStringList keptAside() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("defaults.damaged-*.ini")}, QDir::Files);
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
    // Lists are written with commas between their items, so this text must come back as one string
    // and not as the list "uno" and "dos".
    defaults().setString(QStringLiteral("comma"), QStringLiteral("uno, dos"));
    defaults().setBoolean(QStringLiteral("welcomeShown"), true);
    defaults().setInteger(QStringLiteral("terminalFontSize"), 15);
    defaults().setNumber(QStringLiteral("zoom"), 0.75);
    // A list of one looks like a plain string in the file, yet it must come back as a list.
    defaults().setStringList(QStringLiteral("one"), {QStringLiteral("solo")});
    defaults().setStringList(QStringLiteral("two"), {QStringLiteral("a"), QStringLiteral("b")});
    // The length is given because the data starts with a NUL, where a plain C string would end;
    // 0xff also keeps it from being valid UTF-8.
    defaults().setBytes(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
    defaults().setJson(QStringLiteral("servers"), servers);
    reopen();

    EXPECT_EQ(defaults().string(QStringLiteral("accent")), QStringLiteral("teal"));
    EXPECT_EQ(defaults().string(QStringLiteral("comma")), QStringLiteral("uno, dos"));
    // The fallbacks here differ from the stored values (false against true, 13 against 15), so a
    // lost value cannot pass for a kept one.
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
    // Starts like a number but must not be read in part: number() gives its fallback 2.0, not
    // 13.5.
    defaults().setString(QStringLiteral("size"), QStringLiteral("13.5pt"));
    defaults().setString(QStringLiteral("servers"), QStringLiteral("{broken"));
    defaults().setBytes(QStringLiteral("blob"), "abc");
    reopen();

    // Asked with both fallbacks, so that "maybe" taken for either true or false would fail one of
    // the two.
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
    // The store outlives this test, while the lambda holds a reference to a local list. The
    // connection ends with context, so later changes cannot reach a list that is gone.
    QObject::connect(&defaults(), &Defaults::changed, &context, [&](const QString &key) { keys << key; });
    defaults().setString(QStringLiteral("accent"), QStringLiteral("pink"));
    defaults().setString(QStringLiteral("accent"), QStringLiteral("pink"));
    defaults().remove(QStringLiteral("accent"));

    // Two writes and one removal: writing the same value again is announced too.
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
    // No sync() has been called, so the value has to reach the file by itself.
    ASSERT_TRUE(corvane::test::waitUntil([&] { return onDisk().contains("unseenResults=a, b"); }));

    // A removal, or a plain write, replaces the value that waits.
    defaults().setStringListSoon(key, {QStringLiteral("c")});
    defaults().remove(key);
    EXPECT_FALSE(defaults().contains(key));
    defaults().setStringListSoon(key, {QStringLiteral("d")});
    // The waiting "d" must be dropped here; written out later, by the sync in reopen(), it would
    // overwrite "e".
    defaults().setStringList(key, {QStringLiteral("e")});
    reopen();
    EXPECT_EQ(defaults().stringList(key), QStringList{QStringLiteral("e")});

    defaults().setStringListSoon(key, {QStringLiteral("f")});
    defaults().sync();
    EXPECT_TRUE(onDisk().contains("unseenResults=f"));
}

// A damaged file is kept aside as it was before anything is written, and every entry whose
// own line the damage spared still reads, also those after the damage; a write then leaves a
// sound file, so the next start sets nothing more aside.
TEST_F(DefaultsTest, ADamagedFileIsKeptAsideAndTheEntriesItSparedStillRead)
{
    struct Case {
        const char *name;
        // Built with QByteArrayLiteral, which keeps the bytes after an embedded NUL.
        QByteArray damage; // written over a line in the middle of the file
        bool atLineEnd = false; // over its last bytes rather than after its key's first letters
    };
    const Case cases[] = {
        {"a quote, a bracket, 0xff, NUL, a new line and a backslash",
         QByteArrayLiteral("\"[\xff\0\n\\\"[\xff\0\n\\\"[\xff\0\n\\")},
        {"a quote that opens and never closes", QByteArrayLiteral("k\"=1")},
        {"a section that never closes", QByteArrayLiteral("\n[\xff\0\n[Gener")},
        {"a backslash that joins the next line", QByteArrayLiteral("\\"), true},
    };
    // Padded to three digits, so key(7) is "key007". Without the padding, "key15" would also be
    // found inside "key150", and the searches below could land on the wrong line.
    const auto key = [](int i) { return QStringLiteral("key%1").arg(i, 3, 10, QLatin1Char('0')); };
    // Quotes, a comma, an accented letter and a final backslash: the spared entries must also come
    // through the file's escaping intact.
    const auto value = [](int i) { return QStringLiteral("valor \"%1\", ñ \\").arg(i); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no copies and no file, so the count of one below belongs to this
        // case alone.
        for (const QString &kept : keptAside())
            QFile::remove(m_dir.filePath(kept));
        QFile::remove(path());
        defaults().useFile(path());
        for (int i = 0; i < 300; ++i)
            defaults().setString(key(i), value(i));
        defaults().sync();

        QByteArray damaged = onDisk();
        const qsizetype line = damaged.indexOf(key(150).toLatin1());
        // Either just after "key", so that the damage begins on the digits 150, or so far back
        // from the line's end that its last byte sits right before the newline. The lone backslash
        // then takes the line's last byte and stands directly in front of the line break.
        const qsizetype at = c.atLineEnd ? damaged.indexOf('\n', line) - c.damage.size() : line + 3;
        // The damage has to end before the next key, so that 150 is the one entry it hits. It
        // replaces as many bytes as it has, and nothing after it moves.
        ASSERT_LT(at + c.damage.size(), damaged.indexOf(key(151).toLatin1()));
        damaged.replace(at, c.damage.size(), c.damage);
        {
            // The block closes the file, and so flushes it, before the store loads it again.
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }
        defaults().useFile(path());

        ASSERT_EQ(keptAside().size(), 1);
        QFile aside(m_dir.filePath(keptAside().first()));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damaged);
        for (int i = 0; i < 300; ++i) {
            if (i != 150) {
                EXPECT_EQ(defaults().string(key(i)), value(i)) << key(i).toStdString();
            }
        }

        defaults().setString(QStringLiteral("accent"), QStringLiteral("teal"));
        reopen();
        // Still the one copy from the first load: the write left a file that loads without being
        // taken for damaged. Key 299 lies after the damage and shows that the rewrite kept the
        // later entries.
        EXPECT_EQ(keptAside().size(), 1);
        EXPECT_EQ(defaults().string(QStringLiteral("accent")), QStringLiteral("teal"));
        EXPECT_EQ(defaults().string(key(299)), value(299));
    }
}

// A file a person edited (comments, spaces around "=", Windows line ends) is not damage.
TEST_F(DefaultsTest, AFileEditedByHandIsNotDamage)
{
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The backslashes are doubled for C++: the file holds quoted text with \" inside, which
        // reads back as [{"id":"a"}].
        file.write("; mis ajustes\r\n[General]\r\naccent = teal\r\n\r\nservers=\"[{\\\"id\\\":\\\"a\\\"}]\"\r\n");
    }
    defaults().useFile(path());
    EXPECT_TRUE(keptAside().isEmpty());
    EXPECT_EQ(defaults().string(QStringLiteral("accent")), QStringLiteral("teal"));
    EXPECT_EQ(defaults().json(QStringLiteral("servers")),
              QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("a")}}}));
}

} // namespace
