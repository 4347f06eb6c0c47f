#include "support/state/EchoTerminal.h"

#include "support/FakeRunner.h"
#include "support/state/RunnerState.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::test {

EchoTerminal::EchoTerminal(FakeRunner &runner, RunnerState &state, QObject *parent)
    : QObject(parent), m_runner(runner), m_state(state)
{
    connect(&runner, &FakeRunner::terminalConnected, this, &EchoTerminal::attached);
    connect(&runner, &FakeRunner::terminalInputReceived, this, &EchoTerminal::typed);
    connect(&runner, &FakeRunner::terminalTextReceived, this, &EchoTerminal::resized);
}

void EchoTerminal::attached(const QString &id)
{
    const QSize grid = m_grid.value(id, QSize(80, 24));
    m_runner.sendTerminalText(id, QStringLiteral(R"({"cols":%1,"rows":%2})").arg(grid.width()).arg(grid.height()));
    m_runner.sendTerminalOutput(id, m_state.terminal(id));
}

void EchoTerminal::typed(const QString &id, const QByteArray &bytes)
{
    QByteArray echo;
    for (const char byte : bytes) {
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

void EchoTerminal::resized(const QString &id, const QString &frame)
{
    const QJsonObject size = QJsonDocument::fromJson(frame.toUtf8()).object();
    if (size.value(QStringLiteral("cols")).isDouble() && size.value(QStringLiteral("rows")).isDouble())
        m_grid.insert(id,
                      QSize(size.value(QStringLiteral("cols")).toInt(), size.value(QStringLiteral("rows")).toInt()));
}

} // namespace corvane::test
