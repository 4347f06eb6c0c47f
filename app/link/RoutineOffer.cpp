/*
 * Turns the JSON message of a conversation page into a RoutineOffer, or into nothing. Small
 * readers give an empty optional for a missing or wrongly typed value, and fromMessage decides
 * which of those gaps refuse the whole offer. The required parts and the agent id are checked
 * before an offer is filled in; the optional parts just stay unset.
 */
#include "link/RoutineOffer.h"

#include <QJsonArray>

#include <cmath>

namespace corvane {

namespace {

std::optional<QString> text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<Agent::Kind> kindOf(const std::optional<QString> &raw)
{
    for (const Agent::Kind kind : {Agent::Kind::claude, Agent::Kind::shell, Agent::Kind::codex, Agent::Kind::cli}) {
        // A missing kind is an empty optional, which equals none of these texts, so it ends in
        // none just like an unknown one.
        if (raw == rawText(kind))
            return kind;
    }
    return std::nullopt;
}

// A JSON number that is a whole number within 64 bits.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound lies just under 2^63 (about 9.223e18), because converting a double outside the
    // range of qint64 is undefined. So 15.0 gives 15, while 1.5 and 1e19 give none.
    if (!std::isfinite(number) || number != std::trunc(number) || std::abs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(number);
}

std::optional<QList<qint64>> days(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<qint64> days;
    for (const QJsonValue day : value.toArray()) {
        const std::optional<qint64> number = integer(day);
        // One bad entry drops the whole list: [1, 2.5] gives none, not [1]. An empty array gives
        // an empty list, which differs from none.
        if (!number)
            return std::nullopt;
        days << *number;
    }
    return days;
}

} // namespace

std::optional<RoutineOffer> RoutineOffer::fromMessage(const QJsonObject &message, const QString &pageAgentID)
{
    const std::optional<QString> agent = text(message, "agent");
    const std::optional<QString> name = text(message, "name");
    const std::optional<QString> prompt = text(message, "prompt");
    const std::optional<QString> project = text(message, "project");
    const std::optional<Agent::Kind> kind = kindOf(text(message, "kind"));
    const QJsonValue scheduleValue = message.value(QLatin1String("schedule"));
    // Anything but an object becomes an empty one here, so the type itself is tested below.
    const QJsonObject schedule = scheduleValue.toObject();
    const std::optional<QString> scheduleKind = text(schedule, "kind");
    if (!agent || !name || !prompt || !project || !kind || !scheduleValue.isObject() || !scheduleKind)
        return std::nullopt;
    if (*agent != pageAgentID)
        return std::nullopt;

    RoutineOffer offer;
    offer.agentID = *agent;
    offer.name = *name;
    offer.prompt = *prompt;
    offer.projectID = *project;
    offer.kind = *kind;
    offer.accountID = text(message, "account");
    offer.model = text(message, "model");
    offer.permissionMode = text(message, "permission_mode");
    // An offer may never run unchecked: the user chooses that, never a page.
    if (offer.permissionMode == u"bypassPermissions")
        offer.permissionMode.reset();
    offer.schedule.kind = *scheduleKind;
    offer.schedule.time = text(schedule, "time");
    offer.schedule.days = days(schedule.value(QLatin1String("days")));
    offer.schedule.minutes = integer(schedule.value(QLatin1String("minutes")));
    const QJsonValue at = schedule.value(QLatin1String("at"));
    if (at.isDouble())
        offer.schedule.at = at.toDouble();
    // Only a missing or non-text value gets the default; an empty text is kept.
    offer.into = text(message, "into").value_or(QStringLiteral("new_agent"));
    return offer;
}

} // namespace corvane
