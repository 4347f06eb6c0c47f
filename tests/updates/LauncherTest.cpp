#include "updates/Launcher.h"
#include "UpdateFixture.h"
#include "updates/AppUpdates.h"
#include "updates/UpdateSetup.h"

#include <QProcess>

#include <glib.h>

namespace corvane {

namespace {

void writeProgram(const QString &path, const QByteArray &text = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile program(path);
    program.open(QIODevice::WriteOnly);
    program.write(text);
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The command line a desktop would run for the entry: the key file's string escapes undone,
// then the Exec quoting, as GLib's launcher does.
QStringList execOf(const QString &entry, QString *icon = nullptr)
{
    GKeyFile *file = g_key_file_new();
    QStringList arguments;
    if (g_key_file_load_from_file(file, QFile::encodeName(entry).constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar *exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        // The entry has no field codes; "%%" stands for a percent sign.
        const QByteArray line = QByteArray(exec ? exec : "").replace("%%", "%");
        gchar **argv = nullptr;
        if (exec && g_shell_parse_argv(line.constData(), nullptr, &argv, nullptr)) {
            for (gchar **argument = argv; *argument; ++argument)
                arguments.append(QFile::decodeName(*argument));
            g_strfreev(argv);
        }
        g_free(exec);
        gchar *iconValue = g_key_file_get_string(file, "Desktop Entry", "Icon", nullptr);
        if (icon && iconValue)
            *icon = QFile::decodeName(iconValue);
        g_free(iconValue);
    }
    g_key_file_free(file);
    return arguments;
}

} // namespace

// An install where 1.0 is proven and 2.0 current, as an update leaves it.
class LauncherTest : public ::testing::Test {
protected:
    LauncherTest() : installation(root.path())
    {
        writeProgram(previous);
        writeProgram(fresh);
        installation.switchTo(u"1.0"_qs);
        installation.prove(u"1.0"_qs);
        installation.switchTo(u"2.0"_qs);
    }

    QTemporaryDir root;
    const Installation installation;
    const QString previous = installation.versionFolder(u"1.0"_qs) + u"/corvane"_qs;
    const QString fresh = installation.versionFolder(u"2.0"_qs) + u"/corvane"_qs;
    const Launcher launcher{installation};
};

// A new version that never reaches its window is started twice; the third start is the
// previous version again, which says so once and never takes the new one back.
TEST_F(LauncherTest, GoesBackAfterTwoStartsThatNeverReachTheWindow)
{
    using Kind = Launcher::Plan::Kind;
    for (int start = 0; start < Launcher::tries; ++start) {
        const Launcher::Plan plan = launcher.plan(previous);
        EXPECT_EQ(plan.kind, Kind::start);
        EXPECT_EQ(plan.program, installation.currentProgram());
    }
    EXPECT_FALSE(launcher.takeWentBack());
    EXPECT_EQ(launcher.plan(previous).kind, Kind::runHere);
    EXPECT_EQ(installation.versionAt(installation.currentFolder()), u"1.0");
    EXPECT_EQ(installation.record().refused, QStringList{u"2.0"_qs});
    EXPECT_FALSE(QFileInfo::exists(installation.versionFolder(u"2.0"_qs)));
    const std::optional<Launcher::WentBack> back = launcher.takeWentBack();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->from, u"2.0");
    EXPECT_EQ(back->to, u"1.0");
    EXPECT_FALSE(launcher.takeWentBack()); // told once
    EXPECT_EQ(launcher.plan(previous).kind, Kind::runHere);
}

// The started version ends: one that never reached its window is gone back from at once, so
// the waiting launcher runs in its place; one that reached it, or was replaced by a still newer
// version meanwhile (a restart to update), is left as it is.
TEST_F(LauncherTest, GoesBackAtOnceFromAVersionThatEndsBeforeItsWindow)
{
    const Launcher::Plan reached = launcher.plan(previous);
    ASSERT_EQ(reached.version, u"2.0");
    launcher.reached(fresh);
    EXPECT_FALSE(launcher.ended(previous, reached));
    EXPECT_EQ(installation.versionAt(installation.currentFolder()), u"2.0");

    const QString third = installation.versionFolder(u"3.0"_qs) + u"/corvane"_qs;
    writeProgram(third);
    ASSERT_TRUE(installation.switchTo(u"3.0"_qs));
    const Launcher::Plan replaced = launcher.plan(fresh);
    ASSERT_EQ(replaced.version, u"3.0");
    const QString fourth = installation.versionFolder(u"4.0"_qs) + u"/corvane"_qs;
    writeProgram(fourth);
    ASSERT_TRUE(installation.switchTo(u"4.0"_qs)); // 3.0 reached its window and installed 4.0
    ASSERT_TRUE(installation.prove(u"3.0"_qs));
    EXPECT_FALSE(launcher.ended(fresh, replaced));
    EXPECT_EQ(installation.versionAt(installation.currentFolder()), u"4.0");

    const Launcher::Plan failing = launcher.plan(third);
    ASSERT_EQ(failing.kind, Launcher::Plan::Kind::start);
    EXPECT_TRUE(launcher.ended(third, failing));
    EXPECT_EQ(installation.versionAt(installation.currentFolder()), u"3.0");
    EXPECT_EQ(installation.record().refused, QStringList{u"4.0"_qs});
    EXPECT_FALSE(QFileInfo::exists(installation.versionFolder(u"4.0"_qs)));
    const std::optional<Launcher::WentBack> back = launcher.takeWentBack();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->from, u"4.0");
    EXPECT_EQ(back->to, u"3.0");
}

// The running program tells once that the launcher went back to it, and from what, and keeps
// telling until the user has seen it.
TEST(AppUpdatesTest, TellsOnceThatTheLauncherWentBack)
{
    const Installation user = Installation::forUser();
    QDir().mkpath(user.root());
    LaunchRecord record;
    record.refused = {u"0.9.0"_qs};
    record.wentBackFrom = u"0.9.0"_qs;
    record.wentBackTo = u"0.8.0"_qs;
    ASSERT_TRUE(user.keep(record));
    {
        AppUpdates updates;
        updates.start();
        EXPECT_EQ(updates.engine().phase(),
                  UpdatePhase::failed(u"Corvane 0.9.0 no pudo abrirse; volviste a la 0.8.0."_qs));
        EXPECT_TRUE(updates.engine().waitsToBeSeen());
    }
    AppUpdates again;
    again.start();
    EXPECT_EQ(again.engine().phase(), UpdatePhase::idle());
    EXPECT_EQ(user.record().refused, QStringList{u"0.9.0"_qs});
}

// A new version that reaches its window becomes the one the desktop entry starts; one that
// cannot be started at all is gone back from at once; copies outside the install are left alone.
TEST_F(LauncherTest, ProvesAVersionThatReachesItsWindow)
{
    EXPECT_EQ(launcher.plan(previous).kind, Launcher::Plan::Kind::start);
    launcher.reached(previous); // not the current one: nothing changes
    EXPECT_EQ(installation.versionAt(installation.provenFolder()), u"1.0");
    launcher.reached(fresh);
    EXPECT_EQ(installation.versionAt(installation.provenFolder()), u"2.0");
    EXPECT_EQ(installation.launcherProgram(), installation.provenFolder() + u"/corvane"_qs);
    EXPECT_EQ(installation.record().tries, 0);
    EXPECT_EQ(launcher.plan(fresh).kind, Launcher::Plan::Kind::runHere);

    const QString third = installation.versionFolder(u"3.0"_qs) + u"/corvane"_qs;
    writeProgram(third);
    ASSERT_TRUE(installation.switchTo(u"3.0"_qs));
    EXPECT_EQ(launcher.plan(fresh).kind, Launcher::Plan::Kind::start);
    launcher.failedToStart(fresh);
    EXPECT_EQ(installation.versionAt(installation.currentFolder()), u"2.0");
    EXPECT_TRUE(installation.record().refused.contains(u"3.0"_qs));

    EXPECT_EQ(launcher.plan(u"/usr/bin/corvane"_qs).kind, Launcher::Plan::Kind::runHere);
    launcher.reached(u"/usr/bin/corvane"_qs);
    EXPECT_EQ(installation.versionAt(installation.provenFolder()), u"2.0");
}

// Installed from a bare build folder (the program alone), the desktop entry and its icon come
// from the program itself; the entry starts the program whatever the home folder's name holds.
TEST(InstallationTest, TheDesktopEntryStartsTheProgramFromAnyFolder)
{
    QTemporaryDir base;
    const QString from = base.filePath(u"build"_qs);
    writeProgram(from + u"/corvane"_qs);
    for (const QString &name : {u"Mis datos"_qs, u"dólar $HOME y `orden`"_qs, u"comillas \"dobles\" y 'simples'"_qs,
                                u"barra \\ inversa"_qs, u"100% ~ & ; * ? # ( ) < > |"_qs}) {
        SCOPED_TRACE(name.toStdString());
        const Installation installation(base.filePath(name) + u"/corvane"_qs);
        const QString applications = base.filePath(u"applications"_qs);
        ASSERT_TRUE(installation.install(from, u"1.0"_qs, applications));
        QString icon;
        EXPECT_EQ(execOf(applications + u"/corvane.desktop"_qs, &icon), QStringList{installation.launcherProgram()});
        EXPECT_EQ(icon, installation.provenFolder() + u"/corvane.svg"_qs);
        EXPECT_TRUE(QFileInfo(icon).isReadable());
    }
}

// The real program installed by hand into a temporary data folder, started as a desktop starts it.
class LauncherEndToEndTest : public UpdateFixture {
protected:
    LauncherEndToEndTest()
    {
        environment.insert(u"XDG_DATA_HOME"_qs, data);
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        environment.insert(u"CORVANE_RUNNER"_qs, u"/bin/false"_qs);
    }
    ~LauncherEndToEndTest() override
    {
        for (QProcess *process : {&app, &installer}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10'000)) {
                process->kill();
                process->waitForFinished(5'000);
            }
        }
    }
    void run(const QString &program, const QStringList &arguments, QProcess &process)
    {
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
    }
    // `corvane --install` from a folder that holds the program alone, as a build folder does.
    void install()
    {
        const QString staging = root.filePath(u"build"_qs);
        QDir().mkpath(staging);
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_PROGRAM), staging + u"/corvane"_qs));
        run(staging + u"/corvane"_qs, {u"--install"_qs}, installer);
        ASSERT_TRUE(installer.waitForFinished(30'000));
        ASSERT_EQ(installer.exitCode(), 0) << installer.readAllStandardOutput().toStdString();
    }
    void startFromDesktopEntry()
    {
        const QStringList exec = execOf(data + u"/applications/corvane.desktop"_qs);
        ASSERT_EQ(exec.size(), 1);
        run(exec.first(), {}, app);
    }

    const QString data = root.filePath(u"datos de prueba"_qs); // a space on the way
    const Installation user{data + u"/corvane"_qs};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess installer;
    QProcess app;
};

// The real program installed by hand, updated to a build that ends at once, and started from
// its desktop entry: the new build runs and ends, and in the same launch the previous version
// is back, says so once and stays.
TEST_F(LauncherEndToEndTest, ABuildThatCannotStartLeavesThePreviousVersionRunning)
{
    install();

    // The update: a build that answers `--version` and ends with an error otherwise.
    const QString previous = currentVersion();
    serveFeed(item(u"99.0.0"_qs, test::makeArchive({{u"corvane"_qs, test::buildAnswering(u"99.0.0"_qs, "exit 1\n")}})));
    UpdateEngine updates(UpdateSource{server.url(u"/feed.xml"_qs), key.publicPem(), {}, {server.authority()}}, previous,
                         user, true);
    updates.check();
    ASSERT_TRUE(settled(updates, {Kind::ready, Kind::failed}));
    ASSERT_EQ(updates.phase().kind, Kind::ready) << updates.phase().message.toStdString();
    ASSERT_EQ(user.versionAt(user.currentFolder()), u"99.0.0");

    startFromDesktopEntry();
    // Back on the previous version, which told the user (the note is taken).
    EXPECT_TRUE(test::waitUntil([&] {
        return user.versionAt(user.currentFolder()) == previous && user.record().wentBackTo.isEmpty()
            && user.record().refused.contains(u"99.0.0"_qs);
    }));
    QByteArray errors;
    EXPECT_TRUE(test::waitUntil([&] {
        errors += app.readAllStandardError();
        return errors.contains("went back to");
    })) << errors.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << app.exitCode();
    app.terminate();
    app.waitForFinished(10'000);
    EXPECT_EQ(user.versionAt(user.provenFolder()), previous);
}

// A kill as an update switched `current` left the new version unpacked and the link that was to
// name it: the next launch runs the version that ran before and removes both.
TEST_F(LauncherEndToEndTest, TheNextLaunchRemovesWhatAKilledUpdateLeft)
{
    install();
    const QString previous = currentVersion();
    const QString unfinished = user.versionFolder(u"99.0.0"_qs);
    ASSERT_TRUE(QDir().mkpath(unfinished));
    ASSERT_TRUE(QFile::copy(user.currentProgram(), unfinished + u"/corvane"_qs));
    const QString link = user.root() + u"/.link-0123abcd"_qs;
    ASSERT_TRUE(QFile::link(u"versions/99.0.0"_qs, link));

    startFromDesktopEntry();
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(unfinished) && !QFileInfo(link).isSymLink(); }));
    EXPECT_EQ(app.state(), QProcess::Running) << app.exitCode();
    EXPECT_EQ(user.versionAt(user.currentFolder()), previous);
}

} // namespace corvane
