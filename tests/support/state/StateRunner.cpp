#include "support/state/StateRunner.h"

#include "support/FakeRunner.h"

#include <QJsonArray>

namespace corvane::test {

StateRunner::StateRunner(FakeRunner &runner, const QString &stateFile, const QString &requestLog, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_routes(m_state)
    , m_control(runner, m_state)
    , m_file(stateFile)
    , m_terminal(runner, m_state)
{
    if (!requestLog.isEmpty())
        m_log = std::make_unique<RequestLog>(runner, requestLog);
    connect(&m_state, &RunnerState::snapshotChanged, &runner, &FakeRunner::pushSnapshot);
    // As the runner does, a client of the event channel gets the state as soon as it attaches
    // (the others get it again, equal, and let it pass).
    connect(&runner, &FakeRunner::socketConnected, this, [this](const QString &path) {
        if (path == QLatin1String("ws/events"))
            m_runner.pushSnapshot(m_state.snapshot());
    });
    connect(&m_file, &StateFile::changed, &m_state, &RunnerState::load);
    connect(&m_file, &StateFile::changed, this, &StateRunner::dropFaultyStreams);
    m_state.load(m_file.document());
    runner.setFallback([this](const RecordedRequest &request) {
        if (std::optional<FakeReply> control = m_control.answer(request))
            return *control;
        if (m_log)
            if (const std::optional<QJsonObject> held = m_routes.held(request))
                m_log->noteHeld(*held);
        return m_routes.answer(request);
    });
}

StateRunner::~StateRunner()
{
    m_runner.setFallback({});
}

void StateRunner::dropFaultyStreams()
{
    // The routes answer a stream's new handshakes; the streams already open are dropped here.
    for (const QJsonValue &value : m_state.extra(QStringLiteral("faults")).toArray()) {
        const QJsonObject fault = value.toObject();
        const QString path = fault.value(QStringLiteral("path")).toString();
        if (fault.value(QStringLiteral("drop")).toBool() && path.startsWith(QLatin1String("ws/")))
            m_runner.dropSockets(path);
    }
}

} // namespace corvane::test
