#include "support/state/StateControl.h"

#include "support/state/RunnerState.h"

#include <QJsonArray>

namespace corvane::test {

StateControl::StateControl(FakeRunner &runner, const RunnerState &state) : m_runner(runner), m_state(state)
{
    m_refusal.setSingleShot(true);
    QObject::connect(&m_refusal, &QTimer::timeout, &m_runner, [this] { m_runner.setSocketsRefused(false); });
}

std::optional<FakeReply> StateControl::answer(const RecordedRequest &request)
{
    if (!isControl(request.path))
        return std::nullopt;
    if (request.method == "GET" && request.path == QLatin1String("test/frames"))
        return frames();
    if (request.method == "GET" && request.path == QLatin1String("test/streams"))
        return FakeReply::json(QJsonObject{{QStringLiteral("events"), m_runner.eventClientCount()},
                                           {QStringLiteral("all"), m_runner.socketCount()}});
    if (request.method == "POST" && request.path == QLatin1String("test/streams/drop"))
        return dropStreams(request.json().value(QStringLiteral("for_ms")).toInt());
    return FakeReply::error(404, QStringLiteral("No existe esa ruta."));
}

FakeReply StateControl::frames() const
{
    QJsonObject frames;
    for (const QJsonValue &agent : m_state.snapshot().value(QStringLiteral("agents")).toArray()) {
        QJsonObject frame;
        for (const QString &key : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")})
            frame.insert(key, agent[key]);
        frames.insert(agent[QStringLiteral("id")].toString(), frame);
    }
    return FakeReply::json(frames);
}

FakeReply StateControl::dropStreams(int forMs)
{
    m_runner.setSocketsRefused(forMs > 0);
    m_runner.dropSockets();
    if (forMs > 0)
        m_refusal.start(forMs);
    return FakeReply::json(QJsonObject());
}

} // namespace corvane::test
