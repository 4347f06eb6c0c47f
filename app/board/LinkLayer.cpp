/*
 * Keeps the list of links between cards and draws each as a curve with a dot at both ends. show()
 * takes the wanted links and the card frames, routes each link around the other cards and rebuilds
 * the list, carrying over the state of links it already knew. paint() only reads that list. A
 * timer in an entry marks a link that is still growing; while drawingIn() is true the picture
 * changes with time and needs painting again.
 */
#include "board/LinkLayer.h"

#include "ThreadRoute.h"
#include "ui/Motion.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

namespace corvane {

namespace {

const QColor kNoColor(0x0A, 0x84, 0xFF); // the system blue of a link whose agent has no colour

boardkit::Rect rect(const QRectF &frame)
{
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

// A cubic element carries three points, two controls and then the end; a move or a line uses just
// the first.
QPainterPath painterPath(const boardkit::Path &path)
{
    QPainterPath drawn;
    for (const boardkit::Path::Element &element : path.elements()) {
        const auto &p = element.points;
        switch (element.kind) {
        case boardkit::Path::Kind::move: drawn.moveTo(p[0].x, p[0].y); break;
        case boardkit::Path::Kind::line: drawn.lineTo(p[0].x, p[0].y); break;
        case boardkit::Path::Kind::cubic: drawn.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        }
    }
    return drawn;
}

// A link without a timer counts as finished and gives 1. Elapsed time is capped before easing: 300
// of 600 ms asks the curve for 0.5, and 900 ms asks for 1.
double progress(const std::optional<QElapsedTimer> &since, int ms)
{
    if (!since)
        return 1;
    const double t = std::min(1.0, double(since->elapsed()) / ms);
    return Motion::easeOut().valueForProgress(t);
}

} // namespace

void LinkLayer::show(const QList<BoardLink> &links, const QHash<QString, QRectF> &frames,
                     const QHash<QString, QColor> &colors, bool animate)
{
    QList<Drawn> next;
    next.reserve(links.size());
    for (const BoardLink &link : links) {
        const auto known = std::find_if(m_drawn.begin(), m_drawn.end(), [&](const Drawn &d) { return d.link == link; });
        // A known link is copied with its timer, so a call in the middle of a draw-in doesn't
        // restart it. It also keeps its old path, which is why `hidden` has to be set anew each
        // time.
        Drawn drawn = known != m_drawn.end() ? *known : Drawn{link};
        const auto from = frames.constFind(link.from);
        const auto to = frames.constFind(link.to);
        std::optional<boardkit::ThreadRoute> route;
        if (from != frames.constEnd() && to != frames.constEnd()) {
            std::vector<boardkit::Rect> others;
            for (auto it = frames.constBegin(); it != frames.constEnd(); ++it)
                if (it.key() != link.from && it.key() != link.to)
                    others.push_back(rect(*it));
            route = boardkit::ThreadRoute::between(rect(*from), rect(*to), others);
        }
        drawn.hidden = !route;
        if (route) {
            drawn.path = painterPath(route->path);
            drawn.start = QPointF(route->start.x, route->start.y);
            drawn.end = QPointF(route->end.x, route->end.y);
            drawn.endColor = colors.value(link.to, kNoColor);
            // A started link has its target's colour from end to end; another link fades from its
            // source's colour to its target's.
            drawn.startColor = link.started ? drawn.endColor : colors.value(link.from, kNoColor);
            // Just links that were not in the previous list draw themselves in. One that was known
            // but hidden appears at once when its cards get room.
            if (known == m_drawn.end() && m_primed && animate && !Motion::reduced()) {
                drawn.drawingIn = QElapsedTimer();
                drawn.drawingIn->start();
            }
        }
        if (drawn.drawingIn && drawn.drawingIn->elapsed() >= drawInMs)
            drawn.drawingIn.reset();
        next.append(std::move(drawn));
    }
    m_drawn = std::move(next);
    // Set after the loop, so the first call with frames shows its links complete and later ones
    // can animate.
    if (!frames.isEmpty())
        m_primed = true;
}

bool LinkLayer::drawingIn() const
{
    return std::any_of(m_drawn.begin(), m_drawn.end(),
                       [](const Drawn &d) { return d.drawingIn && d.drawingIn->elapsed() < drawInMs; });
}

void LinkLayer::paint(QPainter &painter, const QRectF &exposed) const
{
    for (const Drawn &d : m_drawn) {
        // The margin of 8 takes in what reaches past the bare curve: the end dots of radius 4.5
        // and half the pen's width.
        if (d.hidden || !d.path.boundingRect().adjusted(-8, -8, 8, 8).intersects(exposed))
            continue;
        QLinearGradient gradient(d.start, d.end);
        gradient.setColorAt(0, d.startColor);
        gradient.setColorAt(1, d.endColor);
        painter.save();
        painter.setOpacity(painter.opacity() * 0.85);
        QPen pen(QBrush(gradient), d.link.started ? 3.0 : 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (d.link.started) {
            // Zero-length dashes with round caps: a row of dots 8 points apart.
            pen.setDashPattern({0.01 / pen.widthF(), 8 / pen.widthF()});
        }
        const double grown = progress(d.drawingIn, drawInMs);
        QPainterPath path = d.path;
        if (grown < 1) {
            // Draw the first part of the curve only, as far as it has grown.
            QPainterPath part;
            // The grown part is redrawn as 48 short straight lines. With `grown` at 0.5, step 24
            // lies at 0.25 of the whole curve and step 48 at 0.5.
            const int steps = 48;
            part.moveTo(path.pointAtPercent(0));
            for (int i = 1; i <= steps; ++i)
                part.lineTo(path.pointAtPercent(grown * i / steps));
            path = part;
        }
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(gradient));
        // Multiplies the 0.85 set above, so the dots end as strong as the line. They are full
        // after 240 ms, while the line grows until 600; restore() keeps the opacity from piling up
        // from link to link.
        painter.setOpacity(painter.opacity() * progress(d.drawingIn, portsInMs));
        painter.drawEllipse(d.start, 4.5, 4.5);
        painter.drawEllipse(d.end, 4.5, 4.5);
        painter.restore();
    }
}

} // namespace corvane
