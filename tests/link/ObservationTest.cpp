/*
 * Exercises change tracking. track runs a reader at once, records the fields it reads through get,
 * and calls back once on the first change of any of them, as long as its handle lives.
 * UpdateTracker follows its update's reads in the same way but reruns it on a later turn of the
 * event loop, so its tests write, then drain the loop, then count the runs. ObservedEach follows
 * single keys of a list instead of a whole value. The queued parts need a QCoreApplication to
 * exist.
 */
#include "link/Observation.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace corvane;

namespace {

// Runs queued calls until none are left.
void drain()
{
    // A delivered call may queue another one, so the loop gets ten passes instead of one.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Has no operator==, so Observed cannot tell whether a written value differs from the old one.
struct NoEquality {
    int value = 0;
};

TEST(Observed, TellsReadersOnlyWhenTheValueChanges)
{
    Observed<int> field(1);
    int calls = 0;
    auto recording = track([&] { (void)field.get(); }, [&] { ++calls; });

    // Writing the value already held returns false and tells nobody. Going from 1 to 2 returns
    // true, and the callback has run by the time set returns.
    EXPECT_FALSE(field.set(1));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(field.set(2));
    EXPECT_EQ(calls, 1);
    // One recording fires once.
    field.set(3);
    EXPECT_EQ(calls, 1);
}

TEST(Observed, TypesWithoutEqualityTellOnEveryWrite)
{
    Observed<NoEquality> field;
    int calls = 0;
    auto first = track([&] { (void)field.get(); }, [&] { ++calls; });
    EXPECT_TRUE(field.set(NoEquality{}));
    // The first write used up the first recording, so the second write needs one of its own to be
    // counted. Both write the same value, and still calls reaches 2.
    auto second = track([&] { (void)field.get(); }, [&] { ++calls; });
    EXPECT_TRUE(field.set(NoEquality{}));
    EXPECT_EQ(calls, 2);
}

TEST(Observed, OnlyFieldsReadThroughGetAreRecorded)
{
    Observed<int> read(0), peeked(0), untouched(0);
    int calls = 0;
    auto recording = track(
        [&] {
            (void)read.get();
            (void)peeked.peek();
        },
        [&] { ++calls; });
    // peek gives the value without recording the read, so a write to peeked passes unnoticed, just
    // like one to a field that was never read.
    peeked.set(1);
    untouched.set(1);
    EXPECT_EQ(calls, 0);
    read.set(1);
    EXPECT_EQ(calls, 1);
}

TEST(Observed, DroppingTheHandleCancelsTheRecording)
{
    Observed<int> field(0);
    int calls = 0;
    auto recording = track([&] { (void)field.get(); }, [&] { ++calls; });
    // The handle owns the recording: once it is reset, the write below finds no callback to run.
    // This is also why the other tests keep their handles in variables they never use.
    recording.reset();
    field.set(1);
    EXPECT_EQ(calls, 0);
}

TEST(Observed, NestedRecordingsKeepTheirOwnReads)
{
    Observed<int> outerField(0), innerField(0);
    int outerCalls = 0, innerCalls = 0;
    TrackingHandle inner;
    auto outer = track(
        [&] {
            (void)outerField.get();
            // Starts while the outer recording is still collecting its reads. innerField must
            // count for the inner one alone, so writing it leaves outerCalls at 0, and the outer
            // recording must still have its own read of outerField afterwards.
            inner = track([&] { (void)innerField.get(); }, [&] { ++innerCalls; });
        },
        [&] { ++outerCalls; });
    innerField.set(1);
    EXPECT_EQ(innerCalls, 1);
    EXPECT_EQ(outerCalls, 0);
    outerField.set(1);
    EXPECT_EQ(outerCalls, 1);
}

// Each test starts with one run done, which has read a but not b. The update looks at readsB on
// each run, so a test can change what the next run will follow.
class UpdateTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracker = std::make_unique<UpdateTracker>();
        tracker->setUpdate([this] {
            ++runs;
            (void)a.get();
            if (readsB)
                (void)b.get();
        });
        // Runs the update right away, without the event loop, so runs is already 1 on the next
        // line.
        tracker->track();
        ASSERT_EQ(runs, 1);
    }

    std::unique_ptr<UpdateTracker> tracker;
    Observed<int> a{0}, b{0};
    bool readsB = false;
    int runs = 0;
};

TEST_F(UpdateTrackerTest, ABurstOfWritesGivesOneUpdateOnALaterTurn)
{
    // The first write schedules a rerun and the nine after it join that one, so runs goes from 1
    // to 2 and not to 11.
    for (int i = 1; i <= 10; ++i)
        a.set(i);
    EXPECT_EQ(runs, 1) << "the update must not run inside the writer";
    drain();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(tracker->pending());
}

TEST_F(UpdateTrackerTest, AWriteWhileScheduledIsCoveredByThatUpdate)
{
    a.set(1);
    ASSERT_TRUE(tracker->pending());
    // The rerun is scheduled but has not run yet. When it does, it reads the latest a and b, so
    // neither of the two writes below needs a run of its own: runs ends at 2, not 3.
    readsB = true;
    b.set(1); // not read by the last run
    a.set(2);
    drain();
    EXPECT_EQ(runs, 2);
}

TEST_F(UpdateTrackerTest, EachUpdateRearmsWithWhatItReadThen)
{
    b.set(1);
    drain();
    EXPECT_EQ(runs, 1) << "b was not read";

    readsB = true;
    a.set(1);
    drain();
    ASSERT_EQ(runs, 2);

    b.set(2);
    drain();
    EXPECT_EQ(runs, 3) << "the rerun read b, so b now counts";
}

TEST_F(UpdateTrackerTest, ClearingTheUpdateStopsAtTheNextTurn)
{
    a.set(1);
    // The rerun is already queued when the update is taken away. Its turn must find nothing to
    // run, end the pending state and follow nothing, so that the later write to a schedules
    // nothing either.
    tracker->setUpdate(nullptr);
    drain();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(tracker->pending());
    a.set(2);
    drain();
    EXPECT_EQ(runs, 1);
}

TEST_F(UpdateTrackerTest, AReleasedTrackerLeavesQueuedWorkHarmless)
{
    a.set(1);
    // Destroyed while its rerun is still queued. Neither that queued call nor the next write to a
    // may reach the dead tracker.
    tracker.reset();
    a.set(2);
    drain();
    EXPECT_EQ(runs, 1);
}

// Counts the queued calls the event loop delivers: each one posted is a wake-up of the loop.
class QueuedCalls : public QObject {
public:
    // A filter on the application object sees the events for every object of the main thread
    // before their receivers do.
    QueuedCalls() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        // Lets the event go on to its receiver; returning true would swallow the very reruns being
        // counted.
        return false;
    }
};

// The animation clock's tick wakes every mascot that follows it: their reruns share one hop to
// the event loop, not two each.
TEST(UpdateTrackers, ChangedByOneWriteRerunInOneQueuedCall)
{
    Observed<int> tick{0};
    std::vector<std::unique_ptr<UpdateTracker>> trackers;
    int runs = 0;
    for (int i = 0; i < 20; ++i) {
        auto &tracker = trackers.emplace_back(std::make_unique<UpdateTracker>());
        tracker->setUpdate([&] {
            ++runs;
            (void)tick.get();
        });
        tracker->track();
    }
    // Leaves out the twenty runs made by track above. The filter is also created only now, so it
    // counts just what the write causes.
    runs = 0;
    QueuedCalls calls;
    tick.set(1);
    trackers[3].reset(); // gone before its rerun: the others still run
    drain();
    // Twenty trackers less the destroyed one make 19 reruns, all delivered by a single queued
    // call.
    EXPECT_EQ(runs, 19);
    EXPECT_EQ(calls.count, 1);
}

struct Item {
    int key = 0;
    int value = 0;
    bool operator==(const Item &) const = default;
};

// Each reader follows one key; the assignment from {1:10, 2:20, 3:30} to `next`
// must wake exactly the readers of the keys whose entry differs and report those
// entries with their old values, whether or not it is handed the last values.
TEST(ObservedEach, WakesOnlyTheReadersOfChangedEntries)
{
    struct Case {
        const char *name;
        std::vector<Item> next;
        std::vector<int> woken; // keys 1 to 4, 4 being absent at first
    };
    // Only the entry of a key counts, not its place. Putting {4, 40} where {2, 20} was wakes two
    // readers, 2 for the entry that went and 4 for the one that came, while a second entry for key
    // 1 is ignored and wakes nobody.
    const std::vector<Case> cases = {
        {"nothing changed", {{1, 10}, {2, 20}, {3, 30}}, {}},
        {"one value changed", {{1, 10}, {2, 21}, {3, 30}}, {2}},
        {"two values changed", {{1, 11}, {2, 20}, {3, 31}}, {1, 3}},
        {"order alone changed", {{3, 30}, {1, 10}, {2, 20}}, {}},
        {"one removed", {{1, 10}, {3, 30}}, {2}},
        {"one replaced by another in its place", {{1, 10}, {4, 40}, {3, 30}}, {2, 4}},
        {"an awaited key appeared", {{1, 10}, {2, 20}, {3, 30}, {4, 40}}, {4}},
        {"a repeated key keeps its first value", {{1, 10}, {2, 20}, {3, 30}, {1, 11}}, {}},
    };
    const std::vector<Item> first = {{1, 10}, {2, 20}, {3, 30}};
    for (const bool withPrevious : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withPrevious ? ", handed the last values" : ""));
            ObservedEach<int, Item> items;
            const auto key = [](const Item &item) { return item.key; };
            // Done before the readers exist, so this first filling wakes none of them.
            items.assign(first, key);
            std::vector<int> woken;
            std::vector<TrackingHandle> readers;
            for (int k = 1; k <= 4; ++k)
                readers.push_back(track([&, k] { (void)items.get(k); }, [&, k] { woken.push_back(k); }));

            const auto changes = items.assign(c.next, key, withPrevious ? &first : nullptr);
            // Sorted here and below because the order of waking and of reporting is not part of
            // what is checked.
            std::sort(woken.begin(), woken.end());
            EXPECT_EQ(woken, c.woken);
            std::vector<int> changed;
            for (const auto &change : changes) {
                changed.push_back(change.key);
                // Keys 1 to 3 stand at index key - 1 in first, so a change of key 2 must report
                // {2, 20}. Key 4 had no entry before, hence nullopt.
                EXPECT_EQ(change.before,
                          change.key <= 3 ? std::optional(first[std::size_t(change.key - 1)]) : std::nullopt);
            }
            std::sort(changed.begin(), changed.end());
            EXPECT_EQ(changed, c.woken);
            for (const Item &item : c.next) {
                // Leaves out {1, 11} wherever it stands: in the case with the repeated key the
                // stored entry is the earlier {1, 10}, and comparing would fail.
                if (item.key != 1 || item.value == 10) {
                    EXPECT_EQ(items.get(item.key), item);
                }
            }
        }
    }
}

// Handed the last values, an assignment whose keys repeat still lets the first value of a key count.
TEST(ObservedEach, RepeatedKeysKeepTheirFirstValueWhenHandedTheLastValues)
{
    ObservedEach<int, Item> items;
    const auto key = [](const Item &item) { return item.key; };
    const std::vector<Item> first = {{1, 10}, {1, 11}};
    items.assign(first, key);
    int woken = 0;
    auto reader = track([&] { (void)items.get(1); }, [&] { ++woken; });

    // The entry held for key 1 is {1, 10}, as {1, 11} was a repeat. Here the repeat equals that
    // old entry, so letting it count would hide the change. The first value wins, giving one
    // change from 10 to 12 and one wake.
    const std::vector<Item> next = {{1, 12}, {1, 10}};
    const auto changes = items.assign(next, key, &first);
    EXPECT_EQ(items.get(1), (Item{1, 12}));
    EXPECT_EQ(woken, 1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].before, (Item{1, 10}));
}

TEST(ObservedEach, ForgetsEntriesThatNobodyHasOrFollows)
{
    ObservedEach<int, Item> items;
    const auto key = [](const Item &item) { return item.key; };
    items.assign(std::vector<Item>{{1, 10}}, key);
    int calls = 0;
    {
        // Reading an absent key is recorded too, so this reader waits for key 2 to appear. The
        // assignment inside its scope brings no 2 and must not wake it.
        auto reader = track([&] { (void)items.get(2); }, [&] { ++calls; });
        items.assign(std::vector<Item>{{1, 10}}, key);
    }
    // The reader of 2 has gone: its entry is dropped, and its return wakes nobody.
    items.assign(std::vector<Item>{{1, 10}}, key);
    items.assign(std::vector<Item>{{1, 10}, {2, 20}}, key);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(items.get(2), (Item{2, 20}));
    items.assign(std::vector<Item>{}, key);
    EXPECT_EQ(items.get(1), std::nullopt);
}

} // namespace
