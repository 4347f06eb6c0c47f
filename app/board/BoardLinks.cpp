/*
 * Derives the links between agents, and their colours, from a plain list without keeping anything
 * between calls.
 */
#include "board/BoardLinks.h"

#include "ui/HexColor.h"

#include <QSet>

namespace corvane {

QList<BoardLink> BoardLinks::of(const QList<Agent> &agents)
{
    // Points into `agents`, so it is good only while that list stays unchanged. If an id repeats,
    // the last agent wins.
    QHash<QString, const Agent *> byID;
    for (const Agent &agent : agents)
        byID.insert(agent.id, &agent);

    QList<BoardLink> links;
    for (const Agent &agent : agents) {
        if (agent.parentId && byID.contains(*agent.parentId))
            links.append({*agent.parentId, agent.id, true});
        if (!agent.contacts)
            continue;
        for (const QString &contact : *agent.contacts) {
            const Agent *other = byID.value(contact);
            // A parent and child are skipped from either side. Two agents that list each other
            // still give two links, one each way.
            if (!other || contact == agent.parentId || other->parentId == agent.id)
                continue;
            links.append({agent.id, contact, false});
        }
    }
    return links;
}

QHash<QString, QColor> BoardLinks::colors(const QList<Agent> &agents)
{
    QHash<QString, QColor> colors;
    for (const Agent &agent : agents) {
        if (!agent.color)
            continue;
        if (const auto color = colorFromHex(*agent.color))
            colors.insert(agent.id, *color);
    }
    return colors;
}

} // namespace corvane
