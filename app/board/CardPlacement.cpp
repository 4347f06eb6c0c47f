/*
 * Chooses the size and place of a new card. Candidate frames are gathered beside the project's
 * cards, or around the view's centre and beside every card, and the free one whose centre lies
 * nearest the reference point wins. A plain scan from the board's origin takes over when no
 * candidate is free or nothing is visible. Both searches test against the cards grown by a margin,
 * so a spot counts as free only when it keeps more than that distance.
 */
#include "board/CardPlacement.h"

#include "BoardSpace.h"
#include "CardSize.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// The gap must stay larger than the margin: a candidate set one gap beside a card would otherwise
// meet that card's own grown frame.
constexpr double gap = 24;
constexpr double margin = 8;

QList<QRectF> obstacles(const QList<QRectF> &cards)
{
    QList<QRectF> grown;
    grown.reserve(cards.size());
    for (const QRectF &card : cards)
        grown.append(card.adjusted(-margin, -margin, margin, margin));
    return grown;
}

// Touching edges count as meeting, as in the arranger.
bool meets(const QRectF &a, const QRectF &b)
{
    // QRectF::intersects() does not count touching edges.
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool isFree(const QRectF &frame, const QList<QRectF> &taken)
{
    return std::none_of(taken.begin(), taken.end(), [&](const QRectF &other) { return meets(frame, other); });
}

double onGrid(double value)
{
    // For example 100 / 24 is about 4.17, which rounds to 4 and gives 96.
    return std::round(value / gap) * gap; // halves away from zero
}

} // namespace

QSizeF CardPlacement::newCardSize(QSizeF view)
{
    const double width = std::max(view.width() - 80, 400.0);
    const double height = view.height() - 144;
    // A view of 1280 by 900 leaves 1200 by 756 and so asks for 744 by about 650. The clamp also
    // catches a view so low that the height turns negative.
    const boardkit::Size wanted{std::clamp(width * 0.62, 600.0, 1008.0), std::clamp(height * 0.86, 432.0, 768.0)};
    const boardkit::Size size = boardkit::CardSize::nearest(wanted);
    return {size.width, size.height};
}

QRectF CardPlacement::newCardFrame(const Board &board)
{
    const QSizeF size = newCardSize(board.view);
    if (board.visible.width() <= 0)
        return freeSlot(size, board.cards);

    const QList<QRectF> taken = obstacles(board.cards);
    QList<QRectF> candidates;
    QPointF reference;
    if (!board.projectCards.isEmpty()) {
        QRectF together;
        for (const QRectF &card : board.projectCards) {
            // Uniting with a null rectangle returns the other one, so the empty start does not
            // pull the document's zero point into the bounds.
            together = together.united(card);
            candidates.append(QRectF(QPointF(card.right() + gap, card.top()), size));
            candidates.append(QRectF(QPointF(card.left(), card.bottom() + gap), size));
        }
        reference = together.center();
    } else {
        reference = board.visible.center();
        // Only this middle frame is snapped. The 49 candidates step from it by a card's size plus
        // the gap, so they never overlap each other.
        const QPointF base(onGrid(reference.x() - size.width() / 2), onGrid(reference.y() - size.height() / 2));
        const QPointF step(size.width() + gap, size.height() + gap);
        for (int row = -3; row <= 3; ++row)
            for (int column = -3; column <= 3; ++column)
                candidates.append(QRectF(base + QPointF(column * step.x(), row * step.y()), size));
        for (const QRectF &card : board.cards) {
            candidates.append(QRectF(QPointF(card.right() + gap, card.top()), size));
            candidates.append(QRectF(QPointF(card.left(), card.bottom() + gap), size));
            candidates.append(QRectF(QPointF(card.left() - gap - size.width(), card.top()), size));
        }
    }

    std::optional<QRectF> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const QRectF &candidate : candidates) {
        if (!isFree(candidate, taken))
            continue;
        const QPointF d = candidate.center() - reference;
        const double distance = std::hypot(d.x(), d.y());
        // The strict comparison lets the earlier candidate win a tie, so the order in which they
        // were appended matters: right of a card before below it.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best ? *best : freeSlot(size, board.cards);
}

QRectF CardPlacement::freeSlot(QSizeF size, const QList<QRectF> &cards)
{
    const QList<QRectF> taken = obstacles(cards);
    const double origin = boardkit::BoardSpace::origin;
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF frame(QPointF(origin + column * (size.width() + gap), origin + row * (size.height() + gap)),
                               size);
            if (isFree(frame, taken))
                return frame;
        }
    }
    return QRectF(QPointF(origin, origin), size);
}

} // namespace corvane
