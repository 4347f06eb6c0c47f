/*
 * Works out camera positions and zooms for the board from sizes and rectangles alone, with no
 * state of its own. Throughout, a screen position is the document position less the origin, times
 * the zoom; screen lengths are therefore divided by the zoom before they go into an origin.
 */
#include "board/CameraRules.h"

#include "card/CardGeometry.h"

#include <algorithm>
#include <cmath>

namespace corvane {

bool CameraRules::farShown(bool wasFar, double zoom)
{
    // At 0.62 a near view stays near and a far view stays far.
    return zoom < (wasFar ? 0.64 : 0.6);
}

bool CameraRules::tiny(double documentWidth, double zoom)
{
    return documentWidth * zoom < 200;
}

CameraRules::Spot CameraRules::fitting(const QRectF &bounds, QSizeF view, double overlap)
{
    // The floor of 200 keeps the room positive in a very small view. With no overlap, a view of
    // 1080 by 944 leaves 1000 by 800, so bounds of 2000 by 1000 give min(0.5, 0.8, 1) = 0.5.
    const double roomWidth = std::max(view.width() - 80, 200.0);
    const double roomHeight = std::max(view.height() - (overlap + 72) - 72, 200.0);
    double zoom = std::min({roomWidth / bounds.width(), roomHeight / bounds.height(), 1.0});
    zoom = std::max(zoom, minZoom);
    // Taking off half the overlap as well moves the centre down to the middle of the part below
    // it.
    const QPointF origin(bounds.center().x() - view.width() / zoom * 0.5,
                         bounds.center().y() - view.height() / zoom * 0.5 - overlap / zoom * 0.5);
    return {origin, zoom};
}

CameraRules::Spot CameraRules::flying(const QRectF &card, QSizeF view, double overlap, bool drawsZones,
                                      std::optional<double> zoom)
{
    const double pad = drawsZones ? 80 : 30;
    const QRectF padded(card.x(), card.y() - pad, card.width(), card.height() + pad);
    const double roomWidth = std::max(view.width() - 96, 200.0);
    const double roomHeight = std::max(view.height() - overlap - 96 - 24, 200.0);
    // Only the computed zoom is held within the range; one passed in is used as it is.
    const double z = zoom.value_or(
        std::clamp(std::min(roomHeight / padded.height(), roomWidth / padded.width()), 0.75, 1.0));
    QPointF origin;
    // A card too tall for the room is pinned by its padded top, 48 points below the overlap, so
    // that only its foot runs out of view. The width below follows the same rule.
    if (roomHeight < z * padded.height())
        origin.setY(padded.top() - (overlap + 48) / z);
    else
        origin.setY(padded.center().y() - (overlap + (view.height() - overlap) * 0.5) / z);
    if (roomWidth < z * padded.width())
        origin.setX(padded.left() - 48 / z);
    else
        origin.setX(padded.center().x() - view.width() * 0.5 / z);
    return {origin, z};
}

CameraRules::Spot CameraRules::zoomingAbout(QPointF centre, QSizeF view, double zoom)
{
    const double z = std::clamp(zoom, minZoom, maxZoom);
    return {QPointF(centre.x() - view.width() / z * 0.5, centre.y() - view.height() / z * 0.5), z};
}

QRectF CameraRules::focusArea(QSizeF view, double overlap)
{
    // Above the card stays room for the mascot that peeks over its top edge.
    const double top = CardGeometry::kPeekAbove;
    QRectF area(20, overlap + top, std::max(view.width() - 40, 320.0),
                std::max(view.height() - overlap - top - 64, 240.0));
    if (area.width() > 1360) {
        // The move needs the old width, so it comes before the cut: a view 1600 wide gives 1560
        // from 20, then 1360 from 120.
        area.moveLeft(area.left() + (area.width() - 1360) / 2);
        area.setWidth(1360);
    }
    return area;
}

CameraRules::Focus CameraRules::focusing(const QRectF &frame, const QRectF &area)
{
    // Halves round away from zero, as std::round does.
    const QPointF origin(std::round(frame.center().x() - area.center().x()),
                         std::round(frame.center().y() - area.center().y()));
    // The expanded frame is the screen area shifted by the origin, so at zoom 1 it covers that
    // area, up to the rounding of its size.
    return {
        origin,
        QRectF(origin.x() + area.left(), origin.y() + area.top(), std::round(area.width()), std::round(area.height()))};
}

} // namespace corvane
