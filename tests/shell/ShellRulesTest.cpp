// The shell's pure rules: pages, layouts, the quit check, the main window's
// title, layers and toolbar, the agent menu and the tray menu's groups.

#include "../store/StoreFixture.h"
#include "CardBoard.h"
#include "awake/Awake.h"
#include "awake/AwakePopover.h"
#include "link/Names.h"
#include "support/NoHold.h"
#include "support/PaintedTexts.h"
#include "support/Wait.h"

#include "link/Plural.h"
#include "platform/Defaults.h"
#include "shell/AgentMenu.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/CorvaneCommands.h"
#include "shell/LaunchServices.h"
#include "shell/MainToolbar.h"
#include "shell/MenuBarContent.h"
#include "shell/Pages.h"
#include "shell/QuitCheck.h"
#include "shell/RootView.h"
#include "shell/WindowTitle.h"
#include "store/BoardLayout.h"
#include "ui/Look.h"
#include "ui/TitleBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <numeric>

namespace corvane::test {
namespace {

TEST(Pages, NamesAndAgentCounts)
{
    EXPECT_EQ(pageName(Page::board), QStringLiteral("Todos los agentes"));
    EXPECT_EQ(pageName(Page::inbox), QStringLiteral("Te esperan"));
    EXPECT_EQ(pageName(Page::routines), QStringLiteral("Programadas"));
    // Zero takes the plural form like 2 does; only 1 gets the singular "agente".
    EXPECT_EQ(Plural::agents(0), QStringLiteral("0 agentes"));
    EXPECT_EQ(Plural::agents(1), QStringLiteral("1 agente"));
    EXPECT_EQ(Plural::agents(2), QStringLiteral("2 agentes"));
}

// withTerminalAlternates gives back one list for each command it is handed, in the same order,
// with the command's own keys first and the terminal alternate, if there is one, second. A command
// that needs no alternate still gets a list, holding just its own keys.
TEST(Shortcuts, CommandsOnAProgramsKeysAlsoAnswerToTheirTerminalKeys)
{
    const QKeySequence search(Qt::CTRL | Qt::Key_K), newAgent(Qt::CTRL | Qt::Key_N),
        newTerminal(Qt::CTRL | Qt::SHIFT | Qt::Key_N), interrupt(Qt::CTRL | Qt::Key_Period),
        fit(Qt::CTRL | Qt::ALT | Qt::Key_0), restart(Qt::CTRL | Qt::Key_R), next(Qt::CTRL | Qt::ALT | Qt::Key_E),
        previous(Qt::CTRL | Qt::Key_BracketLeft);
    // The whole set goes in at once and the result is compared by position, so a command added
    // here needs its row at the same place in the expected list.
    const auto keys = withTerminalAlternates({search, newAgent, newTerminal, interrupt, fit, restart, next, previous});
    // The usual alternate is the same keys plus Shift: Ctrl+K becomes Ctrl+Shift+K, and Ctrl+Alt+E
    // becomes Ctrl+Alt+Shift+E. New agent is the exception, since adding Shift to its Ctrl+N would
    // give the keys already held by newTerminal, so it moves to the letter A.
    const QList<QList<QKeySequence>> expected{
        {search, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)},
        {newAgent, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)}, // Ctrl+Shift+N opens a terminal
        {newTerminal},
        {interrupt}, // sends a program nothing: terminals leave it to the application
        {fit},
        {restart, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
        {next, QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E)},
        {previous, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft)},
    };
    EXPECT_EQ(keys, expected);
}

class LayoutTest : public StoreTest {};

TEST_F(LayoutTest, StoredLayoutFallsBackToFree)
{
    // Matching is exact, including case: "zones" and "tabs" are read as layouts, while "Zones" and
    // the unknown "grid" both give the free layout.
    const std::pair<const char *, BoardLayout> cases[] = {
        {"", BoardLayout::free},     {"zones", BoardLayout::zones}, {"Zones", BoardLayout::free},
        {"tabs", BoardLayout::tabs}, {"grid", BoardLayout::free},
    };
    for (const auto &[raw, expected] : cases) {
        // The raw string is written straight to the defaults rather than through
        // BoardLayouts::store, because the enum could not express values such as "Zones" or
        // "grid".
        defaults.setString(QStringLiteral("boardLayout"), QString::fromUtf8(raw));
        EXPECT_EQ(BoardLayouts::current(defaults), expected) << raw;
    }
}

TEST_F(LayoutTest, MigratesTheLegacyTidySettingOnce)
{
    struct Case {
        // Three states matter here: nullopt means the key is absent, which migrates differently
        // from a stored false.
        std::optional<bool> keepTidy;
        QString layout;
        QString expected;
    };
    // Just one combination rewrites the layout: keepTidy false together with "zones" becomes
    // "free". With keepTidy true or absent, "zones" stays, and false does not touch "columns".
    const Case cases[] = {
        {false, QStringLiteral("zones"), QStringLiteral("free")},
        {true, QStringLiteral("zones"), QStringLiteral("zones")},
        {false, QStringLiteral("columns"), QStringLiteral("columns")},
        {std::nullopt, QStringLiteral("zones"), QStringLiteral("zones")},
    };
    for (const Case &c : cases) {
        // All rows share one set of defaults, so the key is cleared first; a row without keepTidy
        // must not inherit the value of the row before it.
        defaults.remove(QStringLiteral("keepTidy"));
        defaults.setString(QStringLiteral("boardLayout"), c.layout);
        if (c.keepTidy)
            defaults.setBoolean(QStringLiteral("keepTidy"), *c.keepTidy);
        BoardLayouts::migrate(defaults);
        EXPECT_EQ(defaults.string(QStringLiteral("boardLayout")), c.expected) << c.layout.toStdString();
        // The old key goes away in each case, even when the layout was kept. That is what makes
        // the migration happen once: if false stayed behind, a user who later picked zones would
        // be moved back to free at the next migration.
        EXPECT_FALSE(defaults.contains(QStringLiteral("keepTidy")));
    }
}

TEST(QuitCheck, FirstStep)
{
    using K = QuitStep::Kind;
    struct Case {
        const char *name;
        // Rows name only the facts that matter to them and leave the rest at the defaults of
        // QuitFacts. The local rows never set boardIsLocal, so they depend on it being true by
        // default.
        QuitFacts facts;
        QuitStep expected;
    };
    // The rows also fix the order of the rules. A missing runner or a restarting updater quits at
    // once, even with 2 working. Next comes a remote board, whose own counts say nothing about
    // this computer, so the local state has to be read first. Only then do the counts decide: 2
    // working plus 1 waiting asks about 3.
    const Case cases[] = {
        {"no runner", {.runnerRunning = false, .working = 2}, {K::quit, 0}},
        {"updater restarting", {.restarting = true, .runnerRunning = true, .working = 2}, {K::quit, 0}},
        {"local, nothing active", {.runnerRunning = true}, {K::quit, 0}},
        {"local, one waiting", {.runnerRunning = true, .waiting = 1}, {K::ask, 1}},
        {"local, working and waiting", {.runnerRunning = true, .working = 2, .waiting = 1}, {K::ask, 3}},
        {"remote board", {.runnerRunning = true, .boardIsLocal = false}, {K::readLocal, 0}},
        {"remote board, runner gone", {.runnerRunning = false, .boardIsLocal = false}, {K::quit, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quitStep(c.facts), c.expected) << c.name;
}

TEST(QuitCheck, QuestionCountsWhatWouldStop)
{
    // A known count of zero gives no question at all, which is different from an unknown count,
    // passed as nullopt further down.
    EXPECT_FALSE(quitQuestion(0));
    EXPECT_EQ(quitQuestion(1)->message, QStringLiteral("Hay 1 agente activo"));
    EXPECT_EQ(quitQuestion(3)->message, QStringLiteral("Hay 3 agentes activos"));
    EXPECT_EQ(quitQuestion(3)->detail, QStringLiteral("Al salir se detienen. Después puedes reiniciarlos donde iban."));
    // A local state that cannot be read may hide working agents: ask rather than stop them.
    ASSERT_TRUE(quitQuestion(std::nullopt));
    // With no count to show, the wording only says that there may be active agents.
    EXPECT_EQ(quitQuestion(std::nullopt)->message, QStringLiteral("Puede haber agentes activos"));

    // The remote branch counts starting agents too, unlike the board's own count.
    const Snapshot local = snapshotOf({agent("a", Status::starting), agent("b", Status::working),
                                       agent("c", Status::needsYou), agent("d", Status::ready),
                                       agent("e", Status::error)});
    // Starting, working and needsYou are counted, which makes 3; ready and error are not, as
    // quitting interrupts nothing in them.
    EXPECT_EQ(activeAgents(local), 3);
}

// The question is a dialog, not a window: no minimise or maximise button, and a width that
// keeps its sentence on one line rather than three short ones.
TEST(QuitCheck, TheQuestionIsADialogAsWideAsItsText)
{
    const QuitQuestion question = *quitQuestion(2);
    // askBeforeQuitting does not return until the dialog is answered, so the checks run from a
    // timer that fires inside the dialog's own event loop. This flag keeps them from running twice
    // and, at the end, proves that they ran at all.
    bool looked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The first ticks can come before the box exists or is on screen; those return and the
        // next tick, 10 ms later, tries again.
        if (!box || !box->isVisible() || looked)
            return;
        looked = true;
        EXPECT_EQ(box->windowType(), Qt::Dialog);
        EXPECT_FALSE(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == question.detail) {
                // A message box holds several labels, so the detail is found by its text. Its
                // label must be at least as wide as the whole sentence in its own font, which is
                // the width it needs to stay on one line.
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << "wrapped into short lines";
            }
        }
        // Saving an image does not create folders, so the folder is made first. The picture is for
        // people to look at; nothing compares it.
        QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
        box->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/quit-question.png"));
        // This click is what ends the dialog and lets askBeforeQuitting return. The button is
        // found by its visible text, so a new wording has to be changed here too, or the test
        // would wait for ever.
        for (QAbstractButton *button : box->buttons())
            if (button->text() == u"Cancelar")
                button->click();
    });
    // The timer has to be running before the next call, which blocks until the dialog closes.
    poll.start(10);
    EXPECT_FALSE(askBeforeQuitting(question));
    EXPECT_TRUE(looked);
}

class ShellStoreTest : public StoreTest {
protected:
    // Applying a snapshot also takes the store out of its connecting phase, so a test that wants
    // another phase must set it after this call. Each call replaces the earlier agents and
    // projects. The lists are taken by value, so a caller can keep its own, change it and pass it
    // again.
    void connectedWith(QList<Agent> agents, QList<Project> projects = {project(QStringLiteral("p1"))})
    {
        store->apply(snapshotOf(std::move(agents), std::move(projects)));
    }
    Agent kindOf(const QString &id, Agent::Kind kind, Status status)
    {
        Agent value = agent(id, status);
        value.kind = kind;
        return value;
    }
};

TEST_F(ShellStoreTest, LaunchStartsTheServicesInOrderAndConnectsLast)
{
    // Each records its start and whether the Store had begun connecting by then.
    struct Recorder final : UpdateDriver, AwakeService {
        // One class stands in for both services, its single start() overriding the one in each
        // base. Both recorders write to the same list by reference, so the list shows their order
        // relative to each other.
        Recorder(QString name, QStringList &calls, const Store &store)
            : name(std::move(name)), calls(calls), store(store)
        {
        }
        void start() override
        {
            // Connecting clears the snapshot, so an agent still being there means that it has not
            // begun.
            calls << name
                    + (store.snapshot.peek().agents.isEmpty() ? QStringLiteral(" after") : QStringLiteral(" before"));
        }
        bool restarting() const override { return false; }
        void check() override {}
        std::optional<QString> readyVersion() const override { return std::nullopt; }
        QString name;
        QStringList &calls;
        const Store &store;
    };
    QStringList calls;
    Recorder updates(QStringLiteral("updates"), calls, *store), awake(QStringLiteral("awake"), calls, *store);
    // An old keepTidy of false with "zones" is the one pair that migration changes, so finding the
    // free layout after launch shows that launch migrated the settings.
    defaults.setBoolean(QStringLiteral("keepTidy"), false);
    defaults.setString(QStringLiteral("boardLayout"), QStringLiteral("zones"));
    defaults.setString(QStringLiteral("appearance"), QStringLiteral("dark"));
    // Without an agent in the snapshot beforehand, each start would be recorded as "after",
    // whatever the real order.
    store->apply(snapshotOf({agent("a", Status::working)}));

    AppDelegate delegate(*store, updates, awake);
    delegate.launch();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("updates before"), QStringLiteral("awake before")}))
        << "connecting (which clears the snapshot) comes last";
    // The snapshot is empty now although nothing here emptied it, which shows that launch did go
    // on to connect.
    EXPECT_TRUE(store->snapshot.peek().agents.isEmpty());
    EXPECT_EQ(BoardLayouts::current(defaults), BoardLayout::free);
    EXPECT_EQ(Look::shared().choice(), Look::Choice::dark);
    // The look was dark just before, so a word that is not recognised is not simply ignored: it
    // sets the look back to the system's.
    applyAppearance(QStringLiteral("Dark"));
    EXPECT_EQ(Look::shared().choice(), Look::Choice::system) << "only the exact word fixes the look";
}

// The title bar is one line: a tab in a name reads as a space there, and an "&" as itself.
TEST_F(ShellStoreTest, AWindowTitleShowsANameWithATabOnOneLine)
{
    Project named = project(QStringLiteral("p1"));
    named.name = QStringLiteral("Tienda\tvieja");
    Agent tabbed = agent("a", Status::working);
    tabbed.name = QStringLiteral("R&D\tnocturno");
    connectedWith({tabbed}, {named});
    store->setFocusedAgentID(QStringLiteral("a"));
    // The marks are written out here instead of calling Names::inLine, which pins the exact
    // characters: each name is wrapped in its own pair of left-to-right marks, with the separator
    // outside them, and the "&" is not doubled.
    EXPECT_EQ(windowTitle(*store), QStringLiteral("\u200ER&D nocturno\u200E · \u200ETienda vieja\u200E"));
}

TEST_F(ShellStoreTest, WindowTitleTakesTheFirstRuleThatApplies)
{
    // The title falls down a ladder: a page other than the board gives its own name, then come a
    // known focused agent, the folder filter, the project filter and last the board's name. The
    // steps below climb it from the bottom.
    Project named = project(QStringLiteral("p1"));
    named.name = QStringLiteral("Tienda");
    connectedWith({agent("a", Status::working), agent("lost", Status::working, QStringLiteral("gone"))},
                  {named, project(QStringLiteral("p2"))});
    EXPECT_EQ(windowTitle(*store), QStringLiteral("Todos los agentes"));
    // Both working agents count, including the one whose project is not in the snapshot.
    EXPECT_EQ(windowSubtitle(*store), QStringLiteral("2 trabajando"));

    store->setProjectFilter(QStringLiteral("p1"));
    EXPECT_EQ(windowTitle(*store), Names::inLine("Tienda"));
    // The path ends in a slash, yet the title is its last named part, "api".
    store->setFolderFilter(QStringLiteral("/work/p1/api/"));
    EXPECT_EQ(windowTitle(*store), Names::inLine("api")) << "the folder wins over its project";
    store->setFocusedAgentID(QStringLiteral("a"));
    EXPECT_EQ(windowTitle(*store), Names::inLine("a") + " · " + Names::inLine("Tienda"));
    store->setFocusedAgentID(QStringLiteral("lost"));
    EXPECT_EQ(windowTitle(*store), Names::inLine("lost")) << "no project: the name alone";
    store->setFocusedAgentID(QStringLiteral("nobody"));
    EXPECT_EQ(windowTitle(*store), Names::inLine("api")) << "an unknown agent falls through";
    store->setPage(Page::inbox);
    EXPECT_EQ(windowTitle(*store), QStringLiteral("Te esperan"));

    // Focus and folder outrank the project filter, so both are cleared before the unknown project
    // is tried.
    store->setPage(Page::board);
    store->setFocusedAgentID(std::nullopt);
    store->setFolderFilter(std::nullopt);
    store->setProjectFilter(QStringLiteral("unknown"));
    EXPECT_EQ(windowTitle(*store), QStringLiteral("Todos los agentes"));

    // The snapshot still holds two working agents, but a count that may be out of date is not
    // shown while reconnecting.
    store->setPhase(Phase::reconnecting());
    EXPECT_EQ(windowSubtitle(*store), QString());
}

TEST_F(ShellStoreTest, BoardLayersAndPaletteFollowTheConnection)
{
    // Whole structs are compared, so each expectation also says that the layers it does not name
    // are off.
    EXPECT_EQ(boardLayers(*store), (BoardLayers{.emptyBoard = true}));
    EXPECT_FALSE(opensPalette(*store)) << "connecting";

    connectedWith({agent("a", Status::working)});
    EXPECT_EQ(boardLayers(*store), (BoardLayers{.pills = true}));
    EXPECT_TRUE(opensPalette(*store));

    // The snapshot's only project is p1, so this filter matches no agent. The pills stay, because
    // agents exist even though none is in view.
    store->setProjectFilter(QStringLiteral("p2"));
    EXPECT_EQ(boardLayers(*store), (BoardLayers{.emptyBoard = true, .pills = true})) << "a filter hiding every agent";

    // The p2 filter has not been lifted, yet emptyBoard is off here: without a connection, it is
    // the agents in the snapshot that count, not those the filter lets through.
    store->setPhase(Phase::reconnecting());
    EXPECT_EQ(boardLayers(*store), (BoardLayers{.connectionLost = true})) << "the cards stay under the banner";
    EXPECT_FALSE(opensPalette(*store));

    connectedWith({}, {});
    // The phase comes after the snapshot, since applying one would mark the store as connected
    // again.
    store->setPhase(Phase::reconnecting());
    EXPECT_EQ(boardLayers(*store), (BoardLayers{.emptyBoard = true})) << "no agent: the empty board, no banner";
    // The palette needs a connection and at least one project; this is the case with the first but
    // not the second.
    store->setPhase(Phase::ready());
    EXPECT_FALSE(opensPalette(*store)) << "no project";
}

TEST_F(ShellStoreTest, ToolbarItemsFollowPhaseProjectsPageAndSidebar)
{
    EXPECT_EQ(toolbarItems(*store), ToolbarItems{}) << "connecting: keep-awake and appearance only";

    connectedWith({}, {});
    EXPECT_FALSE(toolbarItems(*store).boardTools) << "no project";

    connectedWith({agent("a", Status::working)});
    // The comparison also shows that search and newAgent are off while the sidebar is visible;
    // they join the bar once it is collapsed, as tested next.
    EXPECT_EQ(toolbarItems(*store), (ToolbarItems{.boardTools = true, .overview = true, .cardSizes = true}))
        << "one visible agent: nothing to arrange";

    store->setSidebar(SidebarVisibility::detailOnly);
    const ToolbarItems collapsed = toolbarItems(*store);
    EXPECT_TRUE(collapsed.search);
    EXPECT_TRUE(collapsed.newAgent);

    // The sidebar is still collapsed, so it is the page alone that takes search away.
    store->setPage(Page::inbox);
    EXPECT_FALSE(toolbarItems(*store).boardTools);
    EXPECT_FALSE(toolbarItems(*store).search);

    store->setPage(Page::board);
    connectedWith({agent("a", Status::working), agent("b", Status::ready)});
    EXPECT_TRUE(toolbarItems(*store).arrange);
    // boardTools depends on the connection, the projects and the page, so it stays when a filter
    // hides every agent; the three items that work on visible cards go.
    store->setProjectFilter(QStringLiteral("p2"));
    const ToolbarItems hidden = toolbarItems(*store);
    EXPECT_TRUE(hidden.boardTools);
    EXPECT_FALSE(hidden.overview || hidden.arrange || hidden.cardSizes);

    // The limit itself is not compact: 679 is below it, 680 is already a full bar.
    EXPECT_TRUE(isCompactBar(679));
    EXPECT_FALSE(isCompactBar(680));
}

TEST_F(ShellStoreTest, DroppedFoldersBecomeProjectsOnlyOnThisComputer)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("one"));
    QDir(dir.path()).mkdir(QStringLiteral("two"));
    QFile file(dir.filePath(QStringLiteral("notes.txt")));
    // Opening the file for writing creates it, so notes.txt is turned down for not being a folder
    // rather than for not existing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto url = [&](const char *name) { return QUrl::fromLocalFile(dir.filePath(QString::fromUtf8(name))); };

    EXPECT_EQ(droppedFolders({url("notes.txt")}, true), QStringList());
    // The file in the middle is dropped without spoiling the rest, and the folders keep the order
    // in which they were given.
    EXPECT_EQ(droppedFolders({url("one"), url("notes.txt"), url("two")}, true),
              (QStringList{dir.filePath(QStringLiteral("one")), dir.filePath(QStringLiteral("two"))}));
    EXPECT_EQ(droppedFolders({url("one")}, false), QStringList()) << "a remote runner cannot see our folders";
}

TEST_F(ShellStoreTest, AgentMenuActsOnlyWhenItsConditionHolds)
{
    CardBoard board;
    store->setCanvas(&board, &board);
    connectedWith(
        {kindOf("claude", Agent::Kind::claude, Status::working),
         kindOf("claudeReady", Agent::Kind::claude, Status::ready),
         kindOf("shell", Agent::Kind::shell, Status::working), kindOf("cli", Agent::Kind::cli, Status::working),
         kindOf("stopped", Agent::Kind::claude, Status::stopped), kindOf("failed", Agent::Kind::codex, Status::error),
         kindOf("uncarded", Agent::Kind::claude, Status::working)});
    // "uncarded" is left out on purpose: it is in the snapshot but has no card, which is enough to
    // turn down conversations.
    for (const char *id : {"claude", "claudeReady", "shell", "cli", "stopped", "failed"})
        board.addCard(QString::fromUtf8(id));

    using C = AgentCommand;
    struct Case {
        std::optional<QString> selected;
        C command;
        bool acts;
    };
    // Several refusals differ from an accepted row in one fact. Interrupt works for the working
    // claude agent, but not for the ready one (status) nor the working shell (kind). Restart takes
    // the failed agent but not the working one, and newConversation takes claudeReady but not the
    // stopped agent. Search and next need no selection.
    const Case cases[] = {
        {std::nullopt, C::search, true},
        {std::nullopt, C::next, true},
        {std::nullopt, C::interrupt, false},
        {std::nullopt, C::restart, false},
        {std::nullopt, C::scheduleOrder, false},
        {QStringLiteral("claude"), C::interrupt, true},
        {QStringLiteral("shell"), C::interrupt, false},
        {QStringLiteral("claudeReady"), C::interrupt, false},
        {QStringLiteral("stopped"), C::stop, false},
        {QStringLiteral("claude"), C::restart, false},
        {QStringLiteral("failed"), C::restart, true},
        {QStringLiteral("stopped"), C::newConversation, false},
        {QStringLiteral("cli"), C::newConversation, false},
        {QStringLiteral("claudeReady"), C::newConversation, true},
        {QStringLiteral("uncarded"), C::conversations, false},
        {QStringLiteral("failed"), C::openFile, true},
        {QStringLiteral("shell"), C::shellHere, true},
        {QStringLiteral("cli"), C::scheduleOrder, false},
    };
    for (const Case &c : cases) {
        // canRun takes no agent; it looks at the store's selection, so that has to be set first.
        store->setSelectedAgentID(c.selected);
        EXPECT_EQ(canRun(*store, c.command), c.acts)
            << c.selected.value_or(QStringLiteral("none")).toStdString() << " command " << int(c.command);
    }

    // A command that cannot act beeps and changes nothing.
    store->setSelectedAgentID(std::nullopt);
    // Starting from the inbox makes a wrong move visible, because the card commands switch to the
    // board.
    store->setPage(Page::inbox);
    run(*store, C::conversations);
    EXPECT_EQ(desktop->beeps, 1);
    EXPECT_EQ(store->page.peek(), Page::inbox);

    // The shell drawer opens where the user is; the card commands first show the board.
    store->setSelectedAgentID(QStringLiteral("shell"));
    run(*store, C::shellHere);
    EXPECT_EQ(store->page.peek(), Page::inbox);
    store->setSelectedAgentID(QStringLiteral("claude"));
    run(*store, C::openFile);
    EXPECT_EQ(store->page.peek(), Page::board);
    // Just these two calls reached the board, so the conversations command refused earlier never
    // got that far.
    EXPECT_EQ(board.calls, (QStringList{QStringLiteral("shell"), QStringLiteral("openFile")}));

    // The selection is still "claude", and the draft takes its agent from there.
    run(*store, C::scheduleOrder);
    ASSERT_TRUE(store->routineDraft.peek());
    EXPECT_EQ(store->routineDraft.peek()->agentID, QStringLiteral("claude"));
}

TEST_F(ShellStoreTest, ScheduleTaskNeedsAProject)
{
    connectedWith({}, {});
    run(*store, AgentCommand::scheduleTask);
    EXPECT_EQ(desktop->beeps, 1);
    EXPECT_FALSE(store->routineDraft.peek());

    connectedWith({}, {project(QStringLiteral("p1"))});
    run(*store, AgentCommand::scheduleTask);
    ASSERT_TRUE(store->routineDraft.peek()) << "no agent needs to be selected";
    // Unlike scheduleOrder, this command leaves the draft without an agent.
    EXPECT_FALSE(store->routineDraft.peek()->agentID);
}

TEST_F(ShellStoreTest, TrayGroupsAreDisjointAndRankedByNeed)
{
    Agent asking = agent("asking", Status::needsYou);
    Question question;
    question.id = QStringLiteral("q1");
    question.toolName = QStringLiteral("Bash");
    Question::Input input;
    input.command = QStringLiteral("npm test");
    question.toolInput = input;
    asking.permissions = QList<Question>{question};
    Agent failed = agent("failed", Status::error);
    // The failed agent carries the same pending question as "asking", so the checks below can tell
    // whether status or question decides its rank and its label.
    failed.permissions = QList<Question>{question};
    failed.lastMessage = QStringLiteral("Se agotó la cuota");
    Agent done = agent("done", Status::ready);
    // Ten characters longer than the limit of 60 used below, so the text has to be cut.
    done.lastMessage = QString(70, u'x');

    connectedWith({failed, agent("quiet", Status::needsYou), done, agent("busy", Status::working), asking,
                   agent("off", Status::stopped)});
    store->markUnseen(QStringLiteral("done"));
    // The snapshot lists "quiet" before "asking" and the sidebar the other way round. The expected
    // result has "asking" first, so the sidebar's order settles ties within one rank but cannot
    // lift "failed" above the agents that need the user.
    store->setSidebarOrder({QStringLiteral("failed"), QStringLiteral("asking"), QStringLiteral("quiet")});

    const MenuBarGroups groups = menuBarGroups(*store);
    const auto ids = [](const QList<Agent> &agents) {
        QStringList out;
        for (const Agent &a : agents)
            out << a.id;
        return out;
    };
    EXPECT_EQ(ids(groups.waiting),
              (QStringList{QStringLiteral("asking"), QStringLiteral("quiet"), QStringLiteral("failed")}))
        << "needs_you before error, whatever the sidebar says";
    // "done" is ready and marked unseen, so it is listed here and not again under otherLive. The
    // stopped agent "off" appears in no group.
    EXPECT_EQ(ids(groups.fresh), QStringList{QStringLiteral("done")});
    EXPECT_EQ(ids(groups.otherLive), QStringList{QStringLiteral("busy")});

    EXPECT_EQ(menuItemLabel(asking, waitingDetail(asking)), Names::inLine("asking") + " · Bash: npm test");
    EXPECT_EQ(menuItemLabel(failed, waitingDetail(failed)), Names::inLine("failed") + " · Se agotó la cuota")
        << "a failure shows its cause, not its question";
    Agent limited = agent("limited", Status::error);
    // The detail holds a cause that is recognised, so it is put into plain words and wins over the
    // agent's last message.
    limited.detail = QStringLiteral("API Error: 429 rate_limit_error");
    limited.lastMessage = QStringLiteral("Voy a probar otra vez");
    EXPECT_EQ(menuItemLabel(limited, waitingDetail(limited)),
              Names::inLine("limited") + " · La cuenta llegó a su límite de uso.")
        << "a known cause in the runner's detail, in the card's words";
    // This agent has neither a question nor a message, so the label is the name alone, without a
    // dangling separator.
    EXPECT_EQ(menuItemLabel(groups.waiting[1], waitingDetail(groups.waiting[1])), Names::inLine("quiet"));
    const QString said = menuItemLabel(done, done.said(60));
    EXPECT_TRUE(said.startsWith(Names::inLine("done") + " · x")) << said.toStdString();
    EXPECT_TRUE(said.endsWith(u'…')) << said.toStdString();
    // Taking away the name, the separator and the ellipsis leaves the number of x's kept: at most
    // 60 of the 70. Building the prefix with Names::inLine keeps its invisible marks out of that
    // count.
    EXPECT_LE(said.size() - (Names::inLine("done") + " · …").size(), 60) << "at most 60 characters before the ellipsis";
}

// The menu of the toolbar's "Organizar" button; null when the bar has none.
QMenu *layoutMenu(const MainToolbar &bar)
{
    // The button's text also names the current layout, as in "Organizar: Libre", so only part of
    // it is matched.
    for (QToolButton *button : bar.findChildren<QToolButton *>())
        if (button->text().contains(QStringLiteral("Organizar")))
            return button->menu();
    return nullptr;
}

// The toolbar's layout menu shows each layout with its symbol and marks the stored one with a
// check mark at the row's right end, where the other rows show nothing.
TEST_F(ShellStoreTest, TheToolbarsLayoutMenuChecksTheStoredLayout)
{
    connectedWith({agent(QStringLiteral("a1"), Status::working), agent(QStringLiteral("a2"), Status::ready)});
    BoardLayouts::store(defaults, BoardLayout::columns);
    MainToolbar bar(*store);
    QMenu *menu = layoutMenu(bar);
    ASSERT_TRUE(menu);
    // The menu is never popped up, so it has to be given its size before it is grabbed and before
    // row positions are read.
    menu->adjustSize();
    const QImage picture = menu->grab().toImage();
    for (int index = 0; index < int(BoardLayouts::all.size()); ++index) {
        // The menu's first rows must stand in the order of BoardLayouts::all, as one index serves
        // for both.
        QAction *row = menu->actions()[index];
        SCOPED_TRACE(row->text().toStdString());
        EXPECT_FALSE(row->icon().isNull());
        const QRect area = menu->actionGeometry(row);
        // A strip 24 pixels wide near the right edge: in a row 200 wide starting at 0, it covers x
        // 172 to 195. Two pixels are trimmed above and below to keep neighbouring rows out.
        const QRect end = area.adjusted(area.width() - 28, 2, -4, -2);
        // The background is sampled from the strip's own corner, so the test does not depend on a
        // light or dark look. Positions are scaled because the image is in device pixels while the
        // menu's geometry is in logical ones.
        const QColor ground = picture.pixelColor(end.topLeft() * picture.devicePixelRatio());
        int ink = 0;
        for (int y = end.top(); y <= end.bottom(); ++y)
            for (int x = end.left(); x <= end.right(); ++x) {
                const QColor pixel = picture.pixelColor(x * picture.devicePixelRatio(), y * picture.devicePixelRatio());
                // The comparison adds 1 for each pixel whose lightness differs from the background
                // by more than 60 out of 255, which leaves out faint shading.
                ink += std::abs(pixel.lightness() - ground.lightness()) > 60;
            }
        if (BoardLayouts::all[size_t(index)] == BoardLayout::columns)
            EXPECT_GT(ink, 8);
        else
            EXPECT_EQ(ink, 0);
    }
}

// Each row of the layout menu, "Ordenar ahora" and each card size says what it does on a line
// under its title; the line of "Ordenar ahora" follows the stored layout.
TEST_F(ShellStoreTest, TheToolbarsLayoutMenuDescribesEachRowUnderItsTitle)
{
    connectedWith({agent(QStringLiteral("a1"), Status::working), agent(QStringLiteral("a2"), Status::ready)});
    MainToolbar bar(*store);
    QMenu *menu = layoutMenu(bar);
    ASSERT_TRUE(menu);
    // The menu is drawn onto a device that records its texts, joined by a bar in painting order.
    // Finding "title|description" therefore proves that the description is painted right after its
    // own title, not just somewhere in the menu.
    const auto painted = [&] {
        menu->adjustSize();
        PaintedTexts texts(menu->size());
        menu->render(&texts);
        return texts.texts().join(u'|');
    };
    const QString shown = painted();
    const QStringList rows{
        QStringLiteral("Libre|Cada tarjeta se queda donde la dejes"),
        QStringLiteral("Zonas|Un área por proyecto, con hasta dos tarjetas por fila"),
        QStringLiteral("Columnas|Una columna por proyecto, una tarjeta bajo otra"),
        QStringLiteral("Por estado|Columnas: te esperan, trabajando, listos y detenidos"),
        QStringLiteral("Pestañas por proyecto|Un proyecto a la vez, con pestañas arriba"),
        QStringLiteral("Ordenar ahora|Las tarjetas en cuadrícula, sin huecos"),
        QStringLiteral("Compacta|Para muchas a la vista: la conversación y su caja de texto"),
        QStringLiteral("Normal|La de siempre: lee y escribe cómodo"),
        QStringLiteral("Amplia|Con espacio para un archivo al lado"),
    };
    for (const QString &row : rows)
        EXPECT_TRUE(shown.contains(row)) << row.toStdString() << " in " << shown.toStdString();
    const QRect described = menu->actionGeometry(menu->actions().first());
    EXPECT_GE(described.height(), 2 * menu->fontMetrics().height()) << "two lines high";
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    menu->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/layout-menu.png"));

    // The same toolbar and menu are kept, so the new line shows that the open bar follows the
    // stored layout without being rebuilt by hand.
    BoardLayouts::store(defaults, BoardLayout::zones);
    EXPECT_TRUE(painted().contains(QStringLiteral("Ordenar ahora|Volver a acomodar y ver todo")));
}

// A double-click on a bare spot of the toolbar does what the desktop's title-bar setting says;
// on one of its buttons it is the button's.
TEST_F(ShellStoreTest, TheToolbarIsTheWindowsTitleBand)
{
    connectedWith({agent(QStringLiteral("a1"), Status::working)});
    MainToolbar bar(*store);
    EXPECT_TRUE(TitleBarZoom::inBar(&bar));
    // The search also goes down into nested widgets, so buttons inside a container on the bar are
    // covered too.
    for (QToolButton *button : bar.findChildren<QToolButton *>())
        EXPECT_FALSE(TitleBarZoom::inBar(button)) << button->text().toStdString();
}

// The layout button's arrow stands on its text line, after the text, not in its bottom corner.
TEST_F(ShellStoreTest, TheLayoutButtonsArrowIsCentredOnItsTextLine)
{
    connectedWith({agent(QStringLiteral("a1"), Status::working)});
    MainToolbar bar(*store);
    QToolButton *layout = nullptr;
    for (QToolButton *button : bar.findChildren<QToolButton *>())
        if (button->text() == QStringLiteral("Organizar: Libre"))
            layout = button;
    ASSERT_TRUE(layout);
    // The bar is never shown, so no layout has sized the button. Its natural width matters here,
    // because the arrow is looked for in the last 16 columns.
    layout->resize(layout->sizeHint());
    const QImage picture = layout->grab().toImage();
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    picture.save(QStringLiteral(CORVANE_SCREENS_DIR "/layout-button.png"));
    const qreal ratio = picture.devicePixelRatio();
    const QColor ground = picture.pixelColor(1, 1);
    // Takes logical coordinates and scales them to the image's device pixels.
    const auto inked = [&](int x, int y) {
        return std::abs(picture.pixelColor(int(x * ratio), int(y * ratio)).lightness() - ground.lightness()) > 60;
    };
    // The arrow: the ink of the last 16 columns.
    int top = layout->height(), bottom = -1, left = layout->width();
    for (int y = 0; y < layout->height(); ++y)
        for (int x = layout->width() - 16; x < layout->width(); ++x)
            if (inked(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
    ASSERT_GE(bottom, 0) << "an arrow is drawn";
    std::vector<int> rows(size_t(layout->height()));
    std::iota(rows.begin(), rows.end(), 0);
    // In a button 30 rows high the middle is 14.5. An arrow on rows 13 to 16 has the same middle
    // and passes, while one on rows 24 to 27 has 25.5, far beyond the tolerance of 1.5.
    EXPECT_NEAR((top + bottom) / 2.0, (layout->height() - 1) / 2.0, 1.5) << "rows " << top << "-" << bottom;
    // It follows the text closely, without touching it.
    int textEnd = left - 1;
    // Walks left from the arrow until a column has ink in any row, which is the end of the text.
    // With the arrow starting at 90 and the text ending at 84 the distance is 6, within the 4 to
    // 14 allowed below.
    while (textEnd > 0 && std::none_of(rows.begin(), rows.end(), [&](int y) { return inked(textEnd, y); }))
        --textEnd;
    EXPECT_GE(left - textEnd, 4) << "the text runs into the arrow";
    EXPECT_LE(left - textEnd, 14) << "the arrow stands apart from the text";
}

TEST_F(ShellStoreTest, TheToolbarCarriesKeepAwakesChipThroughItsRebuilds)
{
    test::NoHold hold;
    {
        // This bar lives in its own block, so it is gone before the store is given a keep-awake.
        MainToolbar bar(*store);
        EXPECT_EQ(bar.findChild<AwakeBarButton *>(), nullptr) << "without keep-awake, no chip";
    }
    Awake keepAwake(defaults, hold, [this] { return Awake::runnerOf(*store); });
    store->setAwake(&keepAwake);
    {
        MainToolbar bar(*store);
        auto *chip = bar.findChild<AwakeBarButton *>();
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // It comes before "Apariencia".
        QStringList order;
        for (QAction *action : bar.actions())
            if (QWidget *item = bar.widgetForAction(action); item == chip)
                order << QStringLiteral("awake");
            else if (auto *button = qobject_cast<QToolButton *>(item); button && button->text() == "Apariencia")
                order << QStringLiteral("appearance");
        EXPECT_EQ(order, (QStringList{QStringLiteral("awake"), QStringLiteral("appearance")}));
        // Going compact and getting a first snapshot both change what the bar shows. Events are
        // then processed so that updates put off until later have happened before the chip is
        // compared.
        bar.setCompact(true);
        connectedWith({agent(QStringLiteral("a1"), Status::working)});
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.findChild<AwakeBarButton *>(), chip) << "the same chip, so an open popover stays open";
        EXPECT_EQ(chip->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    // keepAwake dies with this test, so the store is pointed back at the fixture's own object
    // first. The bar, which uses it too, is already gone by the end of its block.
    store->setAwake(&awake);
}

// The toolbar shows the phase, the projects, the page, the sidebar and whether agents are in
// view, and the keep-awake chip how many work: a snapshot that renames an agent changes none of
// them, and no item of the bar is set again (an icon set again lays the bar out and repaints it).
TEST_F(ShellStoreTest, ARenameLeavesTheToolbarAndItsChipAlone)
{
    test::NoHold hold;
    Awake keepAwake(defaults, hold, [this] { return Awake::runnerOf(*store); });
    store->setAwake(&keepAwake);
    QList<Agent> agents{agent(QStringLiteral("a1"), Status::working), agent(QStringLiteral("a2"), Status::ready)};
    connectedWith(agents);
    {
        MainToolbar bar(*store);
        bar.resize(900, 40);
        bar.show();
        // The layout work of the first showing is finished here, before counting starts, so that
        // it is not taken for a reaction to the rename.
        QCoreApplication::processEvents();
        ASSERT_TRUE(bar.findChild<AwakeBarButton *>());
        struct Layouts : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // Counts the event and lets it through by returning false, so the bar still
                // behaves as usual.
                count += event->type() == QEvent::LayoutRequest;
                return false;
            }
        } layouts;
        bar.installEventFilter(&layouts);
        for (int turn = 0; turn < 3; ++turn) {
            // A different name each turn makes every snapshot a real change, while the statuses,
            // and with them the number of working agents, stay the same.
            agents[1].name = QStringLiteral("otro nombre %1").arg(turn);
            connectedWith(agents);
            // Gives updates that run later time to arrive; counting at once could miss them.
            runPast(std::chrono::milliseconds(30));
        }
        EXPECT_EQ(layouts.count, 0) << "the bar was laid out again";
        // The counterpart to the check above: a change that does lay the bar out must be counted,
        // which proves that the zero did not come from a filter that sees nothing.
        bar.setCompact(true);
        runPast(std::chrono::milliseconds(30));
        EXPECT_GT(layouts.count, 0) << "a compact bar lays itself out anew";
    }
    store->setAwake(&awake);
}

} // namespace
} // namespace corvane::test
