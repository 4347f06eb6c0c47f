#include "term/TermOutputQueue.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

using namespace corvane::platform;

namespace {

using Kind = TermOutputQueue::Kind;

// What the queue hands out, in order: each slice's bytes, or "grid WxH" and "fit".
QList<QByteArray> drain(TermOutputQueue &queue)
{
    QList<QByteArray> taken;
    while (const std::optional<TermOutputQueue::Work> work = queue.take()) {
        if (work->kind == Kind::Grid)
            taken << "grid " + QByteArray::number(work->grid.width()) + 'x' + QByteArray::number(work->grid.height());
        else if (work->kind == Kind::Fit)
            taken << "fit";
        else
            taken << (work->kind == Kind::Replay ? "replay " : "") + work->slice().toByteArray();
    }
    return taken;
}

} // namespace

TEST(TermOutputQueue, SlicesEndAfterALineNearTheirEndAndNeverInsideACharacter)
{
    constexpr qsizetype kSlice = 64; // a line ending in its last 4 bytes ends the slice
    struct Case {
        const char *name;
        QByteArray output;
        QList<QByteArray> slices;
    };
    const QByteArray a61(61, 'a');
    const QByteArray a63(63, 'a');
    const QByteArray b40(40, 'b');
    const Case cases[] = {
        {"small output is one slice", "abc\ndef", {"abc\ndef"}},
        {"a line ending near the end", a61 + "\n" + b40, {a61 + "\n", b40}},
        {"a line ending too early", "x\n" + a63 + b40, {"x\n" + QByteArray(62, 'a'), "a" + b40}},
        {"a character across the end", a63 + "\xC3\xA9" + b40, {a63, "\xC3\xA9" + b40}},
        {"four bytes across the end",
         QByteArray(62, 'a') + "\xF0\x9F\x98\x80" + b40,
         {QByteArray(62, 'a'), "\xF0\x9F\x98\x80" + b40}},
        // No character is longer than four bytes: a run of stray continuation bytes is cut a
        // few bytes short of the slice, never down to one byte a slice.
        {"stray continuation bytes",
         QByteArray(128, '\x80'),
         {QByteArray(61, '\x80'), QByteArray(61, '\x80'), QByteArray(6, '\x80')}},
    };
    for (const Case &c : cases) {
        TermOutputQueue queue(kSlice);
        queue.add(Kind::Output, c.output);
        EXPECT_EQ(queue.bytes(), c.output.size()) << c.name;
        EXPECT_EQ(drain(queue), c.slices) << c.name;
        EXPECT_EQ(queue.bytes(), 0) << c.name;
    }
}

TEST(TermOutputQueue, GridChangesWaitInOrderAndOutputJoinsOnlyAnUntouchedStepOfItsKind)
{
    TermOutputQueue queue(64);
    EXPECT_FALSE(queue.add(Kind::Output, ""));
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(queue.add(Kind::Output, "one "));
    EXPECT_FALSE(queue.add(Kind::Output, "two"));
    queue.addGrid(QSize(100, 30));
    EXPECT_TRUE(queue.add(Kind::Output, "three"));
    EXPECT_TRUE(queue.add(Kind::Replay, "four"));
    EXPECT_TRUE(queue.add(Kind::Fit, {}));
    EXPECT_FALSE(queue.add(Kind::Fit, {}));
    EXPECT_EQ(queue.bytes(), 16);
    EXPECT_EQ(drain(queue), (QList<QByteArray>{"one two", "grid 100x30", "three", "replay four", "fit"}));

    // A step being worked off never grows: later output waits after its rest.
    queue.add(Kind::Output, QByteArray(100, 'x'));
    ASSERT_EQ(queue.take()->slice().size(), 64);
    EXPECT_TRUE(queue.add(Kind::Output, "y"));
    EXPECT_EQ(drain(queue), (QList<QByteArray>{QByteArray(36, 'x'), "y"}));

    // A step stops taking more at 64 slices.
    queue.add(Kind::Output, QByteArray(64 * 64, 'z'));
    EXPECT_TRUE(queue.add(Kind::Output, "z"));

    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.bytes(), 0);
}

TEST(TermOutputQueue, AHeldArrayIsKeptNotCopied)
{
    TermOutputQueue queue(64);
    const QByteArray replay(1000, 'r');
    queue.add(Kind::Replay, replay, replay);
    const std::optional<TermOutputQueue::Work> work = queue.take();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->bytes.constData(), replay.constData());
}
