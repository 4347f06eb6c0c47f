/*
 * Checks the offers of a first run: the permission sheet, the welcome and the layout guide. Each
 * has a flag in the defaults that is written when the offer is used up, and the tests look at both
 * the flag and the sheet. FirstRunOffers reads the store's phase, snapshot and open sheets, so a
 * test prepares those first and then calls the offer. Refused offers must leave the flag unset, or
 * the user would miss the offer for good.
 */
#include "shell/FirstRunOffers.h"

#include "platform/Defaults.h"
#include "shell/LaunchServices.h"

#include "../store/StoreFixture.h"
#include "support/FakeRunner.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Stands in for the desktop's permission. The answer is whatever the test put in state, and reads
// counts how often it was asked for. The coroutine awaits nothing, so it finishes without outside
// help.
class FakeAccess final : public NotificationAccess {
public:
    State state = State::notAsked;
    int reads = 0;
    QCoro::Task<State> refresh() override
    {
        ++reads;
        co_return state;
    }
};

class FirstRunOffersTest : public StoreTest {
protected:
    // The delay is static and shortened here, so waiting for the guide's signal takes little time.
    FirstRunOffersTest() { FirstRunOffers::layoutGuideDelay = std::chrono::milliseconds(20); }

    // Puts the snapshot in before the phase turns ready, so the offers do not meet a ready store
    // that still has the earlier agents or projects.
    void readyWith(QList<Agent> agents, QList<Project> projects)
    {
        store->apply(snapshotOf(std::move(agents), std::move(projects)));
        store->setPhase(Phase::ready());
    }

    bool flag(const QString &key) const { return defaults.boolean(key, false); }

    // Holds on to the store and defaults of the base fixture, which are built before it and
    // destroyed after it.
    FirstRunOffers offers{*store, defaults};
    FakeAccess access;
};

TEST_F(FirstRunOffersTest, StartUpChecksThePermissionOnce)
{
    struct Case {
        const char *name;
        bool canGrant;
        NotificationAccess::State state;
        bool flagged, sheet;
    };
    // Being able to ask is what uses up the check: the flag is set even when the permission is
    // already granted and no sheet is needed. With nothing to grant with, the flag stays unset, so
    // a later start can still make the check.
    const std::vector<Case> cases = {
        {"granted", true, NotificationAccess::State::granted, true, false},
        {"denied", true, NotificationAccess::State::denied, true, true},
        {"not asked", true, NotificationAccess::State::notAsked, true, true},
        {"nothing to grant with", false, NotificationAccess::State::notAsked, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both the flag and the sheet are cleared, so each case begins like a first run and does
        // not inherit the sheet of the case before.
        defaults.remove(FirstRunOffers::accessIntroShownKey);
        offers.setAccessIntro(false);
        access.state = c.state;
        QCoro::waitFor(offers.startUp(c.canGrant, access));
        EXPECT_EQ(flag(FirstRunOffers::accessIntroShownKey), c.flagged);
        EXPECT_EQ(offers.accessIntro(), c.sheet);
    }
    // The last case left the flag unset, so this call does the check and sets it. The count is
    // taken afterwards, and the next call must not add to it.
    QCoro::waitFor(offers.startUp(true, access));
    const int reads = access.reads;
    QCoro::waitFor(offers.startUp(true, access));
    EXPECT_EQ(access.reads, reads); // never checked again
}

// The tests' session bus runs no notification server, and the desktop's access says so: the
// sheet is offered on the first run, not skipped as if notices could reach the user.
TEST_F(FirstRunOffersTest, WithoutANotificationServerTheFirstRunOffersTheSheet)
{
    const std::unique_ptr<NotificationAccess> desktop = desktopNotificationAccess();
    EXPECT_NE(QCoro::waitFor(desktop->refresh()), NotificationAccess::State::granted);
    QCoro::waitFor(offers.startUp(true, *desktop));
    EXPECT_TRUE(flag(FirstRunOffers::accessIntroShownKey));
    EXPECT_TRUE(offers.accessIntro());
}

// Goes through the refusals first and the offer last, since a successful offer sets the flag and
// would hide the reasons for the others.
TEST_F(FirstRunOffersTest, WelcomeOnlyOnAReadyLocalRunnerWithoutProjects)
{
    store->setPhase(Phase::connecting());
    EXPECT_FALSE(offers.offerWelcome());
    readyWith({}, {project("p1")});
    EXPECT_FALSE(offers.offerWelcome());
    // Here the runner is ready and has no projects, so the open permission sheet is the one thing
    // holding the welcome back. Closing it below is enough for the offer to succeed.
    offers.setAccessIntro(true);
    readyWith({}, {});
    EXPECT_FALSE(offers.offerWelcome());
    EXPECT_FALSE(flag(FirstRunOffers::welcomeShownKey));

    offers.setAccessIntro(false);
    EXPECT_TRUE(offers.offerWelcome());
    EXPECT_TRUE(store->welcome.peek());
    EXPECT_TRUE(flag(FirstRunOffers::welcomeShownKey));
    // Closing the welcome leaves the flag as the sole reason for the refusal that follows.
    store->setWelcome(false);
    EXPECT_FALSE(offers.offerWelcome()); // once
}

TEST_F(FirstRunOffersTest, WelcomeNeverOnARemoteRunner)
{
    const QUuid remote = addServer(QStringLiteral("https://example.com"), std::nullopt, QStringLiteral("Oficina"));
    store->setServerID(remote);
    // The same ready, empty snapshot gets the welcome on a local runner in the test above, so the
    // difference lies in the server.
    readyWith({}, {});
    EXPECT_FALSE(offers.offerWelcome());
    EXPECT_FALSE(flag(FirstRunOffers::welcomeShownKey));
}

TEST_F(FirstRunOffersTest, LayoutGuideWaitsForTwoProjectsAndNoOtherSheet)
{
    const QList<Agent> two = {agent("a", Status::ready, "p1"), agent("b", Status::ready, "p2")};
    // Two agents that share p1 are one project. The projects list is empty in both snapshots of
    // this test, so what counts is the projects the agents belong to.
    readyWith({agent("a", Status::ready, "p1"), agent("c", Status::working, "p1")}, {});
    EXPECT_FALSE(offers.offerLayoutGuide());

    readyWith(two, {});
    // Each entry switches one obstacle on and off again. They are tried one at a time against a
    // store that otherwise qualifies, so a refusal can be put down to that entry.
    const std::vector<std::pair<const char *, std::function<void(bool)>>> blockers = {
        {"welcome", [&](bool on) { store->setWelcome(on); }},
        {"permission sheet", [&](bool on) { offers.setAccessIntro(on); }},
        {"new agent", [&](bool on) { store->setNewAgent(on ? std::optional(NewAgentRequest{}) : std::nullopt); }},
        {"sign-in", [&](bool on) { store->setLogin(on ? std::optional(LoginRequest{}) : std::nullopt); }},
        {"routine",
         [&](bool on) {
             // Not a conditional expression: g++ 12 then takes the moved request for uninitialised.
             if (on)
                 store->setRoutineDraft(RoutineRequest{});
             else
                 store->setRoutineDraft(std::nullopt);
         }},
        {"remote folder", [&](bool on) { store->setRemoteFolder(on); }},
        {"not ready", [&](bool on) { store->setPhase(on ? Phase::reconnecting() : Phase::ready()); }},
    };
    for (const auto &[name, block] : blockers) {
        SCOPED_TRACE(name);
        block(true);
        EXPECT_FALSE(offers.offerLayoutGuide());
        block(false);
    }
    // Seven refusals have not used up the offer.
    EXPECT_FALSE(flag(FirstRunOffers::layoutGuideShownKey));

    QSignalSpy wanted(&offers, &FirstRunOffers::layoutGuideWanted);
    EXPECT_TRUE(offers.offerLayoutGuide());
    EXPECT_TRUE(flag(FirstRunOffers::layoutGuideShownKey)); // before the guide opens
    // The offer is accepted at once, but the signal comes after layoutGuideDelay. The spy is
    // therefore still empty here and is waited for on the next line.
    EXPECT_EQ(wanted.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return wanted.count() == 1; }));
    EXPECT_FALSE(offers.offerLayoutGuide());
}

} // namespace
} // namespace corvane::test
