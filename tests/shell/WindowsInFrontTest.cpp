// The application's windows, sheets and alerts in the real window against the stand-in runner,
// under a window manager as on a desktop (and without one where that differs): every command that
// shows a window brings it to the front with the keyboard, minimised or not, and every sheet and
// alert opens centred over its window. Pictures land in the build's screens/shell folder.
#include "awake/NoticeAnswers.h"
#include "board/BoardCanvas.h"
#include "card/CardWidget.h"
#include "platform/FolderChooser.h"
#include "sheets/NewAgentSections.h"
#include "sheets/NewAgentSheet.h"
#include "shell/CorvaneApp.h"
#include "shell/MenuBarContent.h"
#include "shell/QtDesktop.h"
#include "shell/RootView.h"
#include "sidebar/Sidebar.h"
#include "support/AppWindowTest.h"
#include "support/Wait.h"
#include "support/WindowManager.h"
#include "ui/Look.h"
#include "updates/AppUpdates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QJsonObject>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// The command of `menus` (a menu bar, the tray's menu) whose title starts with `title`.
QAction *command(const QWidget *menus, const QString &title)
{
    // A name in a row stands between left-to-right marks, which the user does not see.
    for (QAction *action : menus->findChildren<QAction *>())
        if (QString(action->text()).remove(QChar(0x200E)).startsWith(title))
            return action;
    return nullptr;
}

std::string where(const QRect &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class WindowsInFrontTest : public AppWindowTest {
protected:
    WindowsInFrontTest()
    {
        // The application's own desktop: bringing the application to the front is part of what is tried.
        ownDesktop = std::make_shared<QtDesktop>();
        restart();
    }

    BoardCanvas *board() const { return dynamic_cast<BoardCanvas *>(store->canvas()); }

    // One project in `folder` with one terminal card named "Caja"; gives the agent's id.
    QString addTerminal(const QTemporaryDir &folder)
    {
        store->addProject(folder.path());
        EXPECT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 1; }, 10s));
        create({{"kind", "shell"}, {"project_id", store->snapshot.peek().projects.value(0).id}, {"name", "Caja"}});
        EXPECT_TRUE(waitUntil([&] { return board() && board()->widgets().size() == 1; }, 20s));
        return store->snapshot.peek().agents.value(0).id;
    }

    // Whether the board shows `id`'s card in focus, at the size it opens to.
    bool inFocus(const QString &id) const
    {
        const CardWidget *card = board() ? board()->widget(id) : nullptr;
        return store->focusedAgentID.peek() == id && card && card->isVisible() && !board()->camera().moving()
            && card->width() > board()->width() / 2;
    }

    std::optional<WindowManager> manager;
};

// Minimised, each window comes back from the command that shows it, in front and with the
// keyboard: a window manager keeps an icon an icon through a raise and an activation.
TEST_F(WindowsInFrontTest, EveryCommandThatShowsAWindowBringsItBackWhenMinimised)
{
    ASSERT_TRUE(manager.emplace().started());
    QTemporaryDir folder;
    const auto app = startApp();
    const QString id = addTerminal(folder);
    MenuBarContent tray(*store, *app);
    NoticeAnswers notices(*store, {});
    QMenuBar *menus = window->menuBar();

    struct Case {
        const char *command;
        QString window;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Ctrl+, for Ajustes", QStringLiteral("settings"),
         [&] { QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier); }},
        {"Corvane › Ajustes…", QStringLiteral("settings"),
         [&] { command(menus, QStringLiteral("Ajustes…"))->trigger(); }},
        {"Corvane › Acerca de Corvane", QStringLiteral("about"),
         [&] { command(menus, QStringLiteral("Acerca de Corvane"))->trigger(); }},
        {"the tray's Abrir Corvane", QStringLiteral("main"),
         [&] { command(&tray, QStringLiteral("Abrir Corvane"))->trigger(); }},
        {"the tray's row of an agent", QStringLiteral("main"),
         [&] { command(&tray, QStringLiteral("Caja"))->trigger(); }},
        {"a notice's Ir al agente", QStringLiteral("main"),
         [&] {
             notices.respond(
                 QStringLiteral("go-to-agent"),
                 {{QStringLiteral("agent"), id}, {QStringLiteral("runner"), NoticeAnswers::runnerOf(*store)}},
                 std::nullopt);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        QPointer<QWidget> shown = app->openWindow(c.window);
        ASSERT_TRUE(waitUntil([&] { return WindowManager::active(shown) && shown->isActiveWindow(); }));
        ASSERT_TRUE(WindowManager::minimise(shown));
        ASSERT_TRUE(waitUntil([&] { return shown->isMinimized(); })) << "Qt hears of it";
        // The command is chosen from the main window, or from outside when that is the one minimised.
        if (shown != window) {
            window->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return WindowManager::active(window) && window->isActiveWindow(); }));
        }
        c.run();
        EXPECT_TRUE(waitUntil(
            [&] { return !WindowManager::minimised(shown) && WindowManager::active(shown) && shown->isActiveWindow(); },
            10s))
            << "minimised: " << WindowManager::minimised(shown);
        if (shown != window)
            shown->close();
    }
}

// "Buscar ahora" brings the main window in front of Ajustes, with its sidebar, where the
// check's notice shows; Ajustes stays open behind it.
TEST_F(WindowsInFrontTest, SearchingForUpdatesBringsTheMainWindowInFrontOfTheSettings)
{
    ASSERT_TRUE(manager.emplace().started());
    AppUpdates updates;
    const auto app = startApp(ShellViews::built(&updates));
    QWidget *settings = app->openWindow(QStringLiteral("settings"));
    ASSERT_TRUE(waitUntil([&] { return WindowManager::active(settings) && WindowManager::above(settings, window); }));
    QAbstractButton *search = nullptr;
    for (QAbstractButton *button : settings->findChildren<QAbstractButton *>())
        if (button->text() == u"Buscar ahora" && button->isVisible())
            search = button;
    ASSERT_TRUE(search);
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_TRUE(
        waitUntil([&] { return WindowManager::active(window) && WindowManager::above(window, settings); }, 10s));
    EXPECT_TRUE(settings->isVisible());
    screen(QStringLiteral("front-after-search"));
}

// Closed with the keyboard, a sheet or the settings hand it back to the window under them, with
// or without a window manager: without one, nobody else would, and typing reached nothing.
TEST_F(WindowsInFrontTest, ClosingASheetOrTheSettingsHandsTheKeyboardBackToTheWindowUnderThem)
{
    const auto app = startApp();
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        if (managed) {
            ASSERT_TRUE(manager.emplace().started());
        }
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));

        QTest::keyClick(window, Qt::Key_Slash, Qt::ControlModifier);
        QDialog *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = window->sheet()) && sheet->isActiveWindow(); }));
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !window->sheet() && window->isActiveWindow(); })) << "after a sheet";

        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        QWidget *settings = app->openWindow(QStringLiteral("settings"));
        ASSERT_TRUE(waitUntil([&] { return settings->isActiveWindow(); }));
        QTest::keyClick(settings, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); })) << "after the settings";
    }
}

// "Elegir otra carpeta…" in the sheet of Archivo › Importar proyectos… (the first-run sheet)
// closes it and opens the folder chooser in front of the window with the keyboard, as the board's
// own "Elegir carpeta…" does: the window the sheet hands the keyboard back to stays behind it.
TEST_F(WindowsInFrontTest, AFolderChooserOpenedFromASheetComesInFront)
{
    ASSERT_TRUE(manager.emplace().started());
    ownFolders = std::make_shared<platform::FileDialogChooser>();
    restart();
    const auto app = startApp();
    ASSERT_TRUE(waitUntil([&] { return WindowManager::active(window); }));
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->sheet()) && WindowManager::active(sheet); }));
    QAbstractButton *other = nullptr;
    for (QAbstractButton *button : sheet->findChildren<QAbstractButton *>())
        if (button->text() == u"Elegir otra carpeta…" && button->isVisible())
            other = button;
    ASSERT_TRUE(other);
    QTest::mouseClick(other, Qt::LeftButton);

    QFileDialog *chooser = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *shown : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QFileDialog *>(shown); dialog && dialog->isVisible())
                chooser = dialog;
        return chooser != nullptr;
    }));
    EXPECT_TRUE(waitUntil([&] { return WindowManager::active(chooser) && WindowManager::above(chooser, window); }));
    // Once whatever the closed sheet set off has run, it is still so.
    runPast(1s);
    EXPECT_TRUE(WindowManager::active(chooser)) << "the window took the keyboard back";
    EXPECT_TRUE(WindowManager::above(chooser, window)) << "the window covers the chooser";
    // The chooser is a window of its own: the picture is the screen's.
    EXPECT_TRUE(window->screen()->grabWindow(0).save(QStringLiteral(CORVANE_SCREENS_DIR "/front-folder-chooser.png")));
    chooser->close();
}

// Chosen in the tray, an agent's row opens its card in focus, whether the window was open or
// closed: a window opened for it frames the whole board first, and only then flies to the card.
TEST_F(WindowsInFrontTest, ATrayRowOpensTheAgentsCardInFocusWithTheWindowOpenOrClosed)
{
    QTemporaryDir folder;
    const auto app = startApp();
    const QString id = addTerminal(folder);
    MenuBarContent tray(*store, *app);
    ASSERT_TRUE(waitUntil([&] { return inFocus(id); })) << "a new card opens in focus";
    store->escape();
    ASSERT_TRUE(waitUntil([&] { return !store->focusedAgentID.peek(); }));

    command(&tray, QStringLiteral("Caja"))->trigger();
    EXPECT_TRUE(waitUntil([&] { return inFocus(id); })) << "with the window open";

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(app->mainWindow());
    command(&tray, QStringLiteral("Caja"))->trigger();
    window = app->mainWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(waitUntil([&] { return inFocus(id); })) << "with the window closed";
    screen(QStringLiteral("front-tray-row"));
}

// Sheets and alerts open centred over their window, every time: the board's sheets over the page
// beside the sidebar, a sign-in over the sheet that asked for it, an alert met at start over the
// window once it shows; after a start, a change of state, a change of look and a sign-in.
class SheetsOverTheirWindowTest : public WindowsInFrontTest {
protected:
    // How far from the middle of what it is over a sheet's middle may lie: the room the
    // decorations take, which no program knows before its window is on the screen.
    static constexpr int slack = 24;

    // Whether `sheet` lies centred over `over`, as the display shows it.
    static ::testing::AssertionResult centredOver(const QWidget *sheet, const QRect &over)
    {
        const QRect shown = WindowManager::frame(sheet);
        const QPoint off = shown.center() - over.center();
        if (std::abs(off.x()) <= slack && std::abs(off.y()) <= slack)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << where(shown) << " over " << where(over);
    }

    // Where the board's sheets go: over the page, beside the sidebar and under the toolbar.
    QRect page() const
    {
        const QWidget *content = window->centralWidget();
        const QRect below(content->mapToGlobal(QPoint()), content->size());
        const auto *sidebar = window->findChild<Sidebar *>();
        return below.adjusted(sidebar->width(), 0, 0, 0);
    }

    // The sheet the window shows with the keyboard, if any.
    QDialog *sheetShown() const
    {
        QDialog *sheet = window->sheet();
        return sheet && sheet->isVisible() && sheet->isActiveWindow() ? sheet : nullptr;
    }

    // Opens the new-agent sheet from the keyboard, as the user does.
    QDialog *openNewAgentSheet()
    {
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QDialog *sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (sheet = sheetShown()) != nullptr; }));
        return sheet;
    }

    void checkNewAgentSheet(const char *after)
    {
        SCOPED_TRACE(after);
        QDialog *sheet = openNewAgentSheet();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(waitUntil([&] { return bool(centredOver(sheet, page())); }, 2s))
            << centredOver(sheet, page()).message();
        QTest::keyClick(sheet, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !window->sheet(); }));
    }

    void checkAlert()
    {
        QMessageBox *alert = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            alert = window->findChild<QMessageBox *>();
            return alert && alert->isVisible() && alert->isActiveWindow();
        }));
        EXPECT_TRUE(waitUntil([&] { return bool(centredOver(alert, WindowManager::frame(window))); }, 2s))
            << centredOver(alert, WindowManager::frame(window)).message();
        QTest::keyClick(alert, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !store->problem.peek(); }));
    }

    void checkEverySheet(const QString &picture)
    {
        // A saved list of servers that reads only in part, told at start.
        store->setProblem(QStringLiteral("No se pudo leer parte de la lista de servidores guardados."));
        const auto app = startApp();
        checkAlert();
        checkNewAgentSheet("the first Ctrl+N after the start");
        QTemporaryDir folder;
        store->addProject(folder.path());
        ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 1; }, 10s));
        checkNewAgentSheet("a change of state");
        Look::shared().apply(Look::Choice::dark);
        checkNewAgentSheet("a change of look");
        Look::shared().apply(Look::Choice::light);

        // A sign-in asked for from the new-agent sheet opens over it.
        QDialog *sheet = openNewAgentSheet();
        ASSERT_TRUE(sheet);
        store->setLogin(LoginRequest{QStringLiteral("s1"), QStringLiteral("a1")});
        QDialog *signIn = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (signIn = sheetShown()) && signIn != sheet; }));
        EXPECT_TRUE(waitUntil([&] { return bool(centredOver(signIn, WindowManager::frame(sheet))); }, 2s))
            << centredOver(signIn, WindowManager::frame(sheet)).message();
        screen(picture);
        signIn->reject();
        ASSERT_TRUE(waitUntil([&] { return window->sheet() == sheet; }));
        sheet->reject();
        ASSERT_TRUE(waitUntil([&] { return !window->sheet(); }));
        checkNewAgentSheet("a sign-in");
    }
};

// A sheet stays inside its window and the screen, its buttons in sight, under a window manager:
// when it grows ("Opciones" of the new-agent sheet, in a short window at the screen's foot, as a
// 1280 × 720 screen's whole height is), and when its window shrinks or moves under it (the
// first-run sheet, the new-agent sheet).
class SheetsInsideTest : public SheetsOverTheirWindowTest {
protected:
    // Whether `sheet` and its buttons lie inside its window and the screen, as the display shows.
    ::testing::AssertionResult inside(const QWidget *sheet) const
    {
        const QRect shown = WindowManager::frame(sheet);
        const QRect under = WindowManager::frame(window);
        const QRect area = window->screen()->availableGeometry();
        if (!under.contains(shown))
            return ::testing::AssertionFailure()
                << "the sheet " << where(shown) << " leaves its window " << where(under);
        if (!area.contains(shown))
            return ::testing::AssertionFailure()
                << "the sheet " << where(shown) << " leaves the screen " << where(area);
        for (const QPushButton *button : sheet->findChildren<QPushButton *>()) {
            const QRect at(button->mapToGlobal(QPoint()), button->size());
            if (button->isVisible() && !area.contains(at))
                return ::testing::AssertionFailure()
                    << "«" << button->text().toStdString() << "» " << where(at) << " lies off the screen";
        }
        return ::testing::AssertionSuccess();
    }

    // A picture of the screen: the sheets are windows of their own.
    void screenWithSheets(const QString &name) const
    {
        EXPECT_TRUE(waitUntilStill());
        EXPECT_TRUE(window->screen()->grabWindow(0).save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name
                                                         + QStringLiteral(".png")));
    }

    // Puts the window, `size` large, `where` on the screen, and waits for the manager to show it so.
    void placeWindow(QSize size, QPoint at)
    {
        window->resize(size);
        window->move(at);
        EXPECT_TRUE(waitUntil([&] {
            const QRect frame = WindowManager::frame(window);
            return window->size() == size && frame.topLeft() == at;
        })) << where(WindowManager::frame(window));
        EXPECT_TRUE(waitUntilStill());
    }
};

TEST_F(SheetsInsideTest, ASheetStaysInsideItsWindowAndTheScreen)
{
    ASSERT_TRUE(manager.emplace().started());
    QTemporaryDir folder;
    const auto app = startApp();
    addTerminal(folder);
    const QRect area = window->screen()->availableGeometry();
    // At the screen's foot: a sheet that hangs below its window leaves the screen there too.
    const QSize small(1280, 620);
    const int decorations = window->frameGeometry().height() - window->height();
    placeWindow(small, QPoint(area.left() + 40, area.bottom() + 1 - small.height() - decorations));

    auto *sheet = qobject_cast<NewAgentSheet *>(openNewAgentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(waitUntil([&] { return bool(inside(sheet)); }, 5s)) << inside(sheet).message();
    QTest::mouseClick(sheet->options()->disclosure(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet->options()->box()->isVisible(); }));
    EXPECT_TRUE(waitUntilStill());
    EXPECT_TRUE(waitUntil([&] { return bool(inside(sheet)); }, 5s)) << "grown: " << inside(sheet).message();
    screenWithSheets(QStringLiteral("front-sheet-grown"));

    // The window moves under the sheet.
    placeWindow(small, QPoint(area.left() + 200, area.top() + 60));
    EXPECT_TRUE(waitUntil([&] { return bool(inside(sheet)); }, 5s)) << "moved: " << inside(sheet).message();
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !window->sheet(); }));

    // The first-run sheet, over a large window that shrinks under it.
    placeWindow(QSize(1400, 900), area.topLeft() + QPoint(40, 40));
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QDialog *welcome = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (welcome = sheetShown()) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return bool(inside(welcome)); }, 5s)) << inside(welcome).message();
    placeWindow(QSize(1280, 720), area.topLeft() + QPoint(40, 40));
    EXPECT_TRUE(waitUntil([&] { return bool(inside(welcome)); }, 5s)) << "shrunk: " << inside(welcome).message();
    screenWithSheets(QStringLiteral("front-sheet-shrunk-window"));
    welcome->reject();
}

TEST_F(SheetsOverTheirWindowTest, WithoutAWindowManager)
{
    checkEverySheet(QStringLiteral("front-sheets"));
}

TEST_F(SheetsOverTheirWindowTest, UnderAWindowManager)
{
    ASSERT_TRUE(manager.emplace().started());
    checkEverySheet(QStringLiteral("front-sheets-managed"));
}

} // namespace
} // namespace corvane::test
