#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>

namespace corvane::test {

class FakeRunner;
class RunnerState;

// A terminal for every session ("ws/term/<id>"): an agent's, its shell drawer's, an account's
// sign-in. Like the runner's, it tells a client that attaches its grid ({"cols","rows"}) and
// replays what the terminal showed so far: the state file's text for that session, else a line
// that names it, then a prompt. Input comes back as it was typed (Return starts a new prompt,
// Backspace rubs out); a client's size frame sets the grid the next client is told.
class EchoTerminal : public QObject {
    Q_OBJECT
public:
    EchoTerminal(FakeRunner &runner, const RunnerState &state, QObject *parent = nullptr);

private:
    void attached(const QString &id);
    void typed(const QString &id, const QByteArray &bytes);
    void resized(const QString &id, const QString &frame);
    QByteArray &shown(const QString &id);

    FakeRunner &m_runner;
    const RunnerState &m_state;
    QHash<QString, QByteArray> m_shown;
    QHash<QString, QSize> m_grid;
};

} // namespace corvane::test
