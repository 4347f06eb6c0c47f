#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// How the card follows the pointer: drags, resizes, header clicks, renaming and file sheets.
namespace corvane::CardGestures {

// Where the header draws its parts, measured from the card's top-left corner.
struct HeaderFrames {
    QRectF name;
    QRectF title;
    QRectF parent;
    // The parent agent's name, when the header shows one.
    std::optional<QString> parentName;
    // Header width taken by the card's controls at the right.
    qreal reserved = 0;
};

// A card showing a file beside its conversation is at least this large.
inline constexpr QSizeF kSheetSize{960, 640};

// Where a drag of `translation` (window points, downward positive) puts a card that started at
// `grabbed`, on a board magnified by `magnification`.
QRectF dragged(const QRectF &grabbed, QSizeF translation, double magnification);
// The size a resize drag gives, never below the card minimum.
QRectF resized(const QRectF &grabbed, QSizeF translation, double magnification);

// Where a card comes to rest after a drag or resize: the settled frame on the grid. A moved card
// keeps its size there (a resting shell's strip stays one); a resized agent card (not a shell)
// takes the nearest size preset, and a resized shell stays at least at the card minimum.
QRectF resting(const QRectF &frame, bool resized, bool shell);

// The size a card grows to when its page shows a file; none when it is wide enough already.
std::optional<QSizeF> sheetSize(QSizeF present);

// The in-place rename field: over the name, at least 120 wide, as wide as the header leaves.
QRectF renameField(const HeaderFrames &header, double cardWidth);

// What a single click on the header does.
enum class HeaderClick {
    nothing,
    focusParent,
    // On the chevron beside the name: at once.
    switcherNow,
    // On the name: once no second click followed, since a double click renames.
    switcherLater,
};

struct HeaderClickState {
    bool zoomedOut = false;
    bool renaming = false;
    bool shell = false;
    bool conversations = false; // the agent has conversations to switch between
    bool hasParent = false;
    // The switcher is open, or closed less than 0.4 s ago (the click that closed it).
    bool switcherBusy = false;
};

HeaderClick headerClick(QPointF point, const HeaderFrames &header, const HeaderClickState &state);
// A double click at `point` renames (else it toggles focus).
bool doubleClickRenames(QPointF point, const HeaderFrames &header, bool zoomedOut, bool shell);

} // namespace corvane::CardGestures
