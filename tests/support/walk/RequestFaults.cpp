/*
 * Goes through the logged requests of one runner and returns a line of text for each thing wrong
 * with them. Each request is checked for a missing item and for a change sent to a runner out of
 * use; those logged with what the runner held are also compared with that and with the user's own
 * edits. One request can give several lines, and an empty list means no check found anything.
 */
#include "support/walk/RequestFaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace corvane::test {

namespace {

// The state runner's answers for an id it does not hold (StateRoutes).
const QStringList missingItems{QStringLiteral("No existe ese agente."), QStringLiteral("No existe esa rutina."),
                               QStringLiteral("No existe ese proyecto."), QStringLiteral("No existe esa cuenta.")};

// Fields that a gesture sets, which the check of frames compares with what the runner stores.
const QStringList frameFields{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")};

QString json(const QJsonValue &value)
{
    // QJsonDocument takes only an object or an array, so any other value is wrapped in an array
    // and loses the brackets again: "a" becomes ["a"], then "a" with its quotes.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A lone value, as it reads inside an array.
    const QString inArray = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return inArray.mid(1, inArray.size() - 2);
}

bool names404(const LoggedRequest &request)
{
    // The status alone is not enough, as an unknown path gets 404 too. A failure text that is not
    // JSON gives an empty error, which matches none of the messages.
    if (request.failed != 404)
        return false;
    const QString error = QJsonDocument::fromJson(request.failure.toUtf8())[QStringLiteral("error")].toString();
    return missingItems.contains(error);
}

// "agents/k1" of "api/agents/k1"; empty for any other path.
QString itemOf(const QString &path)
{
    const QStringList segments = path.split(u'/');
    if (segments.size() != 3 || segments[0] != u"api")
        return {};
    // The id is decoded first, so "k%201" in a path gives the key of "k 1".
    return itemKey(segments[1], QUrl::fromPercentEncoding(segments[2].toUtf8()));
}

} // namespace

QStringList requestFaults(const QList<LoggedRequest> &requests, const UserEdits &edits, bool inUse)
{
    QStringList faults;
    for (const LoggedRequest &request : requests) {
        if (names404(request))
            faults << QStringLiteral("%1: names what the runner does not hold").arg(request.line());
        if (!inUse && request.method != u"GET")
            faults << QStringLiteral("%1: sent to a runner no longer in use").arg(request.line());
        // Only edits and project removals of items the runner holds carry this; the checks below
        // have nothing to compare without it.
        if (!request.held)
            continue;
        if (request.method == u"DELETE") {
            const QJsonArray going = request.held->value(QStringLiteral("agents")).toArray();
            if (!going.isEmpty())
                faults << QStringLiteral("%1: removes a project that still has the agents %2")
                              .arg(request.line(), json(going));
            continue;
        }
        // An item the user never edited gives an empty object, so every field that changes its
        // stored value is then a fault, frame fields aside.
        const QJsonObject asked = edits.value(itemOf(request.path));
        const QJsonObject sent = request.body.toObject();
        for (auto field = sent.begin(); field != sent.end(); ++field) {
            // Sending back the value already held changes nothing. If the runner holds "A" and the
            // request sends "B", it passes only when the user gave "B".
            if (frameFields.contains(field.key()) || field.value() == request.held->value(field.key()))
                continue;
            if (asked.contains(field.key()) && asked.value(field.key()) == field.value())
                continue;
            faults << QStringLiteral("%1: sends %2 %3 over the runner's %4, %5")
                          .arg(request.line(), field.key(), json(field.value()), json(request.held->value(field.key())),
                               asked.contains(field.key())
                                   ? QStringLiteral("where the user gave %1").arg(json(asked.value(field.key())))
                                   : QStringLiteral("which the user never gave"));
        }
    }
    return faults;
}

} // namespace corvane::test
