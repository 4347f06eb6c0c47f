#include "board/BoardDocument.h"

#include "board/BoardCanvas.h"
#include "card/CardActions.h"
#include "card/CardWidget.h"
#include "store/Store.h"
#include "ui/Theme.h"

#include <QImage>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {

namespace {

// One row of dots, drawn once into a strip as wide as the view, which then stands at every row:
// the dots keep their sub-pixel places across, and a whole view costs one small picture and one
// copy per row. The last strip is kept for as long as the camera rests, so a small repaint of the
// board (a glow's frame, a hover, a light) copies it instead of drawing a whole row of dots again.
// One strip, not the shared picture cache: a zoom makes a new strip at every frame, which would
// push the cards' corners and glows out of it.
struct DotRow {
    double spacing = 0;
    double phase = 0;
    qreal ratio = 0;
    QRgb color = 0;
    int width = 0;

    bool operator==(const DotRow &) const = default;
};

const QImage &dotRow(const DotRow &wanted)
{
    static DotRow keptRow;
    static QImage kept;
    if (wanted == keptRow && !kept.isNull())
        return kept;
    QImage strip(QSize(int(std::ceil(wanted.width * wanted.ratio)), int(std::ceil(4 * wanted.ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    strip.setDevicePixelRatio(wanted.ratio);
    strip.fill(Qt::transparent);
    {
        QPainter dots(&strip);
        dots.setRenderHint(QPainter::Antialiasing);
        dots.setPen(Qt::NoPen);
        dots.setBrush(QColor::fromRgba(wanted.color));
        for (double x = -wanted.phase; x < wanted.width; x += wanted.spacing)
            dots.drawEllipse(QPointF(x, 2), 0.75, 0.75);
    }
    keptRow = wanted;
    kept = std::move(strip);
    return kept;
}

} // namespace

void DotGrid::paint(QPainter &painter, const QRectF &area, QPointF origin, double scale, const QColor &color)
{
    if (scale < minimumScale)
        return;
    const double s = spacing * scale;
    const double px = std::fmod(scale * origin.x(), s);
    const double py = std::fmod(scale * origin.y(), s);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int width = int(std::ceil(std::max<double>(area.right(), painter.device()->width()))) + 2;
    const QImage &row = dotRow({s, px, ratio, color.rgba(), width});
    for (double y = -py; y < area.bottom() + 1; y += s) {
        if (y > area.top() - 2)
            painter.drawImage(QPointF(0, std::round((y - 2) * ratio) / ratio), row);
    }
}

BoardDocument::BoardDocument(BoardCanvas &canvas, QWidget *parent) : QWidget(parent), m_canvas(canvas)
{
    // It takes the keyboard itself on the presses it receives (on the bare board). It takes none
    // as the click focus of the cards on it: a press on a card's header, grip or buttons leaves
    // the keyboard where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_drag.onDrag = [this](QSizeF by) { dragged(by); };
    m_drag.onRelease = [this] { letGo(true); };
    m_drag.onCancel = [this] { letGo(false); };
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
    // Snapshots come at every change of any agent: links between cards that stand where they
    // stood are neither routed again nor painted again.
    if (links == m_shownLinks && frames == m_linkedFrames && colors == m_linkColors)
        return;
    m_shownLinks = links;
    m_linkedFrames = frames;
    m_linkColors = colors;
    m_links.show(links, frames, colors, true);
    if (m_links.drawingIn() && !m_drawIn.isActive())
        m_drawIn.start();
    update();
}

void BoardDocument::showZones(QList<ProjectZone> zones)
{
    if (zones == m_zones.zones())
        return;
    // A zone's label counts its agents that wait or have news, which change with every turn:
    // only what changed is painted again, the label alone when the zone kept its place.
    QRectF changed;
    const QList<ProjectZone> &before = m_zones.zones();
    const auto shown = [](const QList<ProjectZone> &list, const ProjectZone &zone) {
        return std::find_if(list.begin(), list.end(),
                            [&](const ProjectZone &other) { return other.project.id == zone.project.id; });
    };
    const auto area = [&](const ProjectZone &zone, bool labelOnly) {
        const QRectF label = ZoneLayer::labelFrame(zone).adjusted(-4, -4, 4, 6);
        changed |= labelOnly ? label : label.united(zone.frame.adjusted(-2, -2, 2, 2));
    };
    for (const ProjectZone &zone : zones) {
        const auto old = shown(before, zone);
        if (old == before.end()) {
            area(zone, false);
        } else if (!(*old == zone)) {
            const bool labelOnly = old->frame == zone.frame && old->project == zone.project;
            area(*old, labelOnly);
            area(zone, labelOnly);
        }
    }
    for (const ProjectZone &zone : before)
        if (shown(zones, zone) == zones.end())
            area(zone, false);
    m_zones.show(std::move(zones));
    update(QRectF((changed.topLeft() - m_origin) * m_zoom, changed.size() * m_zoom).toAlignedRect());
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
    m_zones.paint(painter, exposed, this, m_canvas.store().logos.get());
    painter.setOpacity(m_faded ? 0.2 : 1);
    painter.setRenderHint(QPainter::Antialiasing);
    m_links.paint(painter, exposed);
    painter.resetTransform();
    painter.setOpacity(1);
    m_canvas.drawBareCards(painter, event->rect());
}

void BoardDocument::mousePressEvent(QMouseEvent *event)
{
    m_canvas.camera().stop();
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    // A card the board draws itself takes the press as its widget would: it is selected, and a
    // drag moves it. It gets its widget now, to be dragged and to take the keyboard.
    m_heldCard.clear();
    m_pannedBy = QSizeF(0, 0);
    if (const std::optional<QString> id = m_canvas.bareCardAt(event->position()))
        if (CardWidget *card = m_canvas.liveCard(*id)) {
            m_heldCard = card;
            card->activate();
        }
    m_drag.press(event->globalPosition(), window()->windowHandle());
}

void BoardDocument::dragged(QSizeF by)
{
    if (m_heldCard) {
        m_heldCard->actions()->dragged(by);
        return;
    }
    if (m_pannedBy.isNull())
        setCursor(Qt::ClosedHandCursor);
    m_canvas.panBy(QPointF(by.width() - m_pannedBy.width(), by.height() - m_pannedBy.height()));
    m_pannedBy = by;
}

void BoardDocument::letGo(bool keep)
{
    unsetCursor();
    if (const QPointer<CardWidget> card = std::exchange(m_heldCard, nullptr)) {
        if (keep)
            card->actions()->commit();
        else
            card->actions()->takeBack();
    }
}

void BoardDocument::mouseReleaseEvent(QMouseEvent *event)
{
    // A click on the board itself, not a drag's end, clears the selection. A card's part that
    // takes the press but leaves the rest of the click (a resting shell grows away under the
    // pointer) passes its release up here, where it was no click of the board's.
    if (event->button() == Qt::LeftButton && m_drag.takeClick() && !std::exchange(m_heldCard, nullptr))
        m_canvas.store().setSelectedAgentID(std::nullopt);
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
    const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 12.0
                                                       : QPointF(event->pixelDelta());
    if (zooming)
        m_canvas.zoomAt(event->position(), m_canvas.magnification() * (1 + delta.y() * 0.01));
    else
        m_canvas.setCamera(m_canvas.cameraOrigin() - delta / m_canvas.magnification(), m_canvas.magnification());
    event->accept();
}

bool BoardDocument::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            m_canvas.userMoved();
            m_canvas.zoomAt(gesture->position(), m_canvas.magnification() * (1 + gesture->value()));
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace corvane
