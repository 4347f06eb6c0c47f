// The keep-awake faces: the popover, the menu section and the energy pane,
// each read from and acting on Awake. Still images go under the screens folder
// for a person to look at.
#include "awake/Awake.h"
#include "awake/AwakeMenuSection.h"
#include "awake/AwakePopover.h"
#include "awake/AwakeTrayMark.h"
#include "awake/EnergySettings.h"
#include "link/Names.h"
#include "platform/Defaults.h"
#include "support/FillCheck.h"
#include "support/NoHold.h"
#include "support/Wait.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/CorvaneMark.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The widget is drawn straight into a pixmap, so nothing has to be visible on a screen. The folder
// is made on demand, and mkpath also succeeds when it already exists. No test reads the images
// back, so they never decide a result.
void save(QWidget *widget, const char *name)
{
    const QString dir = QStringLiteral(CORVANE_SCREENS_DIR);
    QDir().mkpath(dir);
    widget->grab().save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}

// Separators come out as "-", so each entry keeps the index it has in actions(). The menu test
// relies on that to go from this list to an action by number.
QStringList texts(const QMenu &menu)
{
    QStringList list;
    for (const QAction *action : menu.actions())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

// Lets the views follow a change: they re-read through queued calls.
void settle()
{
    corvane::test::runQueued();
}

} // namespace

// Every test gets its own Awake, started over an empty settings file. The views are given that
// Awake and nothing else; what the runner is doing comes from the plain `runner` value, which a
// test edits before asking for a refresh.
class AwakeViewsTest : public ::testing::Test {
protected:
    AwakeViewsTest()
    {
        // The settings are pointed at the temporary file before Awake is built on them, so that a
        // test starts from the defaults and not from what the person running it has stored. That
        // order is why Awake is made here and not in an initializer.
        platform::Defaults::shared().useFile(m_dir.filePath(QStringLiteral("defaults.ini")));
        // The lambda reads the member on each call, so a later change to `runner` is what Awake
        // finds at its next refresh.
        awake = std::make_unique<Awake>(platform::Defaults::shared(), hold, [this] { return runner; });
        awake->start();
    }

    // Replaces whatever agents there were: working(3) leaves a0, a1 and a2, and working(0) leaves
    // none. The refresh is needed because `runner` is a plain value that tells nobody when it
    // changes.
    void working(int count)
    {
        runner.agents.clear();
        for (int i = 0; i < count; ++i) {
            Agent agent;
            agent.id = QStringLiteral("a%1").arg(i);
            agent.status = Status::working;
            runner.agents.append(agent);
        }
        awake->refresh();
    }

    // This and the hold stand before `awake` because members are destroyed in reverse order: Awake
    // must go while what it reads is still there.
    AwakeRunner runner{true, true, {}, {}};
    test::NoHold hold;
    std::unique_ptr<Awake> awake;

private:
    // Removes the folder and the settings file in it when the test ends, so nothing carries over
    // to the next one.
    QTemporaryDir m_dir;
};

TEST_F(AwakeViewsTest, ThePopoverFollowsAwakeAndChangesItsMode)
{
    // Leaves the mode off with an hour chosen just before it, so that the click on the switch
    // below can tell "back to the last mode" from "to agents".
    awake->choose(AwakeMode::hour);
    awake->choose(AwakeMode::off);
    AwakePopover popover(*awake);
    popover.show();
    settle();
    EXPECT_FALSE(popover.onSwitch()->isChecked());
    for (const AwakeMode mode : allAwakeModes) {
        // The null check lets the loop go over every mode in allAwakeModes and skip one that has
        // no button.
        if (QPushButton *button = popover.modeButton(mode)) {
            EXPECT_FALSE(button->isChecked()) << "off has no button in the grid";
        }
    }
    save(&popover, "popover-off");

    // Switching on always lands on "agents", whatever was chosen before off.
    popover.onSwitch()->click();
    // Read without settle(): the click changes Awake itself at once, and just the views wait for a
    // queued call.
    EXPECT_EQ(awake->mode(), AwakeMode::agents);

    // Choosing a timed mode again starts its period afresh.
    popover.modeButton(AwakeMode::hour)->click();
    const QDateTime firstEnd = *awake->until();
    popover.modeButton(AwakeMode::hour)->click();
    // Not strictly greater, because both clicks can fall within the same clock tick and then give
    // the same end.
    EXPECT_GE(*awake->until(), firstEnd);
    settle();
    EXPECT_TRUE(popover.modeButton(AwakeMode::hour)->isChecked());
    EXPECT_FALSE(popover.modeButton(AwakeMode::agents)->isChecked());

    // Back to following the agents, so that the three set next hold the computer and give the
    // popover a longer line to show.
    awake->choose(AwakeMode::agents);
    working(3);
    settle();
    EXPECT_EQ(popover.width(), 340) << "a long line wraps instead of widening the popover";
    save(&popover, "popover-holding");
}

// In both looks the modes not chosen and "Más ajustes…" stand out from the popover's ground, at
// rest and under the pointer.
TEST_F(AwakeViewsTest, ThePopoversButtonsStandOutInBothLooks)
{
    awake->choose(AwakeMode::agents);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // A new popover for each look, so that no colour worked out for the light palette is left
        // when the dark one is checked.
        AwakePopover popover(*awake);
        popover.setPalette(dark ? darkPalette() : lightPalette());
        popover.show();
        settle();
        EXPECT_TRUE(test::fillsStandOut(&popover));
        save(&popover, dark ? "popover-dark" : "popover-light");
    }
}

TEST_F(AwakeViewsTest, TheMenuSectionListsEveryModeAndTheSettingsOnlyWhereAsked)
{
    // The entries "antes" and "después" stand on either side of the section. They show that it
    // fills its own place in a menu shared with others, at first and again when it rebuilds.
    QMenu tray;
    tray.addAction(QStringLiteral("antes"));
    AwakeMenuSection section(&tray, *awake, true);
    tray.addAction(QStringLiteral("después"));
    settle();
    EXPECT_EQ(texts(tray),
              (QStringList{QStringLiteral("antes"), awake->summary(), title(AwakeMode::agents), title(AwakeMode::hour),
                           title(AwakeMode::threeHours), title(AwakeMode::morning), title(AwakeMode::always),
                           title(AwakeMode::off), QStringLiteral("Dejar que se apague la pantalla"),
                           QStringLiteral("Apagar la pantalla ahora"), QStringLiteral("Ajustes de energía…"),
                           QStringLiteral("después")}));
    int checkedModes = 0;
    // With "antes" at 0 and the summary at 1, the six modes run from 2 (agents) to 7 (off). Adding
    // up their checks proves that one is marked and that the marks exclude each other.
    for (int i = 2; i <= 7; ++i)
        checkedModes += tray.actions()[i]->isChecked();
    EXPECT_EQ(checkedModes, 1);

    tray.actions()[3]->trigger(); // "Durante 1 hora"
    EXPECT_EQ(awake->mode(), AwakeMode::hour);
    ASSERT_TRUE(awake->until().has_value());
    settle();
    // The action is looked up by index again and not kept from before the trigger, since a rebuild
    // may have put a new one in its place.
    EXPECT_TRUE(tray.actions()[3]->isChecked()) << "rebuilt in place";
    EXPECT_EQ(tray.actions().last()->text(), QStringLiteral("después"));

    // Index 8 is "Dejar que se apague la pantalla", which starts out on, so one trigger turns it
    // off.
    tray.actions()[8]->trigger();
    EXPECT_FALSE(awake->allowDisplaySleep());

    QMenu commands;
    AwakeMenuSection bare(&commands, *awake, false);
    EXPECT_FALSE(texts(commands).contains(QStringLiteral("Ajustes de energía…")));

    // An agent's name is plain text, not a mnemonic.
    awake->choose(AwakeMode::off);
    Agent pinned;
    pinned.id = QStringLiteral("p");
    pinned.name = QStringLiteral("I&D");
    pinned.status = Status::working;
    runner.agents = {pinned};
    awake->togglePin(QStringLiteral("p"));
    settle();
    // Qt reads a single & in a menu text as the mark of a shortcut letter and doesn't draw it.
    // "I&D" must therefore reach the menu as "I&&D" to be seen as it was written.
    EXPECT_EQ(commands.actions().first()->text(), "Despierto: Hasta que termine " + Names::inLine("I&&D"));
    // popup() returns at once, where exec() would wait here for a person to close the menu.
    tray.popup(QPoint(0, 0));
    settle();
    save(&tray, "menu");
}

TEST_F(AwakeViewsTest, TheEnergyPaneReadsAndWritesEverySetting)
{
    EnergySettings pane(*awake);
    pane.resize(620, pane.sizeHint().height());
    pane.show();
    settle();
    // A text counts only when a label holds exactly that text and is not hidden inside the pane. A
    // label that is kept but hidden for the current state therefore doesn't pass.
    const auto shows = [&pane](const QString &text) {
        for (const QLabel *label : pane.findChildren<QLabel *>()) {
            if (label->text() == text && label->isVisibleTo(&pane))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(shows(QStringLiteral("Este equipo no tiene batería")));
    EXPECT_TRUE(shows(awake->summary()));
    EXPECT_TRUE(shows(QStringLiteral("También en el menú de Corvane de la bandeja del sistema")));

    // Gives the pane a battery, so the line about having none gives way to the charge: 57 here is
    // the 57 in "Ahora: 57 %".
    awake->setPower({true, 57});
    awake->choose(AwakeMode::threeHours);
    settle();
    EXPECT_TRUE(shows(QStringLiteral("Ahora: 57 %")));
    EXPECT_TRUE(shows(QStringLiteral("Al terminar vuelve al modo que tenías")));
    // The menu deals in the modes' raw values and not in the enum, both here and in the
    // activated() signals below.
    EXPECT_EQ(pane.modeMenu()->selection(), rawValue(AwakeMode::threeHours));

    // The signals are sent by hand, as a pick in each menu would send them, so no menu has to be
    // opened. Awake must have taken each value by the time the call returns, since the checks come
    // before settle().
    emit pane.floorMenu()->activated(0); // "Nunca"
    emit pane.graceMenu()->activated(0); // "Ninguno"
    emit pane.afterwardsMenu()->activated(QStringLiteral("sleepNow"));
    emit pane.modeMenu()->activated(rawValue(AwakeMode::always));
    EXPECT_EQ(awake->batteryFloor(), 0);
    EXPECT_EQ(awake->grace(), 0);
    EXPECT_EQ(awake->mode(), AwakeMode::always);
    settle();
    EXPECT_TRUE(shows(QStringLiteral("Solo si nadie ha usado el equipo durante el margen")));

    const auto toggles = pane.findChildren<PillToggle *>();
    ASSERT_FALSE(toggles.isEmpty());
    // Found by its accessible name, so the place of the toggle among the others in the pane
    // doesn't matter.
    const auto allow = std::find_if(toggles.begin(), toggles.end(), [](PillToggle *toggle) {
        return toggle->accessibleName() == u"Dejar que se apague la pantalla";
    });
    ASSERT_NE(allow, toggles.end());
    EXPECT_TRUE((*allow)->isChecked());
    (*allow)->click();
    EXPECT_FALSE(awake->allowDisplaySleep());
    // The height is taken again because the lines shown have changed since the pane was first
    // sized.
    pane.resize(620, pane.sizeHint().height());
    save(&pane, "energy-settings");
}

// The menu item, the popover's button and the pane's button each turn the screen off now, and
// none of them changes a setting.
TEST_F(AwakeViewsTest, EveryFaceTurnsTheScreenOffNow)
{
    // Counts what Awake asks for. The expected 1, 2 and 3 after the three clicks also rule out a
    // face that asks twice.
    int asked = 0;
    QObject::connect(awake.get(), &Awake::displaySleepAsked, [&] { ++asked; });

    QMenu commands;
    AwakeMenuSection section(&commands, *awake, false);
    settle();
    const QList<QAction *> items = commands.actions();
    const auto item = std::find_if(items.begin(), items.end(),
                                   [](QAction *action) { return action->text() == u"Apagar la pantalla ahora"; });
    ASSERT_NE(item, items.end());
    EXPECT_EQ((*item)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    (*item)->trigger();
    EXPECT_EQ(asked, 1);

    // A popup deletes itself once closed.
    QPointer<AwakePopover> popover = new AwakePopover(*awake);
    popover->show();
    settle();
    QPushButton *now = popover->findChild<QPushButton *>(QStringLiteral("sleepDisplay"));
    // The popover and the pane both name their button "sleepDisplay", so each search starts from
    // its own widget.
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), QStringLiteral("Apagar la pantalla"));
    EXPECT_EQ(now->toolTip(), QStringLiteral("Apagar la pantalla ahora (Ctrl+Alt+P)"));
    now->click();
    EXPECT_EQ(asked, 2);
    // This ends in the popover's deletion, which is why it was built with new: one on the stack
    // would be destroyed a second time at the end of the test.
    popover->close();

    EnergySettings pane(*awake);
    pane.show();
    settle();
    QPushButton *off = pane.findChild<QPushButton *>(QStringLiteral("sleepDisplay"));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->text(), QStringLiteral("Apagar"));
    off->click();
    EXPECT_EQ(asked, 3);
    const QStringList labels = [&] {
        QStringList all;
        for (const QLabel *label : pane.findChildren<QLabel *>())
            all << label->text();
        return all;
    }();
    EXPECT_TRUE(labels.contains(QStringLiteral("Apagar la pantalla ahora")));
    EXPECT_TRUE(labels.contains(QStringLiteral("También con Ctrl+Alt+P o desde el menú de Corvane")));
    // Both are the values a new settings file gives, so still finding them means that none of the
    // three clicks wrote anything.
    EXPECT_EQ(awake->mode(), AwakeMode::agents);
    EXPECT_TRUE(awake->allowDisplaySleep());
}

TEST_F(AwakeViewsTest, TheToolbarChipSaysTheStateAndKeepsItsPopoverOpenThroughChanges)
{
    QWidget bar;
    auto *layout = new QHBoxLayout(&bar);
    auto *chip = new AwakeBarButton(*awake, &bar);
    layout->addWidget(chip);
    bar.show();
    settle();
    EXPECT_EQ(chip->text(), QStringLiteral("En espera"));
    EXPECT_EQ(chip->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(chip->toolTip(), awake->summary());

    chip->click();
    // There is no popover until the chip is clicked. The assertion stops the test before the
    // pointer is used.
    ASSERT_NE(chip->popover(), nullptr);
    EXPECT_TRUE(chip->popover()->isVisible());
    working(2);
    settle();
    EXPECT_EQ(chip->text(), QStringLiteral("Despierto · 2"));
    ASSERT_NE(chip->popover(), nullptr);
    EXPECT_TRUE(chip->popover()->isVisible()) << "a new chip text keeps the popover open";
    save(&bar, "toolbar-chip");

    chip->setCompact(true);
    EXPECT_EQ(chip->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Despierto: 2 agentes trabajando"))
        << "the full line stays in the tooltip";
    chip->popover()->close();
    // The chip is asked after the queued calls have run, since a closed popup may be deleted only
    // once control is back in the event loop.
    settle();
    EXPECT_EQ(chip->popover(), nullptr);
}

// The accent's ink has a light and a dark tone: the chip takes the one of the window's new look.
TEST_F(AwakeViewsTest, TheToolbarChipTakesTheInkOfTheWindowsLook)
{
    QWidget bar;
    bar.setPalette(lightPalette());
    auto *layout = new QHBoxLayout(&bar);
    auto *chip = new AwakeBarButton(*awake, &bar);
    layout->addWidget(chip);
    working(1);
    bar.show();
    settle();
    // Taken from the accent in use and not written as a fixed colour, so the test holds whichever
    // accent is set. resolve(false) gives the light tone and resolve(true) the dark one.
    const AdaptiveColor ink = tones(AccentState::shared().accent()).ink;
    EXPECT_EQ(chip->palette().color(QPalette::ButtonText), ink.resolve(false));
    bar.setPalette(darkPalette());
    settle();
    EXPECT_EQ(chip->palette().color(QPalette::ButtonText), ink.resolve(true));
}

TEST_F(AwakeViewsTest, TheTrayMarkCarriesItsDotWhileTheComputerIsHeld)
{
    QSystemTrayIcon tray;
    new AwakeTrayMark(&tray, *awake);
    settle();
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Corvane"));
    // The mark with nothing held, kept to prove further down that the icon really changed.
    const QImage asleep = tray.icon().pixmap(22).toImage();
    working(1);
    settle();
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Corvane, manteniendo el equipo despierto"));
    // Both images are brought to one format first, because QImage counts images of different
    // formats as unequal even when they look the same.
    EXPECT_EQ(tray.icon().pixmap(22).toImage().convertToFormat(QImage::Format_ARGB32),
              markTrayImage(22, true, Qt::black).convertToFormat(QImage::Format_ARGB32))
        << "the mark with its dot";
    EXPECT_NE(tray.icon().pixmap(22).toImage(), asleep);
    // The agent is still working, but holding is now allowed only on mains power and the computer
    // is on battery at 80 %. Awake wants to hold and may not, and the tray must not claim that it
    // does.
    awake->setPluggedInOnly(true);
    awake->setPower({true, 80});
    awake->refresh();
    settle();
    EXPECT_EQ(awake->state().kind(), AwakeState::Kind::blocked);
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Corvane")) << "blocked is off";
}
