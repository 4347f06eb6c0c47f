#pragma once

#include <QString>

namespace corvane::test {

// A text as a reader sees it: without the marks that only steer a run's direction, as the
// isolate around a name (Names::inLine).
inline QString unmarked(QString text)
{
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return text;
}

} // namespace corvane::test
