#pragma once

#include <QStringView>

namespace corvane {

// Orders two version strings such as "1.10.2", "1.2" and "1.2.0-beta1": runs of digits
// compare as numbers, missing numbers count as 0 ("1.2" equals "1.2.0"), and a part with
// letters (a pre-release) sorts before the plain number it qualifies ("1.2.0-rc1" comes
// before "1.2.0"). Returns a negative number, 0 or a positive number.
int compareVersions(QStringView a, QStringView b);

inline bool isNewer(QStringView candidate, QStringView than)
{
    return compareVersions(candidate, than) > 0;
}

} // namespace corvane
