// The overview in the real window, over thirty terminals of the stand-in runner started as
// this computer's runner.
#include "StoreFixture.h"
#include "overview/OverviewView.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "shell/RootView.h"
#include "support/ScopedEnv.h"
#include "support/Wait.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

class OverviewRunnerTest : public StoreTest {};

void press(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
}

TEST_F(OverviewRunnerTest, searchesAndWalksThirtyTerminals)
{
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
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 2; }));
    const QList<Project> projects = store->snapshot.peek().projects;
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
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().agents.size() == 30; }, 20s))
        << store->snapshot.peek().agents.size();
    if (window->sheet())
        window->sheet()->reject();

    store->setOverview(true);
    OverviewView *overview = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (overview = window->findChild<OverviewView *>()) && overview->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return overview->tiles().size() == 30; }));
    waitUntil([] { return false; }, 500ms); // the tiles' entrance
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    window->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/runner-overview.png"));

    for (const QChar c : QStringLiteral("NANDU"))
        press(overview, c.unicode(), QString(c));
    EXPECT_EQ(overview->query(), QStringLiteral("NANDU"));
    EXPECT_EQ(overview->tiles().size(), 10);
    // The arrows walk the found tiles: first the first, then the one to its right.
    press(overview, Qt::Key_Right);
    const QString second = overview->tiles().at(1)->agent().id;
    EXPECT_EQ(overview->marked(), second);
    waitUntil([] { return false; }, 300ms);
    window->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/runner-overview-search.png"));
    press(overview, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !store->overview.peek(); }));
    EXPECT_EQ(store->selectedAgentID(), second);
}

} // namespace
} // namespace corvane::test
