#pragma once

#include <QRectF>

#include <optional>

namespace corvane {

// Whether a card holds its frame against the runner's snapshots, and which frame: while the
// pointer drags or resizes it, and for a while after it settles, snapshots that still report
// the old frame must not pull it back. A drag or resize counts its movement from the held frame.
class CardGrab {
public:
    // The frame the card holds; none when snapshots own its frame.
    const std::optional<QRectF> &frame() const { return m_frame; }
    bool holds() const { return m_frame.has_value(); }
    // The pointer is dragging or resizing the card (it has not settled since).
    bool byPointer() const { return m_byPointer; }

    // A step of a drag or resize: the frame it started from, which is `current` on the first step
    // unless the card still holds the frame of a settle.
    QRectF take(const QRectF &current);
    // The card settles on `target` and holds it until `release` with the turn returned here.
    int settle(const QRectF &target);
    // Ends a settle's hold, unless the card was taken or settled again since.
    void release(int turn);
    // Neither taken, settled again nor dropped since the settle of `turn`.
    bool still(int turn) const { return turn == m_turn; }
    // Snapshots own the frame again at once (the card grows into focus).
    void drop();

private:
    std::optional<QRectF> m_frame;
    bool m_byPointer = false;
    int m_turn = 0;
};

} // namespace corvane
