/*
 * Builds the 256 colour table from the configured colours, computing whatever is not configured.
 */
#include "term/TermPalette.h"

namespace corvane::platform {

TermPalette TermPalette::make(const std::array<QColor, 16> &ansi, QColor foreground, QColor background, QColor cursor)
{
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    TermPalette palette;
    // Bits 0, 1 and 2 of the index switch red, green and blue on: 1 gives (205, 0, 0), 9 gives
    // (255, 127, 127).
    for (int i = 0; i < 16; ++i) {
        const int on = i < 8 ? 205 : 255;
        const int off = i < 8 ? 0 : 127;
        palette.indexed[i] = ansi[i].isValid() ? ansi[i].rgb()
                                               : qRgb(i & 1 ? on : off, i & 2 ? on : off, i & 4 ? on : off);
    }
    for (int i = 16; i < 232; ++i) {
        // The offset is read as three base 6 digits: index 110 is 94, digits 2, 3, 4, so (135,
        // 175, 215).
        const int n = i - 16;
        palette.indexed[i] = qRgb(kLevels[n / 36], kLevels[n / 6 % 6], kLevels[n % 6]);
    }
    for (int i = 232; i < 256; ++i) {
        const int level = 8 + 10 * (i - 232);
        palette.indexed[i] = qRgb(level, level, level);
    }
    if (foreground.isValid())
        palette.foreground = foreground.rgb();
    if (background.isValid())
        palette.background = background.rgb();
    if (cursor.isValid())
        palette.cursor = cursor.rgb();
    return palette;
}

} // namespace corvane::platform
