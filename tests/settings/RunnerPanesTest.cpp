/*
 * Checks the panes for accounts and for the browser against a fake runner. The fixture points the
 * Store at that runner and marks it ready with an empty snapshot. From there state flows both
 * ways: a test applies a snapshot to the Store and waits for the pane to follow, or works a
 * control and reads the PUT requests the runner recorded. Panes update some time after a snapshot
 * is applied, so checks on them come after a wait.
 */
#include "StoreFixture.h"

#include "platform/Defaults.h"

#include "mascot/AccountDetail.h"
#include "settings/AccountSettings.h"
#include "settings/BrowserSettings.h"
#include "support/FakeRunner.h"
#include "support/Wait.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/ToneLabel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Without signedIn the account has no auth at all, which is a different case from an auth that
// says it is signed out.
Account account(const char *id, std::optional<Account::Provider> provider, std::optional<bool> signedIn)
{
    Account made;
    made.id = QString::fromLatin1(id);
    made.label = made.id;
    made.provider = provider;
    if (signedIn)
        made.auth = Account::Auth{.loggedIn = *signedIn, .email = {}, .plan = {}};
    return made;
}

TEST(AccountRulesTest, OnlySignedInClaudeAccountsCanTakeOverAnAgent)
{
    using P = Account::Provider;
    struct Case {
        QList<Account> accounts;
        int expected;
    };
    // Only accounts known to be signed in count, and one without a provider counts as a Claude
    // account: the last row gives 2. In the second row all three are signed in, but two are Codex
    // accounts, which leaves 1.
    const Case cases[] = {
        {{}, 0},
        {{account("a", P::claude, true), account("b", P::codex, true), account("c", P::codex, true)}, 1},
        {{account("a", P::claude, true), account("b", P::claude, false), account("c", P::claude, std::nullopt)}, 1},
        {{account("a", std::nullopt, true), account("b", P::claude, true)}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AccountSettings::switchableCount(c.accounts), c.expected);
}

class RunnerPanesTest : public StoreTest {
protected:
    RunnerPanesTest()
    {
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
        store->apply(snapshotOf({}));
    }

    // Gives the bodies in the order the runner recorded them, which the test of two quick changes
    // relies on.
    QList<QJsonObject> browserBodies()
    {
        QList<QJsonObject> bodies;
        for (const RecordedRequest &request : runner.requestsTo("PUT", QStringLiteral("api/settings/browser")))
            bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }

    FakeRunner runner;
};

TEST_F(RunnerPanesTest, TheLimitSwitchesFollowTheSnapshotAndTheWaitSwitchIsTheInverseFlag)
{
    AccountSettings pane(*store);
    EXPECT_FALSE(pane.switchToggle()->isChecked());
    // Switching needs an account to switch to, so without accounts the toggle is disabled as well
    // as off.
    EXPECT_FALSE(pane.switchToggle()->isEnabled());
    EXPECT_TRUE(pane.waitToggle()->isChecked()); // no flag: it goes on

    Snapshot snapshot = store->snapshot.peek();
    // Two switchable accounts, the second by having no provider, are what enables the switch
    // below.
    snapshot.accounts = {account("a", Account::Provider::claude, true), account("b", std::nullopt, true)};
    snapshot.autoSwitch = true;
    snapshot.stopAtLimit = true;
    store->apply(snapshot);
    // The pane follows the snapshot later; the checks after this need its new state.
    waitUntil([&] { return pane.switchToggle()->isEnabled(); }, 1s);
    EXPECT_TRUE(pane.switchToggle()->isChecked());
    EXPECT_FALSE(pane.waitToggle()->isChecked());

    pane.waitToggle()->click();
    ASSERT_TRUE(
        waitUntil([&] { return !runner.requestsTo("PUT", QStringLiteral("api/settings/accounts")).isEmpty(); }, 2s));
    const QJsonObject sent = QJsonDocument::fromJson(
                                 runner.requestsTo("PUT", QStringLiteral("api/settings/accounts")).first().body)
                                 .object();
    // The whole object is compared: turning waiting on sends stop_at_limit as false and no other
    // setting with it, so autoSwitch is not sent back by accident.
    EXPECT_EQ(sent, QJsonObject({{QStringLiteral("stop_at_limit"), false}}));
}

TEST_F(RunnerPanesTest, EveryAccountIsACardTwoToARowInTheRunnersOrder)
{
    AccountSettings pane(*store);
    pane.resize(700, 1400);
    pane.show();
    EXPECT_TRUE(pane.findChildren<AccountDetail *>().isEmpty());

    Snapshot snapshot = store->snapshot.peek();
    // Five accounts make rows of two, two and one, so cards 0, 2 and 4 each start a row. The mix
    // of providers and sign-in states shows that every account gets a card, not only the
    // switchable ones.
    snapshot.accounts = {account("a", Account::Provider::claude, true), account("b", Account::Provider::codex, true),
                         account("c", Account::Provider::claude, false), account("d", std::nullopt, std::nullopt),
                         account("e", Account::Provider::codex, false)};
    store->apply(snapshot);
    ASSERT_TRUE(waitUntil([&] { return pane.findChildren<AccountDetail *>().size() == 5; }, 1s));
    // The cards exist by now but get their places only when the pending layout events run.
    QCoreApplication::processEvents();
    const QList<AccountDetail *> cards = pane.findChildren<AccountDetail *>();
    // Positions are taken relative to the window, so that cards can be compared even if their rows
    // are separate widgets.
    const auto at = [](QWidget *card) { return card->mapTo(card->window(), QPoint()); };
    EXPECT_EQ(at(cards[0]).y(), at(cards[1]).y());
    EXPECT_LT(at(cards[0]).x(), at(cards[1]).x());
    EXPECT_GT(at(cards[2]).y(), at(cards[0]).y());
    EXPECT_GT(at(cards[4]).y(), at(cards[2]).y());
    EXPECT_EQ(at(cards[4]).x(), at(cards[0]).x()) << "the last row's one card sits at the left";

    // A snapshot that changes only a flag keeps the cards; each follows its own account.
    snapshot.autoSwitch = true;
    store->apply(snapshot);
    waitUntil([&] { return pane.switchToggle()->isChecked(); }, 1s);
    // Widgets given to deleteLater() stay among the children until this event is handled. Handling
    // it now makes sure that replaced cards could not pass for kept ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Pointers are compared, not contents: new cards showing the same accounts would fail here.
    EXPECT_EQ(pane.findChildren<AccountDetail *>(), cards);
}

TEST_F(RunnerPanesTest, AFlippedLimitSwitchKeepsTheFocusAndThePaneStaysWhereItWas)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.accounts = {account("a", Account::Provider::claude, true), account("b", Account::Provider::claude, true)};
    store->apply(snapshot);
    // Short enough that the account cards below the switches need scrolling.
    QScrollArea scroll;
    // The pane takes the width of the scroll area, so only its height is left to scroll.
    // setWidget() below also makes the scroll area its owner.
    scroll.setWidgetResizable(true);
    auto *pane = new AccountSettings(*store);
    scroll.setWidget(pane);
    scroll.resize(700, 300);
    scroll.show();
    scroll.activateWindow();
    // QApplication::focusWidget() reports a widget only while the application has the active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));

    // The getters are kept rather than the toggles, because each toggle is replaced during its
    // round and has to be asked for again.
    for (PillToggle *(AccountSettings::*toggle)() const :
         {&AccountSettings::waitToggle, &AccountSettings::switchToggle}) {
        PillToggle *pressed = (pane->*toggle)();
        pressed->setFocus();
        pressed->click();
        // The runner's next snapshot carries the new flag, and the switches come anew.
        snapshot = store->snapshot.peek();
        // Both flags flip in every round, from off to on in the first and back in the second, so
        // each snapshot differs from the last whichever switch was pressed.
        snapshot.autoSwitch = !snapshot.autoSwitch.value_or(false);
        snapshot.stopAtLimit = !snapshot.stopAtLimit.value_or(false);
        store->apply(snapshot);
        // From here the old pointer is only compared, never followed, since its toggle may already
        // be deleted.
        ASSERT_TRUE(waitUntil([&] { return (pane->*toggle)() != pressed; }, 1s));
        EXPECT_EQ(scroll.verticalScrollBar()->value(), 0) << "the switch just pressed stays under the pointer";
        // The focus has to pass to the replacement, or someone using the keyboard would lose their
        // place after each press.
        EXPECT_EQ(QApplication::focusWidget(), (pane->*toggle)());
    }
}

TEST_F(RunnerPanesTest, BrowserBodiesCarryTheWholeConfigurationAndTheTemplateOnlyWhenThereIsOne)
{
    BrowserConfig config;
    config.visible = true;
    // An empty template counts as none, so the body has three entries here and a fourth only after
    // the text is set below.
    config.customSearch = QString();
    QStringList keys;
    for (const BodyEntry &entry : BrowserSettings::body(config))
        keys << entry.first;
    EXPECT_EQ(keys, QStringList({"enabled", "visible", "search"}));
    config.customSearch = QStringLiteral("https://b.example/search?q=%s");
    EXPECT_EQ(BrowserSettings::body(config).size(), 4);
}

TEST_F(RunnerPanesTest, TwoQuickBrowserChangesAreSentInTurnAndTheSecondKeepsTheFirst)
{
    BrowserSettings pane(*store);
    // The snapshot has no browser settings yet, so these are the pane's defaults.
    EXPECT_TRUE(pane.enabledToggle()->isChecked());
    EXPECT_FALSE(pane.visibleToggle()->isChecked());

    pane.visibleToggle()->click();
    // The signal stands for a choice in the menu. It follows the click without a wait, so no new
    // snapshot can have brought the first change back yet.
    emit pane.searchMenu()->activated(QStringLiteral("brave"));
    ASSERT_TRUE(waitUntil([&] { return browserBodies().size() == 2; }));
    const QList<QJsonObject> bodies = browserBodies();
    EXPECT_EQ(bodies[0].value(QStringLiteral("visible")), true);
    // The second request builds on the first, not on the snapshot from before it.
    EXPECT_EQ(bodies[1].value(QStringLiteral("visible")), true);
    EXPECT_EQ(bodies[1].value(QStringLiteral("search")), QStringLiteral("brave"));
    EXPECT_FALSE(bodies[1].contains(QStringLiteral("custom_search")));
}

TEST_F(RunnerPanesTest, ATemplateIsSavedOnceWhetherByReturnOrByLeavingTheField)
{
    Snapshot snapshot = store->snapshot.peek();
    // The template field shows for the search engine "custom", here with no template saved yet.
    snapshot.browserSettings = BrowserConfig{.search = QStringLiteral("custom"), .customSearch = {}};
    store->apply(snapshot);
    {
        BrowserSettings pane(*store);
        pane.show();
        EXPECT_TRUE(pane.templateField()->isVisibleTo(&pane));
        // This template has no %s. The warning shows, but it does not hold the text back: it is
        // sent as typed.
        pane.templateField()->setText(QStringLiteral("https://b.example/?q="));
        EXPECT_TRUE(pane.templateWarning()->isVisibleTo(&pane));
        emit pane.templateField()->returnPressed();
        pane.templateField()->clearFocus();
        // clearFocus() does nothing if the field never had the focus, so the event is also sent by
        // hand. With the return before it and the pane closing after it, there are several chances
        // to save the same text twice.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(pane.templateField(), &out);
    } // closing the pane with nothing new sends nothing more
    // The count is taken after the pane is gone and the runner has answered, so a late second
    // request would be noticed.
    ASSERT_TRUE(runner.waitForAnswers());
    const QList<QJsonObject> bodies = browserBodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0].value(QStringLiteral("custom_search")), QStringLiteral("https://b.example/?q="));
}

} // namespace
