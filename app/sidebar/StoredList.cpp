/*
 * Splits and joins text at line feeds; the set functions reuse the ordered ones.
 */
#include "sidebar/StoredList.h"

#include <algorithm>

namespace corvane::StoredList {

QSet<QString> lines(const QString &text)
{
    const QStringList entries = ordered(text);
    return {entries.begin(), entries.end()};
}

QString joined(const QSet<QString> &members)
{
    // A QSet iterates in no fixed order, so without sorting the same members could give different
    // texts.
    QStringList sorted(members.begin(), members.end());
    std::ranges::sort(sorted); // QString's < compares UTF-16 code units, never the locale
    return joinedInOrder(sorted);
}

QStringList ordered(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString joinedInOrder(const QStringList &entries)
{
    return entries.join(QLatin1Char('\n'));
}

} // namespace corvane::StoredList
