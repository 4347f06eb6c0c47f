#include "card/CardDetail.h"

#include "platform/Defaults.h"

#include <QJsonObject>

namespace corvane::CardDetail {

namespace {

const QString cardKey = QStringLiteral("cardDetail");

} // namespace

std::optional<QString> of(const platform::Defaults &defaults, const QString &agentID)
{
    const QJsonValue level = defaults.json(cardKey).toObject().value(agentID);
    return level.isString() ? std::optional(level.toString()) : std::nullopt;
}

void set(platform::Defaults &defaults, const QString &agentID, const std::optional<QString> &level)
{
    QJsonObject levels = defaults.json(cardKey).toObject();
    if (level)
        levels.insert(agentID, *level);
    else
        levels.remove(agentID);
    defaults.setJson(cardKey, levels);
}

QString general(const platform::Defaults &defaults)
{
    return defaults.string(QStringLiteral("visualDetail"), QStringLiteral("steps"));
}

} // namespace corvane::CardDetail
