#include "SigningKey.h"
#include "updates/FeedEntry.h"
#include "updates/UpdateChoice.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {

namespace {

QByteArray feed(const QByteArray &items)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:corvane="https://corvane.invalid/feed"><channel><title>Corvane</title>)"
        + items + "</channel></rss>";
}

} // namespace

TEST(FeedEntryTest, ReadsItemsAndTheirFacts)
{
    const QList<FeedEntry> entries = FeedEntry::parse(feed(R"(
<item>
  <title>Corvane 0.3.0</title>
  <corvane:channel> beta </corvane:channel>
  <corvane:critical/>
  <corvane:note>Arreglos &amp; mejoras</corvane:note>
  <corvane:note><![CDATA[no cuenta]]></corvane:note>
  <corvane:note>Otra línea</corvane:note>
  <enclosure url="https://example.invalid/c.tar.gz" length="42" corvane:version="0.2.9"
    corvane:sha256="ABCDEF" corvane:signature="AAEC"/>
  <corvane:version>
    0.3.0
  </corvane:version>
</item>
<item><corvane:version></corvane:version><enclosure url="https://x.invalid/a"/></item>
<item><enclosure corvane:version="0.1.5" url="https://x.invalid/b"/></item>)"));

    ASSERT_EQ(entries.size(), 2);
    const FeedEntry &first = entries[0];
    EXPECT_EQ(first.version, u"0.3.0"); // the element wins over the enclosure, whatever the order
    EXPECT_EQ(first.channel, u"beta");
    EXPECT_TRUE(first.critical);
    EXPECT_EQ(first.notes, (QStringList{u"Arreglos & mejoras"_qs, u"Otra línea"_qs}));
    EXPECT_EQ(first.archive, QUrl(u"https://example.invalid/c.tar.gz"_qs));
    EXPECT_EQ(first.length, 42);
    EXPECT_EQ(first.sha256, "abcdef");
    EXPECT_EQ(first.signature, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(entries[1].version, u"0.1.5");
    EXPECT_FALSE(entries[1].channel);
}

TEST(FeedEntryTest, KeepsWhatWasReadBeforeBrokenMarkup)
{
    // An item that starts before the previous one ended replaces it; the finished items
    // before a syntax error still count.
    const QList<FeedEntry> entries = FeedEntry::parse(feed(R"(
<item><corvane:version>1.0</corvane:version>
<item><corvane:version>1.1</corvane:version></item>
<item><corvane:version>1.2</corvane:version></item>
<item><corvane:version>1.3</corvane:version></ite>)"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].version, u"1.1");
    EXPECT_EQ(entries[1].version, u"1.2");

    EXPECT_TRUE(FeedEntry::parse("").isEmpty());
    EXPECT_TRUE(FeedEntry::parse("{\"not\": \"xml\"}").isEmpty());
}

class UpdateChoiceTest : public ::testing::Test {
protected:
    FeedEntry signedEntry(const QString &version, std::optional<QString> channel = {})
    {
        FeedEntry entry;
        entry.version = version;
        entry.channel = std::move(channel);
        entry.archive = QUrl(QStringLiteral("https://example.invalid/corvane-") + version + QStringLiteral(".tar.gz"));
        entry.sha256 = QByteArray(64, 'a');
        entry.length = 1000;
        entry.signature = key.sign(entry.signedMessage());
        return entry;
    }
    UpdateChoice choice(std::optional<QString> channel = {}, QStringList refused = {})
    {
        return {u"0.2.0"_qs, std::move(channel), *UpdateKey::fromPem(key.publicPem()), 4096, std::move(refused)};
    }

    test::SigningKey key;
};

TEST_F(UpdateChoiceTest, PicksTheNewestSignedEntryOfTheChannel)
{
    const QList<FeedEntry> entries{signedEntry(u"0.3.0"_qs), signedEntry(u"0.5.0"_qs, u"beta"_qs),
                                   signedEntry(u"0.4.0"_qs), signedEntry(u"0.1.0"_qs)};
    EXPECT_EQ(choice().newest(entries).offer->version, u"0.4.0");
    EXPECT_EQ(choice(u"beta"_qs).newest(entries).offer->version, u"0.5.0");
    EXPECT_EQ(choice(u"nightly"_qs).newest(entries).offer->version, u"0.4.0");
    EXPECT_FALSE(choice().newest({signedEntry(u"0.2.0"_qs), signedEntry(u"0.1.9"_qs)}).offer); // nothing newer
    // A version that did not run here is passed over; an older one still counts.
    EXPECT_EQ(choice({}, {u"0.4.0"_qs}).newest(entries).offer->version, u"0.3.0");
}

TEST_F(UpdateChoiceTest, PassesOverEntriesItCannotTrust)
{
    const FeedEntry good = signedEntry(u"0.3.0"_qs);
    auto changed = [&](auto change) {
        FeedEntry entry = signedEntry(u"0.9.0"_qs);
        change(entry);
        return entry;
    };
    const FeedEntry untrusted[] = {
        changed([](FeedEntry &e) { e.signature.clear(); }),
        changed([](FeedEntry &e) { e.sha256[0] = 'b'; }), // another archive
        changed([](FeedEntry &e) { e.version = u"1.0.0"_qs; }), // an old archive sold as new
        changed([](FeedEntry &e) { e.archive.setScheme(u"http"_qs); }), // plain http
        changed([&](FeedEntry &e) { e.signature = test::SigningKey().sign(e.signedMessage()); }),
        changed([](FeedEntry &e) { e.sha256 = "abc"; }),
        changed([](FeedEntry &e) { e.critical = true; }), // made critical by whoever serves the feed
        changed([](FeedEntry &e) { e.length = 2000; }),
        changed([&](FeedEntry &e) { e.signature = key.sign(e.formerSignedMessage()); }), // the former layout
        changed([&](FeedEntry &e) {
            e.length = 5000; // more than any archive may be
            e.signature = key.sign(e.signedMessage());
        }),
        changed([&](FeedEntry &e) {
            e.length = 0;
            e.signature = key.sign(e.signedMessage());
        }),
        changed([&](FeedEntry &e) {
            e.version = u"1.0.0/../../../x"_qs; // not a folder name of the install
            e.signature = key.sign(e.signedMessage());
        }),
    };
    for (const FeedEntry &entry : untrusted) {
        EXPECT_FALSE(choice().trusts(entry)) << entry.version.toStdString();
        const UpdateChoice::Found found = choice().newest({entry, good});
        EXPECT_EQ(found.offer->version, u"0.3.0");
        EXPECT_EQ(found.unverified, entry.version); // a newer version exists, unverified
    }
    // Signed as critical, it is trusted as such.
    FeedEntry critical = signedEntry(u"0.9.0"_qs);
    critical.critical = true;
    critical.signature = key.sign(critical.signedMessage());
    EXPECT_TRUE(choice().trusts(critical));
    // A channel entry's signature does not hold for everybody.
    FeedEntry movedChannel = signedEntry(u"0.9.0"_qs, u"beta"_qs);
    movedChannel.channel.reset();
    EXPECT_FALSE(choice().trusts(movedChannel));
    EXPECT_FALSE(UpdateKey::fromPem("-----BEGIN PUBLIC KEY-----\nnope\n-----END PUBLIC KEY-----\n"));
}

} // namespace corvane

namespace corvane {

// The release tooling signs with the openssl command; its signature must hold here.
TEST_F(UpdateChoiceTest, TrustsWhatTheOpensslCommandSigns)
{
    QTemporaryDir dir;
    QFile keyFile(dir.filePath(u"key.pem"_qs));
    keyFile.open(QIODevice::WriteOnly);
    keyFile.write(key.privatePem());
    keyFile.close();
    FeedEntry entry = signedEntry(u"0.3.0"_qs, u"beta"_qs);
    // The message as scripts/package prints it; Ed25519 in openssl signs from a file only.
    QFile message(dir.filePath(u"message"_qs));
    message.open(QIODevice::WriteOnly);
    message.write("corvane-update-2\n0.3.0\nbeta\nnormal\n1000\n" + entry.sha256 + "\n");
    message.close();
    QProcess openssl;
    openssl.start(
        u"openssl"_qs,
        {u"pkeyutl"_qs, u"-sign"_qs, u"-rawin"_qs, u"-inkey"_qs, keyFile.fileName(), u"-in"_qs, message.fileName()});
    ASSERT_TRUE(openssl.waitForFinished(30'000));
    entry.signature = openssl.readAllStandardOutput();
    EXPECT_TRUE(choice(u"beta"_qs).trusts(entry));
}

} // namespace corvane
