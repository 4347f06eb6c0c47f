/*
 * Turns terminal cells into text and back, for copying, searching, finding links and picking
 * words. Calls build a Line, which pairs a row's text with the column of each UTF-16 unit, work on
 * text indexes, and map results back to columns through spanOf. Callers use absolute line numbers,
 * which indexOf turns into buffer positions by subtracting the screen's first line. Spans end one
 * column past their last cell.
 */
#include "platform/TermText.h"

#include <QRegularExpression>

namespace corvane::platform::TermText {

namespace {

struct Line {
    QString text;
    std::vector<int> columns; // the column of each UTF-16 unit

    Line(const TermScreen &screen, int index)
    {
        text = QString::fromStdU16String(screen.lineText(index, &columns));
    }
    // First text index at or after a column.
    qsizetype indexAt(int col) const
    {
        // A column past the text gives the text's size, which callers take as the end of the line:
        // with columns 0, 1 and 2, asking for 7 returns 3.
        qsizetype i = 0;
        while (i < qsizetype(columns.size()) && columns[i] < col)
            ++i;
        return i;
    }
    // The column just past a character. A wide one fills two cells, so from column 4 it ends at 6
    // and a narrow one at 5; otherwise a span would cover half of it.
    int endColumn(const TermScreen &screen, int index, qsizetype last) const
    {
        const int col = columns[last];
        const TermRow &row = screen.buffer().line(index);
        return col + (col < int(row.cells.size()) && row.cells[col].width == 2 ? 2 : 1);
    }
};

int indexOf(const TermScreen &screen, int64_t line)
{
    return int(line - screen.firstLine());
}

TermSpan spanOf(const TermScreen &screen, const Line &line, int index, qsizetype at, qsizetype length)
{
    const int64_t number = screen.firstLine() + index;
    return {number, line.columns[at], number, line.endColumn(screen, index, at + length - 1)};
}

} // namespace

QString text(const TermScreen &screen, const TermSpan &span)
{
    QStringList lines;
    // Lines that have left the scroll-back are skipped. The first one kept then differs from the
    // span's start line, so it is taken from its first column.
    const int first = std::max(0, indexOf(screen, span.startLine));
    const int last = std::min(screen.buffer().lineCount() - 1, indexOf(screen, span.endLine));
    for (int index = first; index <= last; ++index) {
        const Line line(screen, index);
        const int64_t number = screen.firstLine() + index;
        const qsizetype from = number == span.startLine ? line.indexAt(span.startCol) : 0;
        const qsizetype to = number == span.endLine ? line.indexAt(span.endCol) : line.text.size();
        QString part = line.text.mid(from, std::max<qsizetype>(0, to - from));
        // Trailing blanks are dropped from each row, even when they lie inside the span.
        while (part.endsWith(u' '))
            part.chop(1);
        lines << part;
    }
    return lines.join(u'\n');
}

std::optional<TermSpan> find(const TermScreen &screen, const QString &needle, std::optional<TermSpan> from,
                             bool backwards)
{
    if (needle.isEmpty())
        return std::nullopt;
    const int count = screen.buffer().lineCount();
    int index = from ? std::clamp(indexOf(screen, from->startLine), 0, count - 1) : (backwards ? count - 1 : 0);
    bool firstLine = from.has_value();
    for (; index >= 0 && index < count; index += backwards ? -1 : 1, firstLine = false) {
        const Line line(screen, index);
        qsizetype at;
        if (backwards) {
            // The match must start before the selection does: with that at index 10, the last
            // start tried is 9. At index 0 this gives -1, which lastIndexOf would count from the
            // end of the text, hence the check below.
            const qsizetype before = firstLine ? line.indexAt(from->startCol) - 1 : line.text.size();
            at = before < 0 ? -1 : line.text.lastIndexOf(needle, before, Qt::CaseInsensitive);
        } else {
            const qsizetype after = firstLine ? line.indexAt(from->startCol + 1) : 0;
            at = line.text.indexOf(needle, after, Qt::CaseInsensitive);
        }
        if (at >= 0)
            return spanOf(screen, line, index, at, needle.size());
    }
    return std::nullopt;
}

QString linkAt(const TermScreen &screen, int64_t lineNumber, int col)
{
    const int index = indexOf(screen, lineNumber);
    if (index < 0 || index >= screen.buffer().lineCount())
        return {};
    const TermRow &row = screen.buffer().line(index);
    if (col >= 0 && col < int(row.cells.size()) && row.cells[col].link)
        return QString::fromStdString(screen.link(row.cells[col].link));

    static const QRegularExpression address(QStringLiteral(R"(https?://[^\s<>"'`{}|\\^]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const Line line(screen, index);
    for (auto it = address.globalMatch(line.text); it.hasNext();) {
        const auto match = it.next();
        const qsizetype start = match.capturedStart();
        QString found = match.captured();
        // Punctuation that ends the sentence, or a bracket that the address did not open,
        // is not part of it.
        while (!found.isEmpty()) {
            const QChar last = found.back();
            // In "x_(y)" the counts are equal and the bracket stays; in "x)" nothing opened it and
            // it goes.
            const bool closesOwnParen = last == u')' && found.count(u'(') >= found.count(u')');
            if (closesOwnParen || !QStringLiteral(".,;:!?)]'\"").contains(last))
                break;
            found.chop(1);
        }
        const qsizetype length = found.size();
        if (col >= line.columns[start] && col <= line.columns[start + length - 1])
            return found;
    }
    return {};
}

TermSpan wordAt(const TermScreen &screen, int64_t lineNumber, int col)
{
    const int index = indexOf(screen, lineNumber);
    // The single cell asked for, returned when the line is gone or the cell holds no word
    // character.
    TermSpan span{lineNumber, col, lineNumber, col + 1};
    if (index < 0 || index >= screen.buffer().lineCount())
        return span;
    const Line line(screen, index);
    const qsizetype at = line.indexAt(col);
    auto isWord = [&](qsizetype i) {
        const QChar c = line.text[i];
        return c.isLetterOrNumber() || c.isMark() || QStringLiteral("-_./~:@%+#?&=").contains(c);
    };
    if (at >= line.text.size() || !isWord(at))
        return span;
    qsizetype start = at;
    qsizetype end = at + 1;
    while (start > 0 && isWord(start - 1))
        --start;
    while (end < line.text.size() && isWord(end))
        ++end;
    return spanOf(screen, line, index, start, end - start);
}

} // namespace corvane::platform::TermText
