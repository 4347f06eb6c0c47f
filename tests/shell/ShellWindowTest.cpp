// The real application window, against the stand-in runner started as this
// computer's runner and against a scripted runner reached as a remote one.
// Screenshots land in the build's screens/shell folder for a person to look at.

#include "../store/StoreFixture.h"
#include "CardBoard.h"
#include "support/Unmarked.h"

#include "board/BoardCanvas.h"
#include "board/ShortcutsSheet.h"
#include "card/CardHalo.h"
#include "card/CardWidget.h"
#include "card/CorvaneTerminal.h"
#include "card/QuickChip.h"
#include "link/Engine.h"
#include "mascot/ZozevEditor.h"
#include "overview/AppearancePopover.h"
#include "overview/CommandPalette.h"
#include "overview/OverviewHeader.h"
#include "overview/OverviewView.h"
#include "overview/PeekPanel.h"
#include "platform/Defaults.h"
#include "platform/Translations.h"
#include "sessions/RoutineSheet.h"
#include "sessions/SessionsPage.h"
#include "shell/AboutPanel.h"
#include "shell/ActivityView.h"
#include "shell/AppDelegate.h"
#include "shell/BoardPills.h"
#include "shell/CorvaneApp.h"
#include "shell/EmptyState.h"
#include "shell/InboxCard.h"
#include "shell/InboxPage.h"
#include "shell/MainToolbar.h"
#include "shell/MenuBarContent.h"
#include "shell/QtDesktop.h"
#include "shell/RootView.h"
#include "sidebar/Sidebar.h"
#include "sidebar/TreeView.h"
#include "store/MakerSite.h"
#include "support/FakeRunner.h"
#include "support/ScopedEnv.h"
#include "support/TextCheck.h"
#include "support/WheelTurns.h"
#include "ui/ConfirmSheet.h"
#include "ui/GlassSurface.h"
#include "ui/Keys.h"
#include "ui/Look.h"
#include "ui/PillButton.h"
#include "ui/Theme.h"
#include "updates/AppUpdates.h"
#include "updates/SidebarNotices.h"
#include "updates/UpdateSetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <csignal>
#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// Writes a picture of `window` as a PNG named `name` (given without its ending) in the screens
// folder; the same name used twice keeps the later picture. Both checks are EXPECTs, so a picture
// that can't be written marks the test as failed while the caller goes on with its own checks.
void saveScreen(QWidget *window, const QString &name)
{
    // Views slide and fade, and layouts settle over a few turns, after a page or toolbar change.
    EXPECT_TRUE(waitUntilStill());
    // QPixmap::save creates no folders, so on a fresh build the picture would fail without this.
    // mkpath makes the missing parents too, and a folder that is already there is no error.
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    EXPECT_TRUE(window->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name + QStringLiteral(".png")));
}

// Finds a menu command by the text of its top menu and its own text. Both must match exactly, with
// the "…" some titles carry, and the first match wins. The search goes one level down: for a
// submenu such as "Organizar" it returns the action that opens it, not what is inside. The result
// is null when nothing matches, so a test can poll it until a command takes on the title it
// expects.
QAction *menuAction(QMenuBar *bar, const QString &menu, const QString &item)
{
    for (QAction *top : bar->actions())
        if (top->text() == menu && top->menu())
            for (QAction *action : top->menu()->actions())
                if (action->text() == item)
                    return action;
    return nullptr;
}

// Builds the state a runner sends: one project p1 and one agent a1. With `asking` the agent is
// "needs_you" and holds the permission request q1; without it the same agent is "working" and its
// permissions are an empty list. Pushing the true form and then the false one is how the tests act
// out a runner whose request has been settled. The tests spell these ids in request paths and
// answers, so changing one here breaks them.
QJsonObject waitingState(bool asking)
{
    QJsonArray permissions;
    if (asking)
        permissions.append(
            QJsonObject{{"id", "q1"}, {"tool_name", "Bash"}, {"tool_input", QJsonObject{{"command", "npm test"}}}});
    QJsonObject agent{{"id", "a1"},
                      {"name", "Revisora"},
                      {"kind", "claude"},
                      {"project_id", "p1"},
                      {"cwd", "/w"},
                      {"status", asking ? "needs_you" : "working"},
                      {"permissions", permissions},
                      {"x", 0},
                      {"y", 0},
                      {"w", 100},
                      {"h", 100}};
    return QJsonObject{
        {"projects", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "Tienda"}, {"path", "/w"}, {"is_git", false}}}},
        {"accounts", QJsonArray{}},
        {"agents", QJsonArray{agent}}};
}

// Every paint event the application delivers, by widget, and where in its window it painted.
class PaintWatch : public QObject {
public:
    // The count per widget starts at zero by itself: `++` on a missing hash key inserts 0 first.
    // The keys are only compared or asked for their class while the widgets live.
    QHash<const QObject *, int> painted;
    // The area per widget is the union of its paint rectangles, in the coordinates of its window,
    // so that areas of different widgets can be compared in a failure message.
    QHash<const QObject *, QRect> where;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A widget at 30,40 in its window that repaints its own rectangle 0,0 10×10 is noted as
        // 30,40 10×10. The first `|=` works on a null rectangle, which takes over the other one
        // whole. An object that gets a paint event without being a widget is counted but has no
        // area.
        if (event->type() == QEvent::Paint) {
            ++painted[watched];
            if (const auto *widget = qobject_cast<const QWidget *>(watched))
                where[watched] |= static_cast<QPaintEvent *>(event)->rect().translated(
                    widget->mapTo(widget->window(), QPoint()));
        }
        // False lets the event go on to its widget. Returning true would swallow the paint, and
        // the window under test would stop drawing itself.
        return false;
    }
};

// Adds the real application to the store's fixture. The two ways out of the program are replaced
// by members: questions about quitting land in `asked` and are answered with `quitAnswer`, and a
// quit raises `quits` instead of ending the test program.
class ShellWindowTest : public StoreTest {
protected:
    // Makes the application on the fixture's store and starts it. A test that needs one view
    // replaced passes its own `views`, changed from ShellViews::built(). The caller owns the
    // application, so what the views point to has to be declared before it in the test to outlive
    // it.
    std::unique_ptr<CorvaneApp> startApp(ShellViews views = ShellViews::built())
    {
        auto app = std::make_unique<CorvaneApp>(*store, std::move(views), noUpdates(), noKeepAwake());
        // The hooks are set before start(), so that nothing the start brings about can meet the
        // real question or the real quit. With `quitAnswer` false, its first value, the answer is
        // to stay.
        app->delegate().setAsk([this](const QuitQuestion &question) {
            asked.append(question.message);
            return quitAnswer;
        });
        app->delegate().setQuit([this] { ++quits; });
        app->start();
        return app;
    }

    // The app on `runner` as a remote board, once it shows the agent that waits for an answer.
    std::unique_ptr<CorvaneApp> startWaiting(FakeRunner &runner, ShellViews views = ShellViews::built())
    {
        // The server is chosen before the application starts, so that its first connection goes to
        // `runner` and not to this computer's own runner.
        store->setServerID(addServer(runner.base().toString(), runner.token()));
        auto app = startApp(std::move(views));
        // The snapshot is pushed once the event channel has its client, so that there is somebody
        // to receive it. The checks are EXPECTs because gtest's ASSERT macros return without a
        // value, which doesn't compile in a function that returns the application.
        EXPECT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
        runner.pushSnapshot(waitingState(true));
        EXPECT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
        return app;
    }

    // The message of each question asked about quitting, in order. An empty list after
    // shouldQuit() answers true means that quitting went ahead without a question.
    QStringList asked;
    bool quitAnswer = false;
    int quits = 0;
};

// Follows one local runner from its start to its end: first connection, welcome sheet, activity
// page, dropped folder, then quitting with this computer's board and with a remote one. The order
// matters, as the later parts use the connection and the project the earlier ones left behind.
TEST_F(ShellWindowTest, StartsTheLocalRunnerShowsTheWindowAndStopsTheRunnerOnQuit)
{
    // Declared before the application, so it is destroyed after it and is in place during the
    // whole life of the runner the application starts.
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));

    const auto app = startApp();
    RootView *window = app->mainWindow();
    ASSERT_TRUE(window);
    // This wait has a limit of its own, 20 seconds, because a real process has to start and be
    // reached. When it runs out, the message of the phase tells why the connection isn't ready.
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s))
        << store->phase.peek().message().toStdString();
    // The title joins the page's name and a summary of the agents, and follows the store on a
    // later turn, hence the wait instead of a plain comparison.
    ASSERT_TRUE(waitUntil([&] { return window->windowTitle() == QStringLiteral("Todos los agentes — Sin agentes"); }))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(window->isVisible());
    saveScreen(window, QStringLiteral("main-local"));

    // A first connection to this computer without projects offers the welcome sheet, once.
    ASSERT_TRUE(waitUntil([&] { return window->sheet() && store->welcome.peek(); }));
    // The sheet stands over the page it covers: no text of the page shows past its edges.
    QDialog *welcome = window->sheet();
    // The rectangles below are read once, so the sheet and the page have to have stopped moving
    // first.
    EXPECT_TRUE(waitUntilStill());
    // The sheet is a window of its own, so its place and that of the labels are both taken in
    // global coordinates; positions within the main window could not be compared with it.
    const QRect sheetFrame(welcome->mapToGlobal(QPoint(0, 0)), welcome->size());
    const auto *page = window->findChild<EmptyState *>();
    ASSERT_TRUE(page);
    for (const QLabel *text : page->findChildren<QLabel *>()) {
        if (!text->isVisible() || text->text().isEmpty())
            continue;
        const QRect shown(text->mapToGlobal(QPoint(0, 0)), text->size());
        // Only labels that overlap the sheet are held to this, and only sideways. With a sheet
        // from 400 to 899, a label from 380 to 600 overlaps it and fails, as 20 pixels stand out
        // at its left; a label wholly beside or below the sheet passes.
        if (shown.intersects(sheetFrame)) {
            EXPECT_TRUE(shown.left() >= sheetFrame.left() && shown.right() <= sheetFrame.right())
                << text->text().toStdString();
        }
    }
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    // The whole screen is grabbed here, not the window: QWidget::grab draws a widget and its
    // children but leaves out a dialog that is a window of its own, so the sheet would be missing
    // over its page.
    welcome->screen()->grabWindow(0).save(QStringLiteral(CORVANE_SCREENS_DIR "/first-run-sheet.png"));
    // Rejecting the sheet withdraws the store's request, and from then on the stored flag
    // "welcomeShown" keeps it from being offered again. The retry test sets that flag beforehand
    // to start without the sheet.
    welcome->reject();
    ASSERT_TRUE(waitUntil([&] { return !store->welcome.peek(); }));
    EXPECT_TRUE(defaults.boolean(QStringLiteral("welcomeShown"), false));

    // The activity page is the runner's own, loaded in the window.
    menuAction(window->menuBar(), QStringLiteral("Ver"), QStringLiteral("Actividad"))->trigger();
    // pageView() is null for a page that has not been made yet, and the page is made after the
    // command, on a later turn.
    ASSERT_TRUE(waitUntil([&] { return window->pageView(Page::activity) != nullptr; }));
    auto *activity = qobject_cast<ActivityView *>(window->pageView(Page::activity));
    ASSERT_TRUE(activity);
    bool loaded = false;
    // loadFinished also comes for a load that failed, with false. Taking over its argument means
    // that a failed load leaves the wait below to run out, and the view's own failure text is then
    // printed.
    QObject::connect(activity->webView(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 20s)) << activity->failure().value_or(QString()).toStdString();
    EXPECT_EQ(activity->shows(), ActivityView::Shows::page);
    saveScreen(window, QStringLiteral("activity"));

    // A folder dropped on the window becomes a project of this computer's runner.
    QTemporaryDir project;
    EXPECT_TRUE(window->dropFolders({QUrl::fromLocalFile(project.path())}));
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 1; }));
    EXPECT_EQ(store->snapshot.peek().projects[0].path, project.path());

    // Single-instance windows: opening "main" again brings back the same one.
    EXPECT_EQ(app->openWindow(QStringLiteral("main")), window);

    // The process id is read now, while there is a process object to ask. It is needed after
    // terminate() to see that the process itself is gone.
    const qint64 pid = store->services().engine->process()->processId();
    // Also guards the kill() at the end: an id of 0 or below would address a group of processes
    // instead of the runner.
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QCoro::waitFor(app->delegate().shouldQuit())) << "nothing works: no question";
    EXPECT_TRUE(asked.isEmpty());

    // With a remote board, quitting reads this computer's runner, which still runs.
    FakeRunner remote;
    const QUuid server = addServer(remote.base().toString(), remote.token());
    // Changing boards leaves this computer's runner alive, which is what makes the next question
    // interesting: the agent shown on the board belongs to the remote one, and the local runner
    // has none at work.
    store->use(server);
    ASSERT_TRUE(waitUntil([&] { return remote.eventClientCount() == 1; }));
    remote.pushSnapshot(waitingState(true));
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
    ASSERT_TRUE(store->services().engine->isRunning());
    EXPECT_TRUE(QCoro::waitFor(app->delegate().shouldQuit()))
        << "the remote agent waits, but none of this computer works";
    EXPECT_TRUE(asked.isEmpty());

    app->delegate().terminate();
    EXPECT_FALSE(store->services().engine->isRunning());
    // Signal 0 sends nothing and only asks whether the process exists, so a result other than 0
    // means it is gone. An ended child that nobody has waited for still counts as existing, so
    // this also shows that it was collected.
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the runner process has ended";
}

// A local runner that keeps ending is no longer started by itself; the board's "Reintentar"
// starts it again.
TEST_F(ShellWindowTest, RetryStartsALocalRunnerThatKeptEnding)
{
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));
    // Keeps the welcome sheet of a first connection away, as it would cover the window this test
    // works in.
    defaults.setBoolean(QStringLiteral("welcomeShown"), true);
    const auto app = startApp();
    RootView *window = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s))
        << store->phase.peek().message().toStdString();
    QTemporaryDir project;
    ASSERT_TRUE(window->dropFolders({QUrl::fromLocalFile(project.path())}));
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 1; }));

    // Ready alone is not enough: just after the kill the phase can still be the old one, before
    // the end is noticed. Asking for a process with another id than the killed one makes the wait
    // hold out for the new runner. The process can be missing between two runs, hence the null
    // check.
    const auto readyAgain = [&](qint64 pid) {
        const QProcess *runner = store->services().engine->process();
        return store->phase.peek() == Phase::ready() && runner && runner->processId() != pid;
    };
    // The first three ends are each followed by a restart, and the next turn kills that new
    // process. After the fourth nothing is waited for in the loop, as the application then gives
    // up and shows the button.
    for (int end = 1; end <= 4; ++end) {
        SCOPED_TRACE(end);
        // SIGKILL can't be caught, so the runner has no chance to end in an orderly way or to tell
        // anybody.
        const qint64 pid = store->services().engine->process()->processId();
        ::kill(pid_t(pid), SIGKILL);
        if (end < 4) {
            ASSERT_TRUE(waitUntil([&] { return readyAgain(pid); }, 20s)) << store->phase.peek().message().toStdString();
        }
    }
    // Looks the button up anew at each call and skips hidden ones, since findChildren also returns
    // children that don't show. Both the wait and the click go through it, so no pointer is kept
    // over a rebuild of the view.
    const auto shownRetry = [&]() -> PillButton * {
        for (PillButton *button : window->findChildren<PillButton *>())
            if (button->text() == QStringLiteral("Reintentar") && button->isVisible())
                return button;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return shownRetry() != nullptr; })) << store->phase.peek().message().toStdString();
    saveScreen(window, QStringLiteral("main-runner-kept-ending"));

    // After giving up there may be no process left. The 0 used then equals no real process id, so
    // readyAgain() takes whichever runner starts next.
    const qint64 last = store->services().engine->process() ? store->services().engine->process()->processId() : 0;
    shownRetry()->click();
    ASSERT_TRUE(waitUntil([&] { return readyAgain(last); }, 20s)) << store->phase.peek().message().toStdString();
    // The project dropped before the four ends is there again, so the restarted runner works with
    // what the first one had stored.
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 1; }));
}

// The activity page lives while it is shown: coming back to it makes a new page, which loads
// afresh. The other pages are kept.
TEST_F(ShellWindowTest, LeavingTheActivityPageAndComingBackMakesANewOne)
{
    FakeRunner runner;
    ShellViews views = ShellViews::built();
    int made = 0;
    // A plain label stands in for the web page, which keeps the test quick and lets it count how
    // often the window asks for the page. `made` is captured by reference and is declared before
    // the application, so it outlives the factory.
    views.activity = [&made](Store &, QWidget *parent) {
        ++made;
        return new QLabel(QStringLiteral("actividad"), parent);
    };
    const auto app = startWaiting(runner, std::move(views));
    RootView *window = app->mainWindow();
    // A page counts as shown when its view exists and is visible, because a kept page still has
    // its view while another one shows.
    const auto shown = [&](Page page) {
        return waitUntil([&] { return window->pageView(page) && window->pageView(page)->isVisible(); });
    };
    store->setPage(Page::activity);
    ASSERT_TRUE(shown(Page::activity));
    // A QPointer turns null when its object is destroyed. That is what is checked after leaving
    // the page; a plain pointer would keep the old address and could not tell.
    QPointer<QWidget> first = window->pageView(Page::activity);
    store->setPage(Page::inbox);
    ASSERT_TRUE(shown(Page::inbox));
    QPointer<QWidget> inbox = window->pageView(Page::inbox);
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); })) << "the activity page left went away";

    store->setPage(Page::activity);
    ASSERT_TRUE(shown(Page::activity));
    // Two visits have made two pages. Had the first been kept, the count would still be 1.
    EXPECT_EQ(made, 2);
    store->setPage(Page::inbox);
    ASSERT_TRUE(shown(Page::inbox));
    EXPECT_EQ(window->pageView(Page::inbox), inbox.data()) << "the inbox keeps its page";
}

// Takes one permission request through the inbox twice, first refused by the runner and then
// accepted. It shows that a refusal leaves the card in place to be answered again, and that the
// card goes when the runner's next state has no request, not on the click itself.
TEST_F(ShellWindowTest, AnswersAnAgentWaitingInTheInbox)
{
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    EXPECT_TRUE(waitUntil([&] { return window->windowTitle() == QStringLiteral("Todos los agentes — 1 te espera"); }))
        << window->windowTitle().toStdString();
    saveScreen(window, QStringLiteral("main-board"));

    menuAction(window->menuBar(), QStringLiteral("Ver"), QStringLiteral("Te esperan"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return window->pageView(Page::inbox) && window->pageView(Page::inbox)->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return window->windowTitle() == QStringLiteral("Te esperan — 1 te espera"); }))
        << window->windowTitle().toStdString();
    auto *inbox = qobject_cast<InboxPage *>(window->pageView(Page::inbox));
    ASSERT_TRUE(inbox);
    // The marked card and its button may be built on different turns, so both are waited for
    // before the button is used below.
    ASSERT_TRUE(waitUntil([&] { return inbox->markedCard() && inbox->markedCard()->allowButton(); }));
    saveScreen(window, QStringLiteral("inbox"));
    // The page is rounded like the board: its corners show the frame around it.
    {
        // The grab is in the screen's own pixels, while the geometry of widgets is in logical
        // ones, so positions are multiplied by the picture's pixel ratio before a pixel is read.
        const QImage detail = window->detail()->grab().toImage();
        // The geometry of the page is relative to its parent; it is moved to the coordinates of
        // the detail column, which is what was grabbed.
        const QRect page = inbox->geometry().translated(inbox->parentWidget()->mapTo(window->detail(), QPoint()));
        const QColor frame = Theme::frame.resolve(window->detail());
        const qreal ratio = detail.devicePixelRatio();
        for (const QPoint corner : {page.topLeft(), page.topRight(), page.bottomLeft(), page.bottomRight()}) {
            // Steps one pixel inside along both axes. For a page at 10,10 of 100×50 the bottom
            // right corner is 109,59, as QRect counts its last pixel, and the pixel looked at is
            // 108,58, or 216,116 at a ratio of 2.
            const QPoint inward(corner.x() == page.left() ? 1 : -1, corner.y() == page.top() ? 1 : -1);
            const QColor seen = detail.pixelColor((corner + inward) * ratio);
            // The three channel differences are added up and may reach 12, which leaves room for
            // smoothed edges. Against a frame of 40,40,40 a pixel of 44,43,45 gives 4 + 3 + 5 = 12
            // and still passes.
            EXPECT_LE(std::abs(seen.red() - frame.red()) + std::abs(seen.green() - frame.green())
                          + std::abs(seen.blue() - frame.blue()),
                      12)
                << corner.x() << "," << corner.y() << " " << seen.name().toStdString();
        }
    }

    // A refused answer shows the runner's message in the window's one alert.
    runner.reply("POST", QStringLiteral("api/agents/a1/permission"),
                 FakeReply::error(409, QStringLiteral("Ya no espera")));
    // The reply is in place before the click, so this first answer meets the refusal.
    inbox->markedCard()->allowButton()->click();
    ASSERT_TRUE(waitUntil([&] { return window->problemAlert() && window->problemAlert()->isVisible(); }));
    EXPECT_EQ(window->problemAlert()->text(), QStringLiteral("Ya no espera"));
    saveScreen(window->problemAlert(), QStringLiteral("problem-alert"));
    // Closing the alert with its button also clears the problem in the store, so the next problem
    // counts as a new one.
    window->problemAlert()->buttons().first()->click();
    ASSERT_TRUE(waitUntil([&] { return !store->problem.peek(); }));

    runner.reply("POST", QStringLiteral("api/agents/a1/permission"), FakeReply::json(QJsonObject{{"ok", true}}));
    // The refused answer is already on the runner's list. Without clearing it, the wait below
    // would be over at once and index 0 would be the old request.
    runner.clearRequests();
    inbox->markedCard()->allowButton()->click();
    ASSERT_TRUE(
        waitUntil([&] { return !runner.requestsTo("POST", QStringLiteral("api/agents/a1/permission")).isEmpty(); }));
    const QJsonObject answer = runner.requestsTo("POST", QStringLiteral("api/agents/a1/permission"))[0].json();
    // The whole body is compared, so a field too many fails as well. The id is that of the
    // permission request, while the agent is named by the path.
    EXPECT_EQ(answer, (QJsonObject{{"id", "q1"}, {"decision", "allow"}}));

    // The runner's next state drops the request, and the inbox empties.
    runner.pushSnapshot(waitingState(false));
    // Both the store's count and the page have to follow: nobody waits any more, and with no card
    // left there is none to mark.
    ASSERT_TRUE(waitUntil([&] { return store->waiting() == 0 && !inbox->markedCard(); }));
    EXPECT_TRUE(waitUntil([&] { return window->windowTitle() == QStringLiteral("Te esperan — 1 trabajando"); }))
        << window->windowTitle().toStdString();

    // A remote board has no runner of this computer to stop: quitting asks nothing.
    EXPECT_TRUE(QCoro::waitFor(app->delegate().shouldQuit()));
    EXPECT_TRUE(asked.isEmpty());
}

// Opens four things through the store or the toolbar, one after the other: the peek, the overview,
// the palette and the appearance popover. The first three are waited for until they are gone
// again, so that none lies over the next.
TEST_F(ShellWindowTest, ThePeekAnswersAWaitingAgentAndThePaletteAndPopoverOpenOnRequest)
{
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();

    // The peek of a waiting agent is its inbox card, which answers it.
    store->setPeekID(QStringLiteral("a1"));
    // The pointer is assigned inside the polled condition, so when the wait succeeds it holds the
    // panel that was seen visible. The same pattern is used for the other views in this file.
    PeekPanel *peek = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (peek = window->findChild<PeekPanel *>()) && peek->isVisible(); }));
    InboxCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = peek->findChild<InboxCard *>()) && card->allowButton(); }));
    saveScreen(window, QStringLiteral("peek-waiting"));
    runner.reply("POST", QStringLiteral("api/agents/a1/permission"), FakeReply::json(QJsonObject{{"ok", true}}));
    card->allowButton()->click();
    ASSERT_TRUE(
        waitUntil([&] { return !runner.requestsTo("POST", QStringLiteral("api/agents/a1/permission")).isEmpty(); }));
    EXPECT_EQ(runner.requestsTo("POST", QStringLiteral("api/agents/a1/permission"))[0].json(),
              (QJsonObject{{"id", "q1"}, {"decision", "allow"}}));
    store->setPeekID(std::nullopt);
    // findChild also finds hidden children, so a null result means that the panel has left the
    // window and was not merely hidden.
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<PeekPanel *>(); }));

    // The overview's tile offers the menu of the agent's board card.
    store->setOverview(true);
    OverviewView *overview = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (overview = window->findChild<OverviewView *>()) && overview->isVisible(); }));
    // There is one tile for the one agent of the board.
    ASSERT_EQ(overview->tiles().size(), 1);
    OverviewTile *tile = overview->tiles().first();
    // The event carries the same point twice, in the tile's coordinates and in those of the
    // screen, where a menu opens. sendEvent delivers it at once, so an event on the stack is
    // enough; postEvent would take ownership and need one from the heap.
    QContextMenuEvent secondary(QContextMenuEvent::Mouse, tile->rect().center(),
                                tile->mapToGlobal(tile->rect().center()));
    QApplication::sendEvent(tile, &secondary);
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = overview->findChild<QMenu *>()) && menu->isVisible(); }));
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();
    store->setOverview(false);
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<OverviewView *>(); }));

    // The search command opens the palette over the window.
    store->setOrderFocus(store->orderFocus.peek() + 1);
    CommandPalette *palette = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (palette = window->findChild<CommandPalette *>()) && palette->isVisible(); }));
    saveScreen(window, QStringLiteral("palette"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the palette's text field, where the keyboard would be, so the test covers the
    // way from the field to closing the palette.
    QApplication::sendEvent(palette->field(), &escape);
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<CommandPalette *>(); }));

    // The toolbar's appearance item opens its popover.
    QToolButton *appearance = nullptr;
    // The toolbar's buttons are told apart by their text. The loop runs to its end, so of several
    // buttons with this text the last one would be used.
    for (QToolButton *button : window->toolbar()->findChildren<QToolButton *>())
        if (button->text() == QStringLiteral("Apariencia"))
            appearance = button;
    ASSERT_TRUE(appearance);
    appearance->click();
    AppearancePopover *popover = nullptr;
    // The popover is searched under the button that opened it, as it is that button's child.
    ASSERT_TRUE(
        waitUntil([&] { return (popover = appearance->findChild<AppearancePopover *>()) && popover->isVisible(); }));
    popover->close();
}

// The overview and the peek are layers of the board: inside the detail column, under its
// rounded frame, with the sidebar still beside them, and gone with the board page.
TEST_F(ShellWindowTest, TheOverviewAndThePeekLieOverTheBoardBesideTheSidebar)
{
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    // The column's place is read once in window coordinates; the window isn't resized in this
    // test, so it holds for both layers.
    const QRect detail(window->detail()->mapTo(window, QPoint()), window->detail()->size());
    // The first widget of the splitter is the sidebar, and the second check below asks what lies
    // at its centre.
    QWidget *sidebar = window->findChild<QSplitter *>()->widget(0);
    const QPoint inSidebar = sidebar->mapTo(window, sidebar->rect().center());
    // A layer passes when it lies wholly inside the detail column and the sidebar can still be
    // reached. childAt returns the topmost visible child at a point, so a layer spread over the
    // whole window would be returned there, and it is not inside the sidebar.
    const auto insideTheDetail = [&](QWidget *layer) {
        const QRect shown(layer->mapTo(window, QPoint()), layer->size());
        EXPECT_TRUE(detail.contains(shown))
            << "at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        QWidget *under = window->childAt(inSidebar);
        EXPECT_TRUE(under && sidebar->isAncestorOf(under)) << "the sidebar shows beside it";
    };

    store->setOverview(true);
    OverviewView *overview = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (overview = window->findChild<OverviewView *>()) && overview->isVisible(); }));
    insideTheDetail(overview);
    saveScreen(window, QStringLiteral("overview-beside-sidebar"));
    // The store's overview flag is not touched here. The view goes with the board page, and
    // because the flag is still set it comes back as soon as the board does, without a second
    // request.
    store->setPage(Page::inbox);
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<OverviewView *>(); })) << "only over the board";
    store->setPage(Page::board);
    ASSERT_TRUE(waitUntil([&] { return (overview = window->findChild<OverviewView *>()) && overview->isVisible(); }));
    store->setOverview(false);
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<OverviewView *>(); }));

    store->setPeekID(QStringLiteral("a1"));
    PeekPanel *peek = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (peek = window->findChild<PeekPanel *>()) && peek->isVisible(); }));
    insideTheDetail(peek);
}

// The inbox shown for the first time in a window smaller than the one it was made for has its
// mark in sight: the page follows the mark once it has the size it shows at.
TEST_F(ShellWindowTest, TheInboxShownFirstInASmallWindowHasItsMarkInSight)
{
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    QJsonArray agents;
    // Seven waiting agents give seven cards, to make the list longer than a window 640 high. They
    // share the request id q1, which is no clash here as nothing is answered.
    for (int i = 0; i < 7; ++i)
        agents.append(QJsonObject{
            {"id", QStringLiteral("w%1").arg(i)},
            {"name", QStringLiteral("Agente %1").arg(i)},
            {"kind", "claude"},
            {"project_id", "p1"},
            {"cwd", "/w"},
            {"status", "needs_you"},
            {"permissions",
             QJsonArray{QJsonObject{
                 {"id", "q1"}, {"tool_name", "Bash"}, {"tool_input", QJsonObject{{"command", "npm test"}}}}}},
            {"x", i * 120},
            {"y", 0},
            {"w", 100},
            {"h", 100}});
    QJsonObject state = waitingState(true);
    state["agents"] = agents;
    runner.pushSnapshot(state);
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().agents.size() == 7; }));
    // The window takes its small size before the inbox is ever shown, so that the page has its
    // first layout in it. Showing the page first would test something else.
    window->resize(1100, 640);
    ASSERT_TRUE(waitUntil([&] { return window->size() == QSize(1100, 640); }));
    // Lets work already queued by the resize run, so that the page change below is the next thing
    // the window handles.
    runQueued();
    store->setPage(Page::inbox);
    InboxPage *inbox = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (inbox = window->findChild<InboxPage *>()) && inbox->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return inbox->markedCard() != nullptr; }));
    EXPECT_TRUE(waitUntilStill());
    const InboxCard *marked = inbox->markedCard();
    // The card's place is taken relative to the viewport, the part of the page that shows.
    // contains() asks for the whole card, so a card cut at the lower edge fails.
    const QRect shown(marked->mapTo(inbox->viewport(), QPoint()), marked->size());
    EXPECT_TRUE(inbox->viewport()->rect().contains(shown))
        << "the marked card lies at " << shown.y() << " of a page " << inbox->viewport()->height() << " tall";
}

// The overview's key hints show in a window 1280 wide, an ordinary size, with five chips of
// counts of two digits or three.
TEST_F(ShellWindowTest, TheOverviewsKeyHintsShowInAWindow1280Wide)
{
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    // Makes a board of `count` agents whose statuses take turns. Of 17 agents, 5 need an answer
    // and 4 are in each of the other three states; 500 give 125 in each. They stand 20 to a row,
    // so number 23 is at x 360, y 120.
    const auto board = [](int count) {
        const char *statuses[] = {"needs_you", "working", "ready", "stopped"};
        QJsonArray agents;
        for (int i = 0; i < count; ++i)
            agents.append(QJsonObject{{"id", QStringLiteral("a%1").arg(i)},
                                      {"name", QStringLiteral("Agente %1").arg(i)},
                                      {"kind", "claude"},
                                      {"project_id", "p1"},
                                      {"cwd", "/w"},
                                      {"status", statuses[i % 4]},
                                      {"x", (i % 20) * 120},
                                      {"y", (i / 20) * 120},
                                      {"w", 100},
                                      {"h", 100}});
        QJsonObject state = waitingState(false);
        // Replaces the one agent of waitingState() and keeps its project and its empty account
        // list.
        state["agents"] = agents;
        return state;
    };
    store->setOverview(true);
    OverviewHeader *header = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (header = window->findChild<OverviewHeader *>()) && header->isVisible(); }));
    for (const int count : {17, 500}) {
        SCOPED_TRACE(count);
        runner.pushSnapshot(board(count));
        ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().agents.size() == count; }));
        window->resize(1280, 720);
        // The new snapshot and the new width arrive separately, and the header lays itself out for
        // both, so the checks wait for the chips and the width together.
        ASSERT_TRUE(waitUntil([&] { return header->chips().size() == 5 && window->width() == 1280; }));
        runQueued();
        // keyHints() gives the rectangle the hints take up, and a null one stands for hints that
        // are not shown.
        EXPECT_FALSE(header->keyHints().isNull()) << "at a header " << header->width() << " wide";
        // Beside being shown, the hints have to keep at least 12 pixels from the search field, so
        // they can't count as shown while lying over it.
        EXPECT_LE(header->searchField().right() + 12, header->keyHints().left());
        saveScreen(window, QStringLiteral("overview-hints-1280-%1").arg(count));
    }
}

// Five saved conversations of two projects, one of them held open by the waiting agent.
QJsonObject fiveConversations(double now)
{
    // Builds one conversation as the runner sends it. An empty `source` or `agent` leaves its key
    // out altogether instead of sending an empty text, so the page meets the missing fields it has
    // to cope with.
    const auto conversation = [](const char *id, const char *title, double at, int prompts, const char *kind,
                                 const char *project, const char *source, const char *agent) {
        QJsonObject wire{{"id", id},           {"title", title}, {"updated_at", at},
                         {"prompts", prompts}, {"kind", kind},   {"project_id", project}};
        if (*source)
            wire.insert("source", source);
        if (*agent)
            wire.insert("agent_id", agent);
        return wire;
    };
    // The times run back from `now`, in seconds: two minutes, an hour, one day, three days and
    // forty days, to spread the rows over different ages. s1 names agent a1, and s5 names a
    // project p9 that the test's state doesn't have.
    return QJsonObject{
        {"sessions",
         QJsonArray{
             conversation("s1", "Revisar el pago con tarjeta", now - 120, 12, "claude", "p1", "", "a1"),
             conversation("s2", "Arreglar el inicio de sesión", now - 3600, 4, "claude", "p1", "vscode", ""),
             conversation("s3", "Migrar la base de datos", now - 86400, 1, "codex", "p2", "", ""),
             conversation("s4", "Búsqueda de archivos", now - 86400 * 3, 7, "claude", "p2", "claude-desktop", ""),
             conversation("s5", "Notas de la versión", now - 86400 * 40, 3, "codex", "p9", "sdk-py", "")}}};
}

// Makes pictures of the page in both looks. Beyond those, what it checks is that the page opens
// from the menu and gets its list.
TEST_F(ShellWindowTest, TheConversationsPageFillsTheWindowAndPreviewsTheChosenOne)
{
    FakeRunner runner;
    // The reply is registered before the application starts, so a list asked for early already
    // finds it. The times hang on the current moment, which keeps the ages in the pictures the
    // same on any day.
    runner.reply("GET", QStringLiteral("api/sessions"),
                 FakeReply::json(fiveConversations(double(QDateTime::currentSecsSinceEpoch()))));
    const auto app = startWaiting(runner);
    QJsonObject state = waitingState(false);
    QJsonArray projects = state.value("projects").toArray();
    projects.append(
        QJsonObject{{"id", "p2"}, {"name", "Panel"}, {"path", "/p"}, {"is_git", true}, {"color", "#2FB58A"}});
    state.insert("projects", projects);
    runner.pushSnapshot(state);
    RootView *window = app->mainWindow();
    window->resize(1360, 860);
    menuAction(window->menuBar(), QStringLiteral("Ver"), QStringLiteral("Conversaciones"))->trigger();
    SessionsPage *page = nullptr;
    // The page is looked up again at each poll, as it is made only after the command. `sessions`
    // has a value once the list has been answered, which tells a loading page from a loaded one.
    ASSERT_TRUE(waitUntil([&] {
        page = qobject_cast<SessionsPage *>(window->pageView(Page::sessions));
        return page && page->isVisible() && page->list().sessions.peek().has_value();
    }));
    for (const bool dark : {false, true}) {
        Look::shared().apply(dark ? Look::Choice::dark : Look::Choice::light);
        saveScreen(window, dark ? QStringLiteral("conversations-dark") : QStringLiteral("conversations-light"));
    }
    // The look is shared by the whole test program, so it is put back for the tests that follow.
    Look::shared().apply(Look::Choice::light);
}

// `count` ready `cat` agents of 480 × 320 in rows of `columns`, each placed `step` after the last.
QJsonArray catAgents(int count, int columns, QSize step)
{
    QJsonArray agents;
    // The place comes from the index: with 3 columns and a step of 680×520, agent 4 is in column 1
    // of row 1, at 680,520. A card is 480×320, so this step leaves 200 pixels of free board
    // between neighbours both ways.
    for (int i = 0; i < count; ++i)
        agents.append(QJsonObject{{"id", QStringLiteral("c%1").arg(i)},
                                  {"name", QStringLiteral("Agente %1").arg(i)},
                                  {"kind", "cli"},
                                  {"cli", QJsonObject{{"id", "custom"}, {"command", "cat"}, {"ran", true}}},
                                  {"project_id", "p1"},
                                  {"cwd", "/w"},
                                  {"status", "ready"},
                                  {"x", (i % columns) * step.width()},
                                  {"y", (i / columns) * step.height()},
                                  {"w", 480},
                                  {"h", 320}});
    return agents;
}

// In the whole window over a board of several small terminal cards, a snapshot that changes one
// agent's status and step (or its name) repaints that card, and neither another card nor
// another card's light. The cards stand far enough apart that the changed card's own light and
// mascot reach none of the others.
TEST_F(ShellWindowTest, OneAgentsChangeRepaintsNoOtherCardInTheWindow)
{
    FakeRunner runner;
    const auto app = startWaiting(runner);
    app->mainWindow()->resize(1600, 1000);
    QJsonArray agents = catAgents(6, 3, QSize(680, 520));
    QJsonObject state = waitingState(false);
    state.insert("agents", agents);
    runner.pushSnapshot(state);
    // The store knows its canvas through an interface; the cast reaches the real board for its
    // widgets and its camera. It gives null if another canvas was put in place.
    auto *board = dynamic_cast<BoardCanvas *>(store->canvas());
    ASSERT_TRUE(board);
    // Cards are built over several turns, so their number alone doesn't suffice: none may be
    // pending, or building the rest would paint during the measurement.
    ASSERT_TRUE(waitUntil([&] { return board->widgets().size() == 6 && board->pendingWidgets() == 0; }));
    board->fit(false);
    // Waits past the camera's rest and the quiet time of the pictures, with 300 ms to spare, so
    // that what the board does by itself after a move is over before painting is watched.
    runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs + BoardCanvas::kPictureQuietMs + 300));
    ASSERT_FALSE(board->farShown());
    // c4 stands in the middle of the second row, with c3 and c5 at its sides and c1 above it, so a
    // repaint that spills over has neighbours to hit on three sides.
    CardWidget *changing = board->widget("c4");
    ASSERT_TRUE(changing && changing->isVisible());

    // The other cards, their parts and their lights.
    const auto otherCard = [&](const QObject *painted) -> const CardWidget * {
        // Tells which other card a painted object belongs to: the card itself, a part of it, or
        // its light, which is compared on its own. Null means the changing card or something that
        // is no card, and that painting is allowed.
        for (const CardWidget *card : board->widgets())
            if (card != changing
                && (painted == card->halo() || card->isAncestorOf(qobject_cast<const QWidget *>(painted))
                    || painted == card))
                return card;
        return nullptr;
    };
    const QList<std::pair<const char *, std::function<void(QJsonObject &)>>> changes{
        {"status and step",
         [](QJsonObject &a) {
             // The status goes back and forth, so each of the four turns is a real change; sending
             // the same state twice might repaint nothing. From "ready" the first turn gives
             // "working" with the subject src/working.cpp, the second "ready" with src/ready.cpp.
             a["status"] = a["status"].toString() == "working" ? "ready" : "working";
             a["step"] = QJsonObject{{"kind", "edit"}, {"subject", "src/" + a["status"].toString() + ".cpp"}};
         }},
        {"name", [](QJsonObject &a) { a["name"] = a["name"].toString() + "!"; }},
    };
    // Turns the paints of other cards into lines for the failure message: class, card id and area,
    // as in "CardWidget of c1 within 0,0 480×320". An empty list is the result the test wants.
    const auto othersPainted = [&](const PaintWatch &watch) {
        QStringList others;
        for (auto it = watch.painted.begin(); it != watch.painted.end(); ++it)
            if (const CardWidget *card = otherCard(it.key())) {
                const QRect area = watch.where.value(it.key());
                others << QStringLiteral("%1 of %2 within %3,%4 %5×%6")
                              .arg(QString::fromLatin1(it.key()->metaObject()->className()), card->id())
                              .arg(area.x())
                              .arg(area.y())
                              .arg(area.width())
                              .arg(area.height());
            }
        return others;
    };
    // Each turn starts once the other cards have stopped painting: a loaded machine may still be
    // settling the fitted board when the first change comes.
    const auto othersAtRest = [&] {
        // Up to 20 spells of 300 ms, six seconds in all. Each spell has a watch of its own, so
        // paints of an earlier one don't count against a later one, and one quiet spell is enough.
        for (int spell = 0; spell < 20; ++spell) {
            PaintWatch watch;
            qApp->installEventFilter(&watch);
            runPast(300ms);
            qApp->removeEventFilter(&watch);
            if (othersPainted(watch).isEmpty())
                return true;
        }
        return false;
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        for (int turn = 0; turn < 4; ++turn) {
            ASSERT_TRUE(othersAtRest());
            // The watch is in place before the snapshot goes out, so that the very first paint it
            // causes is counted.
            PaintWatch watch;
            qApp->installEventFilter(&watch);
            // toObject() gives a copy, so the change is written back into the array and the array
            // into the state. The changes add up over the turns: the name changes start from the
            // status the first group left.
            QJsonObject changed = agents[4].toObject();
            change(changed);
            agents[4] = changed;
            state.insert("agents", agents);
            runner.pushSnapshot(state);
            // The result is kept and only asserted further down, so the extra time passes and the
            // filter comes off whether or not the card was painted.
            const bool painted = waitUntil([&] { return watch.painted.value(changing) > 0; });
            // A repaint of a neighbour may come later than that of the changed card; these 300 ms
            // give it time to show up in the watch.
            runPast(300ms);
            qApp->removeEventFilter(&watch);
            ASSERT_TRUE(painted);
            const QStringList others = othersPainted(watch);
            EXPECT_TRUE(others.isEmpty()) << "turn " << turn << ": " << others.join(u", ").toStdString();
        }
    }
}

// Renames come at any pace: one repaints the renamed agent's row of the sidebar, and nothing
// around it, with the notices showing under the tree: not the toolbar, the notices, the other
// rows, the tree's scroll bar, the splitter or the window.
TEST_F(ShellWindowTest, ARenameRepaintsItsRowOfTheSidebarAndNothingAroundIt)
{
    FakeRunner runner;
    AppUpdates updates; // a copy run from the build: its notice says to install it
    // The views are handed a pointer to `updates`, which is declared before the application and so
    // outlives it.
    const auto app = startWaiting(runner, ShellViews::built(&updates));
    RootView *window = app->mainWindow();
    window->resize(1600, 1000);
    QJsonArray agents = catAgents(20, 5, QSize(520, 360));
    QJsonObject state = waitingState(false);
    state.insert("agents", agents);
    runner.pushSnapshot(state);
    auto *sidebar = window->findChild<Sidebar *>();
    ASSERT_TRUE(sidebar);
    TreeView *tree = sidebar->tree();
    // Finds the tree row of an agent by its id, or -1 while there is none. Other kinds of rows are
    // skipped, and the index is looked up again each turn because a snapshot may rebuild the rows.
    const auto rowOf = [&](const QString &id) {
        for (qsizetype i = 0; i < tree->rows().size(); ++i)
            if (tree->rows()[i].kind == TreeRow::Kind::agent && tree->rows()[i].agentID == id)
                return int(i);
        return -1;
    };
    ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("c19")) >= 0; }));
    auto *notices = window->findChild<SidebarNotices *>();
    ASSERT_TRUE(notices);
    // The notice has to be there before painting is watched. If it appeared later it would move
    // the layout under the tree and be taken for an effect of the rename.
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(notices->findChildren<QLabel *>(),
                                   [](const QLabel *label) { return label->text() == u"Instala Corvane"; });
    }));

    // What paints of the frame around the board: the window, its splitter, the toolbar, the
    // sidebar; the tree's viewport apart, with the area it painted.
    auto *splitter = window->findChild<QSplitter *>();
    // Keeps two records: the class names of what painted around the board, and for the tree's
    // viewport the exact area. The viewport has to paint, since the renamed row is in it, so a
    // mere count could not tell a right repaint from one too large.
    struct AroundTheBoard : QObject {
        std::function<bool(const QWidget *)> around;
        const QWidget *tree = nullptr;
        QStringList painted;
        QRegion treeArea;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            const auto *widget = qobject_cast<const QWidget *>(watched);
            if (event->type() != QEvent::Paint || !widget || !around(widget))
                return false;
            // A region is kept instead of one enclosing rectangle. Two rows painted far apart
            // would otherwise look like everything between them.
            if (widget == tree)
                treeArea += static_cast<QPaintEvent *>(event)->region();
            else
                painted.append(QString::fromLatin1(widget->metaObject()->className()));
            return false;
        }
    };
    // Starts a watch and hands it over to the caller. Watching lasts as long as the returned
    // object lives, as Qt drops an event filter that has been destroyed.
    const auto watch = [&] {
        auto paints = std::make_unique<AroundTheBoard>();
        paints->tree = tree->viewport();
        // The sidebar counts with all it holds, so its tree, scroll bar and notices are covered;
        // the board in the detail column is left out, as the renamed card repaints there by right.
        paints->around = [&](const QWidget *widget) {
            return widget == window || widget == splitter || widget == window->toolbar()
                || window->toolbar()->isAncestorOf(widget) || widget == sidebar || sidebar->isAncestorOf(widget);
        };
        qApp->installEventFilter(paints.get());
        return paints;
    };
    // At rest after two quiet spells in a row: on a loaded machine the window was seen laying
    // out its sidebar again more than a spell after its last paint.
    const auto atRest = [&] {
        int quiet = 0;
        for (int spell = 0; spell < 20 && quiet < 2; ++spell) {
            const auto paints = watch();
            runPast(300ms);
            // One paint sets the count back to 0, so the two quiet spells have to follow each
            // other. After 20 spells without that, six seconds, the function gives up and answers
            // false.
            quiet = paints->painted.isEmpty() && paints->treeArea.isEmpty() ? quiet + 1 : 0;
        }
        return quiet == 2;
    };
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_TRUE(atRest());
        // The row's place is read after the window has come to rest and before the rename, as the
        // area the tree may paint.
        const QRect row = tree->rowRect(rowOf(QStringLiteral("c4")));
        const auto paints = watch();
        QJsonObject renamed = agents[4].toObject();
        // Adds one more mark per turn: "Agente 4!" in the first and "Agente 4!!!!" in the fourth.
        // Each name differs from the last, so each push is a rename.
        renamed["name"] = QStringLiteral("Agente 4%1").arg(QString(turn + 1, u'!'));
        agents[4] = renamed;
        state.insert("agents", agents);
        runner.pushSnapshot(state);
        ASSERT_TRUE(waitUntil([&] { return !paints->treeArea.isEmpty(); }));
        runPast(300ms);
        // Takes the row away from what was painted. If the row is 0,96 240×28 and just that was
        // painted, nothing is left; a paint of 0,96 240×56 leaves 0,124 240×28, the row below, and
        // fails.
        const QRect beyond = (paints->treeArea - row).boundingRect();
        EXPECT_TRUE(beyond.isEmpty()) << "the tree painted beyond the renamed row: " << beyond.x() << "," << beyond.y()
                                      << " " << beyond.width() << "×" << beyond.height();
        EXPECT_TRUE(paints->painted.isEmpty()) << paints->painted.join(u", ").toStdString();
    }
}

// Goes through the layers around the board in one window: toolbar, collapsed sidebar, View menu,
// pills and the banner of a lost connection. Each step leaves the window as the next one needs it,
// with the sidebar back and the board page in front.
TEST_F(ShellWindowTest, BoardLayersFollowTheConnectionAndTheWaitingNotice)
{
    FakeRunner runner;
    // The board itself drops the waiting notice of a card in sight; these layers are looked at without it.
    ShellViews views = ShellViews::built();
    // An empty widget takes the board's place, so the waiting notice set by hand further down
    // stays until the test takes it away.
    views.canvas = [](Store &, QWidget *parent) { return new QWidget(parent); };
    const auto app = startWaiting(runner, std::move(views));
    RootView *window = app->mainWindow();

    // A narrow detail column shows the toolbar's labels as icons only.
    window->resize(860, 700);
    // compact() is checked in both directions, at 860 and at 1360 wide, so a toolbar that shrinks
    // but doesn't come back is caught.
    ASSERT_TRUE(waitUntil([&] { return window->toolbar()->compact(); }));
    window->resize(1360, 860);
    ASSERT_TRUE(waitUntil([&] { return !window->toolbar()->compact(); }));

    // A collapsed sidebar lends its search and "Nuevo agente" to the toolbar.
    store->setSidebar(SidebarVisibility::detailOnly);
    PillButton *newAgent = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The toolbar's pill is what shows with the sidebar collapsed, so its being visible is
        // waited for and not just its existence.
        newAgent = window->toolbar()->findChild<PillButton *>();
        return newAgent && newAgent->isVisible();
    }));
    saveScreen(window, QStringLiteral("main-sidebar-collapsed"));
    newAgent->click();
    // The click sets the request at once, without a turn in between. The plain button asks for an
    // agent of the claude kind.
    ASSERT_TRUE(store->newAgent.peek());
    EXPECT_EQ(store->newAgent.peek()->kind, Agent::Kind::claude);

    // The toolbar's toggle brings the sidebar back, and the View menu's item hides it again.
    auto *split = window->findChild<QSplitter *>();
    // The toggle is found by its object name, as its tooltip depends on the state and can't serve
    // to find it.
    QAction *toggle = window->toolbar()->findChild<QAction *>(QStringLiteral("sidebarToggle"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->toolTip(),
              QStringLiteral("Mostrar barra lateral (Ctrl+Alt+S o %1)")
                  .arg(keysText(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S))));
    toggle->trigger();
    EXPECT_EQ(store->sidebar.peek(), SidebarVisibility::all);
    // value(0) gives 0 for an empty list where [0] would be out of range, so the wait can also run
    // before the splitter has sizes. A width of 0 is how a collapsed sidebar shows here.
    ASSERT_TRUE(waitUntil([&] { return split->sizes().value(0) > 0; }));
    QAction *hide = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The menu's title follows the sidebar's state on a later turn, so the command is looked
        // up until it bears the title for hiding. From then on the same action is kept, and its
        // text changes back and forth.
        return (hide = menuAction(window->menuBar(), QStringLiteral("Ver"), QStringLiteral("Ocultar barra lateral")));
    }));
    EXPECT_EQ(hide->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    hide->trigger();
    ASSERT_TRUE(waitUntil([&] { return split->sizes().value(0) == 0; }));
    ASSERT_TRUE(waitUntil([&] { return hide->text() == QStringLiteral("Mostrar barra lateral"); }));
    hide->trigger();
    ASSERT_TRUE(waitUntil([&] { return split->sizes().value(0) > 0; }));
    saveScreen(window, QStringLiteral("main-sidebar-back"));
    // The menu for a person to read its shortcuts, spelled as the tooltips spell them.
    platform::installSpanishQtTexts();
    // "Mayús" for Shift comes from the Spanish texts installed just before; without them the key
    // would have Qt's own name.
    EXPECT_EQ(withShortcut(QStringLiteral("Ordenar ahora"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)),
              QStringLiteral("Ordenar ahora (Ctrl+Mayús+L)"));
    QMenu *viewMenu = qobject_cast<QMenu *>(hide->parent());
    ASSERT_TRUE(viewMenu);
    // popup() returns at once while the menu stays open, so the test can take its picture. exec()
    // would hold the test here until somebody closed the menu.
    viewMenu->popup(window->mapToGlobal(QPoint(180, 20)));
    ASSERT_TRUE(waitUntil([&] { return viewMenu->isVisible(); }));
    saveScreen(viewMenu, QStringLiteral("menu-view"));
    viewMenu->hide();

    QWidget *banner = window->findChild<QWidget *>(QStringLiteral("connectionLost"));
    ASSERT_TRUE(banner);
    const auto *zoom = window->findChild<ZoomPill *>();
    ASSERT_TRUE(zoom);
    ASSERT_TRUE(waitUntil([&] { return zoom->isVisible(); }));
    // The banner and the focus pill exist the whole time and are hidden when not needed, so they
    // are checked by visibility. The waiting pill is different: it is made and removed, so its
    // absence is checked by looking for it.
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(window->findChild<FocusPill *>()->isVisible()) << "no card is focused";

    store->setWaitingNotice(QStringLiteral("a1"));
    ASSERT_TRUE(waitUntil([&] {
        const auto *pill = window->findChild<WaitingPill *>();
        return pill && pill->isVisible();
    }));
    saveScreen(window, QStringLiteral("main-waiting-pill"));
    store->setPage(Page::inbox);
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<WaitingPill *>(); })) << "only on the board";
    store->setPage(Page::board);

    // A broken event channel keeps the cards under the banner while it reconnects.
    runner.dropSockets();
    // Reconnecting is a phase of its own, apart from a failure: the state received earlier is
    // still shown, and the banner over it tells that it may be old.
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::reconnecting(); }));
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
    saveScreen(window, QStringLiteral("main-reconnecting"));
}

// In a narrow window the waiting pill of a long-named agent keeps clear of the focus and zoom
// pills: it cuts its names between them, or stands a row higher when too little room is left.
TEST_F(ShellWindowTest, TheWaitingPillKeepsClearOfTheSidePills)
{
    FakeRunner runner;
    ShellViews views = ShellViews::built();
    views.canvas = [](Store &, QWidget *parent) { return new QWidget(parent); };
    const auto app = startWaiting(runner, std::move(views));
    RootView *window = app->mainWindow();
    QJsonObject state = waitingState(true);
    QJsonArray agents = state.value("agents").toArray();
    QJsonObject waiting = agents[0].toObject();
    // A long agent name and a long project name make the pills as wide as they get, which is the
    // case in which they would meet.
    waiting["name"] = QStringLiteral("Refactorización completa del módulo de pagos y reembolsos parciales");
    agents[0] = waiting;
    // The second agent starts as a copy of the waiting one, so it needs its own id, name, status
    // and an empty permission list; otherwise it would be waiting too.
    QJsonObject other = waiting;
    other["id"] = QStringLiteral("a2");
    other["name"] = QStringLiteral("Segunda");
    other["status"] = QStringLiteral("working");
    other["permissions"] = QJsonArray{};
    agents.append(other);
    state["agents"] = agents;
    QJsonArray projects = state.value("projects").toArray();
    QJsonObject project = projects[0].toObject();
    project["name"] = QStringLiteral("tienda-en-línea-de-productos-artesanales-del-norte");
    projects[0] = project;
    state["projects"] = projects;
    runner.pushSnapshot(state);
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().agents.size() == 2; }));
    // The focus lies on a2 while the notice is about a1, so the focus pill and the waiting pill
    // show at the same time.
    store->setSelectedAgentID(QStringLiteral("a2"));
    store->setFocusedAgentID(QStringLiteral("a2"));
    store->setWaitingNotice(QStringLiteral("a1"));

    // The widget of a pill is larger than what is seen of it, as it has room for its shadow. That
    // room is taken off before comparing, so shadows may overlap while the capsules may not.
    const auto capsule = [](const QWidget *pill) {
        const QRect shown(pill->mapTo(pill->window(), QPoint()), pill->size());
        return shown.marginsRemoved(GlassSurface::shadowRoom);
    };
    // Both narrow sizes and a wide one are taken in the same window, so the pill also has to come
    // back from the place it took when there was little room.
    for (const int width : {940, 860, 1400}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        const WaitingPill *pill = nullptr;
        const FocusPill *focus = window->findChild<FocusPill *>();
        const ZoomPill *zoom = window->findChild<ZoomPill *>();
        // The waiting pill is looked up again for each width, as it can be made anew; the other
        // two stay. The width is part of the condition because a resize takes effect on a later
        // turn.
        ASSERT_TRUE(waitUntil([&] {
            pill = window->findChild<WaitingPill *>();
            return pill && pill->isVisible() && focus->isVisible() && zoom->isVisible() && window->width() == width;
        }));
        ASSERT_TRUE(waitUntilStill());
        saveScreen(window, QStringLiteral("main-waiting-pill-%1").arg(width));
        EXPECT_FALSE(capsule(pill).intersects(capsule(focus))) << "over the focus pill";
        EXPECT_FALSE(capsule(pill).intersects(capsule(zoom))) << "over the zoom pill";
        EXPECT_TRUE(window->rect().contains(capsule(pill)));
    }
}

// A card in focus keeps its quick keys in sight: the waiting pill of another agent stands clear
// of them, lifted or not, in a narrow window and a wide one.
TEST_F(ShellWindowTest, TheWaitingPillLeavesTheFocusedCardsQuickKeysInSight)
{
    // Set before the application starts: no motion, so positions settle at once, and cards that
    // show their terminal, where the quick keys are.
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    defaults.setString(QStringLiteral("defaultFace"), QStringLiteral("terminal"));
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    QJsonObject state = waitingState(true);
    QJsonArray agents = state.value("agents").toArray();
    QJsonObject waiting = agents[0].toObject();
    waiting["name"] = QStringLiteral("Refactorización completa del módulo de pagos y reembolsos parciales");
    // The waiting card is moved far away from the focused one. The real board drops the notice of
    // a card in sight, and without the notice there would be no pill to test.
    waiting["x"] = 6000;
    agents[0] = waiting;
    agents.append(QJsonObject{{"id", "a2"},
                              {"name", "Segunda"},
                              {"kind", "claude"},
                              {"project_id", "p1"},
                              {"cwd", "/w"},
                              {"status", "working"},
                              {"x", 0},
                              {"y", 0},
                              {"w", 720},
                              {"h", 456}});
    state["agents"] = agents;
    runner.pushSnapshot(state);
    // The focus needs a card to go to, so the test waits until the canvas has one for a2.
    ASSERT_TRUE(waitUntil([&] { return store->canvas() && store->canvas()->shows(QStringLiteral("a2")); }));
    store->focus(QStringLiteral("a2"));
    ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek() == std::optional<QString>("a2"); }));
    store->setWaitingNotice(QStringLiteral("a1"));

    const auto capsule = [](const QWidget *pill) {
        const QRect shown(pill->mapTo(pill->window(), QPoint()), pill->size());
        return shown.marginsRemoved(GlassSurface::shadowRoom);
    };
    for (const int width : {940, 1100, 1360, 1600}) {
        SCOPED_TRACE(width);
        window->resize(width, 860);
        const WaitingPill *pill = nullptr;
        QList<QuickChip *> chips;
        ASSERT_TRUE(waitUntil([&] {
            pill = window->findChild<WaitingPill *>();
            // The list is emptied at each poll before the visible chips are gathered, otherwise
            // chips of an earlier poll, perhaps deleted since, would stay in it.
            chips.clear();
            for (QuickChip *chip : window->findChildren<QuickChip *>())
                if (chip->isVisible())
                    chips << chip;
            return pill && pill->isVisible() && !chips.isEmpty() && window->width() == width;
        }));
        ASSERT_TRUE(waitUntilStill());
        saveScreen(window, QStringLiteral("main-waiting-focused-%1").arg(width));
        // The chip is compared with its full rectangle and the pill without the room for its
        // shadow, both in window coordinates.
        for (const QuickChip *chip : chips)
            EXPECT_FALSE(capsule(pill).intersects(QRect(chip->mapTo(window, QPoint()), chip->size())))
                << chip->accessibleName().toStdString();
    }
}

// Follows a confirmation from the store's question to the answer. The question waits as a task
// while the sheet is open, and both the request and the sheet are gone after one answer.
TEST_F(ShellWindowTest, AConfirmationShowsAsASheetAndAnswersOnce)
{
    const auto app = startApp();
    RootView *window = app->mainWindow();
    store->apply(snapshotOf({agent("a1", Status::working)}));
    // The call runs up to its first wait right away, so the sheet opens while the test merely
    // holds the task. Waiting for the task here, before the click, would hold the test forever.
    auto asking = store->confirm(QStringLiteral("¿Detener?"), QStringLiteral("Se corta su turno."),
                                 QStringLiteral("Detener"), true, {}, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ConfirmSheet *>(window->sheet()); }));
    saveScreen(window->sheet(), QStringLiteral("confirm-sheet"));
    qobject_cast<ConfirmSheet *>(window->sheet())->actionButton()->click();
    EXPECT_TRUE(QCoro::waitFor(asking));
    ASSERT_TRUE(waitUntil([&] { return !store->confirming.peek() && !window->sheet(); }));
}

// A routine stored without a permission mode, in the window of an app on `runner`, with two
// accounts so that every picker of the editor shows.
Routine unguardedRoutine(Store &store)
{
    // Starts from the snapshot the store has, so the project p1 that the routine names is still
    // there after it is applied.
    Snapshot snapshot = store.snapshot.peek();
    for (const char *id : {"Trabajo", "Casa"}) {
        Account account;
        account.id = account.label = QString::fromLatin1(id);
        account.provider = Account::Provider::claude;
        Account::Auth auth;
        auth.loggedIn = true;
        account.auth = auth;
        snapshot.accounts.append(account);
    }
    // No permission mode is set, which is the point of this routine: the wheel test saves it and
    // finds "default" in what is sent. Its account is "Casa", the second of the two, so a picker
    // falling back to its first entry would show.
    Routine routine;
    routine.id = QStringLiteral("r1");
    routine.name = QStringLiteral("Resumen diario");
    routine.projectId = QStringLiteral("p1");
    routine.prompt = QStringLiteral("revisa los PRs abiertos");
    routine.accountId = QStringLiteral("Casa");
    routine.schedule.kind = QStringLiteral("daily");
    routine.schedule.time = QStringLiteral("09:00");
    routine.schedule.days = QList<qint64>{1, 2, 3, 4, 5};
    routine.into = QStringLiteral("new_agent");
    routine.enabled = true;
    snapshot.routines = QList<Routine>{routine};
    store.apply(snapshot);
    return routine;
}

// Scrolling the routine editor with the pointer over its form changes none of its choices: the
// wheel turns only the control that has the focus, and over any other one scrolls the sheet.
TEST_F(ShellWindowTest, TheWheelScrollsTheRoutineEditorAndChangesNoneOfItsChoices)
{
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    RoutineRequest editing;
    editing.routine = unguardedRoutine(*store);
    store->setRoutineDraft(editing);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<RoutineSheet *>(window->sheet()); }));
    auto *sheet = qobject_cast<RoutineSheet *>(window->sheet());
    // A sheet this low doesn't have room for the whole form. The check that the scroll bar has a
    // range makes sure of it, as without one the wheel would have nothing to scroll.
    sheet->resize(500, 420);
    // The focus is on the prompt field before any wheel turn, so the pickers tried below are
    // without it.
    ASSERT_TRUE(waitUntil([&] { return sheet->promptField()->hasFocus(); }));
    QScrollBar *scroll = sheet->findChild<QScrollArea *>()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the form scrolls at this height";
    // Requests made while the window and the sheet opened are finished and then dropped from the
    // list. What is on it afterwards comes from the wheel.
    ASSERT_TRUE(runner.waitForAnswers());
    runner.clearRequests();
    // The draft is compared as the text of the body that saving would send, so a change in any
    // field that is sent shows up, whichever control caused it.
    const auto body = [sheet] {
        return QJsonDocument(sheet->draft().body()).toJson(QJsonDocument::Compact).toStdString();
    };
    const std::string untouched = body();

    QStringList turned;
    for (QWidget *control : shownControls(sheet)) {
        // The wheel may change the control that has the focus, so that one and the prompt are left
        // out.
        if (control == sheet->promptField() || control->hasFocus())
            continue;
        // Each control starts with the form at its top, as the turns over the one before may have
        // scrolled it.
        scroll->setValue(0);
        // The wheel is turned both ways, since a picker on its first entry can't go further up and
        // would pass a single turn in that direction unnoticed.
        turnWheel(control);
        turnWheel(control, 1);
        turnWheel(control);
        turned << QString::fromLatin1(control->metaObject()->className());
        EXPECT_EQ(body(), untouched) << control->metaObject()->className();
    }
    // Makes sure that the loop met the controls it is about: a search that found none would pass
    // all the comparisons. Six pickers and the time field are the least expected here.
    EXPECT_GE(turned.count(QStringLiteral("QComboBox")), 6) << turned.join(u' ').toStdString();
    EXPECT_TRUE(turned.contains(QStringLiteral("QTimeEdit"))) << turned.join(u' ').toStdString();
    scroll->setValue(0);
    turnWheel(sheet->findChild<QComboBox *>());
    EXPECT_GT(scroll->value(), 0) << "the sheet scrolls under the pointer";
    ASSERT_TRUE(runner.waitForAnswers());
    // The editor has sent nothing by itself, so the wheel neither saved nor fetched anything.
    EXPECT_TRUE(runner.requests().isEmpty());

    sheet->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("PUT", QStringLiteral("api/routines/r1")).isEmpty(); }));
    const QJsonObject sent = runner.requestsTo("PUT", QStringLiteral("api/routines/r1")).first().json();
    // A routine stored without a mode is saved with "default" written out, while the account and
    // the time go back as they were.
    EXPECT_EQ(sent.value("permission_mode").toString(), QStringLiteral("default"));
    EXPECT_EQ(sent.value("account_id").toString(), QStringLiteral("Casa"));
    EXPECT_EQ(sent.value("schedule").toObject().value("time").toString(), QStringLiteral("09:00"));
}

// In the smallest window every sheet lies within it: no taller than the window, with its buttons
// in sight and its texts whole; a body too long for it scrolls.
TEST_F(ShellWindowTest, EverySheetFitsOverTheSmallestWindow)
{
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    window->resize(window->minimumSize());
    ASSERT_TRUE(waitUntil([&] { return window->size() == window->minimumSize(); }));
    // If the window's least height ever grew beyond 560, the test would pass without trying a
    // small window; this makes it fail instead.
    ASSERT_LE(window->height(), 560) << "the window's least size is the one in question";
    RoutineRequest editing;
    editing.routine = unguardedRoutine(*store);
    // Each entry is a name for the messages and the request that opens the sheet. The functions
    // capture by reference and run in this test only, while `editing` and the store are alive.
    const std::vector<std::pair<std::string, std::function<void()>>> asks = {
        {"routine editor", [&] { store->setRoutineDraft(editing); }},
        {"new routine", [&] { store->setRoutineDraft(RoutineRequest{}); }},
        {"new agent", [&] { store->setNewAgent(NewAgentRequest{}); }},
        {"welcome", [&] { store->setWelcome(true); }},
        {"shortcuts", [&] { store->setShortcuts(true); }},
    };
    for (const auto &[name, ask] : asks) {
        ask();
        ASSERT_TRUE(waitUntil([&] { return window->sheet() && window->sheet()->isVisible(); })) << name;
        QDialog *sheet = window->sheet();
        EXPECT_LE(sheet->height(), window->height()) << name;
        for (PillButton *button : sheet->findChildren<PillButton *>()) {
            // isVisibleTo(sheet) leaves out buttons the sheet itself hides. The others must lie
            // wholly within the sheet, so a row of buttons pushed below its edge is caught.
            if (button->isVisibleTo(sheet)) {
                EXPECT_TRUE(sheet->rect().contains(QRect(button->mapTo(sheet, QPoint(0, 0)), button->size())))
                    << name << ": " << button->text().toStdString();
            }
        }
        // Rows a snapshot rebuilds take their room on the next turns.
        waitUntil([&] { return bool(textsWhole(sheet)); });
        // The wait before it doesn't count its result; this check does, and prints which text is
        // cut.
        EXPECT_TRUE(textsWhole(sheet)) << name;
        // Each sheet is closed and gone before the next is asked for, as the window shows one at a
        // time and sheet() would still give the old one.
        sheet->reject();
        ASSERT_TRUE(waitUntil([&] { return !window->sheet(); })) << name;
    }
}

// "Eliminar" in the editor asks with the same confirmation sheet as the routine's row, over the
// editor, with its other choice: pausing leaves the editor open and deletes nothing.
TEST_F(ShellWindowTest, TheRoutineEditorAsksToDeleteWithTheConfirmationSheet)
{
    // Set before restart() and the start of the application, so that the question is put with real
    // widgets that can be found and clicked.
    ownDesktop = std::make_shared<QtDesktop>();
    restart();
    FakeRunner runner;
    runner.reply("PUT", QStringLiteral("api/routines/r1"), FakeReply::json(QJsonObject{}));
    runner.reply("DELETE", QStringLiteral("api/routines/r1"), FakeReply::empty());
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    RoutineRequest editing;
    editing.routine = unguardedRoutine(*store);
    store->setRoutineDraft(editing);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<RoutineSheet *>(window->sheet()); }));
    // Deleting closes the editor and may destroy it, so it is held by a QPointer that turns null
    // instead of pointing at a dead sheet.
    QPointer<RoutineSheet> sheet = qobject_cast<RoutineSheet *>(window->sheet());
    // "Pausar" goes first because it leaves the editor open, and the second turn then asks again
    // from the same editor. The other way round there would be no editor left for it.
    for (const char *answer : {"Pausar", "Eliminar tarea"}) {
        for (QAbstractButton *button : sheet->findChildren<QAbstractButton *>())
            if (button->text() == u"Eliminar")
                button->click();
        ConfirmSheet *confirm = nullptr;
        // The result is kept so that, when the sheet doesn't come, the windows on the screen, the
        // modal one and the store's state are all reported before the ASSERT ends the test.
        const bool shown = waitUntil(
            [&] {
                // The confirmation lies over the editor, which is itself a sheet of the window, so
                // it is looked for as the active modal widget and not through the window's
                // sheet().
                confirm = qobject_cast<ConfirmSheet *>(QApplication::activeModalWidget());
                return confirm && confirm->isVisible();
            },
            std::chrono::seconds(3));
        if (!shown) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    ADD_FAILURE() << w->metaObject()->className() << " " << w->windowTitle().toStdString();
            if (QApplication::activeModalWidget())
                ADD_FAILURE() << "modal " << QApplication::activeModalWidget()->metaObject()->className();
            ADD_FAILURE() << "desktop alerts " << desktop->alerts.size() << " confirming "
                          << store->confirming.peek().has_value();
        }
        ASSERT_TRUE(shown) << answer;
        EXPECT_EQ(confirm->parentWidget(), sheet.data());
        // No message box may be open beside the sheet: the question is asked once and in one form.
        for (QWidget *widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QMessageBox *>(widget) && widget->isVisible());
        if (qstrcmp(answer, "Pausar") == 0) {
            QAbstractButton *pause = nullptr;
            for (QAbstractButton *button : confirm->findChildren<QAbstractButton *>())
                if (button->text() == u"Pausar")
                    pause = button;
            ASSERT_NE(pause, nullptr);
            pause->click();
            ASSERT_TRUE(
                waitUntil([&] { return !runner.requestsTo("PUT", QStringLiteral("api/routines/r1")).isEmpty(); }));
            // Pausing is sent as a change of the routine with `enabled` false; no DELETE goes out
            // in this turn.
            EXPECT_FALSE(
                runner.requestsTo("PUT", QStringLiteral("api/routines/r1")).first().json().value("enabled").toBool());
            // Time for the editor to close if the answer made it do so. Checked at once, a wrong
            // closing would come after the check.
            runPast(std::chrono::milliseconds(50));
            EXPECT_TRUE(sheet && sheet->isVisible());
        } else {
            confirm->actionButton()->click();
            ASSERT_TRUE(
                waitUntil([&] { return !runner.requestsTo("DELETE", QStringLiteral("api/routines/r1")).isEmpty(); }));
            // Both outcomes count as closed: destroyed, with the pointer null, or hidden and still
            // waiting to be deleted.
            EXPECT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
        }
    }
}

// Whether what the screen shows in the middle of `window` is that window's own picture.
bool showsOnTop(QWidget *window)
{
    // Compares a piece of 40×20 in the middle; for a window of 400×200 that is 180,90 to 219,109.
    // If another window covers that piece, the screen shows other pixels there and the pictures
    // differ.
    const QRect middle(window->width() / 2 - 20, window->height() / 2 - 10, 40, 20);
    const QPoint at = window->mapToGlobal(middle.topLeft());
    const QImage screen = window->screen()
                              ->grabWindow(0, at.x(), at.y(), middle.width(), middle.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    // Both pictures take the same format and the size of the screen's, as `==` also compares these
    // and not just how the images look.
    const QImage own = window->grab(middle).toImage().convertToFormat(QImage::Format_RGB32).scaled(screen.size());
    return screen == own;
}

// An alert raised before the window is on the screen (a damaged saved list at start), or while
// another window is in front, shows above its window with the keyboard once the window is there.
TEST_F(ShellWindowTest, AnAlertRaisedBeforeTheWindowShowsAboveItWithTheKeyboard)
{
    // The problem is in the store before there is an application, so the alert is wanted at a
    // moment when the window isn't on the screen yet.
    store->setProblem(QStringLiteral("No se pudo leer parte de la lista de servidores guardados."));
    const auto app = startApp();
    RootView *window = app->mainWindow();
    QMessageBox *alert = nullptr;
    // Three things have to be true at the same time: the alert is visible, it has the keyboard's
    // window, and it is what the screen really shows. A dialog stacked under its window would meet
    // the first and fail the last.
    ASSERT_TRUE(waitUntil([&] {
        alert = window->findChild<QMessageBox *>();
        return alert && alert->isVisible() && QApplication::activeWindow() == alert && showsOnTop(alert);
    })) << (alert && QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    EXPECT_TRUE(window->geometry().contains(alert->geometry().center())) << "over its window";
    // The key goes to whichever widget has the focus, not to the alert by name, so this only
    // clears the problem if the keyboard is truly there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !store->problem.peek(); }));

    QWidget other;
    // The other window takes the same place as the main one and covers it. It is declared after
    // the application and goes away before it.
    other.setGeometry(window->geometry());
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &other; }));
    store->setProblem(QStringLiteral("No se pudo guardar."));
    ASSERT_TRUE(waitUntil([&] { return (alert = window->findChild<QMessageBox *>()) && alert->isVisible(); }));
    // Only after the main window has been called forward must its alert be in front with the
    // keyboard; until then the other window may keep both.
    window->raise();
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == alert && showsOnTop(alert); }));
}

// Without a tray, closing the last window is quitting: with an agent at work the user is asked,
// and staying brings the main window back, a new one that shows.
TEST_F(ShellWindowTest, StayingAfterClosingTheLastWindowBringsTheMainWindowBack)
{
    // The whole case rests on there being no tray. With one, closing the window would leave the
    // application running there and nothing would be asked.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));
    const auto app = startApp();
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
    ASSERT_TRUE(store->services().engine->isRunning());
    // An agent at work is put into the store by hand, as the runner just started has none, and it
    // is what makes quitting ask.
    store->apply(snapshotOf({agent(QStringLiteral("a1"), Status::working)}));
    ASSERT_TRUE(waitUntil([&] { return app->mainWindow() && app->mainWindow()->isVisible(); }));
    app->mainWindow()->close();
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    // One question was put, and `quitAnswer` is false, so the answer was to stay. The window was
    // closed before the answer came, hence a main window has to be opened again.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Hay 1 agente activo")});
    EXPECT_TRUE(waitUntil([&] { return app->mainWindow() && app->mainWindow()->isVisible(); }));
    EXPECT_EQ(quits, 0);
}

// A sheet asked for before the window shows (the first-run permission sheet is, when the
// desktop answers at once) opens only once its window is on screen: a window manager stacks
// a dialog mapped before its parent under it, where it blocks the window out of sight.
TEST_F(ShellWindowTest, ASheetAskedForBeforeTheWindowShowsOpensOverIt)
{
    // Notes for each dialog shown whether its parent was visible at that very moment. Looking
    // afterwards would not do, as by then both are on the screen in either order.
    struct ShowWatch : QObject {
        QList<bool> parentShown;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && event->type() == QEvent::Show)
                parentShown.append(dialog->parentWidget() && dialog->parentWidget()->isVisible());
            return false;
        }
    } watch;
    // Installed before the request and the start, so that no showing of a dialog can be missed.
    qApp->installEventFilter(&watch);
    store->setShortcuts(true);
    const auto app = startApp();
    RootView *window = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return window->sheet() && window->sheet()->isVisible(); }));
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(window->sheet()->windowTitle(), QStringLiteral("Atajos de teclado"));
    // A list with the one entry true says two things: a single dialog was shown, once, and its
    // window was already there.
    EXPECT_EQ(watch.parentShown, QList<bool>{true});
}

// Two requests are waiting, and the first has no view. It has to be dropped and cleared in the
// store, otherwise it would hold up the one behind it for good.
TEST_F(ShellWindowTest, ARequestNoFactoryCanShowIsDroppedAndTheNextOneShows)
{
    ShellViews views = ShellViews::built();
    // An empty factory is set for login requests, so that the window finds nothing to show them
    // with.
    views.sheets.set<LoginRequest>({});
    const auto app = startApp(std::move(views));
    RootView *window = app->mainWindow();
    store->setLogin(LoginRequest{QStringLiteral("s1"), QStringLiteral("a1")});
    store->setShortcuts(true);
    ASSERT_TRUE(waitUntil([&] { return window->sheet() != nullptr; }));
    EXPECT_EQ(window->sheet()->windowTitle(), QStringLiteral("Atajos de teclado"));
    EXPECT_FALSE(store->login.peek());
}

// Closing the sheet has to clear the store's request as well. If it stayed, the window would have
// reason to open the editor again.
TEST_F(ShellWindowTest, EditingAProfileOpensItsSheetAndClosingItWithdrawsTheRequest)
{
    const auto app = startApp();
    RootView *window = app->mainWindow();
    store->apply(snapshotOf({agent("a1", Status::ready)}));
    store->editProfile(QStringLiteral("a1"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ZozevEditor *>(window->sheet()) != nullptr; }));
    window->sheet()->reject();
    ASSERT_TRUE(waitUntil([&] { return !store->profileEditor.peek() && !window->sheet(); }));
}

// Reads the tray's menu as a list of texts, first without agents and then with one that waits and
// one at work, and uses an agent's row with the main window closed.
TEST_F(ShellWindowTest, TrayMenuListsWhoWaitsAndOpensTheWindowOnAnAgent)
{
    const auto app = startApp();
    MenuBarContent menu(*store, *app);
    // Separators are written as "—", so the order and the grouping of the menu can be compared in
    // one go.
    const auto texts = [&] {
        QStringList out;
        for (QAction *action : menu.actions())
            out << (action->isSeparator() ? QStringLiteral("—") : unmarked(action->text()));
        return out;
    };
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("Sin agentes"), QStringLiteral("—"), QStringLiteral("Abrir Corvane"),
                           QStringLiteral("Salir")}));

    Agent asking = agent("a1", Status::needsYou);
    asking.name = QStringLiteral("Pruebas & más");
    store->apply(snapshotOf({asking, agent("a2", Status::working)}));
    // The menu without agents has four entries, so more than four means that it was rebuilt for
    // the new snapshot.
    ASSERT_TRUE(waitUntil([&] { return texts().size() > 4; }));
    // Section titles are separators carrying text.
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("1 te espera, 1 trabajando"), QStringLiteral("—"),
                           QStringLiteral("Pruebas && más"), QStringLiteral("—"), QStringLiteral("a2: Trabajando"),
                           QStringLiteral("—"), QStringLiteral("Abrir Corvane"), QStringLiteral("Salir")}))
        << texts().join(u'|').toStdString();
    // Agent rows show the agent's mascot; the commands show nothing.
    EXPECT_FALSE(menu.actions()[2]->icon().isNull());
    // The places follow from the list above, counting from 0 with the separators: 2 and 4 are the
    // agents, 6 is "Abrir Corvane".
    EXPECT_FALSE(menu.actions()[4]->icon().isNull());
    EXPECT_TRUE(menu.actions()[6]->icon().isNull());

    app->mainWindow()->close();
    // A closed window is deleted through a deferred event, which plain event processing in a test
    // doesn't deliver. It is sent by hand so that the row is chosen with no main window left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    menu.actions()[2]->trigger();
    ASSERT_TRUE(app->mainWindow()) << "choosing an agent opens the main window";
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("a1"));
}

// Menu commands for the board have to work from another page or from the overview. A recording
// board takes the canvas's place, so the calls it gets can be compared as texts.
TEST_F(ShellWindowTest, ViewCommandsShowTheBoardAndActOnItsCanvas)
{
    const auto app = startApp();
    RootView *window = app->mainWindow();
    CardBoard board;
    board.shownZoom = 0.5;
    store->setCanvas(&board, &board);
    store->setPage(Page::inbox);
    store->setOverview(true);

    // The page is the inbox and the overview is open at this point; the command leaves both for
    // the board before it zooms.
    menuAction(window->menuBar(), QStringLiteral("Ver"), QStringLiteral("Acercar"))->trigger();
    EXPECT_EQ(store->page.peek(), Page::board);
    EXPECT_FALSE(store->overview.peek());
    menuAction(window->menuBar(), QStringLiteral("Ver"), QStringLiteral("Alejar"))->trigger();
    menuAction(window->menuBar(), QStringLiteral("Ver"), QStringLiteral("Ordenar ahora"))->trigger();
    // One step is a factor of 1.25: from 0.5 in gives 0.625 and out gives 0.4. Both start from 0.5
    // because the recording board keeps the zoom it was given.
    EXPECT_EQ(board.calls,
              (QStringList{QStringLiteral("zoom 0.625"), QStringLiteral("zoom 0.4"), QStringLiteral("arrange")}));

    // The layout submenu marks the stored layout, whoever stored it, and choosing one shows the board.
    QAction *organizeItem = menuAction(window->menuBar(), QStringLiteral("Ver"), QStringLiteral("Organizar"));
    ASSERT_TRUE(organizeItem && organizeItem->menu());
    QMenu *organize = organizeItem->menu();
    defaults.setString(QStringLiteral("boardLayout"), QStringLiteral("zones"));
    // The marks are brought up to date when the submenu is about to open. The layout was stored
    // past the menu, and the signal is emitted by hand as no menu is shown here.
    emit organize->aboutToShow();
    // Gives the text of the first checked entry, or an empty text when none is checked, which
    // fails the comparison.
    const auto checked = [&] {
        for (QAction *action : organize->actions())
            if (action->isChecked())
                return action->text();
        return QString();
    };
    EXPECT_EQ(checked(), QStringLiteral("Zonas"));
    store->setPage(Page::inbox);
    store->setOverview(true);
    // The third entry of the submenu is the one that stores "columns".
    organize->actions()[2]->trigger();
    EXPECT_EQ(defaults.string(QStringLiteral("boardLayout")), QStringLiteral("columns"));
    EXPECT_EQ(store->page.peek(), Page::board);
    EXPECT_FALSE(store->overview.peek());

    // Each new-agent command raises its own request; the sheet it opens clears it when it ends.
    menuAction(window->menuBar(), QStringLiteral("Archivo"), QStringLiteral("Nueva terminal…"))->trigger();
    ASSERT_TRUE(store->newAgent.peek());
    EXPECT_EQ(store->newAgent.peek()->kind, Agent::Kind::shell);
    ASSERT_TRUE(waitUntil([&] { return window->sheet() != nullptr; }));
    window->sheet()->reject();
    ASSERT_TRUE(waitUntil([&] { return !store->newAgent.peek(); }));
}

// "Archivar los revisados" goes into the main window's history: "Editar" names the step, and
// Ctrl+Z (Ctrl+Mayús+Z from a terminal) brings the agents back; with nothing to take back the
// command stays and only beeps.
TEST_F(ShellWindowTest, ArchivingTheReviewedIsUndoneFromTheEditMenu)
{
    // Set before the application is made, as in the routine editor's deletion test, with restart()
    // putting the new desktop in place.
    ownDesktop = std::make_shared<QtDesktop>();
    restart();
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    QJsonObject state = waitingState(false);
    QJsonArray agents = state.value("agents").toArray();
    // Two agents that are ready and have a last message count as reviewed. The agent a1 of
    // waitingState() is at work and is no part of it.
    for (const char *id : {"r1", "r2"})
        agents.append(QJsonObject{{"id", id},
                                  {"name", id},
                                  {"kind", "claude"},
                                  {"project_id", "p1"},
                                  {"cwd", "/w"},
                                  {"status", "ready"},
                                  {"last_message", "Listo."},
                                  {"x", 200},
                                  {"y", 0},
                                  {"w", 100},
                                  {"h", 100}});
    state.insert("agents", agents);
    runner.pushSnapshot(state);
    ASSERT_TRUE(waitUntil([&] { return store->reviewed(QStringLiteral("p1")).size() == 2; }));
    EXPECT_TRUE(menuAction(window->menuBar(), QStringLiteral("Editar"), QStringLiteral("Deshacer")));

    // Counts the PATCH requests of both agents whose body is exactly the wanted flag, and waits
    // for two. The flag is part of the comparison, so the requests that archived don't count when
    // the ones that bring back are awaited, and the list needs no clearing between them.
    const auto archived = [&](bool flag) {
        return waitUntil([&] {
            int count = 0;
            for (const char *id : {"r1", "r2"})
                for (const RecordedRequest &request : runner.requestsTo("PATCH", QStringLiteral("api/agents/") + id))
                    count += request.json() == QJsonObject{{"archived", flag}};
            return count == 2;
        });
    };
    store->archiveReviewed(QStringLiteral("p1"));
    ASSERT_TRUE(archived(true));
    // The title now carries the name of the step, so finding the action by it already shows that
    // the history took the step in.
    QAction *undo = menuAction(window->menuBar(), QStringLiteral("Editar"),
                               QStringLiteral("Deshacer Archivar los revisados"));
    ASSERT_TRUE(undo);
    EXPECT_EQ(
        undo->shortcuts(),
        (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    // Keyboard shortcuts work in the active window, so the key press below would reach no command
    // without this.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(archived(false));
    // The action is the same as before and has gone back to its plain title. It stays enabled with
    // nothing left to undo.
    EXPECT_EQ(undo->text(), QStringLiteral("Deshacer"));
    EXPECT_TRUE(undo->isEnabled());
    runner.clearRequests();
    undo->trigger();
    // Waits for the runner to have answered what it was asked, so that a request sent by mistake
    // would be on the list by now.
    EXPECT_TRUE(runner.waitForAnswers());
    EXPECT_TRUE(runner.requestsTo("PATCH", QStringLiteral("api/agents/r1")).isEmpty()) << "nothing more to take back";
}

// Notes the menu commands that shortcuts reach, without running them.
class ShortcutCatcher : public QObject {
public:
    // Walks the menus down through their submenus and watches the actions at the ends. A
    // std::function is used because a lambda can't call itself by name. Actions added to a menu
    // afterwards are not watched.
    explicit ShortcutCatcher(QMenuBar *bar)
    {
        const std::function<void(QMenu *)> watch = [&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->menu())
                    watch(action->menu());
                else
                    action->installEventFilter(this);
            }
        };
        for (QAction *top : bar->actions())
            if (top->menu())
                watch(top->menu());
    }

    // The actions reached since the list was last emptied, in the order of the key presses.
    QList<QAction *> reached;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        reached.append(qobject_cast<QAction *>(watched));
        // Qt turns a matching shortcut into this event on the action, and the action triggers when
        // it handles it. Returning true ends the event here, so a key such as the one for
        // restarting an agent is noted and does nothing.
        return true;
    }
};

// The keys a sheet's keys text names ("Ctrl+Mayús+Espacio", "Ctrl+−"), as a key sequence.
QKeySequence sheetKeys(QString keys)
{
    // The portable form knows the English key names and the plain hyphen, so the Spanish names and
    // the typographic minus sign are replaced first: "Ctrl+−" becomes "Ctrl+-". A text it can't
    // read would not give one key, which the caller checks.
    keys.replace(QStringLiteral("Mayús"), QStringLiteral("Shift"))
        .replace(QStringLiteral("Espacio"), QStringLiteral("Space"))
        .replace(QChar(0x2212), u'-');
    return QKeySequence::fromString(keys, QKeySequence::PortableText);
}

// With a card's terminal holding the keyboard, every command of the shortcuts sheet is reached by
// the keys the sheet shows for a terminal: its outlined keys where it has them, else its own keys
// as they stand. Nothing is typed into the terminal, and a plain Ctrl+letter still goes to the
// program.
TEST_F(ShellWindowTest, EveryCommandOfTheSheetIsReachedFromAFocusedTerminal)
{
    // Cards open on their terminal, so that a1's card has one that can hold the keyboard.
    defaults.setString(QStringLiteral("defaultFace"), QStringLiteral("terminal"));
    FakeRunner runner;
    const auto app = startWaiting(runner);
    RootView *window = app->mainWindow();
    QJsonObject state = waitingState(false);
    QJsonArray agents = state.value("agents").toArray();
    QJsonObject agent = agents.first().toObject();
    agent.insert("w", 720);
    agent.insert("h", 456);
    agents[0] = agent;
    state.insert("agents", agents);
    runner.pushSnapshot(state);
    const auto *board = dynamic_cast<BoardCanvas *>(store->canvas());
    ASSERT_TRUE(board);
    // A card for a1 exists from the first snapshot, 100 wide. Waiting for the width 720 makes sure
    // that the second one has arrived and the card has its real size.
    ASSERT_TRUE(waitUntil([&] { return board->widget("a1") && board->widget("a1")->frame().width() == 720; }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    store->setSelectedAgentID(QStringLiteral("a1"));
    CorvaneTerminal *terminal = board->widget("a1")->terminal();
    // Called after each row as well, since a command or the test's own steps may have taken the
    // keyboard away, and the next key has to be pressed from the terminal again.
    const auto typingInTerminal = [&] {
        terminal->setFocus(Qt::OtherFocusReason);
        return waitUntil([&] { return terminal->hasFocus(); });
    };
    ASSERT_TRUE(typingInTerminal());

    // What each row runs: the menu commands its keys reach, in order; the board's own keys
    // (space and Escape) are checked by what they do.
    const QHash<QString, QStringList> commands{
        {QStringLiteral("Buscar o dar una orden"), {QStringLiteral("Buscar o dar una orden…")}},
        {QStringLiteral("Nuevo agente"), {QStringLiteral("Nuevo agente…")}},
        {QStringLiteral("Nueva terminal"), {QStringLiteral("Nueva terminal…")}},
        {QStringLiteral("Agregar proyecto"), {QStringLiteral("Agregar proyecto…")}},
        {QStringLiteral("Ver todo"), {QStringLiteral("Ver todo")}},
        {QStringLiteral("Encuadrar el tablero"), {QStringLiteral("Encuadrar el tablero")}},
        {QStringLiteral("Tamaño real"), {QStringLiteral("Tamaño real")}},
        {QStringLiteral("Acercar · Alejar"), {QStringLiteral("Acercar"), QStringLiteral("Alejar")}},
        {QStringLiteral("Ordenar ahora"), {QStringLiteral("Ordenar ahora")}},
        {QStringLiteral("Te esperan"), {QStringLiteral("Te esperan")}},
        {QStringLiteral("Siguiente pendiente"), {QStringLiteral("Siguiente pendiente")}},
        {QStringLiteral("Vista rápida"), {}},
        {QStringLiteral("Nueva conversación"), {QStringLiteral("Nueva conversación")}},
        {QStringLiteral("Conversaciones"), {QStringLiteral("Conversaciones…")}},
        {QStringLiteral("Abrir archivo"), {QStringLiteral("Abrir archivo…")}},
        {QStringLiteral("Terminal en su carpeta"), {QStringLiteral("Terminal en su carpeta")}},
        {QStringLiteral("Interrumpir el turno"), {QStringLiteral("Interrumpir")}},
        {QStringLiteral("Reiniciar"), {QStringLiteral("Reiniciar")}},
        {QStringLiteral("Agente anterior · siguiente"),
         {QStringLiteral("Agente anterior"), QStringLiteral("Agente siguiente")}},
        {QStringLiteral("Volver a todos"), {}},
    };

    // From here on menu commands are noted and not run, so the window stays as it is from row to
    // row.
    ShortcutCatcher catcher(window->menuBar());
    // Collects whatever the terminal would send to its program over all rows. One stray byte from
    // any key shows at the end.
    QByteArray typed;
    QObject::connect(terminal, &platform::TermView::bytesToSend, [&](const QByteArray &bytes) { typed += bytes; });
    // Presses one key with its modifiers in the terminal, after forgetting what earlier keys
    // reached. Sequences of several keys are refused, as a single click could not stand for them.
    const auto press = [&](const QKeySequence &keys) {
        ASSERT_EQ(keys.count(), 1);
        catcher.reached.clear();
        QTest::keyClick(terminal, keys[0].key(), keys[0].keyboardModifiers());
    };
    QStringList pointerOnly;
    for (const ShortcutsSheet::Group &group : ShortcutsSheet::groups()) {
        for (const ShortcutsSheet::Row &row : group.rows) {
            SCOPED_TRACE(row.label.toStdString());
            QList<QKeySequence> keys;
            // The keys for a terminal go first where a row has them; an empty text means that its
            // ordinary keys work there too.
            const QString shown = row.terminalKeys.isEmpty() ? row.keys : row.terminalKeys;
            // Two spaces separate the keys of a row that has several. Parts that don't start with
            // "Ctrl+" are left out, so a row with nothing else ends up in `pointerOnly`.
            for (const QString &part : shown.split(QStringLiteral("  "))) {
                if (!part.startsWith(QStringLiteral("Ctrl+")))
                    continue;
                keys.append(sheetKeys(part));
                ASSERT_EQ(keys.last().count(), 1) << part.toStdString();
            }
            if (keys.isEmpty()) {
                pointerOnly.append(row.label);
                continue;
            }
            // A row added to the sheet has to be added to the table above too, or it stops here.
            ASSERT_TRUE(commands.contains(row.label)) << "a row this test does not know";
            const QStringList expected = commands.value(row.label);
            if (row.label == QStringLiteral("Vista rápida")) {
                // The peek is not a menu command, so its effect in the store is looked at. It is
                // closed again, or it would cover the following rows.
                press(keys.first());
                EXPECT_EQ(store->peekID(), std::optional<QString>(QStringLiteral("a1")));
                store->setPeekID(std::nullopt);
            } else if (row.label == QStringLiteral("Volver a todos")) {
                // Going back to all agents shows only if one is focused, so the focus is set
                // first. That may move the keyboard, which is why it is put back into the terminal
                // before the press.
                store->focus(QStringLiteral("a1"));
                ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek().has_value(); }));
                ASSERT_TRUE(typingInTerminal());
                press(keys.first());
                EXPECT_TRUE(waitUntil([&] { return !store->focusedAgentID.peek(); }));
            } else {
                // The keys and the commands are matched by their place, so a row with two commands
                // needs exactly two keys, in the same order.
                ASSERT_EQ(keys.size(), expected.size());
                for (qsizetype i = 0; i < keys.size(); ++i) {
                    press(keys[i]);
                    QStringList reached;
                    for (const QAction *action : std::as_const(catcher.reached))
                        reached.append(action->text());
                    EXPECT_EQ(reached, QStringList{expected[i]}) << keys[i].toString().toStdString();
                }
            }
            EXPECT_TRUE(catcher.reached.isEmpty() || !expected.isEmpty());
            ASSERT_TRUE(typingInTerminal());
        }
    }
    // Keeps the skipping above in check: were a command to lose its keys, its name would turn up
    // in this list.
    EXPECT_EQ(pointerOnly, QStringList{QStringLiteral("Llenar la ventana")});
    // Such a key that no command takes types nothing either.
    catcher.reached.clear();
    QTest::keyClick(terminal, Qt::Key_7, Qt::ControlModifier);
    EXPECT_TRUE(catcher.reached.isEmpty());
    // Bytes may be sent on a later turn, so queued work runs before the terminal is said to have
    // sent nothing.
    runQueued();
    EXPECT_TRUE(typed.isEmpty()) << typed.toHex().toStdString();

    catcher.reached.clear();
    QTest::keyClick(terminal, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(catcher.reached.isEmpty());
    // A control character is the letter's code without its upper bits: R is 0x52, which leaves
    // 0x12. This also shows that the collector works, as up to here it had to stay empty.
    EXPECT_TRUE(waitUntil([&] { return typed == QByteArray("\x12"); })) << typed.toHex().toStdString();
}

// Every window opens over the one in front and wholly on the screen, whatever the size it asks.
TEST_F(ShellWindowTest, NewWindowsOpenOverTheWindowInFrontAndInsideTheScreen)
{
    const auto app = startApp();
    RootView *main = app->mainWindow();
    const QRect area = main->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(main->frameGeometry()));
    // The window's least size is lifted, otherwise it could not be made as small as 600×400 on the
    // next line.
    main->setMinimumSize(0, 0);
    // The main window goes to the bottom right corner of the screen. A new window larger than it
    // and centred on it would hang over the edge unless it is moved back in.
    main->setGeometry(area.right() - 600, area.bottom() - 400, 600, 400);
    main->activateWindow();
    for (const QString &id : {QStringLiteral("settings"), QStringLiteral("sessions"), QStringLiteral("about")}) {
        QWidget *window = app->openWindow(id);
        EXPECT_TRUE(area.contains(window->frameGeometry())) << id.toStdString();
        EXPECT_TRUE(window->frameGeometry().intersects(main->frameGeometry())) << id.toStdString() << " over the main";
        // Closed before the next one opens, so that each of the three is placed over the main
        // window and not over the one before.
        window->close();
    }
}

// A desktop may give the settings window no close button: Escape and Ctrl+W close it, wherever
// its keyboard is, and it opens again afresh.
TEST_F(ShellWindowTest, TheSettingsWindowClosesOnEscapeAndCtrlW)
{
    const auto app = startApp();
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        // Held by a QPointer, as closing may delete the window; the check at the end accepts a
        // deleted window as well as a hidden one.
        QPointer<QWidget> settings = app->openWindow(QStringLiteral("settings"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
        // The keyboard on one of its controls, as after choosing a section.
        auto *control = settings->findChild<QAbstractButton *>();
        ASSERT_TRUE(control);
        control->setFocus(Qt::OtherFocusReason);
        // The key is pressed on the control that has the focus and has to find its way up to the
        // window, as it would for a user who has just clicked something.
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!settings || !settings->isVisible());
        EXPECT_TRUE(app->mainWindow()->isVisible()) << "only the settings window closes";
    }
}

// "Acerca de Corvane" opens the application's information first in its menu: version, build
// and the way to the news.
TEST_F(ShellWindowTest, TheApplicationMenuOpensWithTheApplicationsInformation)
{
    const auto app = startApp();
    QMenu *menu = nullptr;
    for (QAction *top : app->mainWindow()->menuBar()->actions())
        if (top->text() == QStringLiteral("Corvane"))
            menu = top->menu();
    ASSERT_TRUE(menu);
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Acerca de Corvane"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Buscar actualizaciones…"));
    menu->actions()[0]->trigger();
    // Asking for the window again gives back the one the menu opened, which is how the test gets
    // hold of it.
    auto *about = qobject_cast<AboutPanel *>(app->openWindow(QStringLiteral("about")));
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Acerca de Corvane"));
    QStringList texts;
    for (const QLabel *label : about->findChildren<QLabel *>())
        texts << label->text();
    // The expected line is built by the panel's own function from the running version and build,
    // so the test needs no change when these do.
    EXPECT_TRUE(texts.contains(AboutPanel::versionLine(currentVersion(), currentBuild())))
        << texts.join(" | ").toStdString();
    about->newsButton()->click();
    EXPECT_EQ(desktop->opened, QList<QUrl>{makerSite(QStringLiteral("novedades"))});
    saveScreen(about, QStringLiteral("about"));
}

// Checks the life of windows by id: the same one while it is open, a quit only when the last one
// goes, and a new one after that. The replaced quit hook is what lets the test go on after the
// application has quit.
TEST_F(ShellWindowTest, WindowsAreSingleAndClosingTheLastOneWithoutATrayQuits)
{
    const auto app = startApp();
    QWidget *activity = app->openWindow(QStringLiteral("activity"));
    EXPECT_EQ(activity->windowTitle(), QStringLiteral("Actividad"));
    EXPECT_EQ(app->openWindow(QStringLiteral("activity")), activity) << "the same window, brought forward";
    activity->close();
    // Has the closed window really deleted before the count is read, so a quit brought about by
    // its deletion would be seen here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(quits, 0) << "the main window is still open";

    // A test display has no tray: nothing would reach a windowless application any more.
    ASSERT_FALSE(app->hasTray());
    app->mainWindow()->close();
    // A closed window is deleted later, which only a running application loop does by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    EXPECT_TRUE(asked.isEmpty()) << "no runner of this computer: nothing to ask";

    // The application keeps no pointer to a deleted window, and the next line can open a new one
    // instead of raising the old.
    EXPECT_EQ(app->mainWindow(), nullptr);
    QWidget *main = app->openWindow(QStringLiteral("main"));
    EXPECT_TRUE(main->isVisible()) << "the main window opens again by its id";
}

} // namespace
} // namespace corvane::test
