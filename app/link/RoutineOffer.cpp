#include "link/RoutineOffer.h"

#include <QJsonArray>

#include <cmath>

namespace corvane {

namespace {

std::optional<QString> text(const QJsonObject &map, QLatin1String key)
{
    const QJsonValue value = map.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<Agent::Kind> kindOf(const QJsonValue &value)
{
    const QString raw = value.toString();
    for (const Agent::Kind kind : {Agent::Kind::claude, Agent::Kind::shell, Agent::Kind::codex, Agent::Kind::cli})
        if (value.isString() && raw == rawText(kind))
            return kind;
    return std::nullopt;
}

// JSON has one number type: an integer is a number with no fraction that fits.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<QList<qint64>> integers(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<qint64> list;
    for (const QJsonValue &item : value.toArray()) {
        const std::optional<qint64> number = integer(item);
        if (!number)
            return std::nullopt;
        list.append(*number);
    }
    return list;
}

} // namespace

std::optional<RoutineOffer> RoutineOffer::read(const QJsonObject &message)
{
    const auto agent = text(message, QLatin1String("agent"));
    const auto name = text(message, QLatin1String("name"));
    const auto prompt = text(message, QLatin1String("prompt"));
    const auto project = text(message, QLatin1String("project"));
    const auto agentKind = kindOf(message.value(QLatin1String("kind")));
    const QJsonValue scheduleValue = message.value(QLatin1String("schedule"));
    const QJsonObject schedule = scheduleValue.toObject();
    const auto scheduleKind = text(schedule, QLatin1String("kind"));
    if (!agent || !name || !prompt || !project || !agentKind || !scheduleValue.isObject() || !scheduleKind)
        return std::nullopt;

    RoutineOffer offer;
    offer.agentID = *agent;
    offer.name = *name;
    offer.prompt = *prompt;
    offer.projectID = *project;
    offer.kind = *agentKind;
    offer.schedule.kind = *scheduleKind;
    offer.schedule.time = text(schedule, QLatin1String("time"));
    offer.schedule.days = integers(schedule.value(QLatin1String("days")));
    offer.schedule.minutes = integer(schedule.value(QLatin1String("minutes")));
    if (const QJsonValue at = schedule.value(QLatin1String("at")); at.isDouble())
        offer.schedule.at = at.toDouble();
    offer.accountID = text(message, QLatin1String("account"));
    offer.model = text(message, QLatin1String("model"));
    offer.permissionMode = text(message, QLatin1String("permission_mode"));
    if (offer.permissionMode == QLatin1String("bypassPermissions"))
        offer.permissionMode.reset();
    offer.into = text(message, QLatin1String("into")).value_or(QStringLiteral("new_agent"));
    return offer;
}

} // namespace corvane
