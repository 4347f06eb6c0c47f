/*
 * Turns pointer movement and header clicks into frames and decisions, without touching a widget or
 * keeping state. `dragged` and `resized` start from the grabbed frame, and `resting` then snaps
 * the outcome to the grid, a preset or the minimum. The click functions test a point against the
 * header's drawn frames, padded to make them easier to hit.
 */
#include "card/CardGestures.h"

#include "card/CardGeometry.h"

#include "CardSize.h"

#include <algorithm>
#include <cmath>

namespace corvane::CardGestures {

namespace {

QSizeF atLeastMinimum(QSizeF size)
{
    return {std::max(size.width(), CardGeometry::kMinimum.width()),
            std::max(size.height(), CardGeometry::kMinimum.height())};
}

} // namespace

QRectF dragged(const QRectF &grabbed, QSizeF translation, double magnification)
{
    return grabbed.translated(translation.width() / magnification, translation.height() / magnification);
}

QRectF resized(const QRectF &grabbed, QSizeF translation, double magnification)
{
    // At magnification 0.5, a movement of 100 window points adds 200 to the card.
    const QSizeF size(grabbed.width() + translation.width() / magnification,
                      grabbed.height() + translation.height() / magnification);
    return {grabbed.topLeft(), atLeastMinimum(size)};
}

QRectF resting(const QRectF &frame, bool resized, bool shell)
{
    QRectF settled = CardGeometry::settledFrame(frame);
    if (!resized)
        return settled;
    // A height of 200 rounds to 192 on the grid and is raised back to 200 here.
    if (shell) {
        // Rounding must not leave a resized card smaller than the resize allowed.
        settled.setSize(atLeastMinimum(settled.size()));
    } else {
        // The preset is chosen from the unrounded size; only the origin keeps its grid rounding.
        const boardkit::Size preset = boardkit::CardSize::nearest({frame.width(), frame.height()});
        settled.setSize(QSizeF(preset.width, preset.height));
    }
    return settled;
}

std::optional<QSizeF> sheetSize(QSizeF present)
{
    // Width alone decides: 1000 × 300 stays as it is, while 800 × 900 becomes 960 × 900.
    if (present.width() >= kSheetSize.width())
        return std::nullopt;
    return QSizeF(kSheetSize.width(), std::max(present.height(), kSheetSize.height()));
}

QRectF renameField(const HeaderFrames &header, double cardWidth)
{
    const double room = std::max(cardWidth - header.name.left() - header.reserved - 16, 120.0);
    const double wanted = std::max(header.name.width() + 60, 200.0);
    return {header.name.left() - 4, 12, std::min(room, wanted), 22};
}

HeaderClick headerClick(QPointF point, const HeaderFrames &header, const HeaderClickState &state)
{
    if (state.zoomedOut || state.renaming || state.shell)
        return HeaderClick::nothing;
    // Tested before the conversations, so the parent's name also works for an agent without any.
    if (state.hasParent && header.parentName && header.parent.adjusted(-2, -6, 2, 6).contains(point))
        return HeaderClick::focusParent;
    if (!state.conversations || !header.title.adjusted(-4, -8, 4, 8).contains(point))
        return HeaderClick::nothing;
    if (state.switcherBusy)
        return HeaderClick::nothing;
    if (point.x() > header.name.right() + 1)
        return HeaderClick::switcherNow;
    return HeaderClick::switcherLater;
}

bool doubleClickRenames(QPointF point, const HeaderFrames &header, bool zoomedOut, bool shell)
{
    return !zoomedOut && !shell && header.name.adjusted(-6, -8, 6, 8).contains(point);
}

} // namespace corvane::CardGestures
