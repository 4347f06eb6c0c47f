/*
 * Works out the area that each project takes up on the board from the frames of its agents' cards,
 * and counts its agents by state on the way. A project with no framed card gets no zone.
 */
#include "board/ProjectZones.h"

namespace corvane {

QRectF ProjectZone::around(const QRectF &cards)
{
    // Cards covering 200 by 100 from (0, 0) give a zone from (-40, -52), 280 by 188.
    return cards.adjusted(-40, -52, 40, 36);
}

QList<ProjectZone> ProjectZone::of(const Snapshot &snapshot, const QHash<QString, QRectF> &frames,
                                   const QSet<QString> &unseen)
{
    QList<ProjectZone> zones;
    for (const Project &project : snapshot.projects) {
        ProjectZone zone{project, {}};
        bool shown = false;
        for (const Agent &agent : snapshot.agents) {
            if (agent.projectId != project.id)
                continue;
            // Only the frame depends on a shown card. An agent without one still enters the counts
            // below.
            if (const auto frame = frames.constFind(agent.id); frame != frames.constEnd()) {
                zone.frame = shown ? zone.frame.united(*frame) : *frame;
                shown = true;
            }
            zone.agents += agent.kind != Agent::Kind::shell;
            zone.waiting += agent.status == Status::needsYou;
            zone.fresh += unseen.contains(agent.id) && agent.status != Status::needsYou
                && agent.status != Status::error;
        }
        if (!shown)
            continue;
        zone.frame = around(zone.frame);
        zones.append(std::move(zone));
    }
    return zones;
}

} // namespace corvane
