/*
 * Checks over real TCP sockets when the runner drops connections that have shown no key: after a
 * deadline in one test, under a full cap in the other. Connection writes raw bytes, so a request
 * can be left unfinished or never begun. Its closed() and get() read from the same socket, so
 * bytes taken by one are gone for the other.
 */
#include "RunnerHarness.h"

#include "runner/GuardedListener.h"

#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace corvane::runner;
using namespace corvane::runner::test;
using namespace std::chrono_literals;

namespace {

// A raw connection that sends only what it is told.
class Connection {
public:
    explicit Connection(const RunnerHarness &harness)
    {
        socket.connectToHost(QHostAddress::LocalHost, QUrl(harness.url({})).port());
        socket.waitForConnected(5000);
    }

    // Any state but connected counts, so a socket whose connect failed also reads as closed.
    bool closed()
    {
        socket.readAll();
        return socket.state() != QAbstractSocket::ConnectedState;
    }

    // Sends a "GET api/state" (with the key when given) and waits for its whole answer: its status.
    int get(const QByteArray &token)
    {
        QByteArray head = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!token.isEmpty())
            head += "Authorization: Bearer " + token + "\r\n";
        socket.write(head + "\r\n");
        QByteArray answer;
        qsizetype end = -1;
        qsizetype length = 0;
        waitUntil([&] {
            answer += socket.readAll();
            // Until the blank line has arrived end stays negative and the whole answer is searched
            // again. With the head ending at byte 80 and a content length of 12, the answer is
            // whole at 80 + 4 + 12 = 96 bytes.
            if (end < 0 && (end = answer.indexOf("\r\n\r\n")) >= 0) {
                for (const QByteArray &line : answer.first(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
            }
            return (end >= 0 && answer.size() >= end + 4 + length) || socket.state() != QAbstractSocket::ConnectedState;
        });
        // In "HTTP/1.1 401 ..." the status is the three characters from index 9; 0 means no whole
        // head came before the wait ended.
        return end < 0 ? 0 : answer.mid(9, 3).toInt();
    }

    QTcpSocket socket;
};

} // namespace

TEST(ConnectionLimits, ConnectionsWithoutTheKeyAreDroppedAtTheirDeadline)
{
    // Five connections are opened here, far below the caps of 64, so only the 300 ms deadline can
    // close one.
    RunnerHarness harness({}, ConnectionLimits{300ms, 64, 64});
    Connection keyHolder(harness);
    ASSERT_EQ(keyHolder.get(RunnerHarness::testToken), 200);
    Watcher events(harness.url(QStringLiteral("ws/events")));
    ASSERT_TRUE(events.waitConnected());

    Connection idle(harness);
    Connection refused(harness);
    ASSERT_EQ(refused.get({}), 401);
    // A request head that never ends, sent a byte at a time.
    Connection slow(harness);
    slow.socket.write("GET /api/state HTTP/1.1\r\nX-Slow: ");
    QTimer drip;
    // A byte each 20 ms keeps the connection busy well within 300 ms, so a deadline renewed by
    // traffic would not close it.
    QObject::connect(&drip, &QTimer::timeout, [&] { slow.socket.write("x"); });
    drip.start(20);

    EXPECT_TRUE(waitUntil([&] { return idle.closed() && refused.closed() && slow.closed(); }, 10000));
    EXPECT_EQ(keyHolder.get(RunnerHarness::testToken), 200) << "a key holder's connection has no deadline";
    EXPECT_FALSE(events.disconnected);
}

TEST(ConnectionLimits, AKeyHolderIsServedWhileTheCapIsFull)
{
    struct Case {
        const char *name;
        QByteArray sends;
    };
    // Those that sent nothing and those that sent something are held up to caps of their own.
    const Case cases[] = {{"silent", {}}, {"speaking", "GET /api/state HTTP/1.1\r\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 60 s deadline is out of the way here. Eight connections against a cap of 4 mean that
        // 0 to 3 go and 4 to 7 stay.
        RunnerHarness harness({}, ConnectionLimits{60s, 4, 4});
        std::vector<std::unique_ptr<Connection>> held;
        for (int i = 0; i < 8; ++i) {
            held.push_back(std::make_unique<Connection>(harness));
            held.back()->socket.write(c.sends);
            held.back()->socket.flush();
        }
        const auto closed = [&](int from, int to) {
            int count = 0;
            for (int i = from; i < to; ++i)
                count += held[i]->closed() ? 1 : 0;
            return count;
        };

        ASSERT_TRUE(waitUntil([&] { return closed(0, 4) == 4; })) << "the newest push out the oldest";
        EXPECT_EQ(closed(4, 8), 0);
        // This ninth connection has not yet sent its key when it arrives, so it must get in past a
        // cap already full.
        Connection keyHolder(harness);
        EXPECT_EQ(keyHolder.get(RunnerHarness::testToken), 200);
    }
}
