#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace corvane {

// One block of an agent's Markdown message. The block reader is line based and flat: lists do
// not nest, a heading is only the "#" form, a quote is one line, and whatever the line rules do
// not recognise is paragraph text.
struct MarkdownBlock {
    enum class Kind { heading, paragraph, item, quote, code, table };

    Kind kind = Kind::paragraph;
    // Heading level, 1 to 6; 0 for other kinds.
    int level = 0;
    // The block's text: inline Markdown except for code, whose lines are joined by "\n".
    QString text{};
    // A numbered item's marker as written ("1.", "2)"); none for a bullet and other kinds.
    std::optional<QString> ordered{};
    // A table's cells, row by row; rows keep their own lengths.
    QList<QStringList> rows{};

    bool operator==(const MarkdownBlock &) const = default;
};

// Cuts a message into blocks. Every line-break character ends a line by itself, so a CR LF
// pair leaves an empty line between its two lines.
QList<MarkdownBlock> markdownBlocks(QStringView text);

// One stretch of a block's text with a single style.
struct InlineRun {
    QString text{};
    bool strong = false;
    bool emphasis = false;
    bool strike = false;
    bool code = false;
    // An http or https address the stretch links to; empty for none. Links to any other
    // scheme are shown as their text alone.
    QString link{};

    bool operator==(const InlineRun &) const = default;
};

// The inline markup of one block's text: code spans, emphasis ("*", "_", "**", "__"),
// strike-through ("~~"), links and autolinks, backslash escapes. Unmatched marks stay as
// written; whitespace is kept as written.
QList<InlineRun> markdownInline(QStringView text);

// The runs as rich text for a label: escaped, spaces kept, links as anchors.
QString inlineHtml(const QList<InlineRun> &runs);

} // namespace corvane
