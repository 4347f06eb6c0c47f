#include "link/Names.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvane {

namespace {

constexpr QChar firstStrongIsolate(u'\u2068');
constexpr QChar popIsolate(u'\u2069');

// Left-to-right, right-to-left and first-strong isolates: each is closed by one closing mark.
bool opensIsolate(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2068;
}

} // namespace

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
    const QString line = oneLine(name);
    return firstStrongIsolate + balanced(line, line.size()) + popIsolate;
}

QString Names::balanced(const QString &text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    // Before `at`: a closing mark that closes nothing goes; what stays open is counted.
    QString before;
    int open = 0;
    for (const QChar c : QStringView(text).left(at)) {
        if (opensIsolate(c))
            ++open;
        else if (c == popIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        before += c;
    }
    // After it: a closing mark closes the part's own isolates first, then one left open before.
    QString after;
    int own = 0;
    int closedBefore = 0;
    for (const QChar c : QStringView(text).mid(at)) {
        if (opensIsolate(c)) {
            ++own;
        } else if (c == popIsolate) {
            if (own > 0)
                --own;
            else if (closedBefore < open)
                ++closedBefore;
            else
                continue;
        }
        after += c;
    }
    return before + QString(open - closedBefore, popIsolate) + after + QString(own, popIsolate);
}

} // namespace corvane
