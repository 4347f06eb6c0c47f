#include "updates/UpdateSchedule.h"
#include "UpdateFixture.h"

namespace corvane {

using UpdateScheduleTest = UpdateFixture;

// A program left running looks for updates again on its own, not only at launch.
TEST_F(UpdateScheduleTest, LooksAgainWhileRunning)
{
    serveFeed(item(u"0.1.0"_qs, test::releaseArchive(u"0.1.0"_qs))); // nothing newer
    UpdateEngine &updates = engine();
    UpdateSchedule schedule(updates, std::chrono::milliseconds(300));
    schedule.start(false); // never checked: due at once
    EXPECT_TRUE(test::waitUntil([&] { return server.hits(u"/feed.xml"_qs) >= 3; }));
    EXPECT_TRUE(schedule.waiting());
}

// A day that passed while the computer slept counts: the check runs as it wakes. A launch
// checks when the version is new here or a check is due, and only then.
TEST_F(UpdateScheduleTest, ChecksOnWakingWhenTheDayPassedAsleep)
{
    serveFeed(item(u"0.1.0"_qs, test::releaseArchive(u"0.1.0"_qs)));
    UpdateEngine &updates = engine();
    QDateTime now = QDateTime::currentDateTimeUtc();
    updates.setLastChecked(now.addSecs(-3600));
    UpdateSchedule schedule(updates, std::chrono::hours(24), [&] { return now; });
    schedule.start(false);
    test::runQueued();
    EXPECT_EQ(server.hits(u"/feed.xml"_qs), 0);
    EXPECT_TRUE(schedule.waiting());

    now = now.addSecs(3 * 3600); // a short sleep: not due yet
    schedule.woke();
    test::runQueued();
    EXPECT_EQ(server.hits(u"/feed.xml"_qs), 0);

    now = now.addSecs(30 * 3600);
    const std::optional<QDateTime> before = updates.lastChecked();
    schedule.woke();
    EXPECT_TRUE(test::waitUntil([&] { return updates.lastChecked() != before; }));
    EXPECT_EQ(server.hits(u"/feed.xml"_qs), 1);

    UpdateSchedule atLaunch(updates, std::chrono::hours(24), [&] { return now; });
    updates.setLastChecked(now);
    atLaunch.start(true); // a version new here looks at once
    EXPECT_TRUE(test::waitUntil([&] { return server.hits(u"/feed.xml"_qs) == 2; }));
}

// Without a feed, or from a copy that cannot update itself, nothing is scheduled.
TEST_F(UpdateScheduleTest, KeepsNoTimerWhenUpdatesAreOff)
{
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
    UpdateEngine noFeed({}, u"0.2.0"_qs, installation, true);
    UpdateEngine misplaced(UpdateSource{server.url(u"/feed.xml"_qs), key.publicPem(), {}, {server.authority()}},
                           u"0.2.0"_qs, installation, false);
    for (UpdateEngine *updates : {&noFeed, &misplaced}) {
        UpdateSchedule schedule(*updates, std::chrono::milliseconds(50));
        schedule.start(true);
        schedule.woke();
        EXPECT_FALSE(schedule.waiting());
    }
    test::runPast(std::chrono::milliseconds(50));
    EXPECT_EQ(server.hits(u"/feed.xml"_qs), 0);
}

} // namespace corvane
