#include "updates/Version.h"

#include <QList>

namespace corvane {

namespace {

// One dot-separated part: its leading number and whatever follows it ("0-rc1" → 0, "-rc1").
struct Part {
    qulonglong number = 0;
    QStringView rest;
};

Part partOf(QStringView text)
{
    Part part;
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit() && digits < 18) {
        part.number = part.number * 10 + text[digits].digitValue();
        ++digits;
    }
    while (digits < text.size() && text[digits].isDigit())
        ++digits; // absurdly long numbers compare by their first 18 digits
    part.rest = text.sliced(digits);
    return part;
}

int compareRests(QStringView a, QStringView b)
{
    // A plain number is the release; anything after it marks an earlier pre-release.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
    return a.compare(b);
}

} // namespace

int compareVersions(QStringView a, QStringView b)
{
    const QList<QStringView> left = a.trimmed().split(u'.');
    const QList<QStringView> right = b.trimmed().split(u'.');
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const Part l = i < left.size() ? partOf(left[i]) : Part{};
        const Part r = i < right.size() ? partOf(right[i]) : Part{};
        if (l.number != r.number)
            return l.number < r.number ? -1 : 1;
        if (const int rest = compareRests(l.rest, r.rest); rest != 0)
            return rest < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace corvane
