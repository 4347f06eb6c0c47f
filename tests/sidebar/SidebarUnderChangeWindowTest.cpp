// The sidebar in the real window while what it shows changes under it: the git detail through
// an action, and the foot of the column under many notices and accounts at every window size.
// Pictures land in the build's screens/sidebar folder.

#include "../store/StoreFixture.h"

#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "shell/RootView.h"
#include "sidebar/RepoDetail.h"
#include "sidebar/Sidebar.h"
#include "sidebar/TreeView.h"
#include "support/FakeRunner.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/Look.h"
#include "updates/AppUpdates.h"
#include "updates/SidebarNotices.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>

namespace corvane::test {
namespace {

QJsonObject account(int number, int used)
{
    return {{"id", QStringLiteral("c%1").arg(number)},
            {"label", QStringLiteral("Cuenta %1").arg(number)},
            {"color", "#10b981"},
            {"provider", "claude"},
            {"auth", QJsonObject{{"logged_in", true}, {"email", "ana@example.com"}, {"plan", "max"}}},
            {"limits", QJsonObject{{"five_hour", QJsonObject{{"used_pct", used}, {"resets_at", 4102444800.0}}}}},
            {"tokens", QJsonObject{{"h5", 0}, {"d1", 0}, {"d7", 0}, {"d30", 0}}}};
}

// One project with 12 commits to push, a few agents, and seven accounts, three of them near
// or at their limits.
QJsonObject crowdedState()
{
    QJsonArray agents;
    for (int i = 0; i < 4; ++i)
        agents.append(QJsonObject{{"id", QStringLiteral("a%1").arg(i)},
                                  {"name", QStringLiteral("Agente %1").arg(i)},
                                  {"kind", "claude"},
                                  {"project_id", "p1"},
                                  {"cwd", "/w"},
                                  {"status", "ready"},
                                  {"x", 0},
                                  {"y", 0},
                                  {"w", 100},
                                  {"h", 100}});
    QJsonArray accounts;
    for (int i = 1; i <= 7; ++i)
        accounts.append(account(i, i == 1 ? 100 : i == 2 ? 96 : i == 3 ? 85 : 20));
    const QJsonObject repo{{"branch", "main"},   {"upstream", "origin/main"},
                           {"remote", "origin"}, {"ahead", 12},
                           {"behind", 2},        {"changes", 0}};
    return {
        {"projects",
         QJsonArray{QJsonObject{{"id", "p1"}, {"name", "Tienda"}, {"path", "/w"}, {"is_git", true}, {"repo", repo}}}},
        {"accounts", accounts},
        {"agents", agents},
        {"claude_version", "2.1.0"}};
}

class SidebarUnderChangeWindowTest : public StoreTest {
protected:
    ~SidebarUnderChangeWindowTest() override { Look::shared().apply(Look::Choice::system); }

    // The app on the runner as a remote board, once it shows the crowded state.
    std::unique_ptr<CorvaneApp> startApp(AppUpdates *updates = nullptr)
    {
        store->setServerID(addServer(runner.base().toString(), runner.token(), QStringLiteral("Oficina")));
        auto app = std::make_unique<CorvaneApp>(*store, ShellViews::built(updates), noUpdates(), noKeepAwake());
        app->delegate().setAsk([](const QuitQuestion &) { return true; });
        app->delegate().setQuit([] {});
        app->start();
        window = app->mainWindow();
        EXPECT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
        runner.pushSnapshot(crowdedState());
        EXPECT_TRUE(waitUntil([&] { return store->snapshot.peek().accounts.size() == 7; }));
        sidebar = window->findChild<Sidebar *>();
        return app;
    }

    void save(QWidget *shown, const QString &name)
    {
        QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
        EXPECT_TRUE(shown->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name + QStringLiteral(".png")));
    }

    FakeRunner runner;
    RootView *window = nullptr;
    Sidebar *sidebar = nullptr;
};

// What the screen shows where `widget` stands, against the widget's own picture: a window that
// repaints whole leaves no pixel of an older frame there.
int stalePixels(QWidget *widget)
{
    const QRect place(widget->mapToGlobal(QPoint()), widget->size());
    const QImage shown = widget->screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
    const QImage own = widget->grab().toImage().convertToFormat(shown.format());
    int stale = 0;
    for (int y = 2; y < std::min(shown.height(), own.height()) - 2; ++y)
        for (int x = 2; x < std::min(shown.width(), own.width()) - 2; ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = own.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 48)
                ++stale;
        }
    return stale;
}

// "Revisar remoto" and a slow "Traer" leave the detail as wide as its buttons need, every title
// whole, and nothing of its frame before.
TEST_F(SidebarUnderChangeWindowTest, TheGitDetailKeepsItsWidthThroughAnAction)
{
    runner.reply("POST", QStringLiteral("api/projects/p1/git"), FakeReply::hang());
    const auto app = startApp();
    window->resize(1360, 860);
    for (const QString &action : {u"Revisar remoto"_qs, u"Traer"_qs}) {
        SCOPED_TRACE(action.toStdString());
        QPointer<QWidget> popover;
        QObject::connect(sidebar->tree(), &TreeView::popoverOpened, [&](QWidget *opened) { popover = opened; });
        sidebar->tree()->openRepo(QStringLiteral("p1"), std::nullopt, QRect(0, 0, 10, 10));
        ASSERT_TRUE(waitUntil([&] { return popover && popover->isVisible(); }));
        auto *detail = popover->findChild<RepoDetail *>();
        ASSERT_TRUE(waitUntilStill());
        const int before = popover->width();
        EXPECT_TRUE(textsWhole(popover));
        QAbstractButton *press = nullptr;
        for (QAbstractButton *button : detail->findChildren<QAbstractButton *>())
            if (button->text() == action && button->isVisible())
                press = button;
        ASSERT_TRUE(press);
        press->click();
        ASSERT_TRUE(waitUntil([&] { return detail->running().has_value(); }));
        ASSERT_TRUE(waitUntilStill());
        runQueued();
        save(popover, QStringLiteral("git-detail-running-") + detail->running().value());
        EXPECT_EQ(popover->width(), before) << "the detail keeps its width while the action runs";
        EXPECT_TRUE(textsWhole(popover));
        EXPECT_LT(stalePixels(popover), 20) << "what the screen shows is the detail as it stands";
        popover->close();
        ASSERT_TRUE(waitUntil([&] { return !popover; }));
    }
}

// Three limit notices, the version's notes, the install notice and seven accounts: at every
// window size the notices stand apart, every text reads whole, and the tree keeps room for a
// few rows under "Proyectos".
TEST_F(SidebarUnderChangeWindowTest, TheTreeKeepsRoomForAFewRowsUnderManyNotices)
{
    AppUpdates updates; // a copy run from the build: its notice says to install it
    updates.launch().note(
        {QStringLiteral("Los agentes recuerdan su carpeta."), QStringLiteral("El tablero se ordena por estado.")});
    const auto app = startApp(&updates);
    auto *notices = window->findChild<SidebarNotices *>();
    ASSERT_TRUE(notices);
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(notices->findChildren<QLabel *>(),
                                   [](const QLabel *label) { return label->text() == u"Instala Corvane"; });
    }));
    TreeView *tree = sidebar->tree();
    for (const Look::Choice look : {Look::Choice::light, Look::Choice::dark}) {
        Look::shared().apply(look);
        for (const QSize size : {QSize(1360, 880), QSize(1024, 640), QSize(860, 560), QSize(1, 1)}) {
            const QString name = QStringLiteral("sidebar-notices-%1x%2-%3")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(look == Look::Choice::dark ? u"dark"_qs : u"light"_qs);
            SCOPED_TRACE(name.toStdString());
            window->resize(size);
            ASSERT_TRUE(waitUntilStill());
            runQueued();
            save(window, name);
            int header = -1;
            for (qsizetype i = 0; i < tree->rows().size(); ++i)
                if (tree->rows()[i].kind == TreeRow::Kind::header)
                    header = int(i);
            ASSERT_GE(header, 0);
            tree->verticalScrollBar()->setValue(0);
            const int below = tree->viewport()->height() - tree->rowRect(header).bottom();
            EXPECT_GE(below, 3 * 28) << "room under \"Proyectos\": " << below;
            QList<QRect> taken;
            for (QWidget *notice : notices->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!notice->isVisible())
                    continue;
                const QRect place(notice->mapTo(sidebar, QPoint()), notice->size());
                for (const QRect &other : std::as_const(taken))
                    EXPECT_FALSE(other.intersects(place)) << "notices drawn over each other";
                taken << place;
            }
            EXPECT_TRUE(textsWhole(sidebar));
        }
    }
}

} // namespace
} // namespace corvane::test
