#pragma once

#include "link/Snapshot.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>

namespace corvane {

// One project's area on the board, behind its cards.
struct ProjectZone {
    Project project;
    QRectF frame; // document coordinates
    int agents = 0; // its agents that are not shells
    int waiting = 0; // of all its agents, those that wait for the user
    int fresh = 0; // those with an unseen result that neither wait nor failed

    bool operator==(const ProjectZone &) const = default;

    // The zone around the union of its cards: 40 points on each side, more
    // above for the label that sits on its top edge.
    static QRectF around(const QRectF &cards);

    // The zones of the snapshot's projects that have shown cards, in snapshot order.
    static QList<ProjectZone> of(const Snapshot &snapshot, const QHash<QString, QRectF> &frames,
                                 const QSet<QString> &unseen);
};

} // namespace corvane
