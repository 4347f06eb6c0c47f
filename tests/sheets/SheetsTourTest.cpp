// The sheets as a new user meets them: the real window against the stand-in runner started
// as this computer's runner. Screenshots land in the build's screens/sheets folder.

#include "../store/StoreFixture.h"
#include "term/TermView.h"

#include "sheets/LoginSheet.h"
#include "sheets/NewAgentSections.h"
#include "sheets/NewAgentSheet.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "shell/RootView.h"
#include "support/ScopedEnv.h"
#include "support/Wait.h"
#include "ui/ChipPicker.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"
#include "ui/PillToggle.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// The window and, when one shows, its sheet.
void saveScreen(QWidget *window, const QString &name)
{
    // With a sheet open two pictures are saved, the sheet alone as "-sheet.png" and then the whole
    // window. Other widgets, and windows without a sheet, give just the second.
    if (auto *root = qobject_cast<RootView *>(window); root && root->sheet()) {
        EXPECT_TRUE(waitUntilStill());
        QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
        root->sheet()->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name + QStringLiteral("-sheet.png"));
    }
    EXPECT_TRUE(waitUntilStill());
    // QPixmap::save does not create folders, so the path is made first.
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    EXPECT_TRUE(window->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name + QStringLiteral(".png")));
}

bool git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), arguments);
    // Also false when git cannot be started or takes longer than ten seconds.
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

// A provider tool whose sign-in asks for a code and succeeds once one is typed.
QString writeTool(const QTemporaryDir &dir)
{
    // The name matters: the returned value puts this folder at the front of PATH, so a lookup of
    // "claude" finds this script before an installed tool.
    const QString path = dir.filePath(QStringLiteral("claude"));
    QFile script(path);
    if (script.open(QIODevice::WriteOnly)) {
        // With --version it prints a number and exits. Otherwise it prints the request for a code,
        // blocks on one line of input, then reports success and ends.
        script.write("#!/bin/sh\n"
                     "[ \"$1\" = \"--version\" ] && { echo 1.0.0; exit 0; }\n"
                     "echo 'Abre https://example.com/entrar y pega el código:'\n"
                     "read code\n"
                     "echo \"Listo, sesión iniciada ($code).\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    return dir.path() + u':' + qEnvironmentVariable("PATH");
}

// The menu bar's action with this text and its shortcut.
QAction *menuAction(QMenuBar *bar, const QString &text)
{
    // Looks one level down, at the entries of the top menus, and not inside submenus. The text
    // must match exactly, "…" included; null when nothing does.
    for (QAction *top : bar->actions())
        if (top->menu())
            for (QAction *action : top->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

class SheetsTourTest : public StoreTest {
protected:
    // The sheet the window shows now, once it shows one of this type.
    template <typename Sheet>
    Sheet *shown(RootView *window)
    {
        Sheet *sheet = nullptr;
        // The cast gives null for a sheet of another type, so the wait goes on until the right one
        // shows. After five seconds the result is null, which callers must check.
        waitUntil([&] { return (sheet = qobject_cast<Sheet *>(window->sheet())) != nullptr; }, 5s);
        return sheet;
    }

    // Finds an agent whose id is not in the given list by polling the store's snapshot. Returns an
    // empty string if none appears within ten seconds; if several are new, the last one in the
    // snapshot wins.
    QString newAgentID(const QStringList &before)
    {
        QString found;
        waitUntil(
            [&] {
                for (const Agent &agent : store->snapshot.peek().agents)
                    if (!before.contains(agent.id))
                        found = agent.id;
                return !found.isEmpty();
            },
            10s);
        return found;
    }

    QTemporaryDir tools;
    // Must stay below the tools folder: members are initialised in order, and writeTool needs the
    // folder to exist. PATH is thus changed before the test body starts the app and its runner.
    ScopedEnv path{"PATH", writeTool(tools)};
};

TEST_F(SheetsTourTest, ANewUserStartsATerminalAndACommandAndSignsIn)
{
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));
    QTemporaryDir project;
    // Naming the branch keeps the result independent of the machine's git settings.
    ASSERT_TRUE(git(project.path(), {u"init"_qs, u"-q"_qs, u"-b"_qs, u"main"_qs}));
    // The identity is passed on the command line so that the commit works without a git
    // configuration. The commit itself is needed later, since a worktree with a new branch has to
    // start from one.
    ASSERT_TRUE(git(project.path(),
                    {u"-c"_qs, u"user.name=t"_qs, u"-c"_qs, u"user.email=t@t"_qs, u"commit"_qs, u"-q"_qs,
                     u"--allow-empty"_qs, u"-m"_qs, u"inicio"_qs}));

    CorvaneApp app(*store, ShellViews::built(), noUpdates(), noKeepAwake());
    // Terminating at the end would otherwise ask a question and quit the test process. The
    // question is answered with yes and quitting does nothing.
    app.delegate().setAsk([](const QuitQuestion &) { return true; });
    app.delegate().setQuit([] {});
    app.start();
    RootView *window = app.mainWindow();
    ASSERT_TRUE(window);
    window->resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s));
    // A sheet may open by itself at the start; it is closed so that it does not stand in for the
    // one opened later. None within two seconds is fine too.
    if (waitUntil([&] { return window->sheet() != nullptr; }, 2s))
        window->sheet()->reject();
    store->addProject(project.path());
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 1; }, 10s));
    // Awaited apart from the project itself, since the isolated copy below depends on it being
    // known as a repository.
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects[0].isGit; }, 10s));

    // Ctrl+N: the sheet opens; a terminal in the git project.
    QAction *newAgent = menuAction(window->menuBar(), u"Nuevo agente…"_qs);
    ASSERT_TRUE(newAgent);
    EXPECT_EQ(newAgent->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    newAgent->trigger();
    auto *sheet = shown<NewAgentSheet>(window);
    ASSERT_TRUE(sheet);
    saveScreen(window, u"tour-new-agent"_qs);
    // The picker's segments are areas of one widget, so the click is aimed at the centre of a
    // rectangle. Segment 0 is claude, 1 is cli and 2 is shell, as the checks after the clicks
    // confirm.
    QTest::mouseClick(sheet->kindPicker(), Qt::LeftButton, {}, sheet->kindPicker()->segmentRect(2).center().toPoint());
    ASSERT_EQ(sheet->model().kind(), Agent::Kind::shell);
    saveScreen(window, u"tour-new-terminal"_qs);
    // Left empty because no agent has been started yet, so the first one to appear is the
    // terminal.
    QStringList before;
    sheet->launchButton()->click();
    const QString terminal = newAgentID(before);
    ASSERT_FALSE(terminal.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return store->selectedAgentID() == terminal; }, 10s));
    saveScreen(window, u"tour-terminal-launched"_qs);

    // A command of the user's own, in an isolated copy with a branch of its own.
    newAgent->trigger();
    sheet = shown<NewAgentSheet>(window);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->kindPicker(), Qt::LeftButton, {}, sheet->kindPicker()->segmentRect(1).center().toPoint());
    ASSERT_EQ(sheet->model().kind(), Agent::Kind::cli);
    // Raises the chip's signal directly instead of going through its menu, and skips it if
    // "custom" is already chosen.
    if (sheet->model().cliID() != u"custom"_qs)
        emit sheet->orderBox()->cliChip()->chosen(u"custom"_qs);
    QLineEdit *command = sheet->otherCli()->commandField();
    command->setFocus();
    // The sleep keeps the command running while its agent is looked up and pictured.
    QTest::keyClicks(command, u"bash -c \"echo hola desde el agente; sleep 60\""_qs);
    sheet->options()->disclosure()->click();
    // A click flips the switch, so it is made only when the option is off; otherwise it would turn
    // the worktree off.
    if (!sheet->model().worktree())
        sheet->options()->worktreeSwitch()->click();
    sheet->options()->nameField()->setFocus();
    QTest::keyClicks(sheet->options()->nameField(), u"Saludo"_qs);
    saveScreen(window, u"tour-new-cli"_qs);
    // Gathered just before launching, so the terminal started earlier is not taken for the new
    // agent.
    for (const Agent &agent : store->snapshot.peek().agents)
        before << agent.id;
    QTest::keyClick(command, Qt::Key_Return);
    const QString cli = newAgentID(before);
    ASSERT_FALSE(cli.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return store->selectedAgentID() == cli; }, 10s));
    const std::optional<Agent> &made = store->agent(cli);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, u"Saludo"_qs);
    EXPECT_TRUE(made->worktree.has_value());
    saveScreen(window, u"tour-cli-launched"_qs);

    // Signing an account in from the new-agent sheet, through the runner's terminal: the sign-in
    // shows over the sheet, which keeps the order typed into it.
    store->addAccount(u"Trabajo"_qs, Account::Provider::claude);
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().accounts.size() == 1; }, 10s));
    newAgent->trigger();
    sheet = shown<NewAgentSheet>(window);
    ASSERT_TRUE(sheet);
    // The sheet may open on another kind, such as the one used last, so claude is picked only if
    // needed.
    if (sheet->model().kind() != Agent::Kind::claude)
        QTest::mouseClick(sheet->kindPicker(), Qt::LeftButton, {},
                          sheet->kindPicker()->segmentRect(0).center().toPoint());
    ASSERT_EQ(sheet->model().kind(), Agent::Kind::claude);
    QTest::keyClicks(sheet->orderBox()->field(), u"revisa el README"_qs);
    ASSERT_TRUE(sheet->signInRow()->isVisible());
    auto *signInButton = sheet->signInRow()->findChild<PillButton *>();
    ASSERT_TRUE(signInButton);
    saveScreen(window, u"tour-new-agent-signed-out"_qs);
    signInButton->click();
    auto *login = shown<LoginSheet>(window);
    ASSERT_TRUE(login);
    EXPECT_TRUE(sheet->isVisible()) << "the new-agent sheet waits under the sign-in";
    // The sheet can be up before its terminal is, so the terminal is awaited before it is cast and
    // read.
    ASSERT_TRUE(waitUntil([&] { return login->terminal() != nullptr; }));
    // The sign-in program asks for its code.
    const auto *signIn = qobject_cast<platform::TermView *>(login->terminal());
    ASSERT_TRUE(signIn);
    // Scans every line of the buffer, because the row where the request for the code lands is not
    // fixed.
    const auto asks = [&] {
        const platform::TermScreen &screen = signIn->screenModel();
        for (int line = 0; line < screen.buffer().lineCount(); ++line)
            if (QString::fromStdU16String(screen.lineText(line)).contains(u"pega el código"))
                return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(asks, 10s));
    saveScreen(window, u"tour-sign-in"_qs);
    login->terminal()->setFocus();
    // The script is blocked on its read: "1234" and Return let it finish, and the button's text
    // then turns to "Listo".
    QTest::keyClicks(login->terminal(), u"1234"_qs);
    QTest::keyClick(login->terminal(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return login->doneButton()->text() == u"Listo"_qs; }, 10s));
    saveScreen(window, u"tour-signed-in"_qs);
    login->doneButton()->click();

    // Back on the new-agent sheet, as it was left; its prompt to sign in is gone.
    ASSERT_TRUE(waitUntil([&] { return window->sheet() == sheet; }));
    EXPECT_EQ(sheet->model().prompt(), u"revisa el README"_qs);
    EXPECT_TRUE(waitUntil([&] { return !sheet->signInRow()->isVisible(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return sheet->launchButton()->isEnabled(); })) << "the account signed in is chosen";
    saveScreen(window, u"tour-new-agent-signed-in"_qs);
    // Closes the sheet without launching, so no third agent is started.
    sheet->reject();

    app.delegate().terminate();
}

} // namespace
} // namespace corvane::test
