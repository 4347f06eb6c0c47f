// The toolbar's menu, the popovers and the palette in the real window: they stay open while
// the runner's changes arrive, and every control that leads to the settings opens them at its
// section. Pictures land in the build's screens/shell folder for a person to look at.

#include "../store/StoreFixture.h"

#include "awake/Awake.h"
#include "awake/AwakePopover.h"
#include "overview/AppearancePopover.h"
#include "overview/CommandPalette.h"
#include "platform/Defaults.h"
#include "settings/SettingsView.h"
#include "sheets/NewAgentSheet.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "shell/MainToolbar.h"
#include "shell/MenuBarContent.h"
#include "shell/RootView.h"
#include "sidebar/Sidebar.h"
#include "sidebar/SidebarHeaderViews.h"
#include "sidebar/TreeView.h"
#include "support/FakeRunner.h"
#include "support/NoHold.h"
#include "ui/AccentState.h"
#include "ui/FocusMark.h"
#include "ui/Look.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"
#include "ui/Theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

QJsonObject boardWith(const QString &agentName)
{
    const QJsonObject agent{{"id", "a1"},       {"name", agentName},
                            {"kind", "claude"}, {"project_id", "p1"},
                            {"cwd", "/w"},      {"status", "working"},
                            {"x", 0},           {"y", 0},
                            {"w", 100},         {"h", 100}};
    return QJsonObject{
        {"projects", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "Tienda"}, {"path", "/w"}, {"is_git", false}}}},
        {"accounts", QJsonArray{}},
        {"agents", QJsonArray{agent}}};
}

void savePicture(QWidget *shown, const QString &name)
{
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    EXPECT_TRUE(shown->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name + QStringLiteral(".png")));
}

// What lies just outside `control`, where its focus ring goes: its window's pixels in the 4 px
// band around it, the control itself left blank.
QImage ringRoom(QWidget *control)
{
    constexpr int room = 4;
    QWidget *top = control->window();
    const QRect frame(control->mapTo(top, QPoint()), control->size());
    QImage image = top->grab(frame.adjusted(-room, -room, room, room)).toImage();
    image = image.convertToFormat(QImage::Format_ARGB32);
    // The picture keeps its pixel ratio, so the painter takes the window's coordinates.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(room, room), control->size()), Qt::transparent);
    return image;
}

// How many pixels of two pictures of one size differ clearly.
int differing(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            count += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                    + std::abs(p.alpha() - q.alpha())
                > 90;
        }
    return count;
}

// How many pixels of a picture are near `tone`.
int inTone(const QImage &image, const QColor &tone)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            count += p.alpha() > 200 && std::abs(p.red() - tone.red()) < 50 && std::abs(p.green() - tone.green()) < 50
                && std::abs(p.blue() - tone.blue()) < 50;
        }
    return count;
}

// The application on a scripted runner reached as a remote board of one working agent, with
// keep-awake set up, so the toolbar carries its chip.
class PopoversWindowTest : public StoreTest {
protected:
    PopoversWindowTest() : m_keepAwake(defaults, m_hold, [this] { return Awake::runnerOf(*store); })
    {
        for (const char *key : {"welcomeShown", "layoutGuideShown", "accessIntroShown"})
            defaults.setBoolean(QString::fromLatin1(key), true);
        store->setAwake(&m_keepAwake);
    }

    ~PopoversWindowTest() override
    {
        Look::shared().apply(Look::Choice::system);
        store->setAwake(&awake);
    }

    std::unique_ptr<CorvaneApp> startApp()
    {
        store->setServerID(addServer(runner.base().toString(), runner.token()));
        auto app = std::make_unique<CorvaneApp>(*store, ShellViews::built(), noUpdates(), noKeepAwake());
        app->delegate().setAsk([](const QuitQuestion &) { return true; });
        app->delegate().setQuit([] {});
        app->start();
        window = app->mainWindow();
        window->resize(1400, 900);
        EXPECT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
        runner.pushSnapshot(boardWith(QStringLiteral("Revisora")));
        EXPECT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
        return app;
    }

    QToolButton *toolbarButton(const QString &textStart) const
    {
        for (QToolButton *button : window->toolbar()->findChildren<QToolButton *>())
            if (button->text().startsWith(textStart))
                return button;
        return nullptr;
    }

    // Renames the agent ten times a second, `times` times, as a working agent's changes arrive;
    // `changed` tells what moved or closed, if anything, between renames and after the last one
    // has reached the Store. The first thing it told, or nothing when all held.
    std::string holdThroughRenames(const std::function<QString()> &changed, int times = 12)
    {
        QString first;
        int renamed = 0;
        QTimer every;
        every.setInterval(100);
        QObject::connect(&every, &QTimer::timeout, [&] {
            if (first.isEmpty())
                first = changed();
            if (renamed == times)
                return;
            ++renamed;
            runner.pushSnapshot(boardWith(QStringLiteral("Revisora %1").arg(renamed)));
        });
        every.start();
        const QString last = QStringLiteral("Revisora %1").arg(times);
        const bool arrived = waitUntil([&] {
            const Agent *agent = store->snapshot.peek().findAgent(QStringLiteral("a1"));
            return renamed == times && agent && agent->name == last;
        });
        // The toolbar and the overlays follow a change on a later turn.
        runQueued();
        EXPECT_TRUE(arrived) << "the renames reached the Store";
        return (first.isEmpty() ? changed() : first).toStdString();
    }

    // The toolbar chip's keep-awake popover, opened and shown; none when it did not show.
    AwakePopover *openKeepAwake() const
    {
        auto *chip = window->toolbar()->findChild<AwakeBarButton *>();
        if (!chip)
            return nullptr;
        chip->click();
        QPointer<AwakePopover> popover = chip->popover();
        return popover && waitUntil([&] { return popover && popover->isVisible(); }) ? popover.data() : nullptr;
    }

    // What differs from a shown widget at `at`, if anything.
    static QString moved(const QWidget *shown, QPoint at)
    {
        if (!shown)
            return QStringLiteral("gone");
        if (!shown->isVisible())
            return QStringLiteral("hidden");
        if (shown->pos() != at)
            return QStringLiteral("moved from %1,%2 to %3,%4").arg(at.x()).arg(at.y()).arg(shown->x()).arg(shown->y());
        return {};
    }

    FakeRunner runner;
    RootView *window = nullptr;

private:
    NoHold m_hold;
    Awake m_keepAwake;
};

TEST_F(PopoversWindowTest, TheToolbarsMenuPopoversAndThePaletteStayOpenWhileAnAgentIsRenamed)
{
    const auto app = startApp();
    QPointer<QToolButton> layout;
    ASSERT_TRUE(
        waitUntil([&] { return (layout = toolbarButton(QStringLiteral("Organizar"))) && layout->isVisible(); }));
    // The window takes its size and the toolbar its places before anything opens over them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitUntilStill());

    // The layout menu, and the toolbar under it, stay as they are.
    QPointer<QMenu> menu = layout->menu();
    menu->popup(layout->mapToGlobal(QPoint(0, layout->height())));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    const QPoint menuAt = menu->pos();
    const QPoint layoutAt = layout->pos();
    ASSERT_EQ(holdThroughRenames([&] {
                  const QString menuMoved = moved(menu, menuAt);
                  return menuMoved.isEmpty() ? moved(layout, layoutAt) : QStringLiteral("menu ") + menuMoved;
              }),
              "");
    savePicture(menu, QStringLiteral("layout-menu-while-renamed"));
    menu->close();

    // The appearance popover.
    QToolButton *appearance = toolbarButton(QStringLiteral("Apariencia"));
    ASSERT_TRUE(appearance);
    appearance->click();
    QPointer<AppearancePopover> look;
    ASSERT_TRUE(waitUntil([&] { return (look = appearance->findChild<AppearancePopover *>()) && look->isVisible(); }));
    const QPoint lookAt = look->pos();
    ASSERT_EQ(holdThroughRenames([&] { return moved(look, lookAt); }), "");
    look->close();

    // The keep-awake popover.
    QPointer<AwakePopover> keepAwake = openKeepAwake();
    ASSERT_TRUE(keepAwake);
    const QPoint keepAwakeAt = keepAwake->pos();
    ASSERT_EQ(holdThroughRenames([&] { return moved(keepAwake, keepAwakeAt); }), "");
    keepAwake->close();

    // The palette keeps what was typed, in place.
    store->setOrderFocus(store->orderFocus.peek() + 1);
    QPointer<CommandPalette> palette;
    ASSERT_TRUE(waitUntil([&] { return (palette = window->findChild<CommandPalette *>()) && palette->isVisible(); }));
    QTest::keyClicks(palette->field(), QStringLiteral("Rev"));
    const QRect panelAt = palette->panel()->geometry();
    const QPoint paletteAt = palette->pos();
    ASSERT_EQ(holdThroughRenames([&] {
                  if (const QString change = moved(palette, paletteAt); !change.isEmpty())
                      return change;
                  if (palette->field()->text() != QStringLiteral("Rev"))
                      return QStringLiteral("the field reads ") + palette->field()->text();
                  return palette->panel()->geometry() == panelAt ? QString() : QStringLiteral("the panel moved");
              }),
              "");
}

// A sidebar agent row's menu, opened as a right-click opens it, stays open and in place while
// its agent is renamed, and its commands still act on the agent afterwards.
TEST_F(PopoversWindowTest, TheSidebarRowsMenuStaysOpenWhileItsAgentIsRenamed)
{
    const auto app = startApp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TreeView *tree = window->findChild<Sidebar *>()->tree();
    int row = -1;
    ASSERT_TRUE(waitUntil([&] {
        const QList<TreeRow> &rows = tree->rows();
        const auto found = std::ranges::find(rows, QStringLiteral("a1"), &TreeRow::agentID);
        row = found == rows.end() ? -1 : int(found - rows.begin());
        return row >= 0 && tree->isVisible();
    }));
    ASSERT_TRUE(waitUntilStill());

    // A right-click reaches the tree through its viewport, in the viewport's coordinates.
    const QPoint at = tree->rowRect(row).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &click);
    QPointer<QMenu> menu;
    ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
    const QPoint menuAt = menu->pos();
    ASSERT_EQ(holdThroughRenames([&] { return moved(menu, menuAt); }), "");
    EXPECT_EQ(QApplication::activePopupWidget(), menu.data());
    savePicture(menu, QStringLiteral("sidebar-row-menu-while-renamed"));

    QAction *peek = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Vista rápida"))
            peek = action;
    ASSERT_TRUE(peek);
    peek->trigger();
    EXPECT_TRUE(waitUntil([&] { return store->peekID() == std::optional<QString>("a1"); }));
}

// Choosing the window's appearance turns the window at once, with the popover still open and
// drawn in the new look.
TEST_F(PopoversWindowTest, TheAppearancePopoverStaysOpenWhileTheWindowTurnsDarkAndLight)
{
    const auto app = startApp();
    QToolButton *appearance = toolbarButton(QStringLiteral("Apariencia"));
    ASSERT_TRUE(appearance);
    appearance->click();
    QPointer<AppearancePopover> popover;
    ASSERT_TRUE(
        waitUntil([&] { return (popover = appearance->findChild<AppearancePopover *>()) && popover->isVisible(); }));
    PillPicker *picker = popover->windowPicker();
    const auto choose = [&](int segment) {
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(segment).center().toPoint());
    };

    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "Oscura" : "Clara");
        choose(dark ? 2 : 1);
        ASSERT_TRUE(waitUntil([&] { return isDark(window) == dark; }));
        // What follows the change runs on later turns: past them, it is still there.
        runPast(300ms);
        ASSERT_TRUE(popover) << "the popover was closed";
        EXPECT_TRUE(popover->isVisible());
        EXPECT_EQ(isDark(popover), dark);
        for (QLabel *label : popover->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("Ventana")) {
                EXPECT_EQ(label->palette().color(QPalette::WindowText), BUI::text2.resolve(dark));
            }
        }
        savePicture(popover, dark ? QStringLiteral("appearance-chose-dark") : QStringLiteral("appearance-chose-light"));
        savePicture(window, dark ? QStringLiteral("main-chose-dark") : QStringLiteral("main-chose-light"));
    }
    popover->close();
    defaults.setString(QStringLiteral("appearance"), QStringLiteral("system"));
}

// Without the board's tools "Apariencia" stands near the window's left end: its popover opens under
// it, moved right as far as it takes to stay inside the window.
TEST_F(PopoversWindowTest, TheAppearancePopoverStaysInsideTheWindow)
{
    const auto app = startApp();
    window->move(300, 60);
    store->setPhase(Phase::failed(QStringLiteral("No responde.")));
    QToolButton *appearance = toolbarButton(QStringLiteral("Apariencia"));
    ASSERT_TRUE(appearance);
    ASSERT_TRUE(waitUntil([&] { return appearance->isVisible() && appearance->mapTo(window, QPoint()).x() < 150; }));
    appearance->click();
    AppearancePopover *popover = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (popover = appearance->findChild<AppearancePopover *>()) && popover->isVisible(); }));
    const QRect button(appearance->mapToGlobal(QPoint()), appearance->size());
    EXPECT_GE(popover->geometry().left(), window->geometry().left());
    EXPECT_LE(popover->geometry().right(), window->geometry().right());
    EXPECT_GE(popover->geometry().top(), button.bottom());
    EXPECT_LE(popover->geometry().left(), button.left()) << "under its button";
    runQueued();
    // The popup is a window of its own: the picture is the screen's.
    EXPECT_TRUE(
        window->screen()->grabWindow(0).save(QStringLiteral(CORVANE_SCREENS_DIR "/appearance-inside-window.png")));
    popover->close();
}

// The appearance popover goes with its button when the toolbar changes under it (a dropped
// stream takes the board's tools away, and "Apariencia" moves left), or closes: it never stays
// under the place the button left.
TEST_F(PopoversWindowTest, TheAppearancePopoverFollowsItsButtonWhenTheToolbarChanges)
{
    const auto app = startApp();
    QPointer<QToolButton> appearance = toolbarButton(QStringLiteral("Apariencia"));
    ASSERT_TRUE(appearance);
    ASSERT_TRUE(waitUntil([&] {
        const QToolButton *layout = toolbarButton(QStringLiteral("Organizar"));
        return layout && layout->isVisible();
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitUntilStill());
    appearance->click();
    QPointer<AppearancePopover> popover;
    ASSERT_TRUE(
        waitUntil([&] { return (popover = appearance->findChild<AppearancePopover *>()) && popover->isVisible(); }));
    // Under its button: below it, and across its middle.
    const auto underItsButton = [&] {
        if (!popover || !popover->isVisible())
            return true;
        const QRect button(appearance->mapToGlobal(QPoint()), appearance->size());
        const QRect shown = popover->geometry();
        return shown.top() > button.bottom() && shown.left() <= button.center().x()
            && shown.right() >= button.center().x();
    };
    ASSERT_TRUE(underItsButton());
    const QPoint before = appearance->mapToGlobal(QPoint());

    runner.setSocketsRefused(true);
    runner.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return appearance->mapToGlobal(QPoint()) != before; })) << "the toolbar stayed";
    EXPECT_TRUE(waitUntil(underItsButton)) << "the popover stayed where its button was";
    runner.setSocketsRefused(false);
    if (popover)
        popover->close();
}

// "Más ajustes…" of the keep-awake popover and the tray's "Ajustes de energía…" each open the
// settings window at their section; the sidebar's "Administrar servidores…" opens it at the
// section it showed last.
TEST_F(PopoversWindowTest, EveryControlThatLeadsToTheSettingsOpensThemAtItsSection)
{
    const auto app = startApp();
    const auto settingsAt = [&](SettingsSection section) {
        return waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("settings") && top->isVisible())
                    if (auto *view = top->findChild<SettingsView *>())
                        return view->section() == section;
            return false;
        });
    };
    const auto closeSettings = [&](bool backToGeneral = true) {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("settings"))
                top->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (backToGeneral)
            defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("general"));
    };

    auto *chip = window->toolbar()->findChild<AwakeBarButton *>();
    ASSERT_TRUE(chip);
    chip->click();
    ASSERT_TRUE(chip->popover());
    PillButton *more = nullptr;
    for (PillButton *button : chip->popover()->findChildren<PillButton *>())
        if (button->text() == QStringLiteral("Más ajustes…"))
            more = button;
    ASSERT_TRUE(more);
    more->click();
    EXPECT_TRUE(settingsAt(SettingsSection::energy)) << "Más ajustes…";
    closeSettings();

    MenuBarContent tray(*store, *app);
    QAction *energy = nullptr;
    for (QAction *action : tray.actions())
        if (action->text() == QStringLiteral("Ajustes de energía…"))
            energy = action;
    ASSERT_TRUE(energy);
    energy->trigger();
    EXPECT_TRUE(settingsAt(SettingsSection::energy)) << "Ajustes de energía…";
    closeSettings(false);

    auto *picker = window->findChild<ConnectionPicker *>();
    ASSERT_TRUE(picker);
    picker->click();
    QMenu *servers = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (servers = picker->findChild<QMenu *>()) && servers->isVisible(); }));
    QAction *manage = nullptr;
    for (QAction *action : servers->actions())
        if (action->text() == QStringLiteral("Administrar servidores…"))
            manage = action;
    ASSERT_TRUE(manage);
    manage->trigger();
    servers->close();
    EXPECT_TRUE(settingsAt(SettingsSection::energy)) << "Administrar servidores…, at the section shown last";
    closeSettings();
}

// A keyboard user sees where the keyboard is: every button that Tab reaches in the settings
// window, the keep-awake popover and the new-agent sheet wears a ring in the accent's ink just
// outside it, in the light look and the dark; a click leaves none.
TEST_F(PopoversWindowTest, TabShowsWhereTheKeyboardIsAndAClickDoesNot)
{
    const auto app = startApp();
    // Tabs through `top` on from `first`, round to it, and checks each button it reaches against
    // the same button once Tab has left it; gives them in order.
    const auto walk = [&](QWidget *top, QWidget *first, const char *where) {
        QList<QPointer<QAbstractButton>> reached;
        first->setFocus(Qt::OtherFocusReason);
        QPointer<QAbstractButton> last;
        QImage lastMarked;
        for (int step = 0; step < 40 && QApplication::focusWidget(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            if (last && last->isVisible()) {
                const int perimeter = last->width() + last->height();
                const QColor ink = tones(AccentState::shared().accent()).ink.resolve(isDark(last));
                const std::string name = std::string(where) + ": " + last->metaObject()->className() + " \""
                    + (last->accessibleName().isEmpty() ? last->text() : last->accessibleName()).toStdString() + "\"";
                EXPECT_GE(differing(lastMarked, ringRoom(last)), perimeter / 2) << name;
                EXPECT_GE(inTone(lastMarked, ink), perimeter / 2) << name;
                reached << last;
            }
            // Every stop shows where the keyboard is: a field its caret, anything else its ring.
            QWidget *now = QApplication::focusWidget();
            const bool typed = qobject_cast<QLineEdit *>(now) || qobject_cast<QPlainTextEdit *>(now)
                || qobject_cast<QAbstractSpinBox *>(now);
            EXPECT_TRUE(!now || typed || FocusMark::shows(now))
                << where << ": Tab stops on a " << now->metaObject()->className() << " that shows nothing";
            auto *button = qobject_cast<QAbstractButton *>(now);
            if (reached.contains(button))
                break;
            last = button && top->isAncestorOf(button) ? button : nullptr;
            lastMarked = last ? ringRoom(last) : QImage();
        }
        EXPECT_FALSE(reached.isEmpty()) << where;
        return reached;
    };
    for (const Look::Choice look : {Look::Choice::light, Look::Choice::dark}) {
        Look::shared().apply(look);
        const char *const lookName = look == Look::Choice::dark ? "dark" : "light";

        // The settings window, from its rail; a click on a rail item leaves no ring.
        QWidget *settings = app->openWindow(QStringLiteral("settings"));
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == settings; }));
        auto *view = settings->findChild<SettingsView *>();
        ASSERT_TRUE(view);
        QAbstractButton *firstItem = nullptr;
        for (QAbstractButton *button : view->findChildren<QAbstractButton *>())
            if (!firstItem && button->isCheckable() && button->isVisible())
                firstItem = button;
        ASSERT_TRUE(firstItem);
        const QList<QPointer<QAbstractButton>> rail = walk(settings, firstItem, "settings");
        savePicture(settings, QStringLiteral("focus-settings-") + QString::fromLatin1(lookName));
        ASSERT_GE(rail.size(), 2);
        QAbstractButton *item = rail.at(1);
        QTest::mouseClick(item, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(item->hasFocus());
        const QColor ink = tones(AccentState::shared().accent()).ink.resolve(isDark(item));
        EXPECT_LT(inTone(ringRoom(item), ink), (item->width() + item->height()) / 4) << "a click shows no ring";
        settings->close();

        // The keep-awake popover.
        QPointer<AwakePopover> keepAwake = openKeepAwake();
        ASSERT_TRUE(keepAwake);
        QAbstractButton *firstMode = keepAwake->findChild<QAbstractButton *>();
        ASSERT_TRUE(firstMode);
        walk(keepAwake, firstMode, "keep-awake");
        keepAwake->close();

        // The new-agent sheet, "Opciones" and the launch button among its controls (a terminal
        // needs no account, so the button takes the focus).
        store->setNewAgent(NewAgentRequest{.kind = Agent::Kind::shell});
        ASSERT_TRUE(waitUntil([&] { return window->sheet() && window->sheet()->isVisible(); }));
        auto *sheet = qobject_cast<NewAgentSheet *>(window->sheet());
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == sheet; }));
        const QList<QPointer<QAbstractButton>> launching = walk(sheet, sheet->launchButton(), "new agent");
        savePicture(sheet, QStringLiteral("focus-new-agent-") + QString::fromLatin1(lookName));
        EXPECT_TRUE(launching.contains(sheet->launchButton()));
        EXPECT_TRUE(std::any_of(launching.begin(), launching.end(), [](const QPointer<QAbstractButton> &b) {
            return b && b->text() == QStringLiteral("Opciones");
        }));
        sheet->reject();
        ASSERT_TRUE(waitUntil([&] { return !store->newAgent.peek(); }));
    }
}

} // namespace
} // namespace corvane::test
