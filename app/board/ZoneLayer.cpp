/*
 * Draws project zones behind the cards and measures the labels that sit on their top edges.
 * LabelParts turns a zone into texts and pixel widths, and both labelFrame and paint build on it,
 * so the frame reported for a label matches the capsule that gets drawn. Painting goes in two
 * passes, areas first and labels second, over the list last given to show. The spacing numbers in
 * the LabelParts constructor, its width() and paint have to change together.
 */
#include "board/ZoneLayer.h"

#include "link/Plural.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

constexpr double kLabelHeight = 42;
constexpr double kPill = 26;

// The parts of a label, left to right, with their widths.
struct LabelParts {
    QString name;
    QString agents;
    QString waiting;
    QString fresh;
    // Widths include each pill's inner padding. A zero waiting or fresh width means that pill is
    // absent, and width() and paint both test for it.
    double nameWidth = 0;
    double agentsWidth = 0;
    double waitingWidth = 0;
    double freshWidth = 0;

    explicit LabelParts(const ProjectZone &zone)
        : name(zone.project.name)
        , agents(ZoneLayer::agentsText(zone.agents))
        , waiting(ZoneLayer::waitingText(zone.waiting))
        , fresh(ZoneLayer::freshText(zone.fresh))
    {
        // The fonts here must match those paint sets for the same text, or text and pills stop
        // fitting each other.
        nameWidth = QFontMetricsF(Painting::font(16, QFont::DemiBold)).horizontalAdvance(name);
        agentsWidth = QFontMetricsF(Painting::font(13, QFont::Medium)).horizontalAdvance(agents) + 20;
        const QFontMetricsF semibold(Painting::font(13, QFont::DemiBold));
        waitingWidth = waiting.isEmpty() ? 0 : semibold.horizontalAdvance(waiting) + 20;
        // Dot 7, gap 6 and 10 of padding at each end: a text 40 wide gives a pill of 73.
        freshWidth = fresh.isEmpty() ? 0 : semibold.horizontalAdvance(fresh) + 7 + 6 + 20;
    }

    // Follows the same steps as x in paint. With a name of 100 and an agents pill of 70 it gives
    // 8+24+8+100+8+70+8 = 226; a waiting pill of 90 adds 98, making 324.
    double width() const
    {
        double w = 8 + 24 + 8 + nameWidth + 8 + agentsWidth + 8;
        if (waitingWidth > 0)
            w += waitingWidth + 8;
        if (freshWidth > 0)
            w += freshWidth + 8;
        return w;
    }
};

// Leaves the painter without a pen, so callers set one again before drawing text.
void pill(QPainter &painter, const QRectF &frame, const QColor &fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

QString ZoneLayer::agentsText(int agents)
{
    return Plural::agents(agents);
}

QString ZoneLayer::waitingText(int waiting)
{
    if (waiting < 1)
        return {};
    return Plural::waiting(waiting);
}

QString ZoneLayer::freshText(int fresh)
{
    if (fresh < 1)
        return {};
    return Plural::fresh(fresh);
}

// A zone whose left is 100 and top is 200 gets a label starting at x 128 and running from y 179 to
// 221.
QRectF ZoneLayer::labelFrame(const ProjectZone &zone)
{
    const double width = LabelParts(zone).width();
    return QRectF(zone.frame.left() + 28, zone.frame.top() - kLabelHeight / 2, width, kLabelHeight);
}

void ZoneLayer::paint(QPainter &painter, const QRectF &exposed, const QWidget *look,
                      const QHash<QString, QImage> &logos) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ProjectZone &zone : m_zones) {
        if (!zone.frame.adjusted(0, -kLabelHeight, 0, 0).intersects(exposed))
            continue;
        const QColor tint = ProjectBadge::color(zone.project);
        painter.setPen(QPen(withAlpha(tint, 0.3), 2));
        painter.setBrush(withAlpha(tint, 0.05));
        painter.drawRoundedRect(zone.frame, 36, 36);
    }
    // Labels wait until every visible area is drawn, so a neighbouring zone's fill cannot tint or
    // cross them.
    for (const ProjectZone &zone : m_zones) {
        const QRectF label = labelFrame(zone);
        if (!label.intersects(exposed))
            continue;
        const LabelParts parts(zone);
        // A soft shadow two points below the capsule.
        painter.setPen(Qt::NoPen);
        // The rings overlap, largest first, so the faint black builds up towards the capsule. The
        // outermost reaches 5 points below the label but only 1 above.
        for (int ring = 3; ring >= 1; --ring) {
            painter.setBrush(QColor(0, 0, 0, 7));
            const QRectF shadow = label.translated(0, 2).adjusted(-ring, -ring, ring, ring);
            painter.drawRoundedRect(shadow, shadow.height() / 2, shadow.height() / 2);
        }
        painter.setBrush(BUI::raised.resolve(look));
        painter.setPen(QPen(BUI::line.resolve(look), 1));
        // Half a point of inset keeps the one-point outline inside the label frame, and the radius
        // shrinks by the same half.
        painter.drawRoundedRect(label.adjusted(0.5, 0.5, -0.5, -0.5), kLabelHeight / 2 - 0.5, kLabelHeight / 2 - 0.5);

        double x = label.left() + 8;
        const double midY = label.center().y();
        ProjectBadge::paint(painter, QRectF(x, midY - 12, 24, 24), zone.project, logos);
        x += 24 + 8;

        painter.setFont(Painting::font(16, QFont::DemiBold));
        painter.setPen(look->palette().color(QPalette::WindowText));
        // The extra point gives the text room against rounding; the advance below leaves it out so
        // that x still agrees with width().
        painter.drawText(QRectF(x, label.top(), parts.nameWidth + 1, kLabelHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         parts.name);
        x += parts.nameWidth + 8;

        const QRectF agents(x, midY - kPill / 2, parts.agentsWidth, kPill);
        pill(painter, agents, BUI::soft.resolve(look));
        painter.setFont(Painting::font(13, QFont::Medium));
        painter.setPen(BUI::text2.resolve(look));
        painter.drawText(agents, Qt::AlignCenter, parts.agents);
        x += parts.agentsWidth + 8;

        painter.setFont(Painting::font(13, QFont::DemiBold));
        if (parts.waitingWidth > 0) {
            const QColor lucero = Theme::lucero.resolve(look);
            const QRectF waiting(x, midY - kPill / 2, parts.waitingWidth, kPill);
            pill(painter, waiting, withAlpha(lucero, 0.13));
            painter.setPen(lucero);
            painter.drawText(waiting, Qt::AlignCenter, parts.waiting);
            x += parts.waitingWidth + 8;
        }
        if (parts.freshWidth > 0) {
            const QColor fresh = Theme::fresh.resolve(look);
            const QRectF box(x, midY - kPill / 2, parts.freshWidth, kPill);
            pill(painter, box, withAlpha(fresh, 0.13));
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::freshDot.resolve(look));
            painter.drawEllipse(QRectF(box.left() + 10, midY - 3.5, 7, 7));
            painter.setPen(fresh);
            // The text starts 23 points in, after padding, dot and gap, and stops 10 short of the
            // right end, which leaves exactly the measured text width.
            painter.drawText(box.adjusted(10 + 7 + 6, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, parts.fresh);
        }
    }
    painter.restore();
}

} // namespace corvane
