/*
 * Trims by moving two indexes inward; on a text of blanks only they meet at the end, giving an
 * empty string.
 */
#include "link/Blanks.h"

namespace corvane {

QString trimmedOfBlanks(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace corvane
