#include "board/BoardDocument.h"

#include "board/BoardCanvas.h"
#include "board/CameraRules.h"
#include "store/Store.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace corvane {

void DotGrid::paint(QPainter &painter, const QRectF &area, QPointF origin, double scale, const QColor &color)
{
    if (scale < minimumScale)
        return;
    const double s = spacing * scale;
    // Each row is one dashed line of zero-length dashes with round caps: one stroke per row.
    const double px = std::fmod(scale * origin.x(), s);
    const double py = std::fmod(scale * origin.y(), s);
    QPen pen(color, 1.5, Qt::CustomDashLine, Qt::RoundCap);
    pen.setDashPattern({0.001, s / 1.5});
    pen.setDashOffset(px / 1.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    for (double y = -py; y < area.bottom() + 1; y += s) {
        if (y > area.top() - 1)
            painter.drawLine(QPointF(0, y), QPointF(area.right() + 1, y));
    }
    painter.restore();
}

BoardDocument::BoardDocument(BoardCanvas &canvas, QWidget *parent) : QWidget(parent), m_canvas(canvas)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_drawIn.setInterval(16);
    connect(&m_drawIn, &QTimer::timeout, this, [this] {
        update();
        if (!m_links.drawingIn())
            m_drawIn.stop();
    });
}

void BoardDocument::setCamera(QPointF origin, double zoom)
{
    m_origin = origin;
    m_zoom = zoom;
    update();
}

void BoardDocument::showLinks(const QList<BoardLink> &links, const QHash<QString, QRectF> &frames,
                              const QHash<QString, QColor> &colors)
{
    m_links.show(links, frames, colors, true);
    if (m_links.drawingIn() && !m_drawIn.isActive())
        m_drawIn.start();
    update();
}

void BoardDocument::showZones(QList<ProjectZone> zones)
{
    if (zones == m_zones.zones())
        return;
    m_zones.show(std::move(zones));
    update();
}

void BoardDocument::fade(bool faded)
{
    if (m_faded == faded)
        return;
    m_faded = faded;
    update();
}

void BoardDocument::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    DotGrid::paint(painter, event->rect(), m_origin, m_zoom, Theme::dot.resolve(this));

    painter.scale(m_zoom, m_zoom);
    painter.translate(-m_origin);
    const QRectF exposed(m_origin + QPointF(event->rect().topLeft()) / m_zoom, QSizeF(event->rect().size()) / m_zoom);
    painter.setOpacity(m_faded ? 0.35 : 1);
    m_zones.paint(painter, exposed, this, m_canvas.m_store.logos.get());
    painter.setOpacity(m_faded ? 0.2 : 1);
    painter.setRenderHint(QPainter::Antialiasing);
    m_links.paint(painter, exposed);
}

void BoardDocument::mousePressEvent(QMouseEvent *event)
{
    m_panned = false;
    m_lastPointer = event->position();
    m_canvas.camera().stop();
    setFocus(Qt::MouseFocusReason);
}

void BoardDocument::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (!m_panned) {
        m_panned = true;
        setCursor(Qt::ClosedHandCursor);
    }
    m_canvas.m_showingAll = false;
    if (m_canvas.expandedID())
        m_canvas.dropFocus();
    const QPointF delta = event->position() - m_lastPointer;
    m_lastPointer = event->position();
    m_canvas.setCamera(m_canvas.cameraOrigin() - delta / m_canvas.magnification(), m_canvas.magnification());
}

void BoardDocument::mouseReleaseEvent(QMouseEvent *)
{
    unsetCursor();
    if (!m_panned)
        m_canvas.m_store.setSelectedAgentID(std::nullopt);
}

void BoardDocument::wheelEvent(QWheelEvent *event)
{
    const bool zooming = event->modifiers() & Qt::ControlModifier;
    if (!zooming && m_canvas.expandedID()) {
        event->accept();
        return;
    }
    m_canvas.userMoved();
    // A wheel notch is 120 eighths of a degree; a notch stands for ten points of scrolling.
    const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 12.0 : QPointF(event->pixelDelta());
    const double zoom = m_canvas.magnification();
    if (zooming) {
        const QPointF anchor = m_canvas.documentPoint(event->position());
        const double next = std::clamp(zoom * (1 + delta.y() * 0.01), CameraRules::minZoom, CameraRules::maxZoom);
        m_canvas.setCamera(anchor - event->position() / next, next);
    } else {
        m_canvas.setCamera(m_canvas.cameraOrigin() - delta / zoom, zoom);
    }
    event->accept();
}

bool BoardDocument::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            m_canvas.userMoved();
            const QPointF anchor = m_canvas.documentPoint(gesture->position());
            const double next = std::clamp(m_canvas.magnification() * (1 + gesture->value()), CameraRules::minZoom,
                                           CameraRules::maxZoom);
            m_canvas.setCamera(anchor - gesture->position() / next, next);
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace corvane
