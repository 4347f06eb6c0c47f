/*
 * Paints an agent's mascot into a square, either bare or over a dark tile drawn first. Both ways
 * end in paintMascot, which turns the agent's look and status into a still drawing and centres it.
 * Changes to the painter are saved and restored around each step, so the caller gets it back as it
 * was.
 */
#include "mascot/AgentFace.h"

#include "mascot/ZozevAvatar.h"
#include "mascot/ZozevLook.h"
#include "mascot/ZozevMood.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvane::AgentFace {

namespace {

void paintMascot(QPainter &painter, const QRectF &square, const Agent &agent, ZozevLevel level, bool onDark)
{
    // The avatar of the status's mood, held still: its face (smiling, asleep, asking) with open eyes.
    ZozevDrawing drawing = ZozevAvatar::drawing(ZozevLook::of(agent), level, moodFor(agent.status), 0, true);
    drawing.onDark = onDark;
    const QSizeF size = ZozevDrawing::frame(level, square.width());
    painter.save();
    // Centred by the frame's own size, which need not be as high as it is wide.
    painter.translate(square.center() - QPointF(size.width() / 2, size.height() / 2));
    drawing.draw(painter, size);
    painter.restore();
}

} // namespace

void paint(QPainter &painter, const QRectF &square, const Agent &agent, ZozevLevel level, bool tile)
{
    if (!tile) {
        paintMascot(painter, square, agent, level, true);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 0.3 * square.width();
    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    // The tile is the same in both appearances.
    fill.setColorAt(0, QColor(0x3A, 0x3E, 0x46));
    fill.setColorAt(1, QColor(0x16, 0x18, 0x1C));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(square, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, qRound(0.1 * 255)), 0.5));
    // A pen of 0.5 reaches 0.25 to each side of its path, so this inset keeps the whole line
    // inside the tile. The radius shrinks by the same amount to keep the corners parallel.
    const QRectF edge = square.adjusted(0.25, 0.25, -0.25, -0.25);
    painter.drawRoundedRect(edge, radius - 0.25, radius - 0.25);
    painter.restore();
    // A tile 50 wide leaves the eyes a centred square of 34.
    const qreal inner = 0.68 * square.width();
    paintMascot(painter, QRectF(square.center() - QPointF(inner / 2, inner / 2), QSizeF(inner, inner)), agent,
                ZozevLevel::eyes, true);
}

QString accessibleName(const Agent &agent)
{
    return agent.shownName() + QStringLiteral(", ") + label(agent.status);
}

} // namespace corvane::AgentFace
