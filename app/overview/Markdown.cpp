/*
 * Reads Markdown in two separate stages and writes the second one's result as HTML.
 * markdownBlocks() feeds a text line by line to a BlockReader, which gathers paragraphs, tables
 * and code until something ends them; the blocks' text still holds its inline marks.
 * markdownInline() cuts such a text into tokens, pairs the emphasis marks and flattens the result
 * into styled runs, which inlineHtml() escapes and wraps in tags. Marks that pair with nothing
 * stay in the text as typed.
 */
#include "overview/Markdown.h"

#include <QHash>
#include <QUrl>

#include <array>
#include <limits>

#include <vector>

namespace corvane {

namespace {

// The reader's "\s": spaces of any kind and tabs.
bool blank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool lineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool digit(QChar c)
{
    // ASCII digits only, where QChar::isDigit() would also take those of other scripts.
    return c >= u'0' && c <= u'9';
}

QStringView trimmed(QStringView text)
{
    // The result is a view into the same text, so it lives no longer than that text does. A text
    // of blanks alone gives an empty view.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// The end of the run of blanks at `from`.
qsizetype skipBlanks(QStringView text, qsizetype from)
{
    while (from < text.size() && blank(text[from]))
        ++from;
    return from;
}

bool isFence(QStringView t)
{
    // What follows the three marks, such as a language name, is not kept.
    return t.startsWith(u"```") || t.startsWith(u"~~~");
}

// "^[\s|:-]+$": a table's separator row.
bool isSeparatorRow(QStringView t)
{
    // A bare "---" would pass too, so line() asks this only of lines that start with "|".
    for (QChar c : t)
        if (!blank(c) && c != u'|' && c != u':' && c != u'-')
            return false;
    return !t.isEmpty();
}

// "^([-*_]\s*){3,}$": a rule.
bool isRule(QStringView t)
{
    // The marks may be mixed and spaced: "_ _ _" counts 3 and is a rule, "--" counts 2 and stays
    // text.
    int marks = 0;
    for (QChar c : t) {
        if (c == u'-' || c == u'*' || c == u'_')
            ++marks;
        else if (!blank(c))
            return false;
    }
    return marks >= 3;
}

QStringList tableRow(QStringView t)
{
    // The outer pipes go first, or the split would yield an empty cell at each end: "| a | b |"
    // gives "a" and "b". An empty cell between two others is kept, and rows may differ in length.
    qsizetype start = 0;
    qsizetype end = t.size();
    while (start < end && t[start] == u'|')
        ++start;
    while (end > start && t[end - 1] == u'|')
        --end;
    QStringList cells;
    for (QStringView cell : t.sliced(start, end - start).split(u'|'))
        cells.append(trimmed(cell).toString());
    return cells;
}

// Gathers lines into blocks. At most one of paragraph, table and code holds lines at a time,
// because each start of one ends the others; that keeps the blocks in the order of the text.
class BlockReader {
public:
    void line(QStringView raw)
    {
        const QStringView t = trimmed(raw);
        // Inside a fence nothing else is recognised, so this test comes first. The raw line is
        // kept, not the trimmed one, to save the code's indentation.
        if (m_code) {
            if (isFence(t)) {
                closeCode();
            } else {
                m_code->append(raw.toString());
            }
            return;
        }
        if (isFence(t)) {
            flush();
            m_code = QStringList();
            return;
        }
        // Ends only the paragraph, since the table may go on from the line before. The separator
        // row is dropped, so the header is simply the first row: "| a |", "|---|", "| 1 |" give
        // the rows "a" and "1".
        if (t.startsWith(u'|')) {
            flushParagraph();
            if (!isSeparatorRow(t))
                m_table.append(tableRow(t));
            return;
        }
        if (t.isEmpty()) {
            flush();
            return;
        }
        // Each of these changes nothing unless it matches; on a match it ends the open block and
        // appends its own.
        if (heading(t) || bullet(t) || numbered(t))
            return;
        if (t.startsWith(u'>')) {
            flush();
            // Nested markers collapse, so ">> a" gives "a", and every quoted line becomes a block
            // of its own.
            qsizetype start = 0;
            while (start < t.size() && (t[start] == u'>' || t[start] == u' '))
                ++start;
            append({.kind = MarkdownBlock::Kind::quote, .text = t.sliced(start).toString()});
            return;
        }
        // A rule ends the open block but leaves no block itself.
        if (isRule(t)) {
            flush();
            return;
        }
        if (!m_table.isEmpty())
            flush();
        m_paragraph.append(t.toString());
    }

    QList<MarkdownBlock> finish()
    {
        // A fence still open at the end of the text keeps its lines as code. The blocks are moved
        // out, so a reader serves one text.
        if (m_code)
            closeCode();
        flush();
        return std::move(m_blocks);
    }

private:
    // "^#{1,6}\s+".
    bool heading(QStringView t)
    {
        // "## Plan" gives level 2 and the text "Plan". "#tag" lacks the blank and seven marks are
        // too many, so both stay paragraph text.
        qsizetype level = 0;
        while (level < t.size() && t[level] == u'#')
            ++level;
        if (level < 1 || level > 6 || level == t.size() || !blank(t[level]))
            return false;
        flush();
        append({.kind = MarkdownBlock::Kind::heading,
                .level = int(level),
                .text = t.sliced(skipBlanks(t, level)).toString()});
        return true;
    }

    // "^[-*+]\s+", with a task box for "[ ] " and "[x] ".
    bool bullet(QStringView t)
    {
        // The blank after the mark tells an item from emphasis: "**bold**" fails here on its
        // second character.
        if (t.size() < 2 || (t[0] != u'-' && t[0] != u'*' && t[0] != u'+') || !blank(t[1]))
            return false;
        flush();
        QStringView rest = t.sliced(skipBlanks(t, 1));
        QString text;
        // The four characters of the box and its blank give way to a drawn one: "- [x] Ship"
        // becomes "☑ Ship". A box with no text after it has lost its blank to trimming and stays
        // as typed.
        if (rest.startsWith(u"[ ] "))
            text = QStringLiteral("☐ ") + rest.sliced(4).toString();
        else if (rest.startsWith(u"[x] ", Qt::CaseInsensitive))
            text = QStringLiteral("☑ ") + rest.sliced(4).toString();
        else
            text = rest.toString();
        append({.kind = MarkdownBlock::Kind::item, .text = text});
        return true;
    }

    // "^\d{1,3}[.)]\s+".
    bool numbered(QStringView t)
    {
        qsizetype digits = 0;
        while (digits < t.size() && digit(t[digits]))
            ++digits;
        // The size test comes before the reads of the two characters after the digits. "12. Build"
        // has 2 digits and gives the marker "12." and the text "Build"; "2024. Plans" has 4 and
        // stays a paragraph.
        if (digits < 1 || digits > 3 || digits + 1 >= t.size() || (t[digits] != u'.' && t[digits] != u')')
            || !blank(t[digits + 1]))
            return false;
        flush();
        append({.kind = MarkdownBlock::Kind::item,
                .text = t.sliced(skipBlanks(t, digits + 1)).toString(),
                .ordered = t.first(digits + 1).toString()});
        return true;
    }

    void closeCode()
    {
        // Needs an open fence, as m_code is read unchecked. A fence with no lines gives a code
        // block with empty text.
        append({.kind = MarkdownBlock::Kind::code, .text = m_code->join(u'\n')});
        m_code.reset();
    }

    void flushParagraph()
    {
        if (m_paragraph.isEmpty())
            return;
        // Line breaks inside a paragraph become single spaces.
        append({.kind = MarkdownBlock::Kind::paragraph, .text = m_paragraph.join(u' ')});
        m_paragraph.clear();
    }

    void flush()
    {
        // With nothing gathered this does nothing, so any block may call it before it starts.
        flushParagraph();
        if (!m_table.isEmpty()) {
            append({.kind = MarkdownBlock::Kind::table, .rows = std::move(m_table)});
            // A moved-from list has no promised content; clearing makes it empty for the next
            // table.
            m_table.clear();
        }
    }

    void append(MarkdownBlock block) { m_blocks.append(std::move(block)); }

    QList<MarkdownBlock> m_blocks;
    QStringList m_paragraph;
    QList<QStringList> m_table;
    // Set means inside a fence, even before its first line; an empty list is not the same as none.
    std::optional<QStringList> m_code;
};

// ---- Inline text ----

bool asciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

bool httpAddress(QStringView address)
{
    // Strict parsing refuses malformed addresses rather than mending them. A relative address has
    // no scheme and "mailto:" has the wrong one, so both fail.
    const QUrl url(address.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// A piece of the text before emphasis is matched: plain text, a code span, a link or a run
// of one emphasis mark.
struct Token {
    enum class Kind { text, code, link, marks };
    Kind kind = Kind::text;
    // For marks this is the run as typed, shown when it finds no partner.
    QString text{};
    // Empty on a link whose address was refused; its label then reads as plain text.
    QString link{};
    QChar mark{};
    int length = 0;
    bool opens = false;
    bool closes = false;
    // The token across the pair for matched marks; -1 for none.
    int partner = -1;
};

// Reads one text in three passes: tokens, pairs, runs. It holds only a view, so the text must
// outlive it, and its tokens pile up, so each reader reads once.
class InlineReader {
public:
    explicit InlineReader(QStringView text) : m_text(text) {}

    QList<InlineRun> read()
    {
        tokenize();
        match();
        return runs();
    }

private:
    void tokenize()
    {
        // Every branch moves past at least one character, so the loop ends. Code spans and links
        // are taken whole here, which keeps the marks inside them from being paired later.
        qsizetype i = 0;
        while (i < m_text.size()) {
            const QChar c = m_text[i];
            // "\*" gives a plain "*" that never becomes a mark. A backslash before anything but
            // ASCII punctuation falls to the last branch and is kept.
            if (c == u'\\' && i + 1 < m_text.size() && asciiPunctuation(m_text[i + 1])) {
                plain(m_text.sliced(i + 1, 1));
                i += 2;
            } else if (c == u'`') {
                i = codeSpan(i);
            } else if (c == u'[') {
                i = link(i);
            } else if (c == u'<') {
                i = autolink(i);
            } else if (c == u'*' || c == u'_' || c == u'~') {
                i = marks(i);
            } else {
                qsizetype end = i + 1;
                while (end < m_text.size() && !special(m_text[end]))
                    ++end;
                plain(m_text.sliced(i, end - i));
                i = end;
            }
        }
    }

    static bool special(QChar c)
    {
        // Has to name each character that tokenize() branches on, or a plain stretch would swallow
        // it.
        return c == u'\\' || c == u'`' || c == u'[' || c == u'<' || c == u'*' || c == u'_' || c == u'~';
    }

    void plain(QStringView text)
    {
        // Joins neighbouring plain pieces, such as an escaped character and the words after it,
        // into one token.
        if (!m_tokens.empty() && m_tokens.back().kind == Token::Kind::text)
            m_tokens.back().text += text;
        else
            m_tokens.push_back({.kind = Token::Kind::text, .text = text.toString()});
    }

    qsizetype runEnd(qsizetype from, QChar c) const
    {
        while (from < m_text.size() && m_text[from] == c)
            ++from;
        return from;
    }

    // A code span ends at the next run of exactly as many backticks; without one the
    // backticks are plain text. Closing runs are looked up once per length, so a long
    // text of unmatched backticks stays linear.
    qsizetype codeSpan(qsizetype start)
    {
        const qsizetype open = runEnd(start, u'`');
        const qsizetype length = open - start;
        qsizetype search = open;
        while (true) {
            const qsizetype at = m_text.indexOf(u'`', search);
            // An earlier span of this length found no closer from the stored position on. Reading
            // only moves forward, so nothing later can match either.
            if (at < 0 || (m_noCloser.contains(length) && at >= m_noCloser.value(length)))
                break;
            const qsizetype end = runEnd(at, u'`');
            if (end - at == length) {
                // One space goes from each side, which lets code start or end with a backtick: "``
                // `a` ``" gives "`a`". Content of blanks alone is left as it is.
                QStringView content = m_text.sliced(open, at - open);
                if (content.size() > 1 && content.startsWith(u' ') && content.endsWith(u' ')
                    && !trimmed(content).isEmpty())
                    content = content.sliced(1, content.size() - 2);
                m_tokens.push_back({.kind = Token::Kind::code, .text = content.toString()});
                return end;
            }
            search = end;
        }
        // Only the backticks become plain text; reading goes on right after them, so marks in what
        // follows still count.
        m_noCloser.insert(length, open);
        plain(m_text.sliced(start, length));
        return open;
    }

    // "[text](address)": the address is kept only over http or https.
    qsizetype link(qsizetype start)
    {
        const qsizetype close = next(u']', start + 1, m_bracket);
        // Without "](" only the bracket itself is plain, and the text after it is read afresh for
        // marks and links.
        if (close < 0 || close + 1 >= m_text.size() || m_text[close + 1] != u'(') {
            plain(m_text.sliced(start, 1));
            return start + 1;
        }
        const qsizetype end = next(u')', close + 2, m_paren);
        if (end < 0) {
            plain(m_text.sliced(start, 1));
            return start + 1;
        }
        const QStringView label = m_text.sliced(start + 1, close - start - 1);
        const QStringView address = trimmed(m_text.sliced(close + 2, end - close - 2));
        Token token{.kind = Token::Kind::link, .text = label.toString()};
        // A refused address still leaves the token, so "[a](mailto:x)" shows "a" without a link.
        if (httpAddress(address))
            token.link = address.toString();
        m_tokens.push_back(std::move(token));
        return end + 1;
    }

    // The next `c` from `from` on, remembered in `seen` (from where, found where), so that many
    // openers before one closer look it up once.
    qsizetype next(QChar c, qsizetype from, std::pair<qsizetype, qsizetype> &seen) const
    {
        // After a search from 3 that found 10, a question from 5 is answered with 10 and one from
        // 11 searches again. A remembered -1 holds for every later position.
        if (from >= seen.first && (seen.second < 0 || from <= seen.second))
            return seen.second;
        seen = {from, m_text.indexOf(c, from)};
        return seen.second;
    }

    // "<http://…>", with no blank inside.
    qsizetype autolink(qsizetype start)
    {
        qsizetype end = start + 1;
        // Stopping at another "<" leaves that one to its own try, and keeps a text of many "<"
        // from being scanned to its end for each.
        while (end < m_text.size() && m_text[end] != u'>' && !blank(m_text[end]) && m_text[end] != u'<')
            ++end;
        if (end < m_text.size() && m_text[end] == u'>') {
            const QStringView address = m_text.sliced(start + 1, end - start - 1);
            if (httpAddress(address)) {
                m_tokens.push_back({.kind = Token::Kind::link, .text = address.toString(), .link = address.toString()});
                return end + 1;
            }
        }
        plain(m_text.sliced(start, 1));
        return start + 1;
    }

    // A run of one mark opens when a non-blank follows it and closes when a non-blank
    // precedes it; "_" never does either inside a word, "~" only as "~~".
    qsizetype marks(qsizetype start)
    {
        const QChar c = m_text[start];
        const qsizetype end = runEnd(start, c);
        const qsizetype length = end - start;
        // The start and the end of the text count as blank. In "2 * 3" the mark has blanks on both
        // sides and stays plain, while a run between two letters, as in "a*b", may both open and
        // close.
        const bool before = start > 0 && !blank(m_text[start - 1]);
        const bool after = end < m_text.size() && !blank(m_text[end]);
        bool opens = after;
        bool closes = before;
        if (c == u'_' && before && after && m_text[start - 1].isLetterOrNumber() && m_text[end].isLetterOrNumber())
            opens = closes = false;
        // Leaves only lengths 1 to 3, which match() relies on for its index.
        if ((c == u'~' && length != 2) || length > 3 || (!opens && !closes)) {
            plain(m_text.sliced(start, length));
            return end;
        }
        m_tokens.push_back({.kind = Token::Kind::marks,
                            .text = m_text.sliced(start, length).toString(),
                            .mark = c,
                            .length = int(length),
                            .opens = opens,
                            .closes = closes});
        return end;
    }

    // Each closing run pairs with the nearest open run of the same mark and length; runs
    // left open between them stay plain text.
    // One stack of open runs per mark and length keeps this linear.
    void match()
    {
        // Three marks times three lengths: "**" goes to stack 0 * 3 + 2 - 1 = 1 and "~~" to 2 * 3
        // + 2 - 1 = 7. A length above 3 would land in another mark's stack or past the array.
        std::array<std::vector<int>, 9> open;
        const auto stackOf = [](const Token &token) {
            const int mark = token.mark == u'*' ? 0 : token.mark == u'_' ? 1 : 2;
            return size_t(mark * 3 + token.length - 1);
        };
        for (int i = 0; i < int(m_tokens.size()); ++i) {
            Token &token = m_tokens[size_t(i)];
            if (token.kind != Token::Kind::marks)
                continue;
            std::vector<int> &same = open[stackOf(token)];
            // Closing is tried before opening, so a run that could do both ends an open pair
            // first.
            if (token.closes && !same.empty()) {
                const int opener = same.back();
                m_tokens[size_t(opener)].partner = i;
                token.partner = opener;
                // Drops the opener and all runs opened after it, whatever their mark, so pairs
                // nest and never cross. In "*a **b* c**" the single marks pair, the first "**" is
                // dropped, and the last "**" finds no opener: both stay text. Each run is pushed
                // and popped at most once.
                for (std::vector<int> &stack : open)
                    while (!stack.empty() && stack.back() >= opener)
                        stack.pop_back();
                continue;
            }
            if (token.opens)
                same.push_back(i);
        }
    }

    QList<InlineRun> runs() const
    {
        QList<InlineRun> out;
        // Depths rather than flags, since two marks can give the same style: in "**a __b__ c**"
        // strong goes 1, 2, 1, and "c" is still strong.
        int strong = 0;
        int emphasis = 0;
        int strike = 0;
        // Drops empty runs and joins neighbours of equal style and link, so an unmatched mark
        // merges with the words around it.
        const auto add = [&](InlineRun run) {
            if (run.text.isEmpty())
                return;
            if (!out.isEmpty()) {
                InlineRun &last = out.last();
                if (last.strong == run.strong && last.emphasis == run.emphasis && last.strike == run.strike
                    && last.code == run.code && last.link == run.link) {
                    last.text += run.text;
                    return;
                }
            }
            out.append(std::move(run));
        };
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const Token &token = m_tokens[i];
            InlineRun run{.text = token.text, .strong = strong > 0, .emphasis = emphasis > 0, .strike = strike > 0};
            switch (token.kind) {
            case Token::Kind::text: add(std::move(run)); break;
            case Token::Kind::code:
                run.code = true;
                add(std::move(run));
                break;
            case Token::Kind::link:
                run.link = token.link;
                add(std::move(run));
                break;
            case Token::Kind::marks: {
                if (token.partner < 0) {
                    add(std::move(run));
                    break;
                }
                // A partner further on means this run opens, so the depth rises; one further back
                // means it closes.
                const int step = token.partner > int(i) ? 1 : -1;
                if (token.mark == u'~')
                    strike += step;
                else {
                    // Length 1 is emphasis, 2 is strong and 3 is both.
                    if (token.length >= 2)
                        strong += step;
                    if (token.length != 2)
                        emphasis += step;
                }
                break;
            }
            }
        }
        return out;
    }

    QStringView m_text;
    std::vector<Token> m_tokens;
    // No position reaches this start, so the first question always searches.
    static constexpr std::pair<qsizetype, qsizetype> unseen{std::numeric_limits<qsizetype>::max(), -1};
    std::pair<qsizetype, qsizetype> m_bracket = unseen;
    std::pair<qsizetype, qsizetype> m_paren = unseen;
    // Per backtick run length, where a search for its closing run came up empty.
    QHash<qsizetype, qsizetype> m_noCloser;
};

} // namespace

QList<MarkdownBlock> markdownBlocks(QStringView text)
{
    BlockReader reader;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!lineBreak(text[i]))
            continue;
        reader.line(text.sliced(start, i - start));
        start = i + 1;
    }
    // The rest after the last break is a line too, even when empty. An empty text thus reads as
    // one empty line and gives no blocks.
    reader.line(text.sliced(start));
    return reader.finish();
}

QList<InlineRun> markdownInline(QStringView text)
{
    // The runs own their strings, so the text need only last for the call.
    return InlineReader(text).read();
}

QString inlineHtml(const QList<InlineRun> &runs)
{
    // With pre-wrap, repeated spaces in the text are kept while long lines still wrap.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const InlineRun &run : runs) {
        // Escaped before any tag is added, so a "<" in the text shows as a character. The tags
        // then go on from the inside out in a fixed order, which keeps them nested: strong code
        // gives "<b><code>x</code></b>".
        QString piece = run.text.toHtmlEscaped();
        if (run.code)
            piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
        if (run.strike)
            piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
        if (run.emphasis)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.strong)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        // The address is escaped as well, or a quote in it would end the attribute early.
        if (!run.link.isEmpty())
            piece = QStringLiteral("<a href=\"") + run.link.toHtmlEscaped() + QStringLiteral("\">") + piece
                + QStringLiteral("</a>");
        html += piece;
    }
    return html + QStringLiteral("</span>");
}

} // namespace corvane
