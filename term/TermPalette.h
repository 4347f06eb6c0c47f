#pragma once

#include <QColor>

#include <array>

namespace corvane::platform {

// The colours of a terminal: the 256 indexed colours (16 configurable, the 6×6×6 cube and
// the grey ramp) and the default foreground, background and cursor.
struct TermPalette {
    std::array<QRgb, 256> indexed{};
    QRgb foreground = qRgb(229, 229, 229);
    QRgb background = qRgb(0, 0, 0);
    QRgb cursor = qRgb(229, 229, 229);

    // The first 16 entries from `ansi`; invalid entries keep the classic VGA colours.
    static TermPalette make(const std::array<QColor, 16> &ansi, QColor foreground, QColor background, QColor cursor);
};

} // namespace corvane::platform
