#pragma once

#include "term/TermPainter.h"
#include "term/TermScreen.h"

#include <QRegion>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::platform {

// Which parts of a terminal view each display frame draws again. What is already on screen
// moves with scrolled lines, and only rows whose text is not what moved there, and the cells
// the cursor leaves and takes, are drawn again. Rectangles are in the view's unzoomed pixels.
class TermFrameDamage {
public:
    using CursorMark = TermPainter::CursorMark;

    // The view as a frame or a paint sees it.
    struct View {
        const TermScreen *screen = nullptr;
        // The first line on view.
        int64_t top = 0;
        QSize cell;
        int padding = 0;
        // All of the view.
        QRect whole;
        std::optional<CursorMark> cursor;
        bool selection = false;
        // Lines are a whole number of pixels high (the view is not zoomed): drawn ones can move.
        bool wholePixels = true;
    };
    // What one frame does to the view.
    struct Plan {
        // Lines already drawn that move `dy` pixels down (up when negative), if any.
        QRect moved;
        int dy = 0;
        // What is drawn again, after the move.
        QRegion region;
    };

    Plan frame(const View &view);
    // Nothing on screen can be trusted: the next frame draws everything.
    void invalidate() { m_stale = true; }
    bool stale() const { return m_stale; }
    // Where the last frame placed the cursor: paints draw it there, so that each frame that
    // moves it draws again the cells it leaves.
    const std::optional<CursorMark> &cursor() const { return m_cursor; }
    void placeCursor(const std::optional<CursorMark> &cursor) { m_cursor = cursor; }
    // A paint starts: what the last frame asked for is on screen once it ends.
    void paintStarts() { m_paintPending = false; }
    // How much of a row a paint drew.
    enum class Drawn : uint8_t { nothing, part, whole };
    // A paint drew these of the view's rows. Output parsed since the frame that asked for it is
    // drawn with it: those rows show lines the frame did not place there, and the next frame has
    // to know; a row drawn in part shows no line at all.
    void painted(const View &view, const std::vector<Drawn> &rows);

    // What a row of the view shows, in a number that changes when anything drawn there does.
    static size_t rowFingerprint(const TermScreen &screen, int64_t top, int viewRow);

private:
    bool m_stale = true;
    // Asked to paint and not painted yet: what is on screen is not yet what the frame asked
    // for, so it is not moved.
    bool m_paintPending = false;
    std::optional<CursorMark> m_cursor;
    int64_t m_top = 0;
    bool m_reverse = false;
    // Each row's fingerprint as the last frame left it, or as a later paint drew it.
    std::vector<size_t> m_rows;
    // Rows that a paint drew after output changed the screen since the frame that asked for it:
    // they show newer lines than that frame placed there, so the next frame may not move them
    // as the lines it moved.
    std::vector<uint8_t> m_paintedAhead;
};

} // namespace corvane::platform
