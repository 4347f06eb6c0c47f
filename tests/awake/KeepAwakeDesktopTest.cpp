// Keep-awake as the application runs it: a Store on the fake runner, the real
// power layers, and a stand-in logind on the private bus.
#include "PowerStandIns.h"
#include "StoreFixture.h"

#include "awake/DesktopKeepAwake.h"
#include "support/Wait.h"

using namespace corvane;
using namespace corvane::test;

class KeepAwakeDesktopTest : public StoreTest {
protected:
    void show(Status status)
    {
        store->setPhase(Phase::ready());
        store->apply(snapshotOf({agent(QStringLiteral("a1"), status)}));
    }
};

TEST_F(KeepAwakeDesktopTest, AWorkingAgentHoldsLogindsIdleLockUntilTheWorkEnds)
{
    REQUIRE_PRIVATE_BUS();
    Services services({});
    DesktopKeepAwake keepAwake(*store);
    keepAwake.awake().setGrace(0);
    keepAwake.start();
    EXPECT_EQ(store->awake(), &keepAwake.awake());

    show(Status::working);
    ASSERT_EQ(services.record.seen(), QStringList{QStringLiteral("logind idle block Corvane: 1 agente trabajando")});
    const int lock = services.record.lockEnds.first();
    EXPECT_TRUE(stillHeld(lock));
    EXPECT_EQ(keepAwake.awake().chip(), QStringLiteral("Despierta · 1"));

    show(Status::ready);
    EXPECT_TRUE(waitUntil([&] { return !stillHeld(lock); })) << "the lock goes when the work ends";
    EXPECT_EQ(keepAwake.awake().chip(), QStringLiteral("En espera"));
}
