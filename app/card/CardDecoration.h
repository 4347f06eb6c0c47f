#pragma once

#include "link/Observation.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

namespace corvane {

// A card's own drawing (its ground, header or far summary and border) kept as one picture at
// the card's size in device pixels: when a part or a neighbour repaints over the card (a
// terminal's rows, a mascot moving over the header), the card copies that part of the picture
// instead of drawing its header again through a scaled painter. The picture is made again once
// something its drawing read changes, or when the card says so.
class CardDecoration {
public:
    explicit CardDecoration(QWidget *card);

    // Draws `area` (the card's pixels) of the picture, which `paint` draws whole, in the card's
    // pixels, when there is none of the card's present size.
    void draw(QPainter &painter, const QRect &area, const std::function<void(QPainter &)> &paint);
    // What the picture shows changed where no observed value tells: it is made again at the
    // card's next paint, which is asked for.
    void redraw();
    // Frees the picture of a card out of sight.
    void drop();

private:
    QPointer<QWidget> m_card;
    QPixmap m_picture;
    bool m_stale = true;
    TrackingHandle m_recording;
};

} // namespace corvane
