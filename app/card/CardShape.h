#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>

class QWidget;

namespace corvane {

// The card's rounded outline, and the region a part that reaches a corner is cut to, in the
// card's coordinates. A mask has no antialiasing: in the corners the cut runs a pixel and a half
// inside the card's own edge, which the card draws smooth, so a part covering the edge's blended
// pixels does not show the corner as a staircase. Along the straight edges a part keeps all it
// covers.
struct CardShape {
    QPainterPath outline;
    QRegion cut;
    // What the card surely hides of what lies under it, in a few rectangles (the cut has one for
    // each row of a corner, and every rectangle of a region to repaint costs its paints a clip):
    // the cross between the corners, and in each corner the square that lies within its curve.
    QRegion hides;

    // The shape of a card of `size` whose corners have `radius` pixels; cards of one size share it.
    static CardShape of(const QSize &size, qreal radius);
};

// Cuts a part to the card's shape where it reaches a corner; a part clear of the corners keeps
// no mask.
void clipToShape(QWidget *part, const CardShape &shape);

} // namespace corvane
