#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace corvane::platform {

// What of an INI settings file still reads as it was written. QSettings writes one entry a
// line, with every control character, quote and backslash of a value escaped, and every key
// percent-encoded; but reading, it lets an open quote or a final backslash carry a line into the
// next ones, so one damaged line can swallow every entry after it. A line that QSettings could
// not have written is therefore damage and is left out; the lines around it keep their entries.
// Comments, blank lines, spaces around "=" and Windows line ends, which a person editing the file
// may leave, are not damage.
struct SettingsSalvage {
    QByteArray readable; // the sound lines, in order, each ending in a line feed
    int damagedLines = 0;

    static SettingsSalvage of(QByteArrayView file);
};

} // namespace corvane::platform
