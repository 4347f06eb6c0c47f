// One update end to end through a release build, as CI runs it (scripts/release-check): the
// release's own program installed as an older version, its archive and signed feed item (made
// by scripts/package) served over https at the feed address the build was made with, then
// found, downloaded, verified against the key compiled into the build, installed, and started
// from the desktop entry until the new version reaches its window.
//
//   release_update_run <release program folder> <archive> <feed item>
//
// Prints what failed and ends with 1; ends with 0 once the new version runs.

#include "TlsServer.h"
#include "updates/UpdateEngine.h"
#include "updates/UpdateSetup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

using namespace corvane;

int failure(const QString &what)
{
    std::fprintf(stderr, "release_update_run: %s\n", qPrintable(what));
    return 1;
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::seconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int run(const QString &releaseFolder, const QString &archivePath, const QString &itemPath)
{
    const UpdateSource built = builtInUpdateSource();
    const QUrl feed = built.feed;
    if (feed.scheme() != u"https" || feed.host() != u"127.0.0.1" || feed.port() <= 0 || built.publicKey.isEmpty())
        return failure(QStringLiteral("the build has no feed at https://127.0.0.1:<port>/… or no key"));
    const QByteArray archive = read(archivePath);
    const QByteArray item = read(itemPath);
    if (archive.isEmpty() || item.isEmpty())
        return failure(QStringLiteral("cannot read the archive or the feed item"));
    const QString version = QRegularExpression(QStringLiteral("<corvane:version>([^<]+)</corvane:version>"))
                                .match(QString::fromUtf8(item))
                                .captured(1);

    test::TlsServer server(quint16(feed.port()));
    server.serve(feed.path(),
                 "<rss xmlns:corvane=\"https://corvane.invalid/feed\"><channel>" + item + "</channel></rss>");
    server.serve(u'/' + QFileInfo(archivePath).fileName(), archive);

    // Everything the programs write goes to a folder of this run.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    environment.insert(QStringLiteral("CORVANE_HOME"), home.filePath(u"corvane-home"_qs));
    environment.insert(QStringLiteral("CORVANE_RUNNER"), QStringLiteral("/bin/false"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString data = environment.value(u"XDG_DATA_HOME"_qs);

    // The release installed under an older version's name, as if it were the last release.
    const Installation installation(data + u"/corvane"_qs);
    if (!installation.install(releaseFolder, u"0.0.1"_qs, data + u"/applications"_qs))
        return failure(QStringLiteral("cannot install the release as 0.0.1"));

    UpdateSource source = built;
    source.authorities = {server.authority()};
    UpdateEngine engine(source, u"0.0.1"_qs, installation, true);
    engine.check();
    using Kind = UpdatePhase::Kind;
    if (!waitUntil([&] { return engine.phase().kind == Kind::ready || engine.phase().kind == Kind::failed; },
                   std::chrono::minutes(2)))
        return failure(QStringLiteral("the update never became ready"));
    if (engine.phase().kind != Kind::ready)
        return failure(QStringLiteral("the update failed: ") + engine.phase().message);
    if (installation.versionAt(installation.currentFolder()) != version)
        return failure(QStringLiteral("the install's current version is not ") + version);
    std::printf("release_update_run: %s found, downloaded, verified and installed\n", qPrintable(version));

    // Started as the desktop would: the proven 0.0.1 starts the new version, which proves itself.
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(installation.launcherProgram(), {});
    const bool reached = waitUntil(
        [&] {
            return installation.versionAt(installation.provenFolder()) == version
                || app.state() == QProcess::NotRunning;
        },
        std::chrono::minutes(2));
    const bool proven = installation.versionAt(installation.provenFolder()) == version;
    app.terminate();
    if (!app.waitForFinished(10'000)) {
        app.kill();
        app.waitForFinished(5'000);
    }
    if (!reached || !proven)
        return failure(QStringLiteral("the new version did not reach its window"));
    std::printf("release_update_run: %s started and reached its window\n", qPrintable(version));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return failure(QStringLiteral("usage: release_update_run <release program folder> <archive> <feed item>"));
    return run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
}
