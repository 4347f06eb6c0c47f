// The main window's sheet requests: which waits first, how a finished one is
// withdrawn where it was raised, and which factory builds each kind.

#include "../store/StoreFixture.h"

#include "platform/Defaults.h"
#include "shell/FirstRunOffers.h"
#include "shell/SheetFactories.h"
#include "shell/SheetQueue.h"
#include "store/Store.h"

#include <QDialog>

namespace corvane::test {
namespace {

class SheetQueueTest : public StoreTest {
protected:
    FirstRunOffers offers{*store, defaults};
    SheetQueue queue{*store, offers};
};

TEST_F(SheetQueueTest, RequestsShowInOrderOfPrecedenceAndFinishingWithdrawsEachAtItsSource)
{
    EXPECT_FALSE(queue.next());

    // Raised in reverse, so the order comes from the queue rather than from arrival.
    store->editProfile(QStringLiteral("a1"));
    store->setShortcuts(true);
    queue.askForLayoutGuide();
    store->setRoutineDraft(RoutineRequest{});
    store->setWelcome(true);
    offers.setAccessIntro(true);
    store->setRemoteFolder(true);
    store->setLogin(LoginRequest{QStringLiteral("s1"), QStringLiteral("a1")});
    store->setConfirming(ConfirmRequest{});
    NewAgentRequest newAgent;
    newAgent.prompt = QStringLiteral("hola");
    store->setNewAgent(newAgent);

    const auto newAgentShown = queue.next();
    ASSERT_TRUE(newAgentShown && std::holds_alternative<NewAgentRequest>(*newAgentShown));
    EXPECT_EQ(std::get<NewAgentRequest>(*newAgentShown).prompt, newAgent.prompt);

    for (std::size_t kind = 0; kind < std::variant_size_v<SheetRequest>; ++kind) {
        const auto request = queue.next();
        ASSERT_TRUE(request) << "kind " << kind;
        EXPECT_EQ(request->index(), kind);
        queue.finish(*request);
    }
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

TEST_F(SheetQueueTest, EachKindIsBuiltByItsOwnFactoryAndAKindWithoutOneBuildsNothing)
{
    SheetFactories factories;
    QString built;
    factories.set<LoginRequest>([&built](Store &, const LoginRequest &request, QWidget *) {
        built = QStringLiteral("login ") + request.accountID;
        return new QDialog;
    });
    factories.set<WelcomeRequest>([&built](Store &, const WelcomeRequest &, QWidget *) {
        built = QStringLiteral("welcome");
        return new QDialog;
    });

    std::unique_ptr<QDialog> login(
        factories.build(*store, LoginRequest{QStringLiteral("s1"), QStringLiteral("a1")}, nullptr));
    EXPECT_TRUE(login);
    EXPECT_EQ(built, QStringLiteral("login a1"));
    std::unique_ptr<QDialog> welcome(factories.build(*store, WelcomeRequest{}, nullptr));
    EXPECT_EQ(built, QStringLiteral("welcome"));
    EXPECT_EQ(factories.build(*store, ShortcutsRequest{}, nullptr), nullptr);
}

} // namespace
} // namespace corvane::test
