#include "runner/TerminalReader.h"

#include "support/Wait.h"

#include <QScopeGuard>

#include <fcntl.h>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using corvane::runner::TerminalReader;

namespace {

// A pipe standing in for a terminal, read by the reader it was given.
struct ReadPipe {
    int output = -1;
    int input = -1;
    TerminalReader *reader = nullptr;
    std::shared_ptr<TerminalReader::Source> source;
};

} // namespace

// Terminals start on the one reader for quiet terminals; floods are spread over the other
// readers, each going to the one reading the fewest, so that terminals printing flat out are
// read on several threads. Each is read, whole, by the reader it was given, and a reader whose
// floods are gone is the next one chosen.
TEST(TerminalReader, SpreadsFloodsOverTheReadersForThem)
{
    EXPECT_FALSE(TerminalReader::forNewTerminal().readsFloods());
    constexpr int perReader = 2;
    std::vector<ReadPipe> pipes(perReader * (TerminalReader::poolSize - 1));
    std::map<TerminalReader *, int> sourcesOf;
    for (ReadPipe &pipe : pipes) {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        pipe.output = ends[0];
        pipe.input = ends[1];
        pipe.reader = &TerminalReader::forFlood();
        EXPECT_TRUE(pipe.reader->readsFloods());
        pipe.source = pipe.reader->add(pipe.output, -1, [] {});
        ++sourcesOf[pipe.reader];
    }
    EXPECT_EQ(int(sourcesOf.size()), TerminalReader::poolSize - 1);
    for (const auto &[reader, count] : sourcesOf)
        EXPECT_EQ(count, perReader);

    for (size_t i = 0; i < pipes.size(); ++i) {
        const QByteArray line = "pipe " + QByteArray::number(qulonglong(i)) + "\n";
        ASSERT_EQ(::write(pipes[i].input, line.constData(), line.size()), line.size());
        QByteArray read;
        EXPECT_TRUE(corvane::test::waitUntil([&] {
            for (const QByteArray &chunk : pipes[i].reader->take(*pipes[i].source).chunks)
                read += chunk;
            return read == line;
        })) << read.toStdString();
    }

    TerminalReader *const freed = pipes.front().reader;
    for (ReadPipe &pipe : pipes)
        if (pipe.reader == freed) {
            pipe.reader->remove(*pipe.source);
            pipe.source.reset();
        }
    EXPECT_EQ(&TerminalReader::forFlood(), freed);

    for (ReadPipe &pipe : pipes) {
        if (pipe.source)
            pipe.reader->remove(*pipe.source);
        ::close(pipe.output);
        ::close(pipe.input);
    }
}

// What waits to be taken stops the reading once it reaches the limit, whether its last chunk
// ended full or when its gathering window ended: here a window's chunk takes it past the limit
// and a full batch waits behind it, which stays in the terminal until the rest is taken.
TEST(TerminalReader, AChunkAWindowEndedCountsTowardsTheHandOverLimit)
{
    using namespace std::chrono_literals;
    TerminalReader::setWindowsForTesting(TerminalReader::restWindow, 0ms);
    const auto restore = qScopeGuard(
        [] { TerminalReader::setWindowsForTesting(TerminalReader::restWindow, TerminalReader::gatherWindow); });
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    const auto closeEnds = qScopeGuard([&] {
        ::close(ends[0]);
        ::close(ends[1]);
    });
    ASSERT_GE(::fcntl(ends[0], F_SETPIPE_SZ, 1024 * 1024), TerminalReader::readBatch + TerminalReader::readPiece);
    TerminalReader &reader = TerminalReader::forNewTerminal();
    const std::shared_ptr<TerminalReader::Source> source = reader.add(ends[0], -1, [] {});
    const auto removeSource = qScopeGuard([&] { reader.remove(*source); });

    QByteArray written;
    const auto write = [&](qsizetype size) {
        const QByteArray part(size, char('a' + written.size() % 26));
        ASSERT_EQ(::write(ends[1], part.constData(), part.size()), part.size());
        written += part;
        // Long enough for the reader to take in what was written, at any load.
        std::this_thread::sleep_for(300ms);
    };
    // Three full batches, then two chunks of less that end with their window.
    for (int batch = 0; batch < 3; ++batch)
        write(TerminalReader::readBatch);
    write(TerminalReader::readBatch - 4096);
    write(TerminalReader::readBatch - 4096);
    write(TerminalReader::readBatch);

    qsizetype waiting = 0;
    QByteArray read;
    for (const QByteArray &chunk : reader.take(*source).chunks) {
        waiting += chunk.size();
        read += chunk;
    }
    EXPECT_GE(waiting, TerminalReader::handOverLimit);
    EXPECT_LE(waiting, TerminalReader::handOverLimit + TerminalReader::chunkLimit);
    EXPECT_TRUE(corvane::test::waitUntil([&] {
        for (const QByteArray &chunk : reader.take(*source).chunks)
            read += chunk;
        return read.size() >= written.size();
    }));
    EXPECT_TRUE(read == written);
}
