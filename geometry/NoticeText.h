#pragma once

#include <optional>
#include <string>

namespace boardkit {

// One-line texts for places with room for one line: summaries of Markdown replies,
// shell commands, elapsed times, failure causes and permission-request labels.
// Texts are UTF-8; every length counts user-perceived characters (grapheme clusters).
struct NoticeText {
    enum class Block { code, table, chart, diagram };

    struct Summary {
        std::string text;
        // Set only when text is empty: the kind of the first block the summary left out.
        std::optional<Block> only;
        bool operator==(const Summary &) const = default;
    };

    static Summary summary(const std::optional<std::string> &markdown, int limit);
};

} // namespace boardkit
