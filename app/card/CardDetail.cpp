/*
 * Keeps one JSON object in the defaults that maps agent IDs to their own level. Reading checks the
 * stored text against the known levels, while writing stores what it is given.
 */
#include "card/CardDetail.h"

#include "store/StoredChoice.h"

#include "platform/Defaults.h"

#include <QJsonObject>

namespace corvane::CardDetail {

namespace {

const QString cardKey = QStringLiteral("cardDetail");

} // namespace

std::optional<QString> of(const platform::Defaults &defaults, const QString &agentID)
{
    const QJsonValue level = defaults.json(cardKey).toObject().value(agentID);
    // A level this version does not know leaves the card to the general setting.
    return level.isString() && Stored::visualDetail().holds(level.toString()) ? std::optional(level.toString())
                                                                              : std::nullopt;
}

void set(platform::Defaults &defaults, const QString &agentID, const std::optional<QString> &level)
{
    // The whole object is read, edited and written back, so other agents' entries survive; a value
    // that is no object reads as empty.
    QJsonObject levels = defaults.json(cardKey).toObject();
    if (level)
        levels.insert(agentID, *level);
    else
        levels.remove(agentID);
    defaults.setJson(cardKey, levels);
}

QString general(const platform::Defaults &defaults)
{
    return Stored::visualDetail().text(defaults);
}

} // namespace corvane::CardDetail
