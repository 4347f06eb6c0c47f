// Where the keyboard goes after what the user does, in the real window against the state runner:
// every action is real mouse and key events through the window, and what is typed afterwards is
// looked for in the runner's request log, as the bytes that reach an agent's terminal.

#include "../store/StoreFixture.h"

#include "board/BoardCanvas.h"
#include "board/ProjectTabs.h"
#include "card/CardWidget.h"
#include "card/CorvaneTerminal.h"
#include "overview/BoardOverlays.h"
#include "overview/CommandPalette.h"
#include "overview/OverviewView.h"
#include "platform/Translations.h"
#include "sheets/LoginSheet.h"
#include "sheets/NewAgentSections.h"
#include "sheets/NewAgentSheet.h"
#include "sheets/StartersSection.h"
#include "shell/AppDelegate.h"
#include "shell/BoardPills.h"
#include "shell/CorvaneApp.h"
#include "shell/InboxPage.h"
#include "shell/MainToolbar.h"
#include "shell/QtDesktop.h"
#include "shell/RootView.h"
#include "sidebar/Sidebar.h"
#include "sidebar/SidebarHeaderViews.h"
#include "sidebar/TreeView.h"
#include "support/FakeRunner.h"
#include "support/Wait.h"
#include "support/WindowManager.h"
#include "support/state/StateRunner.h"
#include "support/walk/StandInWindowManager.h"
#include "ui/ChipPicker.h"
#include "ui/FocusMark.h"
#include "ui/GhostButton.h"
#include "ui/KeyboardFollowsView.h"
#include "ui/MenuToolButton.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

QJsonObject agentAt(const QString &id, const QString &kind, const QString &status, int x, int y, int w, int h)
{
    return QJsonObject{
        {"id", id}, {"name", id}, {"kind", kind}, {"project_id", "p1"}, {"cwd", "/w"}, {"status", status}, {"x", x},
        {"y", y},   {"w", w},     {"h", h}};
}

// An agent that waits for the user to allow a command, in the inbox.
QJsonObject waitingAgent(const QString &id)
{
    QJsonObject agent = agentAt(id, "claude", "needs_you", 0, 0, 560, 380);
    agent["permissions"] = QJsonArray{
        QJsonObject{{"id", "q1"}, {"tool_name", "Bash"}, {"tool_input", QJsonObject{{"command", "npm test"}}}}};
    return agent;
}

class KeyboardWindowTest : public StoreTest {
protected:
    KeyboardWindowTest()
    {
        // Shortcuts read as the application spells them.
        platform::installSpanishQtTexts();
        for (const char *key : {"welcomeShown", "layoutGuideShown", "accessIntroShown"})
            defaults.setBoolean(QString::fromLatin1(key), true);
        defaults.setString(QStringLiteral("boardLayout"), QStringLiteral("free"));
    }

    // The window on the state runner serving these agents, with its request log.
    void start(const QJsonArray &agents, const QJsonArray &accounts = {}, const QJsonObject &besides = {})
    {
        QJsonObject state{
            {"snapshot",
             QJsonObject{{"projects",
                          QJsonArray{QJsonObject{{"id", "p1"}, {"name", "tienda"}, {"path", "/w"}, {"is_git", false}},
                                     QJsonObject{{"id", "p2"}, {"name", "caja"}, {"path", "/c"}, {"is_git", false}}}},
                         {"accounts", accounts},
                         {"agents", agents},
                         {"routines", QJsonArray{}}}}};
        for (auto each = besides.begin(); each != besides.end(); ++each)
            state.insert(each.key(), each.value());
        QFile file(m_place.filePath(QStringLiteral("state.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(state).toJson());
        file.close();
        m_served = std::make_unique<StateRunner>(runner, file.fileName(), m_log);
        store->setServerID(addServer(runner.base().toString(), runner.token()));
        app = std::make_unique<CorvaneApp>(*store, ShellViews::built(), noUpdates(), noKeepAwake());
        app->delegate().setAsk([](const QuitQuestion &) { return true; });
        app->delegate().setQuit([] {});
        app->start();
        window = app->mainWindow();
        window->resize(1400, 900);
        ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }))
            << store->phase.peek().message().toStdString();
        ASSERT_TRUE(waitUntil([&] { return board() && board()->widgets().size() == agents.size(); }));
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
    }

    BoardCanvas *board() const { return dynamic_cast<BoardCanvas *>(store->canvas()); }
    QWindow *handle() const { return window->windowHandle(); }
    CardWidget *card(const QString &id) const { return board()->widget(id); }
    // A point of `card` (in its own pixels) in the window.
    QPoint at(const QString &id, QPoint point) const { return card(id)->mapTo(window, point); }
    QPoint header(const QString &id) const { return at(id, QPoint(card(id)->width() / 3, 20)); }
    QPoint grip(const QString &id) const { return at(id, card(id)->rect().bottomRight() - QPoint(8, 8)); }

    // Waits until the camera and the cards have stopped moving, and the cards on view, which stand
    // as pictures of themselves while the camera moves, are live again.
    void still() const
    {
        EXPECT_TRUE(waitUntil([&] {
            const QList<CardWidget *> cards = board()->widgets().values();
            return !board()->camera().moving() && std::ranges::none_of(cards, [](const CardWidget *card) {
                return card->settleTarget().has_value() || (card->isVisible() && card->isFrozen());
            });
        }));
        EXPECT_TRUE(waitUntilStill());
    }

    // Types `key` as a person does, into the window that has the keyboard (none when the display
    // gives it to no window of the application), and waits for the runner's log to show it
    // reaching the terminal of `id`.
    bool reaches(char key, const QString &id)
    {
        const QString line = QStringLiteral("TERM %1 input [\"%2\"]").arg(id, QChar::fromLatin1(key));
        const qsizetype before = log().count(line);
        QWindow *typedInto = QGuiApplication::focusWindow();
        if (!typedInto)
            return false;
        QTest::keyClick(typedInto, key);
        return waitUntil([&] { return log().count(line) > before; }, 5s);
    }

    // A click into the terminal of `id`, after which what is typed reaches it.
    void typeInto(const QString &id)
    {
        ASSERT_TRUE(waitUntil([&] { return card(id) && card(id)->terminal()->isVisible(); }));
        ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(id) > 0; }));
        const QWidget *terminal = card(id)->terminal();
        QTest::mouseClick(handle(), Qt::LeftButton, {}, terminal->mapTo(window, terminal->rect().center()));
        ASSERT_TRUE(reaches('a', id)) << "typing reaches the terminal clicked into";
    }

    void drag(QPoint from, QPoint by)
    {
        QTest::mousePress(handle(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(handle(), from + by * step / 4);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, from + by);
    }

    // Chooses the entry `title` of the menu that shows.
    void choose(const QString &title)
    {
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        QAction *entry = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == title)
                entry = action;
        ASSERT_TRUE(entry) << title.toStdString();
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }

    // The new-agent sheet, opened as the user does, with the keyboard in its order.
    NewAgentSheet *openNewAgentSheet()
    {
        QTest::keyClick(handle(), Qt::Key_N, Qt::ControlModifier);
        NewAgentSheet *sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            sheet = qobject_cast<NewAgentSheet *>(window->sheet());
            return sheet && sheet->isActiveWindow() && sheet->orderBox()->field()->hasFocus();
        }));
        return sheet;
    }

    // A click in `widget`'s window, on its middle, as the user's pointer gives it.
    static void click(QWidget *widget)
    {
        ASSERT_TRUE(widget && widget->isVisible());
        QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(widget->window(), widget->rect().center()));
    }

    QString log() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString whereItIs() const
    {
        if (!QGuiApplication::focusWindow())
            return QStringLiteral("no window of the application");
        const QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return QStringLiteral("nothing");
        QStringList chain;
        for (const QWidget *each = focus; each; each = each->parentWidget())
            chain << QStringLiteral("%1 «%2» %3")
                         .arg(QString::fromLatin1(each->metaObject()->className()), each->accessibleName(),
                              each->objectName());
        return chain.join(u" < ");
    }

    // An account as the runner lists it: of `provider`, signed in or not.
    static QJsonObject account(const char *id, const char *provider, bool signedIn)
    {
        return QJsonObject{{"id", id},
                           {"label", id},
                           {"color", "#10b981"},
                           {"provider", provider},
                           {"auth", QJsonObject{{"logged_in", signedIn}}},
                           {"limits", QJsonObject{}},
                           {"tokens", QJsonObject{{"h5", 0}, {"d1", 0}, {"d7", 0}, {"d30", 0}}}};
    }

    // The button of `Button`'s kind within `holder` that shows `text` now, if one does.
    template <typename Button>
    static Button *shown(const QWidget *holder, const QString &text)
    {
        for (Button *each : holder->findChildren<Button *>())
            if (each->isVisible() && each->text() == text)
                return each;
        return nullptr;
    }

    FakeRunner runner;
    std::unique_ptr<CorvaneApp> app;
    RootView *window = nullptr;
    std::optional<WindowManager> manager;

private:
    QTemporaryDir m_place;
    QString m_log = m_place.filePath(QStringLiteral("requests.log"));
    std::unique_ptr<StateRunner> m_served;
};

// Once the user typed into a card's terminal, acting on the card's header, grip or menu leaves the
// keyboard there: the next keys still reach the program. Filling the window with the card shows
// it in focus, and its terminal keeps the keyboard too.
TEST_F(KeyboardWindowTest, ActingOnASelectedCardsControlsLeavesTheKeyboardInItsTerminal)
{
    start(QJsonArray{agentAt("s2", "shell", "running", 0, 0, 720, 456),
                     agentAt("s3", "shell", "running", 800, 0, 720, 456)});
    board()->setCamera(QPointF(29960, 29900), 1);
    still();
    const auto more = [&] {
        for (GhostButton *button : card("s2")->findChildren<GhostButton *>())
            if (button->accessibleName() == u"Más acciones") {
                return button->mapTo(window, button->rect().center());
            }
        return QPoint();
    };
    const auto leaveFocus = [&] {
        QTest::keyClick(handle(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(waitUntil([&] { return !store->focusedAgentID.peek(); }));
        still();
    };
    struct Case {
        const char *action;
        std::function<void()> act;
        bool focuses = false;
    };
    const Case cases[] = {
        {"a click on the header", [&] { QTest::mouseClick(handle(), Qt::LeftButton, {}, header("s2")); }},
        {"\"Llenar la ventana\" in its menu",
         [&] {
             QTest::mouseClick(handle(), Qt::LeftButton, {}, more());
             choose(QStringLiteral("Llenar la ventana"));
         },
         true},
        {"its menu, left with Escape",
         [&] {
             QTest::mouseClick(handle(), Qt::LeftButton, {}, more());
             ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget(); }));
             QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
             ASSERT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }));
         }},
        {"a drag of the header", [&] { drag(header("s2"), QPoint(48, 24)); }},
        {"a drag of the grip", [&] { drag(grip("s2"), QPoint(48, 48)); }},
        {"a double click on the header", [&] { QTest::mouseDClick(handle(), Qt::LeftButton, {}, header("s2")); }, true},
    };
    char key = 'b';
    for (const Case &each : cases) {
        SCOPED_TRACE(each.action);
        typeInto("s2");
        each.act();
        still();
        EXPECT_EQ(store->focusedAgentID.peek(), each.focuses ? std::optional<QString>("s2") : std::nullopt);
        EXPECT_TRUE(reaches(key++, "s2")) << "the keyboard is in " << whereItIs().toStdString();
        EXPECT_TRUE(KeyboardFollowsView::of(*store)->holds())
            << "expected in " << KeyboardFollowsView::of(*store)->describe().toStdString();
        if (each.focuses)
            leaveFocus();
    }
}

// A card selected on a board zoomed out so far that it shows no terminal: the board takes the
// keyboard from wherever it was, and its keys are the card's (Space peeks at it) rather than those
// of the control that had it (the connection picker, tabbed to, or left with it by a sheet).
TEST_F(KeyboardWindowTest, AFarCardSelectedGivesTheKeyboardToTheBoard)
{
    start(QJsonArray{agentAt("s2", "shell", "running", 0, 0, 720, 456)});
    board()->setCamera(QPointF(29900, 29900), 0.4);
    still();
    ASSERT_FALSE(card("s2")->terminal()->isVisible()) << "the card shows no terminal this far out";
    window->findChild<ConnectionPicker *>()->setFocus(Qt::TabFocusReason);

    QTest::mouseClick(handle(), Qt::LeftButton, {}, at("s2", card("s2")->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return store->selectedAgentID() == std::optional<QString>("s2"); }));
    const KeyboardFollowsView *keyboard = KeyboardFollowsView::of(*store);
    ASSERT_TRUE(waitUntil([&] { return !keyboard->waiting(); }, 6s));
    EXPECT_TRUE(keyboard->holds()) << "expected in " << keyboard->describe().toStdString() << ", it is in "
                                   << whereItIs().toStdString();
    QTest::keyClick(handle(), Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return store->peekID() == std::optional<QString>("s2"); }))
        << "the keyboard is in " << whereItIs().toStdString();
    EXPECT_FALSE(QApplication::activePopupWidget()) << "the connection picker's menu opened";
}

// Minimised and restored, the window gives the keyboard back to where it was: to the command
// palette open over the inbox, not to the inbox page shown again under it.
TEST_F(KeyboardWindowTest, RestoringTheWindowLeavesTheKeyboardWhereItWas)
{
    start(QJsonArray{waitingAgent("w1")});
    store->setPage(Page::inbox);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<InboxPage *>(QApplication::focusWidget()); }));
    QTest::keyClick(handle(), Qt::Key_K, Qt::ControlModifier);
    CommandPalette *palette = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        palette = window->findChild<CommandPalette *>();
        return palette && palette->field()->hasFocus();
    }));

    StandInWindowManager::minimise(window);
    ASSERT_TRUE(waitUntil([&] { return !handle()->isExposed(); }));
    StandInWindowManager::restore(window);
    ASSERT_TRUE(waitUntil([&] { return handle()->isExposed(); }));
    StandInWindowManager::focus(window);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
    QTest::keyClick(handle(), Qt::Key_X);
    EXPECT_EQ(palette->field()->text(), QStringLiteral("x")) << "the keyboard is in " << whereItIs().toStdString();
}

// Leaving a page for the board gives the keyboard to the board: Escape on the inbox.
TEST_F(KeyboardWindowTest, LeavingAPageGivesTheKeyboardToTheBoard)
{
    start(QJsonArray{waitingAgent("w1")});
    store->setPage(Page::inbox);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<InboxPage *>(QApplication::focusWidget()); }));
    QTest::keyClick(handle(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return store->page.peek() == Page::board; }));
    still();
    const KeyboardFollowsView *keyboard = KeyboardFollowsView::of(*store);
    EXPECT_TRUE(keyboard->holds()) << "expected in " << keyboard->describe().toStdString() << ", it is in "
                                   << whereItIs().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), board()->document()) << whereItIs().toStdString();
}

// "Ver tarjeta" on the inbox's card of the agent still in focus brings the board back with the
// keyboard in that card's terminal.
TEST_F(KeyboardWindowTest, SeeingTheCardInFocusFromTheInboxGivesItTheKeyboard)
{
    QJsonObject waiting = waitingAgent("w1");
    waiting["kind"] = "cli";
    waiting["cli"] = QJsonObject{{"id", "custom"}, {"command", "make"}};
    start(QJsonArray{waiting});
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, header("w1"));
    ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek() == QStringLiteral("w1"); }));
    still();
    ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount("w1") > 0; }));
    ASSERT_TRUE(reaches('a', "w1")) << "the keyboard is in " << whereItIs().toStdString();

    store->setPage(Page::inbox);
    PillButton *see = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (PillButton *button : window->detail()->findChildren<PillButton *>())
            if (button->isVisible() && button->text() == u"Ver tarjeta")
                see = button;
        return see;
    }));
    QTest::mouseClick(handle(), Qt::LeftButton, {}, see->mapTo(window, see->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return store->page.peek() == Page::board; }));
    still();
    EXPECT_TRUE(reaches('b', "w1")) << "the keyboard is in " << whereItIs().toStdString();
}

// A resting shell double-clicked on a zoomed-out board opens into focus and its terminal takes the
// keyboard, however far out the board was.
TEST_F(KeyboardWindowTest, ARestingShellOpenedIntoFocusTakesTheKeyboardAtEveryZoom)
{
    start(QJsonArray{agentAt("s1", "shell", "running", 0, 0, 360, 80),
                     agentAt("s2", "shell", "running", 0, 200, 720, 456)});
    char key = 'b';
    for (const double zoom : {1.0, 0.55, 0.4}) {
        SCOPED_TRACE(zoom);
        board()->setCamera(QPointF(29900, 29900), zoom);
        still();
        QTest::mouseDClick(handle(), Qt::LeftButton, {}, at("s1", QPoint(card("s1")->width() / 3, 10)));
        ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek() == std::optional<QString>("s1"); }));
        still();
        ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount("s1") > 0; }));
        EXPECT_TRUE(reaches(key++, "s1")) << "the keyboard is in " << whereItIs().toStdString();
        // Back to the board, the shell at rest again for the next zoom.
        QTest::keyClick(handle(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(waitUntil([&] { return !store->focusedAgentID.peek(); }));
        still();
    }
}

// The command palette open over the board keeps the keyboard when a command switches the page
// under it: typing reaches its field, the arrows move its highlight and Return runs its row, while
// the inbox it covers keeps its mark and Ctrl+Return answers nothing there.
TEST_F(KeyboardWindowTest, ThePaletteKeepsTheKeysOverAPageSwitchedUnderIt)
{
    start(QJsonArray{waitingAgent("w1"), waitingAgent("w2")});
    QTest::keyClick(handle(), Qt::Key_K, Qt::ControlModifier);
    auto *overlays = window->findChild<BoardOverlays *>();
    ASSERT_TRUE(waitUntil([&] { return overlays->palette() && overlays->palette()->field()->hasFocus(); }));
    const QPointer<CommandPalette> palette = overlays->palette();
    QTest::keyClick(handle(), 'w');

    QTest::keyClick(handle(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    InboxPage *inbox = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (inbox = window->findChild<InboxPage *>()) && inbox->isVisible(); }));
    ASSERT_TRUE(inbox->markedCard());
    const QString marked = inbox->markedCard()->agent().id;
    runPast(200ms);

    QTest::keyClick(handle(), '1');
    EXPECT_EQ(palette->field()->text(), QStringLiteral("w1")) << "the keyboard is in " << whereItIs().toStdString();
    QTest::keyClick(handle(), Qt::Key_Backspace);
    ASSERT_GE(palette->entries().size(), 2);
    QTest::keyClick(handle(), Qt::Key_Down);
    EXPECT_EQ(palette->picked(), 1);
    EXPECT_EQ(inbox->markedCard()->agent().id, marked) << "the mark the palette covers moved";
    QTest::keyClick(handle(), Qt::Key_Return, Qt::ControlModifier);
    runPast(500ms);
    EXPECT_FALSE(log().contains(QStringLiteral("/permission"))) << "a request the palette covers was answered";
    QTest::keyClick(handle(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !overlays->palette(); })) << "Return did not reach the palette";
}

// A right-click on a sidebar row beside the overview takes the keyboard there, as the user asked:
// once the row's menu goes, the keys are the sidebar's, and the overview no longer claims them.
TEST_F(KeyboardWindowTest, ARowBesideTheOverviewKeepsTheKeyboardTheUserGaveIt)
{
    start(QJsonArray{waitingAgent("w1"), waitingAgent("w2")});
    QTest::keyClick(handle(), Qt::Key_0, Qt::ControlModifier);
    auto *overlays = window->findChild<BoardOverlays *>();
    ASSERT_TRUE(waitUntil([&] { return overlays->overview() && overlays->overview()->isVisible(); }));
    TreeView *tree = window->findChild<Sidebar *>()->tree();
    int row = -1;
    ASSERT_TRUE(waitUntil([&] {
        for (qsizetype i = 0; i < tree->rows().size(); ++i)
            if (tree->rows()[i].nav == NavRow::agent(QStringLiteral("w2")))
                row = int(i);
        return row >= 0;
    }));
    const QPoint at = tree->viewport()->mapTo(window, tree->rowRect(row).center());
    QTest::mouseClick(handle(), Qt::RightButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget(); }));
    QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }));
    runPast(200ms);
    ASSERT_TRUE(overlays->overview() && overlays->overview()->isVisible()) << "the overview stays";
    EXPECT_TRUE(tree->hasFocus()) << "the keyboard is in " << whereItIs().toStdString();
    EXPECT_TRUE(KeyboardFollowsView::of(*store)->holds())
        << "expected in " << KeyboardFollowsView::of(*store)->describe().toStdString();
}

// The peek closes when the page under it changes: Escape on the inbox then goes back to the board
// at once, and the keys are the inbox's meanwhile.
TEST_F(KeyboardWindowTest, ThePeekClosesWhenThePageUnderItChanges)
{
    QJsonObject beside = waitingAgent("w2");
    beside["x"] = 700;
    start(QJsonArray{waitingAgent("w1"), beside});
    board()->setCamera(QPointF(29900, 29900), 0.4);
    still();
    QTest::mouseClick(handle(), Qt::LeftButton, {}, at("w1", card("w1")->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return store->selectedAgentID() == std::optional<QString>("w1"); }));
    ASSERT_TRUE(waitUntil([&] { return !KeyboardFollowsView::of(*store)->waiting(); }, 6s));
    QTest::keyClick(handle(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<BoardOverlays *>()->peek(); }));

    QTest::keyClick(handle(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    InboxPage *inbox = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (inbox = window->findChild<InboxPage *>()) && inbox->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return inbox->hasFocus(); })) << "the keyboard is in " << whereItIs().toStdString();
    QTest::keyClick(handle(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return store->page.peek() == Page::board; }, 2s))
        << "the first Escape closed a peek out of sight";
}

// A control of the board that goes while it holds the keyboard (a project tab when the layout
// changes, the hidden-cards notice once it has shown everything, "Reintentar" once the runner is
// tried again) hands it to the board, not to the next control in line: no ring shows that no Tab
// asked for, and Space is the board's, not a menu's.
TEST_F(KeyboardWindowTest, ABoardControlThatGoesWithTheKeyboardHandsItToTheBoard)
{
    defaults.setString(QStringLiteral("boardLayout"), QStringLiteral("tabs"));
    QJsonObject other = agentAt("s3", "shell", "running", 800, 0, 720, 456);
    other["project_id"] = "p2";
    start(QJsonArray{agentAt("s2", "shell", "running", 0, 0, 720, 456), other});
    const auto boardHasIt = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == board()->document(); }))
            << "the keyboard is in " << whereItIs().toStdString();
        EXPECT_FALSE(FocusMark::shows(QApplication::focusWidget())) << "a ring no Tab asked for";
        EXPECT_TRUE(KeyboardFollowsView::of(*store)->holds())
            << "expected in " << KeyboardFollowsView::of(*store)->describe().toStdString();
        // A menu that Space opens runs its own loop: it is noted and closed from in there.
        bool opened = false;
        QTimer::singleShot(300, window, [&] {
            if (QWidget *menu = QApplication::activePopupWidget()) {
                opened = true;
                menu->close();
            }
        });
        QTest::keyClick(handle(), Qt::Key_Space);
        runPast(500ms);
        EXPECT_FALSE(opened) << "Space opened a menu";
    };
    // A project tab, then Organizar › Libre: the strip goes.
    ProjectTab *tab = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (ProjectTab *each : window->findChildren<ProjectTab *>())
            if (each->isVisible() && each->accessibleName() == u"tienda")
                tab = each;
        return tab != nullptr;
    }));
    click(tab);
    ASSERT_TRUE(waitUntil([&] { return store->projectFilter.peek() == std::optional<QString>("p1"); }));
    still();
    // The toolbar's menu runs its own loop from the press: it is chosen from in there.
    QTimer::singleShot(0, window, [&] { choose(QStringLiteral("Libre")); });
    click(window->toolbar()->findChild<MenuToolButton *>());
    ASSERT_TRUE(waitUntil([&] { return !tab->isVisible(); }));
    boardHasIt("a tab, then the free layout");

    // The hidden-cards notice's "Mostrar todos": the notice goes.
    store->setSidebarSelection(SidebarItem::project(QStringLiteral("p1")));
    QPushButton *showAll = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (showAll = shown<QPushButton>(window, QStringLiteral("Mostrar todos"))); }));
    still();
    click(showAll);
    ASSERT_TRUE(waitUntil([&] { return !store->projectFilter.peek(); }));
    boardHasIt("Mostrar todos");

    // "Reintentar" on a runner that failed: the empty board's message goes.
    store->setPhase(Phase::failed(QStringLiteral("No responde.")));
    PillButton *retry = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (retry = shown<PillButton>(window, QStringLiteral("Reintentar"))); }));
    click(retry);
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
    still();
    boardHasIt("Reintentar");
}

// A control of a sheet that goes while it holds the keyboard (a saved conversation's row once
// chosen, "Empezar de cero" once the sheet starts afresh) hands it to the sheet's first field,
// the order, with no ring; a pick from a chip's menu leaves it there: what is typed next is the
// order's.
TEST_F(KeyboardWindowTest, ASheetsControlThatGoesHandsTheKeyboardToItsFirstField)
{
    const QJsonObject conversation{{"id", "v1"},
                                   {"title", "Arreglar el reembolso"},
                                   {"updated_at", 1796999400},
                                   {"prompts", 14},
                                   {"project_id", "p1"},
                                   {"kind", "claude"},
                                   {"account_id", "c1"}};
    start(QJsonArray{agentAt("s2", "shell", "running", 0, 0, 720, 456)}, QJsonArray{account("c1", "claude", true)},
          QJsonObject{{"sessions", QJsonArray{conversation}}});
    NewAgentSheet *sheet = openNewAgentSheet();
    ASSERT_TRUE(sheet);
    OrderField *order = sheet->orderBox()->field();
    const auto orderTakes = [&](char key, const char *after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(waitUntil([&] { return sheet->isActiveWindow(); }));
        EXPECT_FALSE(FocusMark::shows(QApplication::focusWidget())) << "a ring no Tab asked for";
        const QString before = order->toPlainText();
        QTest::keyClick(sheet->windowHandle(), key);
        EXPECT_EQ(order->toPlainText(), before + QChar::fromLatin1(key))
            << "the keyboard is in " << whereItIs().toStdString();
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Backspace);
    };

    // A pick from the effort chip's menu, which runs its own loop from the press.
    ChipPicker *effort = sheet->orderBox()->effortChip();
    ASSERT_TRUE(waitUntil([&] { return effort->isVisible(); }));
    QTimer::singleShot(0, window, [&] {
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        for (QAction *entry : menu->actions())
            if (entry->isEnabled() && !entry->isSeparator() && !entry->isChecked()) {
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(entry).center());
                return;
            }
        menu->close();
    });
    click(effort);
    orderTakes('e', "a pick from a chip");

    // "Opciones" opened, and another kind chosen and back.
    click(sheet->options()->disclosure());
    ASSERT_TRUE(waitUntil([&] { return sheet->options()->box()->isVisible(); }));
    orderTakes('o', "Opciones");
    PillPicker *kinds = sheet->kindPicker();
    QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->segmentRect(1).center().toPoint());
    QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->segmentRect(0).center().toPoint());
    ASSERT_EQ(sheet->model().kind(), Agent::Kind::claude);
    orderTakes('k', "a kind chosen");

    // A saved conversation's row, then "Empezar de cero".
    QAbstractButton *row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QAbstractButton *each : sheet->starters()->findChildren<QAbstractButton *>())
            if (each->isVisible() && !sheet->starters()->banner()->isAncestorOf(each))
                row = each;
        return row != nullptr;
    }));
    click(row);
    ASSERT_TRUE(waitUntil([&] { return sheet->model().resuming().has_value(); }));
    orderTakes('r', "a conversation chosen");
    QAbstractButton *fresh = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (fresh = shown<QAbstractButton>(sheet->starters()->banner(), QStringLiteral("Empezar de cero")));
    }));
    click(fresh);
    ASSERT_TRUE(waitUntil([&] { return !sheet->model().resuming().has_value(); }));
    orderTakes('f', "Empezar de cero");
}

// Back from signing an account in over the new-agent sheet, its order has the keyboard again:
// "Iniciar sesión", which went while the sign-in was in front, leaves it to the order, not to
// whatever comes first in the sheet.
TEST_F(KeyboardWindowTest, BackFromSigningInTheOrderHasTheKeyboard)
{
    start(QJsonArray{agentAt("s2", "shell", "running", 0, 0, 720, 456)},
          QJsonArray{account("c1", "claude", true), account("x1", "codex", false)});
    NewAgentSheet *sheet = openNewAgentSheet();
    ASSERT_TRUE(sheet);
    PillPicker *kinds = sheet->kindPicker();
    for (int segment = 0; segment < 4 && sheet->model().kind() != Agent::Kind::codex; ++segment)
        QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->segmentRect(segment).center().toPoint());
    ASSERT_EQ(sheet->model().kind(), Agent::Kind::codex);
    PillButton *signIn = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (signIn = shown<PillButton>(sheet->signInRow(), QStringLiteral("Iniciar sesión"))); }));
    click(signIn);
    LoginSheet *login = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (login = qobject_cast<LoginSheet *>(window->sheet())) && login->isActiveWindow(); }));
    // The runner signs the account in once a code and Return reach its terminal.
    ASSERT_TRUE(waitUntil(
        [&] { return login->terminal()->hasFocus() && runner.terminalClientCount(QStringLiteral("login-x1")) > 0; }));
    for (const char key : {'1', '2', '3', '4'})
        QTest::keyClick(login->windowHandle(), key);
    QTest::keyClick(login->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return login->doneButton()->text() == u"Listo"; }));
    click(login->doneButton());

    ASSERT_TRUE(waitUntil([&] { return window->sheet() == sheet && sheet->isActiveWindow(); }));
    QTest::keyClick(sheet->windowHandle(), 'h');
    EXPECT_EQ(sheet->orderBox()->field()->toPlainText(), QStringLiteral("h"))
        << "the keyboard is in " << whereItIs().toStdString();
    EXPECT_FALSE(FocusMark::shows(QApplication::focusWidget())) << "a ring no Tab asked for";
}

// Removing a server in the settings leaves the keyboard in the pane, in its first field, not on
// the first section of the rail.
TEST_F(KeyboardWindowTest, RemovingAServerLeavesTheKeyboardInThePane)
{
    // The question comes as the desktop asks it, over the settings window.
    ownDesktop = std::make_shared<QtDesktop>();
    restart();
    addServer(QStringLiteral("https://taller.lan"), QStringLiteral("k1"), QStringLiteral("Taller"));
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("servers"));
    start(QJsonArray{agentAt("s2", "shell", "running", 0, 0, 720, 456)});
    QTest::keyClick(handle(), Qt::Key_Comma, Qt::ControlModifier);
    QWidget *settings = app->openWindow(QStringLiteral("settings"));
    ASSERT_TRUE(waitUntil([&] { return settings->isActiveWindow(); }));
    PillButton *forget = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (forget = shown<PillButton>(settings, QStringLiteral("Quitar…"))); }));
    click(forget);
    QPushButton *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QWidget *asking = QApplication::activeModalWidget();
        if (!asking)
            return false;
        for (QPushButton *each : asking->findChildren<QPushButton *>())
            if (each->isVisible() && each->text() == u"Quitar servidor")
                confirm = each;
        return confirm != nullptr && asking->isActiveWindow();
    }));
    click(confirm);
    ASSERT_TRUE(waitUntil([&] { return store->servers.peek().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return settings->isActiveWindow() && !QApplication::activeModalWidget(); }));
    runQueued();
    auto *name = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    EXPECT_TRUE(name && name->placeholderText() == u"Mi servidor")
        << "the keyboard is in " << whereItIs().toStdString();
    EXPECT_FALSE(FocusMark::shows(QApplication::focusWidget())) << "a ring no Tab asked for";
}

// The inbox's buttons answer the keyboard as buttons: Return presses the one Tab reached rather
// than opening the marked card, and once an answer ends in an alert, the keyboard is back in the
// list, where the arrows move the mark and Ctrl+Return answers the marked card; a click on a
// button leaves it there too.
TEST_F(KeyboardWindowTest, TheInboxsButtonsTakeReturnAndGiveTheKeyboardBackToTheList)
{
    QJsonObject second = waitingAgent("w2");
    second["x"] = 700;
    // The runner refuses w1's answers, as one that is asked too often.
    start(QJsonArray{waitingAgent("w1"), second}, {},
          QJsonObject{{"faults",
                       QJsonArray{QJsonObject{{"method", "POST"},
                                              {"path", "api/agents/w1/permission"},
                                              {"status", 429},
                                              {"error", "Demasiadas respuestas seguidas."}}}}});
    store->setPage(Page::inbox);
    InboxPage *inbox = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (inbox = window->findChild<InboxPage *>()) && inbox->hasFocus(); }));
    ASSERT_TRUE(inbox->markedCard());
    ASSERT_EQ(inbox->markedCard()->agent().id, QStringLiteral("w1"));
    const auto answered = [&](const char *agent, const char *decision) {
        return waitUntil([&] {
            return log().contains(QStringLiteral("POST /api/agents/%1/permission").arg(QLatin1String(agent)))
                && log().contains(QStringLiteral("\"decision\":\"%1\"").arg(QLatin1String(decision)));
        });
    };
    const auto alertGoes = [&] {
        QMessageBox *alert = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (alert = window->problemAlert()) && alert->isActiveWindow(); }));
        if (alert)
            click(alert->buttons().value(0));
        EXPECT_TRUE(waitUntil([&] { return !window->problemAlert() && window->isActiveWindow(); }));
    };
    const auto listHasIt = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(waitUntil([&] { return inbox->hasFocus(); })) << "the keyboard is in " << whereItIs().toStdString();
        EXPECT_FALSE(FocusMark::shows(QApplication::focusWidget())) << "a ring no Tab asked for";
    };

    // Tab to "Permitir en esta sesión", then Return.
    QAbstractButton *always = nullptr;
    for (int tab = 0; tab < 12 && !always; ++tab) {
        QTest::keyClick(handle(), Qt::Key_Tab);
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (button && button->text() == u"Permitir en esta sesión")
            always = button;
    }
    ASSERT_TRUE(always) << "Tab reaches the button";
    QTest::keyClick(handle(), Qt::Key_Return);
    ASSERT_EQ(store->page.peek(), Page::inbox) << "Return opened the marked card";
    EXPECT_TRUE(answered("w1", "always")) << "Return did not press the button";
    alertGoes();
    listHasIt("Return on a button, then an alert");

    // A click on "Permitir", which ends in an alert.
    click(inbox->markedCard()->allowButton());
    EXPECT_TRUE(answered("w1", "allow"));
    alertGoes();
    listHasIt("a click, then an alert");
    QTest::keyClick(handle(), Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return inbox->markedCard() && inbox->markedCard()->agent().id == u"w2"; }))
        << "the arrows did not move the mark";
    QTest::keyClick(handle(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(answered("w2", "allow")) << "Ctrl+Return did not answer the marked card";
}

// An agent opened from the overview, then another server that refuses the window, a page and
// Escape: the board is back, and the keyboard with it.
TEST_F(KeyboardWindowTest, EscapeFromAPageOfAServerLeftBehindGivesTheKeyboardToTheBoard)
{
    start(QJsonArray{waitingAgent("w1")});
    QTest::keyClick(handle(), Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return store->overview.peek(); }));
    runPast(300ms);
    QTest::keyClick(handle(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek() == QStringLiteral("w1"); }));
    still();
    store->use(addServer(QStringLiteral("http://127.0.0.1:9"), std::nullopt, QStringLiteral("Sin clave")));
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().agents.isEmpty(); }));
    store->setPage(Page::inbox);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<InboxPage *>(QApplication::focusWidget()); }))
        << whereItIs().toStdString();
    QTest::keyClick(handle(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return store->page.peek() == Page::board; }));
    // The card in focus on the server left behind never comes: the rule stops waiting for it.
    const KeyboardFollowsView *keyboard = KeyboardFollowsView::of(*store);
    ASSERT_TRUE(waitUntil([&] { return !keyboard->waiting(); }, 10s));
    still();
    EXPECT_TRUE(keyboard->holds()) << "expected in " << keyboard->describe().toStdString() << ", it is in "
                                   << whereItIs().toStdString();
}

// A server chosen in the connection picker leaves the keyboard where it was: on the inbox, the
// arrows go on moving its mark rather than ringing the page's buttons one after another.
TEST_F(KeyboardWindowTest, ChoosingAServerLeavesTheKeyboardWhereItWas)
{
    QJsonObject second = waitingAgent("w2");
    second["x"] = 700;
    start(QJsonArray{waitingAgent("w1"), second});
    store->setPage(Page::inbox);
    InboxPage *inbox = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (inbox = window->findChild<InboxPage *>()) && inbox->hasFocus(); }));
    QTest::keyClick(handle(), Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return inbox->markedCard() && inbox->markedCard()->agent().id == u"w2"; }));

    // The picker's menu runs its own loop from the press: the server is chosen from in there.
    QTimer::singleShot(0, window, [&] { choose(QStringLiteral("Remoto")); });
    click(window->findChild<ConnectionPicker *>());
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
    EXPECT_TRUE(waitUntil([&] { return inbox->hasFocus(); })) << "the keyboard is in " << whereItIs().toStdString();
    QTest::keyClick(handle(), Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return inbox->markedCard() && inbox->markedCard()->agent().id == u"w1"; }))
        << "the keyboard is in " << whereItIs().toStdString();
    EXPECT_FALSE(FocusMark::shows(QApplication::focusWidget())) << "a ring no Tab asked for";
}

// The same, under a window manager as on a desktop and without one: a window manager decides
// itself which window is active once a sheet goes, and when.
class KeyboardUnderAWindowManagerTest : public KeyboardWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) {
            ASSERT_TRUE(manager.emplace().started());
        }
    }
};

INSTANTIATE_TEST_SUITE_P(, KeyboardUnderAWindowManagerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
                         });

// "Nueva terminal" or "Nuevo agente", then Return: the new card opens in focus and takes the
// keyboard, from a board at its full size and from one zoomed out. What is typed next reaches the
// new terminal; the new agent shows its page, which holds the keyboard in the window in front.
TEST_P(KeyboardUnderAWindowManagerTest, ANewCardOpensIntoFocusWithTheKeyboard)
{
    // An account signed in, for the agent to start with.
    start(QJsonArray{agentAt("s2", "shell", "running", 0, 0, 720, 456)}, QJsonArray{account("c1", "claude", true)});
    struct Case {
        const char *sheet;
        Qt::KeyboardModifiers keys;
        QString prompt;
        bool terminal;
    };
    const Case cases[] = {
        {"Nueva terminal", Qt::ControlModifier | Qt::ShiftModifier, {}, true},
        {"Nuevo agente", Qt::ControlModifier, QStringLiteral("hola"), false},
    };
    char key = 'b';
    for (const Case &each : cases) {
        for (const double zoom : {1.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << each.sheet << " at " << zoom);
            board()->setCamera(QPointF(29900, 29900), zoom);
            still();
            const QStringList before = board()->widgets().keys();
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
            QTest::keyClick(handle(), Qt::Key_N, each.keys);
            ASSERT_TRUE(waitUntil([&] { return window->sheet() && window->sheet()->isActiveWindow(); }));
            QTest::keyClicks(QApplication::focusWidget(), each.prompt);
            QTest::keyClick(window->sheet()->windowHandle(), Qt::Key_Return);
            QString made;
            ASSERT_TRUE(waitUntil([&] {
                const auto focused = store->focusedAgentID.peek();
                if (focused && !before.contains(*focused))
                    made = *focused;
                return !made.isEmpty();
            }));
            still();
            if (each.terminal) {
                ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(made) > 0; }));
                EXPECT_TRUE(reaches(key++, made)) << "the keyboard is in " << whereItIs().toStdString();
            } else {
                EXPECT_TRUE(waitUntil([&] {
                    const QWidget *page = board()->keyboardPart(made);
                    const QWidget *focus = QApplication::focusWidget();
                    return page && focus && (focus == page || page->isAncestorOf(focus))
                        && QGuiApplication::focusWindow() == handle();
                })) << "the keyboard is in "
                    << whereItIs().toStdString();
            }
            EXPECT_TRUE(KeyboardFollowsView::of(*store)->holds())
                << "expected in " << KeyboardFollowsView::of(*store)->describe().toStdString();
            QTest::keyClick(handle(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_TRUE(waitUntil([&] { return !store->focusedAgentID.peek(); }));
        }
    }
}

// The focus pill's key cap names the key that leaves the focus from where the keyboard is: Escape
// is the program's while a terminal has it.
TEST_F(KeyboardWindowTest, TheFocusPillNamesTheKeyThatLeavesFromWhereTheKeyboardIs)
{
    start(QJsonArray{agentAt("s2", "shell", "running", 0, 0, 720, 456),
                     agentAt("s3", "shell", "running", 800, 0, 720, 456)});
    board()->setCamera(QPointF(29960, 29900), 1);
    still();
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, header("s2"));
    ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek() == std::optional<QString>("s2"); }));
    still();
    const auto capShows = [&](const QString &text) {
        return waitUntil([&] {
            const auto *pill = window->findChild<FocusPill *>();
            if (!pill || !pill->isVisible())
                return false;
            for (const QLabel *label : pill->findChildren<QLabel *>())
                if (label->isVisible() && label->text() == text)
                    return true;
            return false;
        });
    };
    ASSERT_TRUE(reaches('b', "s2"));
    EXPECT_TRUE(capShows(QStringLiteral("Ctrl+Mayús+T")));
    // The same key leaves the focus from the terminal.
    QTest::keyClick(handle(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return !store->focusedAgentID.peek(); }));

    // With the keyboard in the sidebar's list, Escape leaves the focus, and the cap says so.
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, header("s2"));
    ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek() == std::optional<QString>("s2"); }));
    still();
    TreeView *tree = window->findChild<Sidebar *>()->tree();
    tree->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(capShows(QStringLiteral("esc")));
}

} // namespace
} // namespace corvane::test
