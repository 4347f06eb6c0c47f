#pragma once

#include "link/Observation.h"

#include <QPixmap>

#include <functional>

class QPainter;

namespace corvane {

// A card's own drawing (its ground, header or far summary and border) kept as one picture at
// the card's size in device pixels: when a part or a neighbour repaints over the card (a
// terminal's rows, a mascot moving over the header), the card copies that part of the picture
// instead of drawing its header again through a scaled painter. The picture is made again once
// something its drawing read changes, or when the card says so; `repaint` then asks whoever
// shows the card (its widget, or the board for a card without one) to paint it again.
class CardDecoration {
public:
    // `repaint` runs in `owner`'s thread and never after `owner` is gone.
    CardDecoration(QObject *owner, std::function<void()> repaint);

    // Draws `area` (pixels within `size`) of the picture, which `paint` draws whole, in those
    // pixels, when there is none of that size.
    void draw(QPainter &painter, QSize size, qreal ratio, const QRect &area,
              const std::function<void(QPainter &)> &paint);
    // Draws the kept picture stretched over `target` when there is one not blown up or shrunk
    // beyond twice its size; false otherwise. The board draws cards this way while it moves.
    bool drawStretched(QPainter &painter, const QRect &target) const;
    // What the picture shows changed where no observed value tells: it is made again at the
    // card's next paint, which is asked for.
    void redraw();
    // Frees the picture of a card out of sight.
    void drop();

private:
    QObject *m_owner;
    std::function<void()> m_repaint;
    QPixmap m_picture;
    bool m_stale = true;
    TrackingHandle m_recording;
};

} // namespace corvane
