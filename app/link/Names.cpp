#include "link/Names.h"

#include <QRegularExpression>

namespace corvane {

QString Names::oneLine(const QString &text)
{
    // \R: any line break, "\r\n" as one, and the separators of lines and paragraphs.
    static const QRegularExpression lineBreaks(QStringLiteral("[ \\t]*\\R\\s*"));
    if (!text.contains(lineBreaks))
        return text;
    return QString(text).replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

QString Names::inLine(const QString &name)
{
    // Embeddings and overrides (U+202A to U+202E) and isolates (U+2066 to U+2069).
    static const QRegularExpression controls(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    constexpr QChar leftToRight(u'\u200E');
    return leftToRight + QString(oneLine(name)).remove(controls) + leftToRight;
}

} // namespace corvane
