// Keep-awake as the application runs it: a Store on the fake runner, the real
// power layers, and a stand-in logind on the private bus.
#include "PowerStandIns.h"
#include "StoreFixture.h"

#include "awake/DesktopKeepAwake.h"
#include "platform/Inhibitions.h"
#include "support/Wait.h"

#include <QCoroTimer>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// A service that answers after `delay`, granting or not; each hold it gave counts its end.
struct Service {
    int asked = 0;
    // Read after the delay and not when the question comes in, so a test can still change the
    // answer while one is on its way.
    bool grants = false;
    std::chrono::milliseconds delay{0};
    int released = 0;
} service;

// A hold is given up by destroying it, so counting destructions counts releases, whoever owned the
// hold at the time.
struct CountedHold final : platform::Inhibition {
    ~CountedHold() override { ++service.released; }
};

QCoro::Task<std::unique_ptr<platform::Inhibition>> askService(QString)
{
    // Counted before any waiting, so a test sees the question as soon as want() returns.
    ++service.asked;
    // With no delay the coroutine never suspends, and the answer is there before the caller goes
    // on. A delay leaves a gap in which the test can ask for another name or drop the hold.
    if (service.delay > 0ms)
        co_await QCoro::sleepFor(service.delay);
    // An empty pointer is how a refusal looks to KeptInhibition, which then asks again after its
    // pause.
    if (!service.grants)
        co_return std::unique_ptr<platform::Inhibition>();
    co_return std::make_unique<CountedHold>();
}

} // namespace

TEST(KeptInhibition, ARefusedHoldIsAskedAgainAndWhatComesTooLateGoes)
{
    // The service is shared by the whole process, so its counts are reset before anything is
    // asked.
    service = {};
    KeptInhibition kept(&askService, 10ms);
    kept.want(QStringLiteral("uno"));
    EXPECT_EQ(service.asked, 1);
    EXPECT_FALSE(kept.holds());
    service.grants = true;
    ASSERT_TRUE(waitUntil([&] { return kept.holds(); })) << "asked again after the pause";
    // The questions add up through the test: "uno" refused, "uno" granted, "dos" and "tres" make
    // the 4 expected at the end.
    EXPECT_EQ(service.asked, 2);

    // A new name: the old hold stays until the new one is granted.
    service.delay = 10ms;
    kept.want(QStringLiteral("dos"));
    EXPECT_EQ(service.released, 0);
    // holds() has to speak of the newest name here. The hold for "uno" is still alive during the
    // wait, yet as soon as holds() is true that hold must already have been released.
    ASSERT_TRUE(waitUntil([&] { return kept.holds(); }));
    EXPECT_EQ(service.released, 1);

    // Let go while a hold is on its way: it goes as soon as it comes.
    kept.want(QStringLiteral("tres"));
    kept.drop();
    // The second release is the hold for "dos", dropped at once. The one for "tres" is still 10 ms
    // away and makes the third when it arrives.
    EXPECT_EQ(service.released, 2);
    ASSERT_TRUE(waitUntil([&] { return service.released == 3; }));
    // Three times the pause between questions, so that a retry left running would have had time to
    // show up in the count.
    runPast(30ms);
    EXPECT_EQ(service.asked, 4) << "nothing is asked once dropped";
}

class KeepAwakeDesktopTest : public StoreTest {
protected:
    void show(Status status)
    {
        store->setPhase(Phase::ready());
        store->apply(snapshotOf({agent(QStringLiteral("a1"), status)}));
    }

    // The holds asked of the stand-ins, sorted: the suspend and the screen hold go out side by side.
    static QStringList holds(Record &record)
    {
        QStringList taken = record.seen(QStringLiteral("portal ")) + record.seen(QStringLiteral("logind idle"))
            + record.seen(QStringLiteral("screensaver "));
        // The closing calls begin with "portal " too, so they are taken out again: the list tells
        // what was asked for, and doesn't shrink when a hold ends.
        taken.removeIf([](const QString &call) { return call.startsWith(QStringLiteral("portal close")); });
        taken.sort();
        return taken;
    }
};

TEST_F(KeepAwakeDesktopTest, AWorkingAgentHoldsLogindsIdleLockUntilTheWorkEnds)
{
    REQUIRE_PRIVATE_BUS();
    Services services({});
    DesktopKeepAwake keepAwake(*store);
    // Without a grace period the lock goes as soon as the work ends, and the wait below doesn't
    // have to sit through a margin.
    keepAwake.awake().setGrace(0);
    keepAwake.start();
    EXPECT_EQ(store->awake(), &keepAwake.awake());

    show(Status::working);
    ASSERT_TRUE(waitUntil([&] { return !services.record.lockEnds(QStringLiteral("logind idle")).isEmpty(); }));
    EXPECT_EQ(holds(services.record), QStringList{QStringLiteral("logind idle block Corvane: 1 agente trabajando")});
    const int lock = services.record.lockEnds(QStringLiteral("logind idle")).first();
    EXPECT_TRUE(stillHeld(lock));
    EXPECT_EQ(keepAwake.awake().chip(), QStringLiteral("Despierto · 1"));

    show(Status::ready);
    EXPECT_TRUE(waitUntil([&] { return !stillHeld(lock); })) << "the lock goes when the work ends";
    EXPECT_EQ(keepAwake.awake().chip(), QStringLiteral("En espera"));
}

TEST_F(KeepAwakeDesktopTest, TheScreenBlanksAndLocksAsUsualUnlessTheUserKeepsItOn)
{
    REQUIRE_PRIVATE_BUS();
    const QString why = QStringLiteral(" Corvane: 1 agente trabajando");
    struct Case {
        const char *name;
        bool portal;
        bool displaySleeps;
        // Written in the sorted order that holds() gives: "portal 4" before "portal 8", and
        // "logind" before "screensaver".
        QStringList holds;
    };
    // The portal's flags: suspend 4, idle 8. Holding idle off also keeps the screen unlocked.
    const Case cases[] = {
        {"portal, the display may sleep", true, true, {QStringLiteral("portal 4") + why}},
        {"portal, the screen kept on",
         true,
         false,
         {QStringLiteral("portal 4") + why, QStringLiteral("portal 8") + why}},
        {"logind, the display may sleep", false, true, {QStringLiteral("logind idle block") + why}},
        {"logind, the screen kept on",
         false,
         false,
         {QStringLiteral("logind idle block") + why, QStringLiteral("screensaver") + why}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Services services({.portal = c.portal});
        // The store outlives each case, so the agent left working by the last one is cleared.
        // Otherwise the new keep-awake would find work before its own settings are in place.
        store->apply(snapshotOf({}));
        DesktopKeepAwake keepAwake(*store);
        keepAwake.awake().setAllowDisplaySleep(c.displaySleeps);
        keepAwake.start();
        show(Status::working);
        // The whole list is compared, so a case that takes a hold too many doesn't match either.
        EXPECT_TRUE(waitUntil([&] { return holds(services.record) == c.holds; }))
            << holds(services.record).join(u'|').toStdString();
    }
}

TEST_F(KeepAwakeDesktopTest, KeepingTheScreenOnWhileHoldingAddsTheIdleHoldAndOnlyThat)
{
    REQUIRE_PRIVATE_BUS();
    Services services({.portal = true});
    DesktopKeepAwake keepAwake(*store);
    keepAwake.start();
    show(Status::working);
    const QString suspend = QStringLiteral("portal 4 Corvane: 1 agente trabajando");
    const QString idle = QStringLiteral("portal 8 Corvane: 1 agente trabajando");
    // Waiting for the suspend hold alone makes it the first request to the portal, and so the idle
    // hold added next is the second.
    ASSERT_TRUE(waitUntil([&] { return holds(services.record) == QStringList{suspend}; }));

    keepAwake.awake().setAllowDisplaySleep(false);
    ASSERT_TRUE(waitUntil([&] { return holds(services.record) == (QStringList{suspend, idle}); }));
    keepAwake.awake().setAllowDisplaySleep(true);
    ASSERT_TRUE(waitUntil([&] { return services.record.seen(QStringLiteral("portal close")).size() == 1; }));
    EXPECT_EQ(services.record.seen(QStringLiteral("portal close")),
              QStringList{QStringLiteral("portal close /org/freedesktop/portal/desktop/request/test/2")})
        << "the idle hold goes, the suspend hold stays";
}
