#include "runner/Terminal.h"
#include "runner/TerminalReader.h"

#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using corvane::runner::Terminal;
using corvane::runner::TerminalReader;

// Destroying a terminal kills its program and waits for it. Right after the fork the child may
// not yet lead a process group of its own, so signalling only the group missed it and the wait
// never ended (the test then runs into its time-out); starting and dropping terminals in a row
// gives that moment many chances.
TEST(Terminal, DroppedTheMomentItStartsNeverWaitsForever)
{
    const Terminal::Launch launch{
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30")}, QDir::tempPath(), {}, {80, 24}};
    for (int i = 0; i < 200; ++i) {
        Terminal terminal;
        QString error;
        ASSERT_TRUE(terminal.start(launch, &error)) << error.toStdString();
    }
}

// A program that writes many small pieces in a row is read once per gathering window, and once
// more at the next turn when a look found it writing fast (plus the last piece at its end), not
// once per piece; nothing is lost or reordered on the way.
TEST(Terminal, SmallWritesAreGatheredInOrder)
{
    const Terminal::Launch launch{QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("i=0; while [ $i -lt 3000 ]; do "
                                                  "i=$((i+1)); echo line-$i; done")},
                                  QDir::tempPath(),
                                  {},
                                  {80, 24}};
    Terminal terminal;
    QByteArray output;
    int handOvers = 0;
    bool finished = false;
    QObject::connect(&terminal, &Terminal::output, [&](const QByteArray &chunk) {
        output += chunk;
        ++handOvers;
    });
    QObject::connect(&terminal, &Terminal::finished, [&] { finished = true; });
    QElapsedTimer clock;
    clock.start();
    QString error;
    ASSERT_TRUE(terminal.start(launch, &error)) << error.toStdString();
    ASSERT_TRUE(corvane::test::waitUntil([&] { return finished; }));
    const qint64 elapsed = clock.elapsed();

    QByteArray expected;
    for (int i = 1; i <= 3000; ++i)
        expected += "line-" + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(output, expected);
    EXPECT_LE(handOvers, 2 + 2 * elapsed / TerminalReader::restWindow.count()) << "in " << elapsed << " ms";
}

// While terminals print, they are looked at once per window rather than once per line; a key
// typed meanwhile is still echoed at once. The window is stretched far beyond what the test
// waits, so the echo cannot be waiting for the next look.
TEST(Terminal, KeyTypedWhileOthersPrintIsEchoedAtOnce)
{
    const auto launch = [](const char *script) {
        return Terminal::Launch{QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QString::fromLatin1(script)},
                                QDir::tempPath(),
                                {},
                                {80, 24}};
    };
    Terminal printer;
    Terminal typist;
    int lines = 0;
    QByteArray echoed;
    QObject::connect(&printer, &Terminal::output, [&](const QByteArray &chunk) { lines += int(chunk.count('\n')); });
    QObject::connect(&typist, &Terminal::output, [&](const QByteArray &chunk) { echoed += chunk; });
    QString error;
    ASSERT_TRUE(printer.start(launch("while :; do echo linea; sleep 0.02; done"), &error)) << error.toStdString();
    ASSERT_TRUE(typist.start(launch("exec sleep 30"), &error)) << error.toStdString();
    ASSERT_TRUE(corvane::test::waitUntil([&] { return lines >= 3; }));

    TerminalReader::setWindowsForTesting(std::chrono::hours(1), TerminalReader::gatherWindow);
    const auto restore = qScopeGuard(
        [] { TerminalReader::setWindowsForTesting(TerminalReader::restWindow, TerminalReader::gatherWindow); });
    // Once a look has found the printer's lines, the terminals rest for the stretched window:
    // the lines stop coming.
    int printed = -1;
    for (int look = 0; look < 50 && lines != printed; ++look) {
        printed = lines;
        corvane::test::runPast(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(lines, printed) << "the terminals never rested";

    typist.write(QByteArrayLiteral("x"));
    EXPECT_TRUE(corvane::test::waitUntil([&] { return echoed.contains('x'); }, std::chrono::seconds(5)));
}

// Output far larger than one read batch, written as fast as the kernel takes it: long reads,
// short ones and the program's waits on its full terminal between the event loop's turns lose
// and reorder nothing, and no chunk exceeds what a watcher's frame may carry.
TEST(Terminal, BulkOutputArrivesWholeAndInOrder)
{
    const Terminal::Launch launch{QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("seq 1 500000")},
                                  QDir::tempPath(),
                                  {},
                                  {80, 24}};
    Terminal terminal;
    QByteArray output;
    qsizetype largest = 0;
    bool finished = false;
    QObject::connect(&terminal, &Terminal::output, [&](const QByteArray &chunk) {
        output += chunk;
        largest = std::max(largest, chunk.size());
    });
    QObject::connect(&terminal, &Terminal::finished, [&] { finished = true; });
    QString error;
    ASSERT_TRUE(terminal.start(launch, &error)) << error.toStdString();
    ASSERT_TRUE(corvane::test::waitUntil([&] { return finished; }, std::chrono::minutes(1)));

    QByteArray expected;
    for (int i = 1; i <= 500000; ++i)
        expected += QByteArray::number(i) + "\r\n";
    ASSERT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);
    EXPECT_LE(largest, TerminalReader::chunkLimit);
}

// A program that writes as fast as it can reaches the watchers in chunks of a whole read batch,
// not in the pieces each turn of the event loop happens to find: every chunk costs a frame to
// every watcher. The gathering is stretched so that only a full batch may end a chunk; output
// before the program writes fast (its first short writes) goes at once. On a busy machine the
// program may be held between two writes long enough for a short read, which goes at once as a
// line after a quiet spell would: nearly all of the output still comes in whole batches.
TEST(Terminal, FastOutputIsHandedOverInFullChunks)
{
    TerminalReader::setWindowsForTesting(TerminalReader::restWindow, std::chrono::hours(1));
    const auto restore = qScopeGuard(
        [] { TerminalReader::setWindowsForTesting(TerminalReader::restWindow, TerminalReader::gatherWindow); });
    const Terminal::Launch launch{QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("head -c 8000000 /dev/zero; exec sleep 30")},
                                  QDir::tempPath(),
                                  {},
                                  {80, 24}};
    Terminal terminal;
    QList<qsizetype> chunks;
    qint64 received = 0;
    QObject::connect(&terminal, &Terminal::output, [&](const QByteArray &chunk) {
        chunks << chunk.size();
        received += chunk.size();
    });
    QString error;
    ASSERT_TRUE(terminal.start(launch, &error)) << error.toStdString();
    ASSERT_TRUE(corvane::test::waitUntil([&] { return received >= 16 * TerminalReader::readBatch; }));

    qsizetype i = 0;
    qint64 start = 0;
    while (i < chunks.size() && chunks[i] < TerminalReader::readBatch)
        start += chunks[i++];
    EXPECT_LT(start, TerminalReader::readBatch);
    qint64 inFullChunks = 0;
    for (const qsizetype size : chunks.mid(i))
        inFullChunks += size >= TerminalReader::readBatch ? size : 0;
    EXPECT_GE(inFullChunks, (received - start) * 9 / 10) << chunks.size() << " chunks";
}

namespace {

Terminal::Launch shellCommand(const QString &command)
{
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, QDir::tempPath(), {}, {80, 24}};
}

} // namespace

// Terminals printing all at once are read by one reader and handed over to one event loop:
// each gets exactly what its own program wrote, in order, with nothing of another's.
TEST(Terminal, ManyPrintingAtOnceEachGetTheirOwnOutputInOrder)
{
    constexpr int count = 12;
    constexpr int lines = 60000;
    std::vector<std::unique_ptr<Terminal>> terminals;
    std::vector<QByteArray> outputs(count);
    int finished = 0;
    for (int t = 0; t < count; ++t) {
        terminals.push_back(std::make_unique<Terminal>());
        QObject::connect(terminals.back().get(), &Terminal::output,
                         [&outputs, t](const QByteArray &chunk) { outputs[t] += chunk; });
        QObject::connect(terminals.back().get(), &Terminal::finished, [&] { ++finished; });
    }
    for (int t = 0; t < count; ++t) {
        QString error;
        ASSERT_TRUE(terminals[t]->start(shellCommand(QStringLiteral("seq -f 't%1-%g' 1 %2").arg(t).arg(lines)), &error))
            << error.toStdString();
    }
    ASSERT_TRUE(corvane::test::waitUntil([&] { return finished == count; }, std::chrono::minutes(2)));
    for (int t = 0; t < count; ++t) {
        QByteArray expected;
        for (int i = 1; i <= lines; ++i)
            expected += 't' + QByteArray::number(t) + '-' + QByteArray::number(i) + "\r\n";
        EXPECT_TRUE(outputs[t] == expected)
            << "terminal " << t << ": " << outputs[t].size() << " bytes of " << expected.size();
    }
}

// While the event loop does not take what was read, a terminal that prints flat out is read no
// further than the hand-over's limit, and its program waits; once the event loop takes it again
// the rest follows, whole and in order.
TEST(Terminal, ReadingStopsWhileTheEventLoopIsBehind)
{
    Terminal terminal;
    QByteArray output;
    qint64 largestTake = 0;
    qint64 taking = 0; // what one take published so far
    bool finished = false;
    QObject::connect(&terminal, &Terminal::output, [&](const QByteArray &chunk) {
        output += chunk;
        taking += chunk.size();
    });
    QObject::connect(&terminal, &Terminal::finished, [&] { finished = true; });
    QString error;
    ASSERT_TRUE(terminal.start(shellCommand(QStringLiteral("seq 1 2000000")), &error)) << error.toStdString();
    ASSERT_TRUE(corvane::test::waitUntil([&] { return output.size() > 0; }));

    // The event loop is busy elsewhere for a while, far longer than the program needs to fill
    // the limit many times over; then it takes what was handed over, in one go.
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        taking = 0;
        QCoreApplication::sendPostedEvents(&terminal, QEvent::MetaCall);
        largestTake = std::max(largestTake, taking);
    }
    EXPECT_GT(largestTake, 0);
    EXPECT_LE(largestTake, TerminalReader::handOverLimit + TerminalReader::chunkLimit);

    ASSERT_TRUE(corvane::test::waitUntil([&] { return finished; }, std::chrono::minutes(1)));
    QByteArray expected;
    for (int i = 1; i <= 2000000; ++i)
        expected += QByteArray::number(i) + "\r\n";
    ASSERT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);
}

// A terminal printing flat out keeps the reader looking at once and gathering full chunks, with
// the window stretched so that nothing but a full chunk may end one: a key's echo in another,
// quiet terminal still goes at once.
TEST(Terminal, AFloodDoesNotHoldBackAnotherTerminalsEcho)
{
    TerminalReader::setWindowsForTesting(TerminalReader::restWindow, std::chrono::hours(1));
    const auto restore = qScopeGuard(
        [] { TerminalReader::setWindowsForTesting(TerminalReader::restWindow, TerminalReader::gatherWindow); });
    Terminal flooding;
    qint64 flooded = 0;
    QObject::connect(&flooding, &Terminal::output, [&](const QByteArray &chunk) { flooded += chunk.size(); });
    Terminal echoing;
    QByteArray echoed;
    QObject::connect(&echoing, &Terminal::output, [&](const QByteArray &chunk) { echoed += chunk; });
    QString error;
    ASSERT_TRUE(flooding.start(shellCommand(QStringLiteral("exec cat /dev/zero")), &error)) << error.toStdString();
    ASSERT_TRUE(echoing.start(shellCommand(QStringLiteral("exec cat")), &error)) << error.toStdString();
    ASSERT_TRUE(corvane::test::waitUntil([&] { return flooded > 8 * TerminalReader::chunkLimit; }));

    for (const QByteArray key : {"a", "b", "c"}) {
        const qint64 floodedBefore = flooded;
        echoing.write(key);
        ASSERT_TRUE(corvane::test::waitUntil([&] { return echoed.endsWith(key); })) << echoed.toStdString();
        // Still flooding while it was echoed.
        EXPECT_TRUE(corvane::test::waitUntil([&] { return flooded > floodedBefore; }));
    }
}

// The program's terminal is its controlling one and its group the terminal's foreground, so a
// typed Ctrl-C interrupts it; and it ignores no signal because the runner does (as the runner
// ignores a closed pipe).
TEST(Terminal, ProgramOwnsItsTerminalAndIgnoresNoSignal)
{
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    Terminal terminal;
    QByteArray output;
    int endedBy = -1;
    QObject::connect(&terminal, &Terminal::output, [&](const QByteArray &chunk) { output += chunk; });
    QObject::connect(&terminal, &Terminal::finished, [&](int, int signal) { endedBy = signal; });
    QString error;
    const bool started = terminal.start(
        {QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("grep SigIgn /proc/$$/status; echo ready; exec sleep 30")},
         QDir::tempPath(),
         {},
         {80, 24}},
        &error);
    ::signal(SIGPIPE, previous);
    ASSERT_TRUE(started) << error.toStdString();
    ASSERT_TRUE(corvane::test::waitUntil([&] { return output.contains("ready"); }));
    EXPECT_TRUE(output.contains("SigIgn:\t0000000000000000")) << output.toStdString();
    terminal.write("\x03");
    ASSERT_TRUE(corvane::test::waitUntil([&] { return endedBy >= 0; }));
    EXPECT_EQ(endedBy, SIGINT);
}

// A program gets its terminal and nothing else of the runner: a descriptor the runner holds
// without close-on-exec (its own slip, or one it inherited) stays out of the program's reach.
TEST(Terminal, ProgramStartsWithOnlyItsTerminal)
{
    int leak[2];
    ASSERT_EQ(::pipe(leak), 0);
    const auto closeLeak = qScopeGuard([&] {
        ::close(leak[0]);
        ::close(leak[1]);
    });
    Terminal terminal;
    QByteArray output;
    QObject::connect(&terminal, &Terminal::output, [&](const QByteArray &chunk) { output += chunk; });
    QString error;
    // The shell's own glob lists its descriptors, without a program that would add its own.
    ASSERT_TRUE(terminal.start({QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("cd /proc/$$/fd && echo open: *; exec sleep 30")},
                                QDir::tempPath(),
                                {},
                                {200, 24}},
                               &error))
        << error.toStdString();
    ASSERT_TRUE(corvane::test::waitUntil([&] { return output.contains("\n"); }));
    const QByteArray line = output.left(output.indexOf('\r'));
    // The glob reads the folder through one descriptor of its own: the lowest free one.
    EXPECT_EQ(line, "open: 0 1 2 3") << "the program inherited more than its terminal";
}
