// The main window's sheet requests: which waits first, where a raised one is held, how a
// finished one is withdrawn there, and which factory builds each kind.

#include "../store/StoreFixture.h"

#include "platform/Defaults.h"
#include "shell/FirstRunOffers.h"
#include "store/Store.h"
#include "ui/SheetFactories.h"
#include "ui/SheetQueue.h"

#include <QDialog>

namespace corvane::test {
namespace {

class SheetQueueTest : public StoreTest {
protected:
    // The access intro is held by `offers`, not by the store, so the queue gets its source before
    // a test raises or reads one.
    SheetQueueTest() { queue.setSource(offers.accessIntroSource()); }

    // Declared before `queue`, so it is destroyed after it and outlives the source handed over in
    // the constructor.
    FirstRunOffers offers{*store, defaults};
    SheetQueue queue{*store};
};

TEST_F(SheetQueueTest, RequestsShowInOrderOfPrecedenceAndFinishingWithdrawsEachAtItsSource)
{
    EXPECT_FALSE(queue.next());

    // Raised in reverse, so the order comes from the queue rather than from arrival.
    store->editProfile(QStringLiteral("a1"));
    store->setShortcuts(true);
    queue.raise(LayoutGuideRequest{});
    store->setRoutineDraft(RoutineRequest{});
    store->setWelcome(true);
    offers.setAccessIntro(true);
    store->setRemoteFolder(true);
    store->setLogin(LoginRequest{QStringLiteral("s1"), QStringLiteral("a1")});
    store->setConfirming(ConfirmRequest{});
    // The prompt marks this request, so the check below shows that the queue hands back its
    // content and not just its kind.
    NewAgentRequest newAgent;
    newAgent.prompt = QStringLiteral("hola");
    store->setNewAgent(newAgent);

    const auto newAgentShown = queue.next();
    ASSERT_TRUE(newAgentShown && std::holds_alternative<NewAgentRequest>(*newAgentShown));
    EXPECT_EQ(std::get<NewAgentRequest>(*newAgentShown).prompt, newAgent.prompt);

    // Precedence is the order of the alternatives in SheetRequest, so the loop counter is also the
    // expected index. A new alternative must be raised above too, or the loop fails at its index.
    // Reading does not withdraw: the new agent was already read once and still comes first here,
    // so each turn depends on the `finish` of the one before.
    for (std::size_t kind = 0; kind < std::variant_size_v<SheetRequest>; ++kind) {
        const auto request = queue.next();
        ASSERT_TRUE(request) << "kind " << kind;
        EXPECT_EQ(request->index(), kind);
        queue.finish(*request);
    }
    // An empty queue alone would not show that the sources were cleared, so each is read as well.
    // The layout guide has no line of its own because the queue itself holds it.
    EXPECT_FALSE(queue.next());
    EXPECT_FALSE(store->newAgent.peek());
    EXPECT_FALSE(store->confirming.peek());
    EXPECT_FALSE(store->login.peek());
    EXPECT_FALSE(store->remoteFolder.peek());
    EXPECT_FALSE(offers.accessIntro());
    EXPECT_FALSE(store->welcome.peek());
    EXPECT_FALSE(store->routineDraft.peek());
    EXPECT_FALSE(store->shortcuts.peek());
    EXPECT_FALSE(store->profileEditor.peek());
}

// A sign-in started from a sheet shows over it; nothing else does, and a sign-in not over itself.
TEST_F(SheetQueueTest, OnlyASignInShowsOverTheSheetShown)
{
    const NewAgentRequest newAgent;
    store->setNewAgent(newAgent);
    store->setShortcuts(true);
    EXPECT_FALSE(queue.over(newAgent)) << "the shortcuts wait for the sheet to end";

    const LoginRequest login{QStringLiteral("s1"), QStringLiteral("a1")};
    store->setLogin(login);
    const auto over = queue.over(newAgent);
    ASSERT_TRUE(over && std::holds_alternative<LoginRequest>(*over));
    EXPECT_EQ(std::get<LoginRequest>(*over).id, login.id);
    // The sheet shown is whatever the caller passes, so no welcome has to be pending. The sign-in
    // is still there because `over` withdraws nothing.
    EXPECT_TRUE(queue.over(WelcomeRequest{}));
    EXPECT_FALSE(queue.over(login));
}

TEST_F(SheetQueueTest, ARaisedRequestGoesWhereItsKindIsHeldAndWakesWhoeverReadsTheQueue)
{
    bool woken = false;
    // Nothing is raised yet, so the wake-up depends on the queue's empty sources being tracked
    // too. The result is dropped because only the reading counts.
    const TrackingHandle reading = track([this] { (void)queue.next(); }, [&woken] { woken = true; });

    // The layout guide is held by the queue itself; the others where they always were.
    queue.raise(LayoutGuideRequest{});
    // No events are processed in between, so the wake-up has to come from within `raise`.
    EXPECT_TRUE(woken);
    queue.raise(WelcomeRequest{});
    queue.raise(AccessIntroRequest{});
    NewAgentRequest newAgent;
    newAgent.prompt = QStringLiteral("hola");
    queue.raise(newAgent);

    EXPECT_TRUE(store->welcome.peek());
    EXPECT_TRUE(offers.accessIntro());
    ASSERT_TRUE(store->newAgent.peek());
    EXPECT_EQ(store->newAgent.peek()->prompt, newAgent.prompt);
    // Raised last, yet first in line: precedence beats arrival here too.
    const auto first = queue.next();
    ASSERT_TRUE(first && std::holds_alternative<NewAgentRequest>(*first));

    // Finishes a request that is not at the front, which must withdraw that one and leave the new
    // agent waiting.
    queue.finish(LayoutGuideRequest{});
    // Ends only because each `finish` withdraws what `next` returned; otherwise the same request
    // would come back forever.
    for (auto request = queue.next(); request; request = queue.next()) {
        EXPECT_NE(request->index(), SheetRequest(LayoutGuideRequest{}).index());
        queue.finish(*request);
    }
}

TEST_F(SheetQueueTest, EachKindIsBuiltByItsOwnFactoryAndAKindWithoutOneBuildsNothing)
{
    SheetFactories factories;
    QString built;
    // The type given to `set` picks the requests this factory receives, already unwrapped from the
    // variant. `built` is captured by reference and records which factory ran.
    factories.set<LoginRequest>([&built](Store &, const LoginRequest &request, QWidget *) {
        built = QStringLiteral("login ") + request.accountID;
        return new QDialog;
    });
    factories.set<WelcomeRequest>([&built](Store &, const WelcomeRequest &, QWidget *) {
        built = QStringLiteral("welcome");
        return new QDialog;
    });

    // The dialog is built without a parent, so the test owns it and has to delete it.
    std::unique_ptr<QDialog> login(
        factories.build(*store, LoginRequest{QStringLiteral("s1"), QStringLiteral("a1")}, nullptr));
    EXPECT_TRUE(login);
    // The "a1" comes from the request's account, so the factory got the request itself and not an
    // empty one of its kind.
    EXPECT_EQ(built, QStringLiteral("login a1"));
    std::unique_ptr<QDialog> welcome(factories.build(*store, WelcomeRequest{}, nullptr));
    EXPECT_EQ(built, QStringLiteral("welcome"));
    EXPECT_EQ(factories.build(*store, ShortcutsRequest{}, nullptr), nullptr);
}

} // namespace
} // namespace corvane::test
