#include "support/state/RunnerControl.h"

#include "support/RunTask.h"

#include <QJsonObject>

namespace corvane::test {

namespace {

std::optional<QJsonObject> ask(const Endpoint &runner, const QByteArray &method, const QString &path,
                               const std::optional<Body> &body = std::nullopt)
{
    try {
        return runTask(runner.call(method, path, body));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QHash<QString, QRectF>> RunnerControl::frames() const
{
    const std::optional<QJsonObject> answer = ask(m_endpoint, "GET", QStringLiteral("test/frames"));
    if (!answer)
        return std::nullopt;
    QHash<QString, QRectF> frames;
    for (auto it = answer->begin(); it != answer->end(); ++it) {
        const QJsonObject frame = it.value().toObject();
        frames.insert(it.key(),
                      QRectF(frame[QStringLiteral("x")].toDouble(), frame[QStringLiteral("y")].toDouble(),
                             frame[QStringLiteral("w")].toDouble(), frame[QStringLiteral("h")].toDouble()));
    }
    return frames;
}

std::optional<int> RunnerControl::streams() const
{
    const std::optional<QJsonObject> answer = ask(m_endpoint, "GET", QStringLiteral("test/streams"));
    return answer ? std::optional(answer->value(QStringLiteral("all")).toInt()) : std::nullopt;
}

void RunnerControl::dropStreams(std::chrono::milliseconds down) const
{
    ask(m_endpoint, "POST", QStringLiteral("test/streams/drop"),
        Body{{QStringLiteral("for_ms"), QJsonValue(qint64(down.count()))}});
}

} // namespace corvane::test
