#pragma once

#include "term/TermPalette.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <string_view>

namespace corvane::platform {

// What the terminal answers to the queries libvterm leaves to it: the colours it shows (OSC 4,
// 10, 11 and 12), the size of its window and cells (CSI 14, 16 and 18 t) and the keyboard
// protocol it speaks (CSI ? u).
class TermReplies {
public:
    void setPalette(const TermPalette &palette) { m_palette = palette; }
    const TermPalette &palette() const { return m_palette; }
    // The pixel size of one cell.
    void setCellSize(int width, int height);

    // The answers to an OSC colour query, `code` and what follows its ';', one for each colour
    // asked for and known, in order; nothing when the command is no such query.
    std::optional<QList<QByteArray>> answerOsc(std::string_view code, std::string_view rest) const;
    // The answer to a control sequence with `leader` ("?" or empty), `command` and its first
    // parameter, on a grid of `rows` and `cols`; nothing when it asks for none of the above.
    std::optional<QByteArray> answerCsi(std::string_view leader, char command, std::optional<long> first, int rows,
                                        int cols) const;

private:
    TermPalette m_palette = TermPalette::make({}, {}, {}, {});
    int m_cellWidth = 8;
    int m_cellHeight = 16;
};

} // namespace corvane::platform
