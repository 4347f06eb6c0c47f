/*
 * Lets a test inspect and steer a runner through requests to its "test/" paths. The methods build
 * a path and a body, pass them to ask, which waits for the answer, and unpack the JSON object that
 * comes back. A request that throws turns into an empty optional or false, or is ignored where the
 * method returns nothing.
 */
#include "support/state/RunnerControl.h"

#include "support/RunTask.h"

#include <QJsonObject>
#include <QUrl>

namespace corvane::test {

namespace {

// An empty result means the request threw a standard exception; the reason is lost. An empty JSON
// object is still an answer and counts as success.
std::optional<QJsonObject> ask(const Endpoint &runner, const QByteArray &method, const QString &path,
                               const std::optional<Body> &body = std::nullopt)
{
    try {
        return runTask(runner.call(method, path, body));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Encoding keeps a name in one path segment: an id "a/b" becomes "a%2Fb". Without an id the path
// names the list itself, which add posts to.
QString itemPath(const QString &list, const QString &id = {})
{
    QString path = QStringLiteral("test/items/") + QString::fromUtf8(QUrl::toPercentEncoding(list));
    if (!id.isEmpty())
        path += u'/' + QString::fromUtf8(QUrl::toPercentEncoding(id));
    return path;
}

} // namespace

// No answer gives an empty optional, while an answer without frames gives an empty hash. A missing
// coordinate reads as 0.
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

// An answer without the "all" number reads as 0 streams, unlike no answer at all.
std::optional<int> RunnerControl::streams() const
{
    const std::optional<QJsonObject> answer = ask(m_endpoint, "GET", QStringLiteral("test/streams"));
    return answer ? std::optional(answer->value(QStringLiteral("all")).toInt()) : std::nullopt;
}

void RunnerControl::dropStreams(std::chrono::milliseconds down) const
{
    // The duration travels as a plain number of milliseconds, so two seconds are sent as 2000.
    ask(m_endpoint, "POST", QStringLiteral("test/streams/drop"),
        Body{{QStringLiteral("for_ms"), QJsonValue(qint64(down.count()))}});
}

} // namespace corvane::test

namespace corvane::test {

std::optional<QJsonObject> RunnerControl::state() const
{
    return ask(m_endpoint, "GET", QStringLiteral("test/state"));
}

// Members of the fields become top-level entries of the request body. True means that an answer
// came; its content isn't looked at.
bool RunnerControl::change(const QString &list, const QString &id, const QJsonObject &fields) const
{
    Body body;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body.append({it.key(), it.value()});
    return ask(m_endpoint, "PATCH", itemPath(list, id), body).has_value();
}

bool RunnerControl::remove(const QString &list, const QString &id) const
{
    return ask(m_endpoint, "DELETE", itemPath(list, id)).has_value();
}

// Returns the id found in the answer, so a caller can pass it on to change or remove.
std::optional<QString> RunnerControl::add(const QString &list, const QJsonObject &item, const QString &prefix) const
{
    const std::optional<QJsonObject> added = ask(
        m_endpoint, "POST", itemPath(list), Body{{QStringLiteral("prefix"), prefix}, {QStringLiteral("item"), item}});
    return added ? std::optional(added->value(QStringLiteral("id")).toString()) : std::nullopt;
}

void RunnerControl::setFaults(const QJsonArray &faults) const
{
    // The whole array goes out in one request, and the outcome isn't reported to the caller.
    ask(m_endpoint, "PUT", QStringLiteral("test/faults"), Body{{QStringLiteral("faults"), faults}});
}

} // namespace corvane::test
