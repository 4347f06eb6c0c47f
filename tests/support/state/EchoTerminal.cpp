/*
 * Echoes what a client types back to it, so a test can use a terminal session with no shell behind
 * it. Signals from the runner drive it: an attach or a valid size frame leads to a replay to that
 * one client, while input is stored in the state and sent out as output for the session. Stored
 * text lives in RunnerState and grid sizes live here, both keyed by session id.
 */
#include "support/state/EchoTerminal.h"

#include "support/FakeRunner.h"
#include "support/state/RunnerState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

namespace corvane::test {

EchoTerminal::EchoTerminal(FakeRunner &runner, RunnerState &state, QObject *parent)
    : QObject(parent), m_runner(runner), m_state(state)
{
    connect(&runner, &FakeRunner::terminalConnected, this, &EchoTerminal::attached);
    connect(&runner, &FakeRunner::terminalInputReceived, this, &EchoTerminal::typed);
    connect(&runner, &FakeRunner::terminalTextReceived, this, &EchoTerminal::resized);
}

// The grid and the replay go to the client that just came: the others have seen it all already.
void EchoTerminal::attached(const QString &id, QWebSocket *client)
{
    replay(id, client);
}

void EchoTerminal::replay(const QString &id, QWebSocket *client)
{
    // A session whose size no client has sent yet counts as 80 by 24.
    const QSize grid = m_grid.value(id, QSize(80, 24));
    client->sendTextMessage(QStringLiteral(R"({"cols":%1,"rows":%2})").arg(grid.width()).arg(grid.height()));
    client->sendBinaryMessage(m_state.terminal(id));
}

void EchoTerminal::typed(const QString &id, const QByteArray &bytes)
{
    QByteArray echo;
    for (const char byte : bytes) {
        // Typing "ls" and Return echoes "ls", a line break and a fresh prompt.
        if (byte == '\r')
            echo += "\r\n" + RunnerState::prompt;
        else if (byte == '\x7f')
            echo += "\b \b";
        else
            echo += byte;
    }
    m_state.writeTerminal(id, echo);
    m_runner.sendTerminalOutput(id, echo);
    if (bytes.contains('\r'))
        m_state.finishSignIn(id);
}

void EchoTerminal::resized(const QString &id, const QString &frame, QWebSocket *client)
{
    // Text that isn't a JSON object parses to an empty one, so it fails the number test below and
    // leaves the stored grid alone.
    const QJsonObject size = QJsonDocument::fromJson(frame.toUtf8()).object();
    if (!size.value(QStringLiteral("cols")).isDouble() || !size.value(QStringLiteral("rows")).isDouble())
        return;
    m_grid.insert(id, QSize(size.value(QStringLiteral("cols")).toInt(), size.value(QStringLiteral("rows")).toInt()));
    replay(id, client);
}

} // namespace corvane::test
