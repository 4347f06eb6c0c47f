// The sidebar in the real window against the stand-in runner: two git projects (one
// with a working folder), three agents and an account; the stored order, the arrow
// keys, folds and pins that outlive a restart, the git chip with the real branch, and
// a push to a local bare remote from the chip's detail; then six projects, three
// routines and an agent in a nested folder, light and dark. Pictures land in the
// build's screens/sidebar folder.
#include "platform/Defaults.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/RootView.h"
#include "sidebar/AccountsPanel.h"
#include "sidebar/RepoDetail.h"
#include "sidebar/RepoText.h"
#include "sidebar/Sidebar.h"
#include "sidebar/SidebarArrangement.h"
#include "sidebar/TreeView.h"
#include "support/AppWindowTest.h"
#include "support/Wait.h"
#include "ui/Look.h"
#include "ui/Popover.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// Runs git in `directory`; gives its output, trimmed.
QString git(const QString &directory, QStringList arguments)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(
        QStringLiteral("git"),
        QStringList{"-c", "user.name=Prueba", "-c", "user.email=prueba@example.com", "-c", "init.defaultBranch=main"}
            + arguments);
    process.waitForFinished(20000);
    EXPECT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// How far a widget's text stands out where it is shown: the largest difference of
// lightness between the pixels of the window over the widget, from `left` on, and the
// one at its corner, which lies on the background.
int contrast(QWidget *widget, int left = 0)
{
    QWidget *window = widget->window();
    const QImage image = window->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const QRect area = QRect(widget->mapTo(window, QPoint()), widget->size()) & window->rect();
    const auto lightness = [&](int x, int y) {
        return QColor(image.pixel(int(x * scale), int(y * scale))).lightness();
    };
    const int ground = lightness(area.left(), area.top());
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left() + left; x <= area.right(); ++x)
            most = std::max(most, std::abs(lightness(x, y) - ground));
    return most;
}

class SidebarWindowTest : public AppWindowTest {
protected:
    TreeView &tree() const { return *window->findChild<Sidebar *>()->tree(); }

    // The tree's rows as words, projects by name.
    QStringList rows() const
    {
        QStringList list;
        const Snapshot &snapshot = store->snapshot.peek();
        for (const TreeRow &row : tree().rows()) {
            if (row.kind == TreeRow::Kind::project) {
                const auto found = std::ranges::find(snapshot.projects, row.projectID, &Project::id);
                list << QStringLiteral("project ") + (found != snapshot.projects.end() ? found->name : QString());
            } else if (row.kind == TreeRow::Kind::folder) {
                list << QStringLiteral("folder ") + row.folder;
            } else if (row.kind == TreeRow::Kind::agent) {
                const Agent *agent = snapshot.findAgent(row.agentID);
                list << QStringLiteral("agent ") + (agent ? agent->name : QString());
            }
        }
        return list;
    }

    QString idOf(const QString &name) const
    {
        for (const Project &project : store->snapshot.peek().projects)
            if (project.name == name)
                return project.id;
        return {};
    }
};

TEST_F(SidebarWindowTest, TwoGitProjectsThreeAgentsAndAPushFromTheChip)
{
    // A shop published to a bare remote with two commits not yet pushed, a working
    // folder of its own inside it, and a notebook that was never published.
    QTemporaryDir place;
    const QString remote = place.filePath(QStringLiteral("remoto.git"));
    const QString shop = place.filePath(QStringLiteral("tienda"));
    const QString notes = place.filePath(QStringLiteral("notas"));
    QDir().mkpath(remote);
    git(remote, {"init", "--bare", "-q"});
    git(place.path(), {"clone", "-q", remote, shop});
    git(shop, {"commit", "-q", "--allow-empty", "-m", "inicio"});
    git(shop, {"push", "-q", "-u", "origin", "main"});
    git(shop, {"commit", "-q", "--allow-empty", "-m", "uno"});
    git(shop, {"commit", "-q", "--allow-empty", "-m", "dos"});
    QDir().mkpath(shop + QStringLiteral("/api"));
    git(shop + QStringLiteral("/api"), {"init", "-q"});
    git(shop + QStringLiteral("/api"), {"commit", "-q", "--allow-empty", "-m", "api"});
    QDir().mkpath(notes);
    git(notes, {"init", "-q"});
    git(notes, {"commit", "-q", "--allow-empty", "-m", "notas"});

    auto app = startApp();
    store->addProject(shop);
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 1; }, 10s));
    store->addProject(notes);
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 2; }, 10s));
    const QString shopID = idOf(QStringLiteral("tienda"));
    const QString notesID = idOf(QStringLiteral("notas"));
    create({{"kind", "shell"}, {"project_id", shopID}, {"name", "Caja"}});
    create({{"kind", "shell"}, {"project_id", shopID}, {"name", "Servidor"}, {"folder", "api"}});
    create({{"kind", "shell"}, {"project_id", notesID}, {"name", "Apuntes"}});
    store->addAccount(QStringLiteral("Trabajo"), Account::Provider::claude);
    ASSERT_TRUE(waitUntil(
        [&] {
            const Snapshot &s = store->snapshot.peek();
            return s.agents.size() == 3 && s.accounts.size() == 1;
        },
        20s));
    store->escape();

    // The stored order: the notebook first.
    defaults.setString(SidebarArrangement::orderKey, notesID + QLatin1Char('\n') + shopID);
    ASSERT_TRUE(waitUntil([&] {
        return rows() == QStringList{"project notas", "agent Apuntes", "project tienda",
                                     "agent Caja",    "folder api",    "agent Servidor"};
    })) << rows().join(u", ").toStdString();
    EXPECT_EQ(store->sidebarOrder().size(), 3);

    // The chip shows the real branch and what it has to push.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto found = std::ranges::find(store->snapshot.peek().projects, shopID, &Project::id);
            return found->repo && found->repo->ahead == 2;
        },
        20s));
    const Project shopProject = *std::ranges::find(store->snapshot.peek().projects, shopID, &Project::id);
    EXPECT_EQ(shopProject.repo->branch, QStringLiteral("main"));
    EXPECT_EQ(shopProject.repo->upstream, QStringLiteral("origin/main"));
    // The working folder inside it counts as one uncommitted change of the shop.
    EXPECT_TRUE(RepoText::chip(*shopProject.repo)
                    .contains(RepoText::ChipPart{RepoText::ChipPart::Kind::ahead, QStringLiteral("↑2"),
                                                 RepoText::ChipPart::Tone::accent}));
    screen(QStringLiteral("window"));

    // The arrow keys walk the rows from the notebook down.
    tree().setFocus();
    store->setSidebarSelection(SidebarItem::project(notesID));
    QTest::keyClick(tree().viewport(), Qt::Key_Down);
    QTest::keyClick(tree().viewport(), Qt::Key_Down);
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::project(shopID));
    QTest::keyClick(tree().viewport(), Qt::Key_Down);
    EXPECT_TRUE(store->selectedAgentID());
    screen(QStringLiteral("window-keyboard"));

    // A push from the chip's detail, once asked, reaches the bare remote.
    int shopRow = -1;
    for (qsizetype i = 0; i < tree().rows().size(); ++i)
        if (tree().rows()[i].nav == NavRow::project(shopID))
            shopRow = int(i);
    ASSERT_GE(shopRow, 0);
    QPointer<QWidget> popover;
    QObject::connect(&tree(), &TreeView::popoverOpened, [&](QWidget *opened) { popover = opened; });
    tree().viewport()->repaint();
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().chipRect(shopRow).center());
    ASSERT_TRUE(popover);
    auto *detail = popover->findChild<RepoDetail *>();
    ASSERT_TRUE(detail);
    screen(QStringLiteral("window-git-detail"), popover);
    QAbstractButton *push = nullptr;
    for (QAbstractButton *candidate : detail->findChildren<QAbstractButton *>())
        if (candidate->text() == u"Subir 2 commits")
            push = candidate;
    ASSERT_TRUE(push);
    push->click();
    ASSERT_TRUE(waitUntil([&] { return store->confirming.peek().has_value(); }, 5s));
    EXPECT_EQ(store->confirming.peek()->message, QStringLiteral("Van a origin/main."));
    store->confirming.peek()->answer(true);
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto found = std::ranges::find(store->snapshot.peek().projects, shopID, &Project::id);
            return found->repo && found->repo->ahead == 0;
        },
        30s));
    EXPECT_EQ(git(remote, {"rev-parse", "main"}), git(shop, {"rev-parse", "HEAD"}));
    EXPECT_FALSE(store->problem.peek());
    if (popover)
        popover->close();

    // Fold the notebook and pin the shop; both outlive a restart.
    SidebarArrangement arrangement(defaults);
    arrangement.setFolded({notesID});
    arrangement.togglePin(shopID);
    app->delegate().terminate();
    app.reset();
    restart();
    app = startApp();
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().agents.size() == 3; }, 20s));
    ASSERT_TRUE(waitUntil([&] {
        return rows() == QStringList{"project tienda", "agent Caja", "folder api", "agent Servidor", "project notas"};
    })) << rows().join(u", ").toStdString();
    screen(QStringLiteral("window-restarted"));
    app->delegate().terminate();
}

TEST_F(SidebarWindowTest, SixProjectsThreeRoutinesAndANestedFolderInLightAndDark)
{
    // A shop whose payments service is a repository two levels down, under a plain folder
    // the runner does not list; five more projects, two of them repositories.
    QTemporaryDir place;
    const QStringList names{"tienda", "notas", "web", "infra", "docs", "datos"};
    for (const QString &name : names)
        QDir().mkpath(place.filePath(name));
    for (const QString &repository :
         {QStringLiteral("tienda"), QStringLiteral("notas"), QStringLiteral("tienda/servicios/pagos")}) {
        QDir().mkpath(place.filePath(repository));
        git(place.filePath(repository), {"init", "-q"});
        git(place.filePath(repository), {"commit", "-q", "--allow-empty", "-m", "inicio"});
    }

    // A runner of its own, without the projects and agents of the test before.
    QTemporaryDir runnerHome;
    const ScopedEnv home("CORVANE_HOME", runnerHome.path());
    auto app = startApp();
    window->resize(1360, 860);
    for (const QString &name : names) {
        const qsizetype before = store->snapshot.peek().projects.size();
        store->addProject(place.filePath(name));
        ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == before + 1; }, 10s));
    }
    const QString shopID = idOf(QStringLiteral("tienda"));
    create({{"kind", "shell"}, {"project_id", shopID}, {"name", "Caja"}});
    create({{"kind", "shell"}, {"project_id", shopID}, {"name", "Cobros"}, {"folder", "servicios/pagos"}});
    create({{"kind", "shell"}, {"project_id", idOf(QStringLiteral("notas"))}, {"name", "Apuntes"}});
    create({{"kind", "shell"}, {"project_id", idOf(QStringLiteral("web"))}, {"name", "Portada"}});
    for (const auto &[name, enabled] : {std::pair("Resumen de la mañana", true),
                                        std::pair("Revisar dependencias", true), std::pair("Limpiar ramas", false)})
        QCoro::waitFor(store->saveRoutine(std::nullopt,
                                          QJsonObject{{"name", name},
                                                      {"project_id", shopID},
                                                      {"agent_kind", "shell"},
                                                      {"prompt", "echo hola"},
                                                      {"schedule", QJsonObject{{"kind", "daily"}, {"time", "09:00"}}},
                                                      {"into", "new_agent"},
                                                      {"enabled", enabled}},
                                          std::nullopt));
    ASSERT_TRUE(waitUntil(
        [&] {
            const Snapshot &s = store->snapshot.peek();
            return s.agents.size() == 4 && s.routines && s.routines->size() == 3;
        },
        20s))
        << store->snapshot.peek().agents.size() << " agents; "
        << store->problem.peek().value_or(QString()).toStdString();
    store->escape();

    // The agent in the nested folder has its row, under its folder.
    ASSERT_TRUE(waitUntil([&] { return rows().contains(QStringLiteral("agent Cobros")); }))
        << rows().join(u", ").toStdString();
    EXPECT_EQ(rows().mid(0, 4),
              (QStringList{"project tienda", "agent Caja", "folder servicios/pagos", "agent Cobros"}));

    // The routines scroll with the projects: the tree keeps the column down to the accounts.
    auto *sidebar = window->findChild<Sidebar *>();
    QWidget *toggle = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QAbstractButton *button : sidebar->findChildren<QAbstractButton *>())
            if (button->text() == u"Ver 1 más · 1 en pausa" && button->isVisible())
                toggle = button;
        return toggle != nullptr;
    }));
    EXPECT_TRUE(tree().viewport()->isAncestorOf(toggle));
    EXPECT_EQ(tree().geometry().bottom() + 1 + 6, sidebar->accounts()->mapTo(sidebar, QPoint()).y());
    screen(QStringLiteral("sidebar-light"), sidebar);

    Look::shared().apply(Look::Choice::dark);
    runQueued();
    screen(QStringLiteral("sidebar-dark"), sidebar);
    tree().verticalScrollBar()->setValue(tree().verticalScrollBar()->maximum());
    screen(QStringLiteral("sidebar-dark-end"), sidebar);
    // Every text of the sections stands out of the dark column.
    EXPECT_GT(contrast(toggle, 24), 90) << "the words after the chevron";
    QLabel *accounts = nullptr;
    for (QLabel *label : sidebar->accounts()->findChildren<QLabel *>())
        if (label->text() == u"Cuentas")
            accounts = label;
    ASSERT_TRUE(accounts);
    EXPECT_GT(contrast(accounts), 90);
    Look::shared().apply(Look::Choice::system);
    app->delegate().terminate();
}

// A popover's rounded corners show the window under it, also on a display where no compositor
// blends see-through windows (this one), where they used to show black.
TEST(PopoverOnTheDisplay, ItsCornersShowTheWindowUnderIt)
{
    QWidget under;
    QPalette white = under.palette();
    white.setColor(QPalette::Window, Qt::white);
    under.setPalette(white);
    under.setAutoFillBackground(true);
    under.setGeometry(100, 100, 600, 400);
    under.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&under));

    QPointer<Popover> popover = new Popover(&under);
    popover->setFixedSize(240, 160);
    popover->showBeside(&under, QRect(40, 40, 20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    const QRect frame = popover->frameGeometry();
    ASSERT_TRUE(under.frameGeometry().contains(frame));
    const auto cornerOnScreen = [&] {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return QColor(screen.pixel(frame.topLeft() + QPoint(1, 1)));
    };
    const auto inside = [&] {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return QColor(screen.pixel(frame.center()));
    };
    ASSERT_TRUE(waitUntil([&] { return inside() == BUI::raised.resolve(popover); }))
        << "the popover is drawn: " << inside().name().toStdString();
    EXPECT_EQ(cornerOnScreen(), QColor(Qt::white)) << cornerOnScreen().name().toStdString();
    popover->close();
}

} // namespace
} // namespace corvane::test
