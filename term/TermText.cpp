#include "term/TermText.h"

#include <QRegularExpression>

namespace corvane::platform::TermText {

namespace {

// Where a unit of text sits: a line index of the buffer and a column.
using Place = std::pair<int, int>;

// The text of lines joined where they only wrapped at the margin, with the place of every
// UTF-16 unit, so that what wraps (a long address, a word) is found and selected whole.
struct Stretch {
    int first = 0;
    int last = 0;
    QString text;
    std::vector<Place> places;

    Stretch(const TermScreen &screen, int index)
    {
        const TermBuffer &buffer = screen.buffer();
        first = last = index;
        while (first > 0 && buffer.wrapped(first - 1))
            --first;
        while (last + 1 < buffer.lineCount() && buffer.wrapped(last))
            ++last;
        std::vector<int> columns;
        for (int line = first; line <= last; ++line) {
            columns.clear();
            text += QString::fromStdU16String(screen.lineText(line, &columns));
            for (int col : columns)
                places.emplace_back(line, col);
        }
    }
    // First unit at or after a place.
    qsizetype indexAt(Place place) const
    {
        return std::lower_bound(places.begin(), places.end(), place) - places.begin();
    }
    TermSpan span(const TermScreen &screen, qsizetype at, qsizetype length) const
    {
        const auto [startLine, startCol] = places[at];
        const auto [endLine, endCol] = places[at + length - 1];
        const TermRow &row = screen.buffer().line(endLine);
        const int width = endCol < int(row.cells.size()) && row.cells[endCol].width == 2 ? 2 : 1;
        return {screen.firstLine() + startLine, startCol, screen.firstLine() + endLine, endCol + width};
    }
};

int indexOf(const TermScreen &screen, int64_t line)
{
    return int(line - screen.firstLine());
}

bool holds(const TermScreen &screen, int64_t line)
{
    const int index = indexOf(screen, line);
    return index >= 0 && index < screen.buffer().lineCount();
}

} // namespace

QString text(const TermScreen &screen, const TermSpan &span)
{
    QString result;
    const int first = std::max(0, indexOf(screen, span.startLine));
    const int last = std::min(screen.buffer().lineCount() - 1, indexOf(screen, span.endLine));
    for (int index = first; index <= last; ++index) {
        std::vector<int> columns;
        const QString line = QString::fromStdU16String(screen.lineText(index, &columns));
        auto unitAt = [&](int col) { return std::lower_bound(columns.begin(), columns.end(), col) - columns.begin(); };
        const int64_t number = screen.firstLine() + index;
        const qsizetype from = number == span.startLine ? unitAt(span.startCol) : 0;
        const qsizetype to = number == span.endLine ? unitAt(span.endCol) : line.size();
        QString part = line.mid(from, std::max<qsizetype>(0, to - from));
        const bool wrapped = screen.buffer().wrapped(index);
        if (!wrapped)
            while (part.endsWith(u' '))
                part.chop(1);
        result += part;
        if (index < last && !wrapped)
            result += u'\n';
    }
    return result;
}

std::optional<TermSpan> find(const TermScreen &screen, const QString &needle, std::optional<TermSpan> from,
                             bool backwards)
{
    const int count = screen.buffer().lineCount();
    if (needle.isEmpty() || count == 0)
        return std::nullopt;
    int index = from ? std::clamp(indexOf(screen, from->startLine), 0, count - 1) : (backwards ? count - 1 : 0);
    bool firstStretch = from.has_value();
    while (index >= 0 && index < count) {
        const Stretch stretch(screen, index);
        const Place start{indexOf(screen, from ? from->startLine : 0), from ? from->startCol : 0};
        qsizetype at;
        if (backwards) {
            const qsizetype before = firstStretch ? stretch.indexAt(start) - 1 : stretch.text.size();
            at = before < 0 ? -1 : stretch.text.lastIndexOf(needle, before, Qt::CaseInsensitive);
        } else {
            const qsizetype after = firstStretch ? stretch.indexAt({start.first, start.second + 1}) : 0;
            at = stretch.text.indexOf(needle, after, Qt::CaseInsensitive);
        }
        if (at >= 0)
            return stretch.span(screen, at, needle.size());
        firstStretch = false;
        index = backwards ? stretch.first - 1 : stretch.last + 1;
    }
    return std::nullopt;
}

QString linkAt(const TermScreen &screen, int64_t lineNumber, int col)
{
    if (!holds(screen, lineNumber))
        return {};
    const int index = indexOf(screen, lineNumber);
    const TermRow &row = screen.buffer().line(index);
    if (col >= 0 && col < int(row.cells.size()) && row.cells[col].link)
        return QString::fromStdString(screen.link(row.cells[col].link));

    static const QRegularExpression address(QStringLiteral(R"(https?://[^\s<>"'`{}|\\^]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const Stretch stretch(screen, index);
    const Place place{index, col};
    for (auto it = address.globalMatch(stretch.text); it.hasNext();) {
        const auto match = it.next();
        const qsizetype start = match.capturedStart();
        QString found = match.captured();
        // Punctuation that ends the sentence, or a bracket that the address did not open,
        // is not part of it.
        while (!found.isEmpty()) {
            const QChar last = found.back();
            const bool closesOwnParen = last == u')' && found.count(u'(') >= found.count(u')');
            if (closesOwnParen || !QStringLiteral(".,;:!?)]'\"").contains(last))
                break;
            found.chop(1);
        }
        if (place >= stretch.places[start] && place <= stretch.places[start + found.size() - 1])
            return found;
    }
    return {};
}

TermSpan wordAt(const TermScreen &screen, int64_t lineNumber, int col)
{
    TermSpan span{lineNumber, col, lineNumber, col + 1};
    if (!holds(screen, lineNumber))
        return span;
    const int index = indexOf(screen, lineNumber);
    const Stretch stretch(screen, index);
    const qsizetype at = stretch.indexAt({index, col});
    auto isWord = [&](qsizetype i) {
        const QChar c = stretch.text[i];
        return c.isLetterOrNumber() || c.isMark() || QStringLiteral("-_./~:@%+#?&=").contains(c);
    };
    if (at >= stretch.text.size() || stretch.places[at] != Place{index, col} || !isWord(at))
        return span;
    qsizetype start = at;
    qsizetype end = at + 1;
    while (start > 0 && isWord(start - 1))
        --start;
    while (end < stretch.text.size() && isWord(end))
        ++end;
    return stretch.span(screen, start, end - start);
}

} // namespace corvane::platform::TermText
