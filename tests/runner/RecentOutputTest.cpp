/*
 * Compares what RecentOutput keeps with the tail of everything appended to it, and checks through
 * QByteArray's sharing that it holds large chunks without copying them.
 */
#include "runner/RecentOutput.h"

#include <gtest/gtest.h>

using corvane::runner::RecentOutput;

namespace {

// Distinct bytes, so a wrong offset shows.
QByteArray pattern(qsizetype size, char first)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(first + i % 23);
    return bytes;
}

} // namespace

TEST(RecentOutput, KeepsExactlyTheLastBytes)
{
    struct Case {
        const char *name;
        QList<qsizetype> chunks;
    };
    // In the case of large chunks 325,536 bytes come in and 262,144 stay, so the cut falls inside
    // the first chunk: its last 6,608 bytes remain.
    const Case cases[] = {
        {"nothing", {}},
        {"less than the limit", {10, 20}},
        {"a trickle past the limit", QList<qsizetype>(300, 7)},
        {"large chunks past the limit", {70'000, 90'000, 65'536, 100'000}},
        {"small and large mixed", {5, 70'000, 3, 3, 80'000, 65'535, 1, 200'000, 9}},
        {"one chunk over the limit", {50, 400'000, 12}},
    };
    constexpr qsizetype limit = 256 * 1024;
    for (const Case &c : cases) {
        RecentOutput recent(limit);
        QByteArray everything;
        char first = 'A';
        for (qsizetype size : c.chunks) {
            const QByteArray chunk = pattern(size, first++);
            recent.append(chunk);
            everything += chunk;
        }
        EXPECT_EQ(recent.bytes(), everything.right(limit)) << c.name;
    }
}

TEST(RecentOutput, LargeChunksAreSharedNotCopied)
{
    for (const qsizetype size : {100'000, 400'000}) {
        RecentOutput recent(256 * 1024);
        const QByteArray chunk = pattern(size, 'a');
        recent.append(chunk);
        // A chunk that nothing else refers to is detached, so false means the buffer holds this
        // very block, even at 400,000 bytes, over its limit.
        EXPECT_FALSE(chunk.isDetached()) << size;
    }
}
