#include "updates/Version.h"

#include <QList>

#include <algorithm>

namespace corvane {

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Two runs of ASCII digits as the numbers they write, however long.
int compareNumbers(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == u'0')
        a = a.sliced(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.sliced(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

// The leading run of `text` that is all digits or all other characters.
QStringView leadingRun(QStringView text)
{
    const bool digits = isDigit(text.front());
    qsizetype end = 1;
    while (end < text.size() && isDigit(text[end]) == digits)
        ++end;
    return text.first(end);
}

// A word such as "rc10" against "rc2": runs of digits compare as numbers, the rest as text.
int compareWords(QStringView a, QStringView b)
{
    while (!a.isEmpty() && !b.isEmpty()) {
        const QStringView left = leadingRun(a);
        const QStringView right = leadingRun(b);
        const bool leftNumber = isDigit(left.front());
        int order = 0;
        if (leftNumber != isDigit(right.front()))
            order = leftNumber ? -1 : 1;
        else
            order = leftNumber ? compareNumbers(left, right) : sign(left.compare(right));
        if (order != 0)
            return order;
        a = a.sliced(left.size());
        b = b.sliced(right.size());
    }
    return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
}

bool isNumber(QStringView identifier)
{
    return !identifier.isEmpty() && std::all_of(identifier.begin(), identifier.end(), isDigit);
}

int compareIdentifiers(QStringView a, QStringView b)
{
    const bool leftNumber = isNumber(a);
    if (leftNumber != isNumber(b))
        return leftNumber ? -1 : 1;
    return leftNumber ? compareNumbers(a, b) : compareWords(a, b);
}

// A version split into its release numbers and its pre-release identifiers.
struct Parsed {
    QList<QStringView> numbers;
    QList<QStringView> prerelease;
};

Parsed parse(QStringView text)
{
    text = text.trimmed();
    if (const qsizetype plus = text.indexOf(u'+'); plus >= 0)
        text = text.first(plus);
    // The release numbers run up to the first character that is neither a digit nor a dot.
    qsizetype end = 0;
    while (end < text.size() && (isDigit(text[end]) || text[end] == u'.'))
        ++end;
    Parsed parsed;
    for (const QStringView number : text.first(end).split(u'.', Qt::SkipEmptyParts))
        parsed.numbers.append(number);
    QStringView rest = text.sliced(end);
    if (rest.startsWith(u'-'))
        rest = rest.sliced(1);
    for (const QStringView identifier : rest.split(u'.', Qt::SkipEmptyParts))
        parsed.prerelease.append(identifier.split(u'-', Qt::SkipEmptyParts));
    return parsed;
}

} // namespace

int compareVersions(QStringView a, QStringView b)
{
    const Parsed left = parse(a);
    const Parsed right = parse(b);
    const qsizetype numbers = std::max(left.numbers.size(), right.numbers.size());
    for (qsizetype i = 0; i < numbers; ++i) {
        const QStringView l = left.numbers.value(i, u"0");
        const QStringView r = right.numbers.value(i, u"0");
        if (const int order = compareNumbers(l, r); order != 0)
            return order;
    }
    // A release comes after every pre-release of it.
    if (left.prerelease.isEmpty() || right.prerelease.isEmpty())
        return left.prerelease.isEmpty() == right.prerelease.isEmpty() ? 0 : (left.prerelease.isEmpty() ? 1 : -1);
    const qsizetype shared = std::min(left.prerelease.size(), right.prerelease.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (const int order = compareIdentifiers(left.prerelease[i], right.prerelease[i]); order != 0)
            return order;
    }
    return sign(int(left.prerelease.size() - right.prerelease.size()));
}

} // namespace corvane
