#pragma once

#include "board/ProjectZones.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace corvane {

// The project zones as drawn behind the cards: a rounded area in the project's
// colour with a floating label on its top edge naming the project and
// counting its agents, those that wait and those with new results.
class ZoneLayer {
public:
    void show(QList<ProjectZone> zones) { m_zones = std::move(zones); }
    const QList<ProjectZone> &zones() const { return m_zones; }

    // The label's texts; the waiting and new-results ones are empty at zero.
    static QString agentsText(int agents);
    static QString waitingText(int waiting);
    static QString freshText(int fresh);

    // The label's frame for a zone, in document coordinates: 28 points in from
    // the zone's left edge, centred on its top edge.
    static QRectF labelFrame(const ProjectZone &zone);

    // Paints the zones in document coordinates; `logos` are the projects' loaded pictures.
    void paint(QPainter &painter, const QRectF &exposed, const QWidget *look,
               const QHash<QString, QImage> &logos) const;

private:
    QList<ProjectZone> m_zones;
};

} // namespace corvane
