#pragma once

#include <QStringView>

namespace corvane {

// Orders two version strings such as "1.10.2", "1.2" and "1.2.0-rc.10", with the precedence of
// semantic versions: the release numbers compare as numbers, missing ones count as 0 ("1.2"
// equals "1.2.0"), and a pre-release (what follows the numbers, "-rc2") sorts before the plain
// release it leads to. Pre-release identifiers (split at '.' and '-') compare one by one: a
// number before any word, numbers as numbers, words by their runs of letters and digits, so
// "rc10" comes after "rc2"; with equal identifiers the shorter list comes first. Build metadata
// ("+abc") is ignored. Returns a negative number, 0 or a positive number.
int compareVersions(QStringView a, QStringView b);

inline bool isNewer(QStringView candidate, QStringView than)
{
    return compareVersions(candidate, than) > 0;
}

} // namespace corvane
