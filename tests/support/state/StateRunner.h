#pragma once

#include "support/state/EchoTerminal.h"
#include "support/state/RequestLog.h"
#include "support/state/RunnerState.h"
#include "support/state/StateControl.h"
#include "support/state/StateFile.h"
#include "support/state/StateRoutes.h"

#include <QObject>
#include <QString>

#include <memory>

namespace corvane::test {

class FakeRunner;

// Makes a fake runner serve a state file (see RunnerState for its keys): every request it does
// not script is answered from the state and changes it as a runner would, each change and each
// new version of the file goes out on "ws/events" at once, every terminal echoes, and every
// request is logged to `requestLog` when one is named. Tests steer it under "test/" (StateControl).
class StateRunner : public QObject {
    Q_OBJECT
public:
    StateRunner(FakeRunner &runner, const QString &stateFile, const QString &requestLog = {},
                QObject *parent = nullptr);
    ~StateRunner() override;

    RunnerState &state() { return m_state; }

private:
    void dropFaultyStreams();

    FakeRunner &m_runner;
    RunnerState m_state;
    StateRoutes m_routes;
    StateControl m_control;
    StateFile m_file;
    EchoTerminal m_terminal;
    std::unique_ptr<RequestLog> m_log;
};

} // namespace corvane::test
