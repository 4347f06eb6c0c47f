#pragma once

#include "term/TermScreen.h"

#include <QString>

#include <optional>

namespace corvane::platform::TermText {

// The text of a span, one line per row with trailing blanks dropped.
QString text(const TermScreen &screen, const TermSpan &span);

// The next match of `needle` (case-insensitive) after `from`, or before it when `backwards`;
// without `from` the search starts at the top (forwards) or the bottom (backwards).
std::optional<TermSpan> find(const TermScreen &screen, const QString &needle, std::optional<TermSpan> from,
                             bool backwards);

// The link under a cell: the program's own (OSC 8), else an http or https address written there.
QString linkAt(const TermScreen &screen, int64_t line, int col);

// The word around a cell, for double-click selection; paths and addresses count as one word.
TermSpan wordAt(const TermScreen &screen, int64_t line, int col);

} // namespace corvane::platform::TermText
