#pragma once

#include <QString>

namespace corvane {

// How a name that the user or the runner gave (an agent, a project, an account, a routine, a
// folder, a path) shows inside the application's lines of Spanish.
namespace Names {

// `text` on one line: each line break, with the blanks around it, reads as one space. A name
// is one line everywhere: a row, a header, a window's title.
QString oneLine(const QString &text);

// `name` on one line, laid out as a run of its own inside a Spanish line (Unicode's first-strong
// isolate and its closing mark around it): a name in Hebrew or Arabic keeps its own direction
// without taking the line's words, dots and numbers into it, and a line that starts with it is
// still laid out left to right, from its leading edge. Marks of the name's own that open or
// close nothing inside it are dropped, so none escapes the run.
QString inLine(const QString &name);

// `text` with every isolate it opens closed and no stray closing mark, taken as two parts that
// lie side by side on a line: what comes before `at` and what comes after it (a line cut in
// the middle with "…" at `at`). An isolate left open before `at` that the part after it does
// not close is closed at `at`, so the rest of the line does not fall into the name's run; a
// closing mark after `at` that closes nothing is dropped.
QString balanced(const QString &text, qsizetype at);

} // namespace Names

} // namespace corvane
