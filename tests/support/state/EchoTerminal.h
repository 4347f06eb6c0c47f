#pragma once

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>

class QWebSocket;

namespace corvane::test {

class FakeRunner;
class RunnerState;

// A terminal for every session ("ws/term/<id>"): an agent's, its shell drawer's, an account's
// sign-in. Like the runner's, it tells a client that attaches its grid ({"cols","rows"}) and
// replays what the terminal showed so far (RunnerState::terminal). Input comes back as it was
// typed (Return starts a new prompt, Backspace rubs out); Return in an account's sign-in session
// signs the account in. A client's size frame sets the grid the next client is told and, as the
// runner does, is answered with the size and the replay, so that client repaints at its width.
class EchoTerminal : public QObject {
    Q_OBJECT
public:
    EchoTerminal(FakeRunner &runner, RunnerState &state, QObject *parent = nullptr);

private:
    void attached(const QString &id, QWebSocket *client);
    void typed(const QString &id, const QByteArray &bytes);
    void resized(const QString &id, const QString &frame, QWebSocket *client);
    void replay(const QString &id, QWebSocket *client);

    FakeRunner &m_runner;
    RunnerState &m_state;
    QHash<QString, QSize> m_grid;
};

} // namespace corvane::test
