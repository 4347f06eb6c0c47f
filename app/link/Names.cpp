#include "link/Names.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvane {

QString Names::oneLine(const QString &text)
{
    // Control characters, and the separators of lines and paragraphs that are not among them.
    const auto breaksOrControls = [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (std::ranges::none_of(text, breaksOrControls))
        return text;
    // \R: any line break, "\r\n" as one, and the separators of lines and paragraphs.
    static const QRegularExpression lineBreaks(QStringLiteral("[ \\t]*\\R\\s*"));
    QString line = text;
    if (line.contains(lineBreaks))
        line = line.replace(lineBreaks, QStringLiteral(" ")).trimmed();
    // What is left of them (a tab, an escape, a bell) would be drawn as a box, a tab stop or
    // nothing, or sent on as it is to a title bar or a panel.
    std::ranges::replace_if(
        line, [](QChar c) { return c.category() == QChar::Other_Control; }, QChar(u' '));
    return line;
}

QString Names::inLine(const QString &name)
{
    // Embeddings and overrides (U+202A to U+202E) and isolates (U+2066 to U+2069).
    static const QRegularExpression controls(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    constexpr QChar leftToRight(u'\u200E');
    return leftToRight + QString(oneLine(name)).remove(controls) + leftToRight;
}

} // namespace corvane
