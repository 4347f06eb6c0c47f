// A card's terminal against the stand-in runner: a real shell in a pseudo-terminal, reached
// through a loopback proxy that can cut the connection the way a network failure would.
#include "card/CorvaneTerminal.h"
#include "card/ShellDrawer.h"
#include "card/TerminalConnection.h"
#include "link/RunnerApi.h"

#include "RunnerHarness.h"
#include "runner/Terminal.h"
#include "support/FakeRunner.h"
#include "support/RunTask.h"

#include <QDir>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvane;
using corvane::runner::test::RunnerHarness;
using corvane::test::waitUntil;

namespace {

// Forwards loopback TCP connections to a port, and drops them all on demand.
class DroppingProxy {
public:
    explicit DroppingProxy(quint16 upstream) : m_upstream(upstream)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    void dropAll()
    {
        for (auto &[client, upstream] : m_pairs) {
            if (client)
                client->abort();
            if (upstream)
                upstream->abort();
        }
        m_pairs.clear();
    }

private:
    void accept()
    {
        QTcpSocket *client = m_server.nextPendingConnection();
        auto *upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, m_upstream);
        QObject::connect(client, &QTcpSocket::readyRead, [=] { upstream->write(client->readAll()); });
        QObject::connect(upstream, &QTcpSocket::readyRead, [=] { client->write(upstream->readAll()); });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        QObject::connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        m_pairs.append(std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>(client, upstream));
        ++m_connections;
    }

    quint16 m_upstream;
    QTcpServer m_server;
    QList<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_pairs;
    int m_connections = 0;
};

// A shell agent of a runner of its own, reached through a proxy that can drop the connections.
struct ProxiedShell {
    RunnerHarness harness;
    QString agent = harness.addShellAgentInNewRepository();
    DroppingProxy proxy{quint16(QUrl(harness.url({})).port())};
    Endpoint endpoint{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(proxy.port())),
                      QString::fromLatin1(RunnerHarness::testToken)};
};

QString allText(const CorvaneTerminal &view)
{
    const auto &screen = view.screenModel();
    QStringList lines;
    for (int line = 0; line < screen.buffer().lineCount(); ++line)
        lines << QString::fromStdU16String(screen.lineText(line));
    return lines.join(u'\n').trimmed();
}

bool shows(const CorvaneTerminal &view, const QString &text)
{
    return allText(view).contains(text);
}

} // namespace

TEST(TerminalEndToEnd, ShellEchoesTypedInputAndSurvivesADroppedConnection)
{
    TerminalConnection::setReconnectDelayForTesting(std::chrono::milliseconds(20));
    ProxiedShell shell;
    const QString &agent = shell.agent;
    DroppingProxy &proxy = shell.proxy;
    const Endpoint &endpoint = shell.endpoint;

    CorvaneTerminal view(QSize(640, 400));
    view.configure(13);
    TerminalConnection connection(endpoint, agent, &view);
    connection.attach();

    // Input typed before the stream is open is dropped, so wait for the shell's prompt.
    ASSERT_TRUE(waitUntil([&] { return !allText(view).isEmpty(); }));
    view.sendText(QStringLiteral("echo marker-$((6*7))\r"));
    ASSERT_TRUE(waitUntil([&] { return shows(view, "marker-42"); })) << allText(view).toStdString();
    // The runner took the size of the view's frame.
    ASSERT_TRUE(waitUntil([&] { return view.columns() < 120; }));

    // Something only this view knows about must go when the new stream repaints the screen.
    view.feed("\r\nshown-before-the-drop");
    proxy.dropAll();
    ASSERT_TRUE(waitUntil([&] { return proxy.connections() == 2 && !shows(view, "shown-before-the-drop"); }));
    EXPECT_TRUE(waitUntil([&] { return shows(view, "marker-42"); }));
    EXPECT_TRUE(connection.isLooping());

    view.sendText(QStringLiteral("echo again-$((2+3))\r"));
    EXPECT_TRUE(waitUntil([&] { return shows(view, "again-5"); }));

    // A still image of the shell for a person to look at.
    view.sendText(QStringLiteral("printf '\\033[1;31mred\\033[0m \\033[42mgreen\\033[0m ñandú 漢字 done\\n'\r"));
    EXPECT_TRUE(waitUntil([&] { return shows(view, "ñandú 漢字 done"); }));
    QImage image(view.columns() * view.cellSize().width(), view.rows() * view.cellSize().height(),
                 QImage::Format_RGB32);
    QPainter painter(&image);
    view.paintGrid(painter);
    painter.end();
    QDir().mkpath(CORVANE_SCREENS_DIR);
    image.save(QStringLiteral(CORVANE_SCREENS_DIR "/term-shell.png"));

    connection.close();
    TerminalConnection::setReconnectDelayForTesting(TerminalConnection::kReconnectDelay);
}

// Nothing a shell printed is lost by a resize: narrowed below its prompt's length and widened
// again, as a card resized to its smallest and back, the view still shows every line, the long
// ones whole, and so does the screen a reconnect repaints from the runner's replay. The shell
// redraws its prompt at each new size, and clears the rows it took at the size before.
TEST(TerminalEndToEnd, NothingTheShellPrintedIsLostByAResize)
{
    TerminalConnection::setReconnectDelayForTesting(std::chrono::milliseconds(20));
    ProxiedShell shell;
    RunnerHarness &harness = shell.harness;
    const QString &agent = shell.agent;
    DroppingProxy &proxy = shell.proxy;
    const Endpoint &endpoint = shell.endpoint;

    CorvaneTerminal view(QSize(900, 400));
    view.configure(13);
    view.resize(900, 400);
    view.show();
    TerminalConnection connection(endpoint, agent, &view);
    connection.attach();
    ASSERT_TRUE(waitUntil([&] { return !allText(view).isEmpty(); }));
    // A prompt longer than the narrowest view is wide: at that size it takes two rows.
    view.sendText(QStringLiteral("PS1='un-indicador-de-la-terminal-bastante-largo$ '\r"));
    view.sendText(
        QStringLiteral("echo uno-$((1+1)); echo \"dos tres cuatro cinco seis siete ocho nueve diez\"; tty\r"));
    ASSERT_TRUE(waitUntil([&] { return shows(view, "/dev/pts/"); })) << allText(view).toStdString();
    const QString printed = allText(view);
    const qsizetype at = printed.indexOf(QStringLiteral("/dev/pts/"));
    const QString tty = printed.mid(at, printed.indexOf(u'\n', at) - at);
    const QStringList lines{QStringLiteral("uno-2"), QStringLiteral("dos tres cuatro cinco seis siete ocho nueve diez"),
                            tty};
    const auto whole = [&] {
        return std::ranges::all_of(lines, [&](const QString &line) { return shows(view, line); });
    };

    // Narrowed step by step, as a card's grip narrows it, then widened again.
    const int wide = view.columns();
    for (const int width : {700, 500, 380, 300, 380, 500, 700, 900}) {
        view.resize(width, 400);
        const int columns = view.columns();
        ASSERT_TRUE(waitUntil([&] { return harness.runner().terminal(agent)->size().width() == columns; }));
        // The shell has redrawn its prompt at the new size.
        QTest::qWait(150);
    }
    ASSERT_EQ(view.columns(), wide);
    EXPECT_TRUE(whole()) << allText(view).toStdString();
    // A reconnect repaints the screen from the runner's replay.
    view.feed("\x1b[2J\x1b[3J");
    proxy.dropAll();
    ASSERT_TRUE(waitUntil([&] { return proxy.connections() == 2; }));
    EXPECT_TRUE(waitUntil(whole)) << allText(view).toStdString();
    connection.close();
    TerminalConnection::setReconnectDelayForTesting(TerminalConnection::kReconnectDelay);
}

TEST(TerminalEndToEnd, ShellDrawerRunsAShellInTheAgentsFolder)
{
    RunnerHarness harness;
    const QString repository = harness.makeRepository(QStringLiteral("repo"));
    const QString agent = harness.addShellAgent(harness.addProject(repository));
    const Endpoint endpoint(QUrl(harness.url({})), QString::fromLatin1(RunnerHarness::testToken));

    const std::optional<QString> session = corvane::test::runTask(api::openShell(endpoint, agent));
    ASSERT_TRUE(session.has_value());
    EXPECT_NE(*session, agent);

    QWidget card;
    auto *drawer = new ShellDrawer(QStringLiteral("~/repo"), &card);
    drawer->resize(640, 240);
    card.show();
    drawer->attach(endpoint, *session);
    CorvaneTerminal &view = *drawer->terminal();
    ASSERT_TRUE(waitUntil([&] { return !allText(view).isEmpty(); }, std::chrono::seconds(10)));
    view.sendText(QStringLiteral("echo \"[$PWD]\"\r"));
    EXPECT_TRUE(waitUntil([&] { return shows(view, QLatin1Char('[') + repository + QLatin1Char(']')); },
                          std::chrono::seconds(10)))
        << allText(view).toStdString();
    drawer->endSession();
}
