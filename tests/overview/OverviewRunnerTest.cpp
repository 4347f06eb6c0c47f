// The overview and the command palette in the real window, against the stand-in runner
// started as this computer's runner.
#include "StoreFixture.h"
#include "overview/BoardOverlays.h"
#include "overview/CommandPalette.h"
#include "overview/OverviewTile.h"
#include "overview/OverviewView.h"
#include "platform/Defaults.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "shell/RootView.h"
#include "support/ScopedEnv.h"
#include "support/Wait.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// Runs the whole app on the fixture's store, so the tests wait on store values and visible widgets
// instead of assuming that a request has already taken effect.
class OverviewRunnerTest : public StoreTest {
protected:
    // The first-run offers are other tests' business: their sheets would cover the window.
    OverviewRunnerTest()
    {
        // Both flags have to be set before the app starts, hence here and not in the test bodies.
        defaults.setBoolean(QStringLiteral("welcomeShown"), true);
        defaults.setBoolean(QStringLiteral("layoutGuideShown"), true);
    }

    // Starts the app on the stand-in runner with one project; gives its window.
    RootView *start(CorvaneApp &app, const QString &projectFolder)
    {
        app.start();
        RootView *window = app.mainWindow();
        window->resize(1400, 900);
        // Gives nullptr when the runner is not ready within 20 seconds, so callers must check the
        // window before using it.
        if (!waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s))
            return nullptr;
        if (window->sheet())
            window->sheet()->reject();
        // Returns without waiting for the project to reach the snapshot; a caller that needs its
        // id has to poll for it.
        window->dropFolders({QUrl::fromLocalFile(projectFolder)});
        return window;
    }
};

// Delivers a key press straight to the widget, whichever has the focus, and returns once it is
// handled. No release follows. sendEvent does not take ownership, so the event can live on the
// stack.
void press(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
}

TEST_F(OverviewRunnerTest, searchesAndWalksThirtyTerminals)
{
    // Declared before the app, so it is destroyed after it.
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));
    CorvaneApp app(*store, ShellViews::built(), noUpdates(), noKeepAwake());
    app.start();
    RootView *window = app.mainWindow();
    ASSERT_TRUE(window);
    window->resize(1400, 900);
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s));
    if (window->sheet())
        window->sheet()->reject();

    QTemporaryDir shop;
    QTemporaryDir server;
    ASSERT_TRUE(window->dropFolders({QUrl::fromLocalFile(shop.path()), QUrl::fromLocalFile(server.path())}));
    // The agents below need the project ids, which are known only once the snapshot has both
    // projects.
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 2; }));
    const QList<Project> projects = store->snapshot.peek().projects;
    // Names with i = 0, 3, ... 27 are the accented ones, ten in all, which is the count the search
    // has to find. i % 2 deals the agents out evenly, fifteen to each project.
    for (int i = 0; i < 30; ++i) {
        // Every third one is named with accents and capitals the search must see through.
        const QString name = i % 3 == 0 ? QStringLiteral("Señal Ñandú %1").arg(i) : QStringLiteral("Consola %1").arg(i);
        QCoro::waitFor(store->create(QJsonObject{{"kind", "shell"},
                                                 {"name", name},
                                                 {"auto_name", false},
                                                 {"keep_branch", false},
                                                 {"project_id", projects[i % 2].id},
                                                 {"worktree", false}}));
    }
    // A finished create does not mean the snapshot has caught up, so the count is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().agents.size() == 30; }, 20s))
        << store->snapshot.peek().agents.size();
    if (window->sheet())
        window->sheet()->reject();

    // Each new agent is brought forward as it arrives; the overview opens once the last one has
    // been and the board is back.
    QString last;
    // 29 is the last index and no multiple of 3, so the last agent created is a "Consola". Its id
    // is looked up by name.
    for (const Agent &agent : store->snapshot.peek().agents)
        if (agent.name == QStringLiteral("Consola 29"))
            last = agent.id;
    ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek() == last; }));
    store->leaveFocus();
    ASSERT_TRUE(waitUntil([&] { return !store->focusedAgentID.peek(); }));
    store->setOverview(true);
    OverviewView *overview = nullptr;
    // The lookup is repeated on each poll, and isVisible is asked only once the view has been
    // found.
    ASSERT_TRUE(waitUntil([&] { return (overview = window->findChild<OverviewView *>()) && overview->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return overview->tiles().size() == 30; }));
    // The tiles come in one after another; each picture shows them all in place.
    const auto arrived = [&] {
        // The tiles are fetched anew on each poll, so the same check serves for the thirty tiles
        // and later for the ten found.
        const QList<OverviewTile *> tiles = overview->tiles();
        return std::all_of(tiles.begin(), tiles.end(), [](OverviewTile *tile) { return tile->arrival() == 1; });
    };
    EXPECT_TRUE(waitUntil(arrived));
    // QPixmap::save does not create folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    window->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/runner-overview.png"));

    // Qt's key codes for A to Z equal the capital letters' character codes, so each capital serves
    // as both key and text. The keys go to the overview itself, not to a search field.
    for (const QChar c : QStringLiteral("NANDU"))
        press(overview, c.unicode(), QString(c));
    EXPECT_EQ(overview->query(), QStringLiteral("NANDU"));
    EXPECT_EQ(overview->tiles().size(), 10);
    // The arrows walk the found tiles: first the first, then the one to its right.
    press(overview, Qt::Key_Right);
    // Right would mark the first tile if none were marked, so landing on the second shows that the
    // search had already marked the first. The id is copied before Return closes the overview.
    const QString second = overview->tiles().at(1)->agent().id;
    EXPECT_EQ(overview->marked(), second);
    EXPECT_TRUE(waitUntil(arrived));
    window->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/runner-overview-search.png"));
    press(overview, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !store->overview.peek(); }));
    EXPECT_EQ(store->selectedAgentID(), second);
}

// Follows one order from the palette's text to the input of two separate programs.
TEST_F(OverviewRunnerTest, thePaletteGivesOneOrderToTwoMentionedAgents)
{
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));
    CorvaneApp app(*store, ShellViews::built(), noUpdates(), noKeepAwake());
    QTemporaryDir project;
    RootView *window = start(app, project.path());
    ASSERT_TRUE(window);
    QString projectID;
    // start does not wait for the project, so it is polled for here and recognised by its path.
    ASSERT_TRUE(waitUntil([&] {
        for (const Project &known : store->snapshot.peek().projects)
            if (known.path == project.path())
                projectID = known.id;
        return !projectID.isEmpty();
    }));

    // Each agent's program writes the first line its terminal receives into a file of its own.
    QTemporaryDir heard;
    for (const char *name : {"lector-uno", "lector-dos"}) {
        // read returns only at the end of a line, so a written file also proves that the order was
        // submitted with Enter. printf %s adds no newline, and arg leaves %s alone because only %
        // with a digit is a place marker.
        const QString file = heard.filePath(QString::fromLatin1(name));
        QCoro::waitFor(store->create(
            QJsonObject{{"kind", "cli"},
                        {"cli", "custom"},
                        {"command", QStringLiteral("sh -c 'read line; printf %s \"$line\" > %1'").arg(file)},
                        {"name", QString::fromLatin1(name)},
                        {"auto_name", false},
                        {"keep_branch", false},
                        {"project_id", projectID},
                        {"worktree", false}}));
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            // Being listed is not enough: both programs must be live before the order goes out.
            int live = 0;
            for (const Agent &agent : store->snapshot.peek().agents)
                live += agent.name.startsWith(u"lector-") && isLive(agent.status) ? 1 : 0;
            return live == 2;
        },
        20s));

    // The value is a counter, and raising it by one is what brings up the palette.
    store->setOrderFocus(store->orderFocus.peek() + 1);
    CommandPalette *palette = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (palette = window->findChild<CommandPalette *>()) && palette->isVisible(); }));
    palette->field()->setText(QStringLiteral("@lector-uno @lector-dos hola"));
    // Stops the test here on an empty list, since first() needs at least one entry.
    ASSERT_FALSE(palette->entries().isEmpty());
    EXPECT_EQ(palette->entries().first().id, QStringLiteral("send"));
    window->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/runner-palette.png"));
    press(palette->field(), Qt::Key_Return);

    for (const char *name : {"lector-uno", "lector-dos"}) {
        QFile file(heard.filePath(QString::fromLatin1(name)));
        // The shell creates the file before printf fills it, so existence alone would be too early
        // to read.
        EXPECT_TRUE(waitUntil([&] { return file.exists() && file.size() > 0; }, 10s)) << name;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The mentions choose the receivers and are not part of what is sent.
        EXPECT_EQ(file.readAll(), QByteArray("hola")) << name;
    }
}

} // namespace
} // namespace corvane::test
