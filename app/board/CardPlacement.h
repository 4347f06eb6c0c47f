#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace corvane::CardPlacement {

// The preset size of a new card in a board view of `view`: about 62 % of the
// width and 86 % of the height, within the presets' range.
QSizeF newCardSize(QSizeF view);

// What a new card's place depends on, in document coordinates.
struct Board {
    QSizeF view; // the board view's size on screen
    QRectF visible; // the part of the document the view shows
    QList<QRectF> cards; // the layout frames of every shown card
    QList<QRectF> projectCards; // those of the new card's project, when zones place it there
};

// The document frame of a new card: the free spot nearest the view's centre
// (or, with project cards, nearest their centre beside one of them); the first
// free slot from the board's origin when there is none.
QRectF newCardFrame(const Board &board);

// The first spot of `size` that no card takes, scanning rows of three from
// the board's origin; the origin itself when all 120 are taken.
QRectF freeSlot(QSizeF size, const QList<QRectF> &cards);

} // namespace corvane::CardPlacement
