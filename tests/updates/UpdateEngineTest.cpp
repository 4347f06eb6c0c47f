#include "UpdateFixture.h"
#include "platform/Defaults.h"
#include "updates/AppUpdates.h"

namespace corvane {

using UpdateEngineTest = UpdateFixture;

TEST_F(UpdateEngineTest, DownloadsVerifiesInstallsAndSwitches)
{
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs))
              + item(u"0.1.0"_qs, test::releaseArchive(u"0.1.0"_qs)));
    // What an earlier, unfinished attempt at this version left is replaced.
    QDir().mkpath(installation.versionFolder(u"0.3.0"_qs));
    QFile(installation.versionFolder(u"0.3.0"_qs) + u"/left-over"_qs).open(QIODevice::WriteOnly);
    UpdateEngine &updates = engine();
    std::optional<double> lastFraction;
    QObject::connect(&updates, &UpdateEngine::phaseChanged, [&] {
        if (updates.phase().fraction)
            lastFraction = updates.phase().fraction;
    });
    updates.check(false); // found in the background, downloaded on the user's word
    ASSERT_TRUE(settled(updates, {Kind::available, Kind::failed, Kind::upToDate}))
        << updates.phase().message.toStdString();
    ASSERT_EQ(updates.phase().kind, Kind::available) << updates.phase().message.toStdString();
    EXPECT_EQ(updates.phase().release->version, u"0.3.0");
    EXPECT_EQ(updates.phase().release->notes, QStringList{u"Novedad"_qs});

    updates.download();
    ASSERT_TRUE(settled(updates, {Kind::ready, Kind::failed})) << updates.phase().message.toStdString();
    ASSERT_EQ(updates.phase().kind, Kind::ready) << updates.phase().message.toStdString();
    EXPECT_EQ(lastFraction, 1.0);
    EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.3.0"_qs)).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(installation.currentProgram()).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(installation.currentFolder() + u"/left-over"_qs));
    EXPECT_TRUE(QDir(installation.root() + u"/versions"_qs)
                    .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                    .filter(u".incoming"_qs)
                    .isEmpty());
}

TEST_F(UpdateEngineTest, RefusesATamperedArchiveAndLeavesTheInstallAlone)
{
    const QByteArray genuine = test::releaseArchive(u"0.3.0"_qs);
    serveFeed(item(u"0.3.0"_qs, genuine));
    server.serve(u"/corvane-0.3.0.tar.gz"_qs, test::releaseArchive(u"0.3.0-evil"_qs)); // swapped on the way
    const QString before = current();
    UpdateEngine &updates = engine();
    updates.check(false);
    ASSERT_TRUE(settled(updates, {Kind::available}));
    updates.download();
    ASSERT_TRUE(settled(updates, {Kind::ready, Kind::failed}));
    EXPECT_EQ(updates.phase().kind, Kind::failed);
    EXPECT_EQ(updates.phase().message, u"La descarga no coincide con la versión firmada; no se instaló nada.");
    EXPECT_EQ(current(), before);
    EXPECT_FALSE(QFileInfo::exists(installation.versionFolder(u"0.3.0"_qs)));
}

// A newer entry that cannot be verified is never installed, and never read as "up to date":
// a check the user asked for says that a newer version was found and could not be verified; a
// background check stays quiet.
TEST_F(UpdateEngineTest, SaysSoWhenTheNewerVersionCannotBeVerified)
{
    const QByteArray archive = test::releaseArchive(u"0.4.0"_qs);
    const QByteArray sha = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
    const QByteArray genuine = item(u"0.4.0"_qs, archive);
    const auto edited = [&](const QByteArray &from, const QByteArray &to) {
        return QByteArray(genuine).replace(from, to);
    };
    FeedEntry former{u"0.4.0"_qs, {}, false, {}, {}, archive.size(), sha, {}};
    const QByteArray formerSignature = key.sign(former.formerSignedMessage()).toBase64();
    const QByteArray signature = genuine.mid(genuine.indexOf("corvane:signature=\"") + 19).split('"').first();
    const QByteArray old = test::releaseArchive(u"0.1.0"_qs);
    struct Case {
        const char *name;
        QByteArray entry;
    };
    const Case cases[] = {
        {"a wrong length", edited("length=\"", "length=\"1")},
        {"a signature of the former layout", edited(signature, formerSignature)},
        {"a critical flag nobody signed", edited("</item>", "<corvane:critical/></item>")},
        {"no signature", edited("corvane:signature=", "corvane:ignored=")},
        // The old archive with its genuine signature, offered as a newer version.
        {"an old archive sold as new",
         item(u"0.4.0"_qs, old, QCryptographicHash::hash(old, QCryptographicHash::Sha256).toHex(), u"0.1.0"_qs)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serveFeed(c.entry + item(u"0.1.0"_qs, old));
        for (const bool manual : {true, false}) {
            UpdateEngine &updates = engine();
            updates.setAutomatic(true);
            updates.check(manual);
            ASSERT_TRUE(test::waitUntil([&] { return bool(updates.lastChecked()); }));
            if (manual) {
                EXPECT_EQ(
                    updates.phase(),
                    UpdatePhase::failed(
                        u"Hay una versión más reciente (0.4.0), pero no se pudo verificar; no se instaló nada."_qs));
            } else {
                EXPECT_EQ(updates.phase(), UpdatePhase::idle());
            }
        }
        EXPECT_EQ(server.hits(u"/corvane-0.4.0.tar.gz"_qs), 0);
        EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.2.0"_qs)).canonicalFilePath());
    }
}

TEST_F(UpdateEngineTest, RefusesFeedsItCannotTrust)
{
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
    UpdateEngine &plain = engine(QUrl(u"http://127.0.0.1:1/feed.xml"_qs));
    plain.check();
    EXPECT_EQ(plain.phase().kind, Kind::failed);
    EXPECT_EQ(plain.phase().message, u"La dirección de las actualizaciones no es segura; no se buscó nada.");

    // A server whose certificate nobody trusts.
    UpdateEngine untrusted(UpdateSource{server.url(u"/feed.xml"_qs), key.publicPem(), {}, {}}, u"0.2.0"_qs,
                           installation, true);
    untrusted.check();
    ASSERT_TRUE(settled(untrusted, {Kind::failed, Kind::available}));
    EXPECT_EQ(untrusted.phase().kind, Kind::failed);

    UpdateEngine misplaced(UpdateSource{server.url(u"/feed.xml"_qs), key.publicPem(), {}, {server.authority()}},
                           u"0.2.0"_qs, installation, false);
    misplaced.check(false); // a background check shows no failure
    EXPECT_EQ(misplaced.phase().kind, Kind::idle);
    misplaced.check();
    EXPECT_EQ(misplaced.phase().kind, Kind::failed);
    EXPECT_TRUE(misplaced.misplaced());
}

// A found release downloads at once when the user asked for the check, allowed installing by
// itself, or the release is critical; its detail opens by itself only when the user asked or
// the release is critical.
TEST_F(UpdateEngineTest, InstallsAtOnceWhenAskedAllowedOrCritical)
{
    struct Case {
        bool manual;
        bool automatic;
        bool critical;
        Kind ends;
        bool raisesDetail;
    };
    const Case cases[] = {
        {false, false, false, Kind::available, false},
        {false, true, false, Kind::ready, false},
        {false, false, true, Kind::ready, true},
        {true, false, false, Kind::ready, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manual << " automatic " << c.automatic << " critical "
                                        << c.critical);
        const QByteArray archive = test::releaseArchive(u"0.3.0"_qs);
        serveFeed(c.critical ? criticalItem(u"0.3.0"_qs, archive) : item(u"0.3.0"_qs, archive));
        UpdateEngine &updates = engine();
        updates.setAutomatic(c.automatic);
        int raised = 0;
        QObject::connect(&updates, &UpdateEngine::detailWanted, [&] { ++raised; });
        EXPECT_FALSE(updates.lastChecked());
        updates.check(c.manual);
        ASSERT_TRUE(settled(updates, {c.ends, Kind::failed}));
        EXPECT_EQ(updates.phase().kind, c.ends) << updates.phase().message.toStdString();
        EXPECT_EQ(raised > 0, c.raisesDetail);
        EXPECT_TRUE(updates.lastChecked());

        // Asked again while the update is known, the user is shown it.
        raised = 0;
        updates.check();
        EXPECT_TRUE(test::waitUntil([&] { return raised == 1; }));
        EXPECT_EQ(updates.phase().kind, c.ends);
    }
}

// A ready version is installed beside the running one for the next start; a newer build in the
// feed takes its place, whoever asked, so that the restart starts the newest.
TEST_F(UpdateEngineTest, ReplacesAStaleReadyVersionWithANewerOne)
{
    for (const bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "asked" : "background");
        serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
        UpdateEngine &updates = engine();
        updates.check();
        ASSERT_TRUE(settled(updates, {Kind::ready, Kind::failed}));
        ASSERT_EQ(updates.phase().kind, Kind::ready) << updates.phase().message.toStdString();

        serveFeed(item(u"0.4.0"_qs, test::releaseArchive(u"0.4.0"_qs))
                  + item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
        int raised = 0;
        QObject::connect(&updates, &UpdateEngine::detailWanted, [&] { ++raised; });
        updates.check(manual);
        ASSERT_TRUE(test::waitUntil([&] {
            const UpdatePhase &phase = updates.phase();
            return phase.kind == Kind::failed || (phase.kind == Kind::ready && phase.release->version == u"0.4.0");
        })) << updates.phase().message.toStdString();
        EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.4.0"_qs)).canonicalFilePath());
        EXPECT_FALSE(QFileInfo::exists(installation.versionFolder(u"0.3.0"_qs)));
        EXPECT_TRUE(QFileInfo::exists(installation.versionFolder(u"0.2.0"_qs))); // the running one
        EXPECT_EQ(raised > 0, manual);
    }
}

// With nothing newer in the feed (or no feed to read, or one that never answers) the ready
// version stays, its detail raised when the user asked or the release is critical.
TEST_F(UpdateEngineTest, KeepsTheReadyVersionWhileNothingNewerIsOffered)
{
    enum class Feed { same, missing, hanging };
    struct Case {
        bool manual;
        bool critical;
        Feed feed;
        bool raisesDetail;
    };
    const Case cases[] = {
        {true, false, Feed::same, true},    {false, false, Feed::same, false},  {false, true, Feed::same, true},
        {true, false, Feed::missing, true}, {true, false, Feed::hanging, true}, // given up after a few seconds
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manual << " critical " << c.critical << " feed "
                                        << int(c.feed));
        const QByteArray archive = test::releaseArchive(u"0.3.0"_qs);
        serveFeed(c.critical ? criticalItem(u"0.3.0"_qs, archive) : item(u"0.3.0"_qs, archive));
        UpdateEngine &updates = engine();
        updates.check();
        ASSERT_TRUE(settled(updates, {Kind::ready, Kind::failed}));
        const UpdatePhase ready = updates.phase();
        ASSERT_EQ(ready.kind, Kind::ready) << ready.message.toStdString();

        if (c.feed == Feed::missing)
            server.forget(u"/feed.xml"_qs);
        if (c.feed == Feed::hanging)
            server.stall(u"/feed.xml"_qs);
        int raised = 0;
        QObject::connect(&updates, &UpdateEngine::detailWanted, [&] { ++raised; });
        updates.setLastChecked({});
        updates.check(c.manual);
        ASSERT_TRUE(test::waitUntil([&] { return c.raisesDetail ? raised > 0 : bool(updates.lastChecked()); }));
        EXPECT_EQ(updates.phase(), ready);
        EXPECT_EQ(raised > 0, c.raisesDetail);
        EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.3.0"_qs)).canonicalFilePath());
    }
}

// A newer build that fails its check leaves the ready version installed and offered.
TEST_F(UpdateEngineTest, ARefusedReplacementLeavesTheReadyVersion)
{
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
    UpdateEngine &updates = engine();
    updates.check();
    ASSERT_TRUE(settled(updates, {Kind::ready, Kind::failed}));
    const UpdatePhase ready = updates.phase();
    ASSERT_EQ(ready.kind, Kind::ready) << ready.message.toStdString();

    serveFeed(item(u"0.4.0"_qs, test::releaseArchive(u"0.4.0"_qs)));
    server.serve(u"/corvane-0.4.0.tar.gz"_qs, test::releaseArchive(u"0.4.0-evil"_qs));
    bool fetched = false;
    QObject::connect(&updates, &UpdateEngine::phaseChanged,
                     [&] { fetched |= updates.phase().kind == Kind::downloading; });
    updates.check(false);
    ASSERT_TRUE(test::waitUntil([&] {
        return fetched && updates.phase().kind != Kind::downloading && updates.phase().kind != Kind::verifying;
    }));
    EXPECT_EQ(updates.phase(), ready);
    EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.3.0"_qs)).canonicalFilePath());
    EXPECT_FALSE(QFileInfo::exists(installation.versionFolder(u"0.4.0"_qs)));
}

// A check the user asks for while the feed is read in the background is theirs: it shows at
// once, and its end shows as the end of any check they asked for.
TEST_F(UpdateEngineTest, ACheckAskedForDuringABackgroundOneShowsItsEnd)
{
    struct Case {
        bool newer;
        Kind ends;
    };
    for (const Case &c : {Case{false, Kind::upToDate}, Case{true, Kind::ready}}) {
        SCOPED_TRACE(c.newer ? "a newer version" : "nothing newer");
        serveFeed(c.newer ? item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs))
                          : item(u"0.1.0"_qs, test::releaseArchive(u"0.1.0"_qs)));
        UpdateEngine &updates = engine();
        int raised = 0;
        QObject::connect(&updates, &UpdateEngine::detailWanted, [&] { ++raised; });
        updates.check(false);
        updates.check();
        EXPECT_EQ(updates.phase().kind, Kind::checking);
        ASSERT_TRUE(settled(updates, {Kind::upToDate, Kind::available, Kind::ready, Kind::failed}));
        EXPECT_EQ(updates.phase().kind, c.ends) << updates.phase().message.toStdString();
        EXPECT_EQ(raised > 0, c.newer);
    }
}

// A version that did not run here is never offered again; a check the user asked for says so
// instead of calling the running version the newest, and a newer one is offered as usual.
TEST_F(UpdateEngineTest, SaysWhyAVersionThatFailedHereIsNotOffered)
{
    LaunchRecord record = installation.record();
    record.refuse(u"0.3.0"_qs);
    installation.keep(record);
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
    for (const bool manual : {true, false}) {
        UpdateEngine &updates = engine();
        updates.check(manual);
        ASSERT_TRUE(test::waitUntil([&] { return bool(updates.lastChecked()); }));
        EXPECT_EQ(updates.phase(),
                  manual ? UpdatePhase::failed(u"Corvane 0.3.0 no funcionó en este equipo; no se vuelve a ofrecer."_qs)
                         : UpdatePhase::idle());
    }
    EXPECT_EQ(server.hits(u"/corvane-0.3.0.tar.gz"_qs), 0);

    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs))
              + item(u"0.3.1"_qs, test::releaseArchive(u"0.3.1"_qs)));
    UpdateEngine &updates = engine();
    updates.check(false);
    ASSERT_TRUE(settled(updates, {Kind::available, Kind::failed}));
    EXPECT_EQ(updates.phase().release->version, u"0.3.1");
}

// That the launcher went back from a version that did not open is read before what the same
// launch's check found takes its place; a check the user asks for replaces it at once.
TEST_F(UpdateEngineTest, AToldMessageIsReadBeforeABackgroundCheckReplacesIt)
{
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
    const UpdatePhase told = UpdatePhase::failed(u"Corvane 0.9.0 no pudo abrirse; volviste a la 0.2.0."_qs);
    UpdateLimits limits;
    limits.message = std::chrono::milliseconds(300);
    {
        UpdateEngine &updates = engine();
        updates.setLimits(limits);
        updates.tellUntilSeen(told.message);
        updates.check(false);
        ASSERT_TRUE(test::waitUntil([&] { return bool(updates.lastChecked()); }));
        test::runPast(std::chrono::milliseconds(500));
        EXPECT_EQ(updates.phase(), told); // not yet seen
        updates.seen();
        test::runPast(std::chrono::milliseconds(100));
        EXPECT_EQ(updates.phase(), told); // seen, and shown for its while
        ASSERT_TRUE(settled(updates, {Kind::available}));
        EXPECT_EQ(updates.phase().release->version, u"0.3.0");
    }
    UpdateEngine &updates = engine();
    updates.setLimits(limits);
    updates.tellUntilSeen(told.message);
    updates.check();
    EXPECT_EQ(updates.phase().kind, Kind::checking);
}

// The user's choice and the time of the last check outlive the run.
TEST(AppUpdatesTest, KeepsTheEnginesSettingsAcrossRuns)
{
    platform::Defaults &defaults = platform::Defaults::shared();
    const QDateTime checked = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    defaults.setBoolean(u"updateAutomatic"_qs, true);
    defaults.setNumber(u"updateLastChecked"_qs, double(checked.toSecsSinceEpoch()));
    {
        AppUpdates updates;
        EXPECT_TRUE(updates.engine().automatic());
        EXPECT_EQ(updates.engine().lastChecked(), checked);
        updates.engine().setAutomatic(false);
        updates.engine().setLastChecked(checked.addSecs(60));
    }
    AppUpdates again;
    EXPECT_FALSE(again.engine().automatic());
    EXPECT_EQ(again.engine().lastChecked(), checked.addSecs(60));
}

} // namespace corvane
