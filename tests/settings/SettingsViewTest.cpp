/*
 * Drives the settings window over a test store from both ends: rail clicks and controls must write
 * the stored keys, and keys written directly must move what the window shows. A test picks its
 * section by storing settingsSection before open() or by clicking the rail, and only then looks up
 * controls, because changing section replaces the pane. Replaced panes stay findable until
 * settle() runs, so searches that follow a change call it first. The permission tests feed
 * SystemAccess with facts of their own instead of the real desktop, and two tests save pictures of
 * what they open.
 */
#include "StoreFixture.h"
#include "support/FakeRunner.h"
#include "support/ScopedEnv.h"
#include "support/WheelTurns.h"

#include "board/BoardLayoutCards.h"
#include "platform/Defaults.h"

#include "settings/AccessIntroSheet.h"
#include "settings/AccountSettings.h"
#include "settings/BrowserSettings.h"
#include "settings/CardPreview.h"
#include "settings/PermissionPane.h"
#include "settings/PermissionState.h"
#include "settings/ServerSettings.h"
#include "settings/SettingsPanes.h"
#include "settings/SettingsView.h"
#include "settings/SystemAccess.h"
#include "ui/Look.h"
#include "ui/OptionCards.h"
#include "ui/PillPicker.h"
#include "ui/PillStepper.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/Separated.h"
#include "ui/SettingsBlocks.h"
#include "ui/Theme.h"
#include "ui/WheelFollowsFocus.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Lets the panes that were replaced go.
void settle()
{
    // With no event loop running, processEvents() leaves a deleteLater() made from a test body
    // pending; asking for this event type by name is what carries it out. A null receiver means
    // the pending deletions of all objects in this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Views from open() live in the test body, so they are gone before the fixture takes down the
// store they were given.
class SettingsViewTest : public StoreTest {
protected:
    // The section shown is the one stored at this moment, so a test that wants another must write
    // the key before calling. The panes passed in replace the window's own for their sections.
    std::unique_ptr<SettingsView> open(OutsidePanes outside = {})
    {
        auto view = std::make_unique<SettingsView>(
            *store, std::move(outside), nullptr, OutsideGroup{},
            [](QWidget *parent) { return new BoardLayoutCards(BoardLayout::free, parent); });
        view->resize(860, 620);
        view->show();
        return view;
    }

    // The menu of a pane that shows the given option's label.
    template <typename Control>
    static Control *controlShowing(QWidget *pane, const QVariant &option)
    {
        for (Control *control : pane->findChildren<Control *>()) {
            if (control->selection() == option)
                return control;
        }
        return nullptr;
    }
};

TEST_F(SettingsViewTest, TheRailAndTheStoredSectionDecideTogetherWhatShows)
{
    auto view = open();
    // Nothing is stored yet, so this is the fallback section, the same one an unknown word leads
    // to below.
    EXPECT_EQ(view->section(), SettingsSection::general);
    EXPECT_TRUE(view->railItem(SettingsSection::general)->isChecked());

    // Anyone writing the key moves the window at once.
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("servers"));
    // Read with no wait in between: the window has to follow the key inside the write itself, not
    // on a later turn of the event loop.
    EXPECT_EQ(view->section(), SettingsSection::servers);
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("nada"));
    EXPECT_EQ(view->section(), SettingsSection::general);

    view->railItem(SettingsSection::board)->click();
    EXPECT_EQ(defaults.string(QStringLiteral("settingsSection")), QStringLiteral("board"));
    // Each checked item adds one, over the whole rail. Checking the new item alone would miss an
    // old one left marked beside it.
    int checked = 0;
    for (const SettingsSectionGroup &group : settingsSectionGroups())
        for (const SettingsSection section : group.sections)
            checked += view->railItem(section)->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(view->railItem(SettingsSection::board)->isChecked());

    // Clicking the chosen item again keeps the same pane.
    QWidget *pane = view->pane();
    // The pane is compared by address: a rebuilt one, even with the same content, would have
    // dropped whatever the user was doing in it.
    view->railItem(SettingsSection::board)->click();
    EXPECT_EQ(view->pane(), pane);
}

TEST_F(SettingsViewTest, OnlyTheCardSectionShowsThePreviewAndEverySectionStartsAtTheTop)
{
    auto view = open();
    EXPECT_EQ(view->findChild<CardPreview *>(), nullptr);
    view->railItem(SettingsSection::cards)->click();
    EXPECT_NE(view->findChild<CardPreview *>(), nullptr);
    // Scrolled to the end before leaving, so that the zero read after coming back is a real reset
    // and not a bar that was never moved.
    view->scrollArea()->verticalScrollBar()->setValue(view->scrollArea()->verticalScrollBar()->maximum());

    view->railItem(SettingsSection::notifications)->click();
    // The replaced pane is still a child of the window until its deletion is carried out, and
    // findChild would find its preview.
    settle();
    EXPECT_EQ(view->findChild<CardPreview *>(), nullptr);
    view->railItem(SettingsSection::cards)->click();
    EXPECT_EQ(view->scrollArea()->verticalScrollBar()->value(), 0);
}

// No section asks for more than the window's 860 × 620: a taller least size would push the
// window's bottom past the screen's edge.
TEST_F(SettingsViewTest, EverySectionFitsTheWindowsOwnSize)
{
    auto view = open();
    for (const SettingsSectionGroup &group : settingsSectionGroups()) {
        for (const SettingsSection section : group.sections) {
            view->railItem(section)->click();
            // The old pane must be gone before measuring, so that the size belongs to this section
            // alone. A failure prints the section's name and the loop goes on, which lists all the
            // sections that are too big in one run.
            settle();
            const QSize least = view->minimumSizeHint();
            EXPECT_LE(least.width(), 860) << rawValue(section).toStdString();
            EXPECT_LE(least.height(), 620) << rawValue(section).toStdString();
        }
    }
}

// A row with a long title and a wide control gives way by wrapping its title: no pane grows
// wider than the window, so no switch, picker or button is cut at its right edge. The
// notifications pane shows such a row while the desktop has no notification server and has a
// settings program (a stand-in here) to mend that.
TEST_F(SettingsViewTest, NoPaneGrowsWiderThanTheWindow)
{
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    QFile settingsProgram(programs.filePath(QStringLiteral("gnome-control-center")));
    // The program has to be a file that may be executed, as a search of PATH passes over others.
    // It is closed before its permissions are set, so the script is fully written by then.
    ASSERT_TRUE(settingsProgram.open(QIODevice::WriteOnly));
    settingsProgram.write("#!/bin/sh\n");
    settingsProgram.close();
    settingsProgram.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const ScopedEnv path("PATH", programs.path() + u':' + qEnvironmentVariable("PATH"));

    auto view = open();
    for (const SettingsSectionGroup &group : settingsSectionGroups()) {
        for (const SettingsSection section : group.sections) {
            SCOPED_TRACE(rawValue(section).toStdString());
            view->railItem(section)->click();
            settle();
            QCoreApplication::processEvents();
            const QScrollArea *scroll = view->scrollArea();
            const QWidget *viewport = scroll->viewport();
            // The layout may need a few turns of the event loop to narrow the pane. The result of
            // the wait is dropped on purpose: the check after it fails with the actual widths,
            // which says more than a timeout.
            waitUntil([&] { return scroll->widget()->width() <= viewport->width(); });
            EXPECT_LE(scroll->widget()->width(), viewport->width())
                << "the pane asks for " << scroll->widget()->minimumSizeHint().width();
            for (const QWidget *control : scroll->widget()->findChildren<QWidget *>()) {
                // Visibility is asked relative to the pane, so a control scrolled out of sight
                // still counts while a row the pane has hidden does not. Plain labels are left
                // out, as they may wrap.
                if (!control->isVisibleTo(scroll->widget())
                    || !(qobject_cast<const QAbstractButton *>(control) || qobject_cast<const PillPicker *>(control)))
                    continue;
                // Measured in the viewport's coordinates, where the cut would happen.
                // QRect::right() is the last column inside the rectangle, hence the minus one: in
                // a viewport 600 wide, a control at x 500 and 100 wide ends at 599 and just fits.
                const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
                EXPECT_LE(shown.right(), viewport->width() - 1) << control->metaObject()->className();
            }
        }
    }
    view->railItem(SettingsSection::notifications)->click();
    settle();
    EXPECT_NE(view->pane()->findChild<QWidget *>(QStringLiteral("openSystemSettings")), nullptr)
        << "the pane shows the row that asks for the desktop's settings";
}

TEST_F(SettingsViewTest, ControlsWriteTheirKeyAndFollowChangesFromAnyOtherWindow)
{
    // Stored before either window opens, so both start on the board section and hold the same
    // controls.
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("board"));
    auto first = open();
    auto second = open();
    // The layout is picked on the board's picture cards.
    EXPECT_EQ(first->pane()->findChild<SelectMenu *>(), nullptr);
    auto *layout = first->pane()->findChild<BoardLayoutCards *>();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->layout(), BoardLayout::free);
    // The click is made in the first window only. The second reads the new layout straight after,
    // so the stored key must have carried it there without waiting.
    layout->card(2)->click();
    EXPECT_EQ(defaults.string(QStringLiteral("boardLayout")), QStringLiteral("columns"));
    EXPECT_EQ(second->pane()->findChild<BoardLayoutCards *>()->layout(), BoardLayout::columns);

    auto *dims = first->pane()->findChild<PillToggle *>();
    ASSERT_NE(dims, nullptr);
    EXPECT_TRUE(dims->isChecked());
    dims->click();
    // Read with true as the fallback, so the check fails if the click wrote nothing: a missing key
    // would come back as true.
    EXPECT_FALSE(defaults.boolean(QStringLiteral("focusDims"), true));
    EXPECT_FALSE(second->pane()->findChild<PillToggle *>()->isChecked());

    // A menu elsewhere (the toolbar) writing the key reaches the pane too.
    defaults.setString(QStringLiteral("boardLayout"), QStringLiteral("status"));
    // This is the pointer found at the start: writing the key updates the cards in place and must
    // not rebuild the pane around them.
    EXPECT_EQ(layout->layout(), BoardLayout::status);
}

TEST_F(SettingsViewTest, PickingAThemeTurnsEveryWindowAtOnce)
{
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("look"));
    auto view = open();
    auto *themes = view->pane()->findChild<OptionCards *>();
    ASSERT_NE(themes, nullptr);
    EXPECT_EQ(themes->selection(), QStringLiteral("system"));
    // The signal is sent by hand in place of a click on a card, so what is tested is the pane's
    // answer to it: writing the key, which in turn changes the look.
    emit themes->activated(QStringLiteral("dark"));
    EXPECT_EQ(defaults.string(QStringLiteral("appearance")), QStringLiteral("dark"));
    EXPECT_EQ(Look::shared().choice(), Look::Choice::dark);
    // Another window (the toolbar's popover) writing the key reaches the pane and the look alike.
    defaults.setString(QStringLiteral("appearance"), QStringLiteral("system"));
    EXPECT_EQ(themes->selection(), QStringLiteral("system"));
    EXPECT_EQ(Look::shared().choice(), Look::Choice::system);
}

// A stored appearance that is no choice ("DARK", an old version's word) leaves the window
// following the system: the pane shows that choice, as it opens and when the key changes.
TEST_F(SettingsViewTest, AnAppearanceThatIsNoChoiceShowsTheSystemsCard)
{
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("look"));
    // Differs from a valid choice only in its capitals, so the comparison has to be exact. It is
    // written before the window opens to test the first reading; the word written later tests the
    // path a change takes.
    defaults.setString(QStringLiteral("appearance"), QStringLiteral("DARK"));
    auto view = open();
    auto *themes = view->pane()->findChild<OptionCards *>();
    ASSERT_NE(themes, nullptr);
    EXPECT_EQ(themes->selection(), QStringLiteral("system"));
    defaults.setString(QStringLiteral("appearance"), QStringLiteral("oscura"));
    EXPECT_EQ(themes->selection(), QStringLiteral("system"));
    EXPECT_EQ(Look::shared().choice(), Look::Choice::system);
}

TEST_F(SettingsViewTest, TheFontSizeShowsWholePointsWhateverIsStored)
{
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("look"));
    auto view = open();
    auto *stepper = view->pane()->findChild<PillStepper *>();
    ASSERT_NE(stepper, nullptr);
    // Reads the label again on each call, so the values below are compared with what the stepper
    // shows after the write, not with an earlier text.
    const auto shown = [stepper] { return stepper->findChild<QLabel *>()->text(); };
    EXPECT_EQ(shown(), QStringLiteral("13 pt"));
    // 13.6 is cut down to 13, not rounded to 14; 25 is held at the greatest size, 20. A value that
    // is no finite number goes back to the default, so minus infinity gives 13 and not the least
    // size. Since nan comes right after 25, its 13 has to replace a shown 20.
    for (const auto &[stored, expected] :
         std::vector<std::pair<QString, QString>>{{QStringLiteral("13.6"), QStringLiteral("13 pt")},
                                                  {QStringLiteral("25"), QStringLiteral("20 pt")},
                                                  {QStringLiteral("nan"), QStringLiteral("13 pt")},
                                                  {QStringLiteral("-inf"), QStringLiteral("13 pt")}}) {
        defaults.setString(QStringLiteral("terminalFontSize"), stored);
        EXPECT_EQ(shown(), expected) << stored.toStdString();
    }
}

TEST_F(SettingsViewTest, TheRowUnderTheLayoutCardsDescribesTheChosenLayout)
{
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("board"));
    auto view = open();
    // Looked up once and used after the layout changes, so the row itself has to stay while its
    // text is exchanged.
    QWidget *about = view->pane()->findChild<QWidget *>(QStringLiteral("layoutAbout"));
    ASSERT_NE(about, nullptr);
    const auto title = [about] {
        // A title replaced by a change is still a child of the row until its deletion runs, and
        // the lookup by name could return the old one.
        settle();
        return about->findChild<QLabel *>(QStringLiteral("title"))->text();
    };
    EXPECT_EQ(title(), QStringLiteral("Libre"));
    view->pane()->findChild<BoardLayoutCards *>()->card(2)->click();
    EXPECT_EQ(defaults.string(QStringLiteral("boardLayout")), QStringLiteral("columns"));
    EXPECT_EQ(title(), QStringLiteral("Columnas"));
}

// The layout cards at the window's own width: every title and help line shows whole, and no
// picture runs into the texts under it.
TEST_F(SettingsViewTest, TheLayoutCardsShowTheirWholeTexts)
{
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("board"));
    auto view = open();
    settle();
    const auto *cards = view->pane()->findChild<BoardLayoutCards *>();
    ASSERT_NE(cards, nullptr);
    for (int i = 0; i < 5; ++i) {
        for (const QLabel *label : cards->card(i)->findChildren<QLabel *>()) {
            const std::string what = label->text().toStdString();
            // A label shorter than its text needs at its present width has lines cut off. For
            // example, a help line that wraps to two lines of 16 needs 32, and a label 16 tall
            // would show just the first.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << what;
            EXPECT_LE(label->geometry().bottom(), cards->card(i)->height()) << what;
        }
    }
}

TEST_F(SettingsViewTest, TheShortTurnsRowShowsOnlyWhileFinishedTurnsAreAnnounced)
{
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("notifications"));
    auto view = open();
    QWidget *minTurn = view->pane()->findChild<QWidget *>(QStringLiteral("minTurn"));
    ASSERT_NE(minTurn, nullptr);
    // isVisible() also needs the window itself to be shown, which open() has done. The row is
    // there because announcing finished turns is on while nothing is stored.
    EXPECT_TRUE(minTurn->isVisible());
    auto *choices = minTurn->findChild<PillPicker *>();
    // Gives the row a value other than its starting one before it is hidden, so that the last
    // check can tell a kept value from one that was reset.
    emit choices->activated(60.0);
    EXPECT_EQ(defaults.number(QStringLiteral("notifyMinTurn"), 0), 60);

    // The group's lines go between the rows shown: none doubled where the row was.
    const auto lines = [minTurn] {
        int shown = 0;
        // Asks whether a line was itself hidden, whatever its parents are. The search covers the
        // row's whole group, since a line left behind would belong to a neighbour and not to this
        // row.
        for (Hairline *line : minTurn->parentWidget()->findChildren<Hairline *>())
            shown += !line->isHidden();
        return shown;
    };
    // Lines stand between rows, so three of them mean four rows. Hiding one row leaves three rows
    // and two lines; a third line would be the doubled one.
    EXPECT_EQ(lines(), 3);
    defaults.setBoolean(QStringLiteral("notifyDone"), false);
    EXPECT_FALSE(minTurn->isVisible());
    EXPECT_EQ(lines(), 2);
    defaults.setBoolean(QStringLiteral("notifyDone"), true);
    EXPECT_TRUE(minTurn->isVisible());
    EXPECT_EQ(lines(), 3);
    EXPECT_EQ(choices->selection(), QVariant(60.0)) << "hiding the row kept the value";
}

TEST_F(SettingsViewTest, CountingResultsChangesTheLaunchersCountAtOnce)
{
    QList<Agent> agents{agent(QStringLiteral("w1"), Status::needsYou), agent(QStringLiteral("w2"), Status::needsYou),
                        agent(QStringLiteral("r1"), Status::ready)};
    // Stored before restart(), so the store it returns starts out knowing that r1 has a result not
    // yet seen.
    defaults.setStringList(QStringLiteral("unseenResults"), {QStringLiteral("r1")});
    restart().apply(snapshotOf(agents));
    // The two agents that need the user count by themselves; r1 does not while the option is off.
    // Switching it on adds that one result, which makes 3.
    EXPECT_EQ(badge->shown, QStringLiteral("2"));
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("notifications"));
    auto view = open();
    PillToggle *results = nullptr;
    // The pane has more than one toggle, so the right one is found by its text. If the wording
    // changes, the pointer stays null and the test stops at the ASSERT below.
    for (PillToggle *toggle : view->pane()->findChildren<PillToggle *>())
        if (toggle->text() == QStringLiteral("Contar también los resultados nuevos"))
            results = toggle;
    ASSERT_NE(results, nullptr);
    results->click();
    EXPECT_EQ(badge->shown, QStringLiteral("3"));
    // Switching back has to take the result out again, which a count that only ever grew would not
    // do.
    results->click();
    EXPECT_EQ(badge->shown, QStringLiteral("2"));
}

TEST_F(SettingsViewTest, AToggleOfAPreferenceSlidesItsThumbToWhereItsValueIs)
{
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("notifications"));
    auto view = open();
    // The click below is sent to a place on the widget, so the window has to be on screen and laid
    // out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    PillToggle *inFront = nullptr;
    for (PillToggle *toggle : view->pane()->findChildren<PillToggle *>())
        if (toggle->text() == QStringLiteral("También con Corvane al frente"))
            inFront = toggle;
    ASSERT_NE(inFront, nullptr);
    ASSERT_FALSE(inFront->isChecked());
    EXPECT_EQ(inFront->thumbPosition(), 0.0);
    // With the pointer, as a user does: the button's own click, not a call of click().
    const QPoint onSwitch = inFront->switchRect().center().toPoint();
    QTest::mouseClick(inFront, Qt::LeftButton, {}, onSwitch);
    ASSERT_TRUE(defaults.boolean(QStringLiteral("notifyInFront"), false));
    // The value is stored at the click, but the thumb gets there in steps, from 0.0 for off to 1.0
    // for on. The wait asks for the exact end, so a thumb that stops halfway fails.
    EXPECT_TRUE(waitUntil([&] { return inFront->thumbPosition() == 1.0; }))
        << "the thumb stands at " << inFront->thumbPosition();
    QTest::mouseClick(inFront, Qt::LeftButton, {}, onSwitch);
    ASSERT_FALSE(defaults.boolean(QStringLiteral("notifyInFront"), false));
    EXPECT_TRUE(waitUntil([&] { return inFront->thumbPosition() == 0.0; }))
        << "the thumb stands at " << inFront->thumbPosition();
}

TEST_F(SettingsViewTest, TheRunnerSectionsShowTheirOwnPanes)
{
    auto view = open();
    view->railItem(SettingsSection::accounts)->click();
    // qobject_cast gives null for an object of another class, so each of these checks the pane's
    // type and not merely that some pane is there.
    EXPECT_NE(qobject_cast<AccountSettings *>(view->pane()), nullptr);
    view->railItem(SettingsSection::browser)->click();
    EXPECT_NE(qobject_cast<BrowserSettings *>(view->pane()), nullptr);
    view->railItem(SettingsSection::servers)->click();
    EXPECT_NE(qobject_cast<ServerSettings *>(view->pane()), nullptr);
    view->railItem(SettingsSection::permissions)->click();
    EXPECT_NE(qobject_cast<PermissionPane *>(view->pane()), nullptr);
}

TEST_F(SettingsViewTest, TheShellsPanesStandInForTheirSections)
{
    // Turns null when the label is destroyed, which is how the last check can see that the pane
    // went. It is declared before the view because the builder writes to it by reference.
    QPointer<QLabel> energy;
    auto view = open({{SettingsSection::energy, [&energy](QWidget *parent) {
                           energy = new QLabel(QStringLiteral("energía"), parent);
                           return energy.data();
                       }}});
    view->railItem(SettingsSection::energy)->click();
    ASSERT_TRUE(energy);
    EXPECT_EQ(view->pane(), energy.data());
    view->railItem(SettingsSection::general)->click();
    // The pane is only marked for deletion when the section changes; without this the pointer
    // would still be set.
    settle();
    EXPECT_FALSE(energy); // rebuilt the next time, not kept
}

TEST_F(SettingsViewTest, PicturesOfEverySectionLightAndDark)
{
    const QString dir = QStringLiteral(CORVANE_SCREENS_DIR);
    QDir().mkpath(dir);
    // Two accounts, so the accounts section shows its cards.
    Snapshot snapshot = snapshotOf({});
    for (const char *id : {"Trabajo", "Casa"}) {
        Account account;
        account.id = account.label = QString::fromLatin1(id);
        account.provider = Account::Provider::claude;
        account.auth = Account::Auth{.loggedIn = true,
                                     .email = account.id.toLower() + QStringLiteral("@ejemplo.com"),
                                     .plan = QStringLiteral("max")};
        snapshot.accounts.append(account);
    }
    store->apply(snapshot);
    for (const bool dark : {false, true}) {
        // A new window for each look, with the palette set before any section is chosen, so each
        // pane is built under the colours it is pictured in.
        auto view = open();
        view->setPalette(dark ? darkPalette() : lightPalette());
        for (const SettingsSectionGroup &group : settingsSectionGroups()) {
            for (const SettingsSection section : group.sections) {
                // Back to the base height before measuring, as the sum below assumes it. Left at
                // 960 by a tall pane, the window would have room for the next tall one, count
                // nothing as hidden and then shrink to 620, cutting the picture.
                view->resize(860, 620);
                view->railItem(section)->click();
                settle();
                QCoreApplication::processEvents(); // the new pane shows once the loop runs
                // Tall enough to show the whole pane without scrolling.
                const QScrollArea *scroll = view->scrollArea();
                // Wrapped text makes the height depend on the width, so both answers are asked for
                // and the larger is used. A widget whose height does not depend on its width
                // answers -1, which loses to the size hint.
                const int needed = std::max(scroll->widget()->sizeHint().height(),
                                            scroll->widget()->heightForWidth(scroll->viewport()->width()));
                const int hidden = needed - scroll->viewport()->height();
                // Adds just what does not fit: a pane that needs 900 in a viewport of 560 hides
                // 340, so the window becomes 960 tall. A pane with room to spare gives a negative
                // number and keeps 620.
                view->resize(860, 620 + std::max(0, hidden));
                QCoreApplication::processEvents();
                const QString name = rawValue(section) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
                EXPECT_TRUE(view->grab().save(dir + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
            }
        }
    }
}

// Scrolling a pane or the first-run sheet with the pointer over its controls changes nothing:
// no preference is written and nothing reaches the runner; the pane scrolls where it can.
TEST_F(SettingsViewTest, TheWheelOverAControlWithoutTheFocusChangesNothing)
{
    QObject app;
    WheelFollowsFocus::install(&app);
    FakeRunner runner;
    // With an endpoint set and the phase ready, a control that did react would have a runner to
    // send to. Without them an empty list of requests would prove nothing.
    store->setEndpoint(runner.endpoint());
    store->setPhase(Phase::ready());
    Snapshot snapshot = snapshotOf({});
    for (const char *id : {"Trabajo", "Casa"}) {
        Account account;
        account.id = account.label = QString::fromLatin1(id);
        account.provider = Account::Provider::claude;
        Account::Auth auth;
        auth.loggedIn = true;
        account.auth = auth;
        snapshot.accounts.append(account);
    }
    store->apply(snapshot);
    QStringList written;
    // Notes the name of each key that changes, so a failure can print which preferences the wheel
    // wrote.
    QObject::connect(&defaults, &platform::Defaults::changed, &app, [&written](const QString &key) { written << key; });
    const auto turnEach = [&](QWidget *root, const std::string &where) {
        int turned = 0;
        for (QWidget *control : shownControls(root)) {
            // A control that has the focus is allowed to take the wheel, so it is no part of this
            // check.
            if (control->hasFocus())
                continue;
            turnWheel(control);
            turnWheel(control, 1);
            ++turned;
        }
        // Anything the wheel set off may still be queued, here or on its way to the runner. Both
        // are given time to finish before the lists are read, or a late write would go unseen or
        // be blamed on the next section.
        QCoreApplication::processEvents();
        EXPECT_TRUE(written.isEmpty()) << where << ": " << written.join(u' ').toStdString();
        EXPECT_TRUE(runner.waitForAnswers());
        EXPECT_TRUE(runner.requests().isEmpty()) << where;
        return turned;
    };

    auto view = open();
    // Much lower than usual, so that the notifications pane is taller than its viewport and can be
    // seen to scroll at the end.
    view->resize(860, 300);
    int turned = 0;
    for (const SettingsSectionGroup &group : settingsSectionGroups()) {
        for (const SettingsSection section : group.sections) {
            view->railItem(section)->click();
            settle();
            QCoreApplication::processEvents();
            // Cleared only after the section has opened: clicking the rail stores the section, and
            // a pane may ask the runner for its data as it appears. Neither was caused by the
            // wheel.
            written.clear();
            runner.clearRequests();
            // Takes the focus away from the controls, since turnEach passes over the one that
            // holds it.
            view->setFocus();
            turned += turnEach(view->pane(), rawValue(section).toStdString());
        }
    }
    // Guards against an empty success: if the search for controls found next to none, all the
    // checks above would pass with nothing turned.
    EXPECT_GT(turned, 20);

    view->railItem(SettingsSection::notifications)->click();
    settle();
    QCoreApplication::processEvents();
    QScrollBar *scroll = view->scrollArea()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the pane is taller than the window";
    scroll->setValue(0);
    const QList<QWidget *> controls = shownControls(view->pane());
    ASSERT_FALSE(controls.isEmpty());
    turnWheel(controls.first());
    // The control has refused the wheel, so the turn must go on to the scroll area. Starting from
    // 0, a value above it means the pane moved down.
    EXPECT_GT(scroll->value(), 0) << "the pane scrolls under the pointer";

    SystemAccess access([] { return PermissionFacts{.notificationServer = false, .audioInput = true}; });
    AccessIntroSheet sheet(access);
    sheet.show();
    written.clear();
    // The facts include a missing notification server, so the sheet has something to ask for. Its
    // count is checked as well, so a sheet with no controls would not pass.
    EXPECT_GT(turnEach(&sheet, "first-run sheet"), 0);
    EXPECT_TRUE(sheet.isVisible());
}

// A notification server started while Corvane was in the background shows when the user comes
// back: the desktop is read again on activation, and the rows and the notifications pane follow
// without being opened again.
TEST_F(SettingsViewTest, PermissionsAreReadAgainWhenTheApplicationComesBack)
{
    PermissionFacts desktop{.audioInput = true};
    // The facts are captured by reference, so a change to desktop is what the next reading
    // returns. Until something asks for a new reading, both panes keep what they read first.
    SystemAccess access([&desktop] { return desktop; });
    PermissionPane pane(access);
    // Looked up on each call, in case the rows are built anew. value(0) gives null for an empty
    // list where an index would be out of range; the first state label is the one for
    // notifications.
    const auto notificationState = [&pane] { return pane.findChildren<QLabel *>(QStringLiteral("state")).value(0); };
    ASSERT_NE(notificationState(), nullptr);
    EXPECT_EQ(notificationState()->text(), QStringLiteral("No disponible"));
    // Made without a parent, so nothing else would delete it. It is declared after the access
    // object it was given and is destroyed before it.
    std::unique_ptr<QWidget> notifications(notificationsPane(*store, access, nullptr));
    const auto blockedRow = [&notifications] {
        for (QLabel *label : notifications->findChildren<QLabel *>())
            if (label->text() == u"Tu escritorio no deja que Corvane te avise")
                return label->isVisibleTo(notifications.get());
        return false;
    };
    EXPECT_TRUE(blockedRow());

    desktop.notificationServer = true;
    // Stands for the user's return by sending the application's own signal by hand. The fact
    // changed one line earlier has no effect until this makes the desktop be read again.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(notificationState()->text(), QStringLiteral("Permitido"));
    EXPECT_FALSE(blockedRow());
}

// Return runs "Continuar" whichever button has the focus; Escape is "Más tarde".
TEST_F(SettingsViewTest, ReturnContinuesFromTheFirstRunSheetWhateverHasTheFocus)
{
    // The first pair is written with its type so that the second, given in plain braces, can take
    // the same one.
    for (const auto &[key, result] :
         {std::pair{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}}) {
        // A new sheet for each key, as the key pressed in the first round closes the one it was
        // sent to.
        SystemAccess access([] { return PermissionFacts{.notificationServer = false, .audioInput = true}; });
        AccessIntroSheet sheet(access);
        sheet.show();
        QAbstractButton *later = nullptr;
        for (QAbstractButton *button : sheet.findChildren<QAbstractButton *>()) {
            if (button->text() == u"Más tarde")
                later = button;
        }
        ASSERT_NE(later, nullptr);
        // The focus goes to the button that means the opposite of Return, so an accepted result
        // cannot come from the focused button being pressed.
        later->setFocus();
        QTest::keyClick(later, key);
        EXPECT_EQ(sheet.result(), result) << key;
    }
}

// In either look the permission rows stand on a ground of their own: the sheet's inset well,
// which in the dark look is darker than the sheet (a settings group's colour there is the sheet's).
TEST_F(SettingsViewTest, PictureOfTheFirstRunSheet)
{
    for (const bool dark : {false, true}) {
        SystemAccess access([] { return PermissionFacts{.notificationServer = false, .audioInput = true}; });
        AccessIntroSheet sheet(access);
        sheet.setPalette(dark ? darkPalette() : lightPalette());
        sheet.show();
        // It opens as tall as what it says, not at the body's greatest height first.
        EXPECT_EQ(sheet.height(), sheet.layout()->itemAt(0)->widget()->height());
        EXPECT_LT(sheet.height(), 500);
        QCoreApplication::processEvents();
        const QImage picture = sheet.grab().toImage();
        const auto *rows = sheet.findChild<SettingsGroup *>();
        ASSERT_NE(rows, nullptr);
        // Halfway across the panel and 4 pixels below its top, where its ground shows above the
        // first row's content. The point is mapped to the sheet because the picture is of the
        // whole sheet.
        const QPoint inside = rows->panel()->mapTo(&sheet, QPoint(rows->panel()->width() / 2, 4));
        // The ground has to match the well and also differ from the sheet: if the two colours were
        // ever made equal, the first check alone would pass with the rows blending into the sheet.
        EXPECT_EQ(picture.pixelColor(inside), BUI::well.resolve(dark)) << (dark ? "dark" : "light");
        EXPECT_NE(picture.pixelColor(inside), BUI::sheet.resolve(dark)) << (dark ? "dark" : "light");
        QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
        EXPECT_TRUE(picture.save(QStringLiteral(CORVANE_SCREENS_DIR "/access-intro")
                                 + (dark ? QStringLiteral("-dark.png") : QStringLiteral(".png"))));
    }
}

} // namespace
