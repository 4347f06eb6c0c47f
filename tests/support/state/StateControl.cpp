/*
 * Turns the requests under "test/" into reads and edits of the RunnerState and into calls on the
 * FakeRunner's sockets. answer() picks the action by method and path; changes to items go through
 * RunnerState's edit methods, so they are published like those of the window's own requests. A
 * single timer ends the time in which new sockets are refused.
 */
#include "support/state/StateControl.h"

#include "support/state/RunnerState.h"

#include <QJsonArray>
#include <QUrl>

namespace corvane::test {

StateControl::StateControl(FakeRunner &runner, RunnerState &state) : m_runner(runner), m_state(state)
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
    if (request.method == "GET" && request.path == QLatin1String("test/state"))
        return FakeReply::json(m_state.snapshot());
    if (request.method == "PUT" && request.path == QLatin1String("test/faults")) {
        // Replaces the whole list. A body without "faults" gives an undefined value, and inserting
        // that removes the key, so it clears them.
        m_state.setExtra(QStringLiteral("faults"), request.json().value(QStringLiteral("faults")));
        return FakeReply::json(QJsonObject());
    }
    // Split before decoding, so an encoded slash stays inside its id: "test/items/agents/a%2Fb"
    // has four parts and names item "a/b".
    const QStringList item = request.path.split(u'/');
    if (item.size() >= 3 && item.size() <= 4 && item[1] == u"items")
        return changeItem(request.method, QUrl::fromPercentEncoding(item[2].toUtf8()),
                          item.size() == 4 ? QUrl::fromPercentEncoding(item[3].toUtf8()) : QString(), request.json());
    return FakeReply::error(404, QStringLiteral("No existe esa ruta."));
}

FakeReply StateControl::changeItem(const QByteArray &method, const QString &list, const QString &id,
                                   const QJsonObject &body)
{
    if (method == "POST" && id.isEmpty()) {
        const QString added = m_state.addItem(list, body.value(QStringLiteral("item")).toObject(),
                                              body.value(QStringLiteral("prefix")).toString());
        return FakeReply::json(QJsonObject{{QStringLiteral("id"), added}});
    }
    bool known = false;
    if (method == "PATCH" && !id.isEmpty()) {
        // Runs before editItem returns, which is why it may hold the body by reference.
        known = m_state.editItem(list, id, [&body](QJsonObject &item) {
            for (auto it = body.begin(); it != body.end(); ++it) {
                if (it.value().isNull())
                    item.remove(it.key());
                else
                    item.insert(it.key(), it.value());
            }
        });
    } else if (method == "DELETE" && !id.isEmpty()) {
        known = m_state.removeItem(list, id);
    } else {
        return FakeReply::error(405, QStringLiteral("Ese método no sirve para esta ruta."));
    }
    return known ? FakeReply::json(QJsonObject()) : FakeReply::error(404, QStringLiteral("No existe eso."));
}

FakeReply StateControl::frames() const
{
    QJsonObject frames;
    for (const QJsonValue &agent : m_state.snapshot().value(QStringLiteral("agents")).toArray()) {
        QJsonObject frame;
        // A side the agent lacks is undefined, and inserting that leaves the key out of the frame.
        for (const QString &key : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")})
            frame.insert(key, agent[key]);
        frames.insert(agent[QStringLiteral("id")].toString(), frame);
    }
    return FakeReply::json(frames);
}

FakeReply StateControl::dropStreams(int forMs)
{
    // Refusal comes before the drop, or a client that reconnects at once would get in. With 0 this
    // also lifts a refusal still in force.
    m_runner.setSocketsRefused(forMs > 0);
    m_runner.dropSockets();
    // Starting a running timer restarts it, so the latest drop decides when the refusal ends.
    if (forMs > 0)
        m_refusal.start(forMs);
    return FakeReply::json(QJsonObject());
}

} // namespace corvane::test
