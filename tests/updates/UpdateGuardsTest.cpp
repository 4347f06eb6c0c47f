#include "UpdateFixture.h"
#include "support/FullDisk.h"

#include <QDirIterator>
#include <QRandomGenerator>

namespace corvane {

namespace {

// What the install's root holds besides versions and links: temporary downloads and unpacked
// builds that a refused update must not leave behind.
QStringList leftovers(const QString &root)
{
    QStringList found;
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString name = QFileInfo(entries.next()).fileName();
        if (name.startsWith(u".download") || name.startsWith(u".incoming"))
            found.append(name);
    }
    return found;
}

} // namespace

using UpdateGuardsTest = UpdateFixture;

// Whoever serves the feed cannot mark a signed release critical to have it installed unasked.
TEST_F(UpdateGuardsTest, AFeedHostCannotMakeAReleaseCritical)
{
    QByteArray entry = item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs));
    entry.replace("</item>", "<corvane:critical/></item>");
    serveFeed(entry);
    UpdateEngine &updates = engine();
    updates.check(false);
    ASSERT_TRUE(test::waitUntil([&] { return updates.lastChecked() && updates.phase().kind != Kind::downloading; }));
    EXPECT_EQ(updates.phase().kind, Kind::idle);
    EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.2.0"_qs)).canonicalFilePath());
    EXPECT_EQ(server.hits(u"/corvane-0.3.0.tar.gz"_qs), 0);
}

// A feed or an archive that goes on and on is cut off at its limit: the feed at a few
// megabytes, an archive at the length its entry states, and no archive beyond an absolute limit.
TEST_F(UpdateGuardsTest, ReadsNoMoreThanItsLimits)
{
    enum class Serve { endlessFeed, endlessArchive, archiveOverTheLimit };
    struct Case {
        Serve serve;
        Kind ends;
        const char16_t *message;
    };
    const Case cases[] = {
        {Serve::endlessFeed, Kind::failed, u"No se pudo completar la actualización. Intenta más tarde."},
        {Serve::endlessArchive, Kind::failed, u"La descarga no coincide con la versión firmada; no se instaló nada."},
        // Its entry is not trusted at all.
        {Serve::archiveOverTheLimit, Kind::failed,
         u"Hay una versión más reciente (0.3.0), pero no se pudo verificar; no se instaló nada."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.serve));
        const QByteArray archive = test::releaseArchive(u"0.3.0"_qs);
        serveFeed(item(u"0.3.0"_qs, archive));
        if (c.serve == Serve::endlessFeed)
            server.flood(u"/feed.xml"_qs);
        if (c.serve == Serve::endlessArchive)
            server.flood(u"/corvane-0.3.0.tar.gz"_qs);
        UpdateEngine &updates = engine();
        UpdateLimits limits;
        limits.feed = 256 * 1024;
        if (c.serve == Serve::archiveOverTheLimit)
            limits.archive = archive.size() - 1;
        updates.setLimits(limits);
        const int downloads = server.hits(u"/corvane-0.3.0.tar.gz"_qs);
        updates.check();
        ASSERT_TRUE(settled(updates, {Kind::failed, Kind::upToDate, Kind::ready}));
        EXPECT_EQ(updates.phase().kind, c.ends);
        EXPECT_EQ(updates.phase().message, QString::fromUtf16(c.message));
        EXPECT_EQ(server.hits(u"/corvane-0.3.0.tar.gz"_qs) - downloads, c.serve == Serve::endlessArchive ? 1 : 0);
        EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.2.0"_qs)).canonicalFilePath());
        EXPECT_EQ(leftovers(root.path()), QStringList());
    }
}

// A new build becomes current only once it has run here and named its version: one that
// cannot start says so even after a check nobody asked for; no refused build is downloaded
// again, and each leaves the install as it was.
TEST_F(UpdateGuardsTest, InstallsOnlyABuildThatStartsHere)
{
    struct Case {
        const char *name;
        QByteArray program; // empty: the archive holds a folder where the program should be
        bool manual;
        const char16_t *message;
    };
    const char16_t *newerSystem = u"La versión nueva pide un sistema más reciente.";
    const char16_t *invalid = u"El paquete de la actualización no es válido; no se instaló nada.";
    const Case cases[] = {
        {"ends with an error", "#!/bin/sh\nexit 1\n", false, newerSystem},
        {"is not a program here",
         "\x7f"
         "ELF for another machine",
         false, newerSystem},
        // Deaf to the request to end: killed after the grace period.
        {"never answers", "#!/bin/sh\ntrap '' TERM\nexec sleep 60\n", false, newerSystem},
        {"names another build", test::buildAnswering(u"0.9.9"_qs), true, invalid},
        {"is a folder", {}, true, invalid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray archive = c.program.isEmpty()
            ? test::makeArchive({{u"corvane/corvane"_qs, test::buildAnswering(u"0.3.0"_qs)}})
            : test::makeArchive({{u"corvane"_qs, c.program}, {u"corvane.desktop"_qs, "[Desktop Entry]\n", 0644}});
        serveFeed(item(u"0.3.0"_qs, archive));
        UpdateEngine &updates = engine();
        UpdateLimits limits;
        limits.probe = {std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
        updates.setLimits(limits);
        updates.setAutomatic(true);
        const int downloads = server.hits(u"/corvane-0.3.0.tar.gz"_qs);
        updates.check(c.manual);
        ASSERT_TRUE(settled(updates, {Kind::failed, Kind::ready}));
        EXPECT_EQ(updates.phase().message, QString::fromUtf16(c.message));
        EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.2.0"_qs)).canonicalFilePath());
        EXPECT_FALSE(QFileInfo::exists(installation.versionFolder(u"0.3.0"_qs)));
        EXPECT_EQ(leftovers(root.path()), QStringList());

        // Asked again, the refused build is not fetched again.
        updates.setLastChecked({});
        updates.check(false);
        ASSERT_TRUE(test::waitUntil([&] { return bool(updates.lastChecked()); }));
        EXPECT_EQ(server.hits(u"/corvane-0.3.0.tar.gz"_qs) - downloads, 1);
        QFile::remove(root.filePath(u"launch.json"_qs)); // the next case starts afresh
    }
}

// A full disk is no fault of the release: while downloading or while unpacking it says so,
// refuses nothing and leaves nothing behind, and once there is room the same release installs.
TEST_F(UpdateGuardsTest, AFullDiskSaysSoAndRefusesNothing)
{
    // A release far larger than the room left, which is still enough for the install's records.
    constexpr rlim_t room = 4096;
    QList<quint32> noise(16 * 1024);
    QRandomGenerator::global()->fillRange(noise.data(), noise.size());
    const QByteArray padding = "# "
        + QByteArray(reinterpret_cast<const char *>(noise.constData()), noise.size() * 4).toBase64() + "\n";
    serveFeed(item(u"0.3.0"_qs, test::makeArchive({{u"corvane"_qs, test::buildAnswering(u"0.3.0"_qs, padding)}})));
    for (const Kind fullFrom : {Kind::downloading, Kind::verifying}) {
        SCOPED_TRACE(fullFrom == Kind::downloading ? "downloading" : "unpacking");
        UpdateEngine &updates = engine();
        std::optional<test::FullDisk> full;
        const QMetaObject::Connection filling = QObject::connect(&updates, &UpdateEngine::phaseChanged, [&] {
            if (updates.phase().kind == fullFrom)
                full.emplace(room);
            else if (updates.phase().kind == Kind::failed || updates.phase().kind == Kind::ready)
                full.reset();
        });
        updates.check();
        ASSERT_TRUE(settled(updates, {Kind::failed, Kind::ready}));
        QObject::disconnect(filling);
        full.reset();
        EXPECT_EQ(updates.phase().message, u"No se pudo guardar la actualización. Revisa el espacio libre.");
        EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.2.0"_qs)).canonicalFilePath());
        EXPECT_TRUE(installation.record().refused.isEmpty());
        EXPECT_EQ(leftovers(root.path()), QStringList());

        updates.check();
        ASSERT_TRUE(settled(updates, {Kind::ready, Kind::upToDate}));
        EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.3.0"_qs)).canonicalFilePath());
        ASSERT_TRUE(installation.switchTo(u"0.2.0"_qs)); // the next case starts afresh
    }
}

// What an update cut short left is gone at the next launch: a kill at the switch leaves a link
// never renamed into place and the version it names, earlier ones a download or an unpacked
// build. The versions that the links name stay.
TEST_F(UpdateGuardsTest, RemovesWhatAnUpdateCutShortLeft)
{
    const auto unpacked = [&](const QString &folder) {
        QDir().mkpath(folder);
        QFile program(folder + u"/corvane"_qs);
        program.open(QIODevice::WriteOnly);
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    unpacked(installation.versionFolder(u"0.1.0"_qs));
    ASSERT_TRUE(installation.prove(u"0.1.0"_qs));
    unpacked(installation.versionFolder(u"0.3.0"_qs));
    ASSERT_TRUE(QFile::link(u"versions/0.3.0"_qs, root.filePath(u".link-0123abcd"_qs)));
    unpacked(root.filePath(u"versions/.incoming-4567"_qs));
    QFile(root.filePath(u".download-AbC123"_qs)).open(QIODevice::WriteOnly);
    // A link that someone else put among the versions is not followed.
    QTemporaryDir elsewhere;
    QFile(elsewhere.filePath(u"keep"_qs)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(elsewhere.path(), root.filePath(u"versions/theirs"_qs)));

    engine().removeLeftovers();
    const auto entries = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    };
    EXPECT_EQ(entries(root.path()), (QStringList{u"current"_qs, u"proven"_qs, u"versions"_qs}));
    EXPECT_EQ(entries(root.filePath(u"versions"_qs)), (QStringList{u"0.1.0"_qs, u"0.2.0"_qs, u"theirs"_qs}));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(u"keep"_qs)));
    EXPECT_EQ(current(), QFileInfo(installation.versionFolder(u"0.2.0"_qs)).canonicalFilePath());

    // Where the program cannot update itself, it leaves the install alone.
    unpacked(installation.versionFolder(u"0.3.0"_qs));
    UpdateEngine misplaced(UpdateSource{}, u"0.2.0"_qs, installation, false);
    misplaced.removeLeftovers();
    EXPECT_TRUE(QFileInfo::exists(installation.versionFolder(u"0.3.0"_qs)));
}

// Everything a switch publishes is on disk before the rename that publishes it, and the switch
// itself after; a flush that fails stops the switch.
TEST(InstallationTest, FlushesTheNewVersionBeforePublishingIt)
{
    QTemporaryDir root;
    Installation installation(root.path());
    const auto unpack = [&](const QString &name) {
        const QString folder = root.filePath(u"versions/"_qs + name);
        QDir().mkpath(folder + u"/share"_qs);
        QFile program(folder + u"/corvane"_qs);
        program.open(QIODevice::WriteOnly);
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        program.close();
        QFile data(folder + u"/share/icon.svg"_qs);
        data.open(QIODevice::WriteOnly);
        return folder;
    };
    unpack(u"1.0"_qs);
    ASSERT_TRUE(installation.switchTo(u"1.0"_qs));

    struct Flush {
        QString path;
        QString current; // the version `current` named as the flush happened
    };
    QList<Flush> flushes;
    installation.setSync([&](const QString &path) {
        flushes.append({path, installation.versionAt(installation.currentFolder())});
        return true;
    });
    const QString incoming = unpack(u".incoming-1"_qs);
    ASSERT_TRUE(installation.place(incoming, u"2.0"_qs));
    EXPECT_EQ(installation.versionAt(installation.currentFolder()), u"2.0");
    const auto flushed = [&](const QString &path, const QString &current) {
        return std::any_of(flushes.begin(), flushes.end(),
                           [&](const Flush &f) { return f.path == path && f.current == current; });
    };
    for (const QString &path : {incoming + u"/corvane"_qs, incoming + u"/share/icon.svg"_qs, incoming + u"/share"_qs,
                                incoming, root.filePath(u"versions"_qs), root.path()})
        EXPECT_TRUE(flushed(path, u"1.0"_qs)) << path.toStdString();
    ASSERT_FALSE(flushes.isEmpty());
    EXPECT_EQ(flushes.last().path, root.path());
    EXPECT_EQ(flushes.last().current, u"2.0");

    installation.setSync([](const QString &) { return false; });
    EXPECT_FALSE(installation.place(unpack(u".incoming-2"_qs), u"3.0"_qs));
    EXPECT_EQ(installation.versionAt(installation.currentFolder()), u"2.0");
}

} // namespace corvane
