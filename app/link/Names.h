#pragma once

#include <QString>

namespace corvane {

// How a name that the user or the runner gave (an agent, a project, an account, a routine, a
// folder, a path) shows inside the application's lines of Spanish.
namespace Names {

// `text` on one line: each line break, with the blanks around it, reads as one space, and every
// other control character (a tab, an escape) as a space of its own. A name is one line
// everywhere: a row, a header, a window's title, the tray's menu.
QString oneLine(const QString &text);

// `name` on one line, laid out as a run of its own inside a Spanish line: a name in Hebrew or
// Arabic keeps its own direction without taking the line's words, dots and numbers into it, and
// a line that starts with it is still laid out left to right, from its leading edge.
//
// The name stands between two left-to-right marks (U+200E), which the line's words around it
// read as their own direction. Unicode's isolates (U+2068 … U+2069) would say the same, but the
// system's sans font has no glyphs for them: Qt takes their height from a fallback font, and a
// line holding them grows two or three pixels taller than its label. The name's own direction
// controls (embeddings, overrides, isolates) are dropped, so that none reaches past the name.
QString inLine(const QString &name);

} // namespace Names

} // namespace corvane
