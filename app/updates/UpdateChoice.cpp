/*
 * Walks the feed once and keeps the newest entry that passes every test. The cheap tests on
 * channel, version and earlier refusal come first, so a signature is checked just for entries that
 * could still win. Newer versions passed over go back to the caller beside the offer, while the
 * reason for distrusting one goes to the log.
 */
#include "updates/UpdateChoice.h"

#include "updates/UpdatesLog.h"
#include "updates/Version.h"

#include <algorithm>

namespace corvane {

namespace {

// Lower case only: the engine compares this text with the output of toHex(), which is lower case,
// so an upper-case digest could not match.
bool isSha256Hex(const QByteArray &hex)
{
    return hex.size() == 64
        && std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A version names a folder of the install: letters, digits, '.', '+', '-' and '_', never a
// leading dot.
bool isPlainName(const QString &version)
{
    // The test for emptiness comes first because front() needs a character to read.
    return !version.isEmpty() && version.front() != u'.' && std::all_of(version.begin(), version.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.'
            || c == u'+' || c == u'-' || c == u'_';
    });
}

} // namespace

QString UpdateChoice::distrust(const FeedEntry &entry) const
{
    if (!isPlainName(entry.version))
        return QStringLiteral("the version is not a plain name");
    // A line feed inside a signed field could shift the fields of the signed message.
    if (entry.channel.value_or(QString()).contains(u'\n'))
        return QStringLiteral("the channel holds a line break");
    if (!isSha256Hex(entry.sha256))
        return QStringLiteral("no proper SHA-256");
    if (entry.archive.scheme() != u"https")
        return QStringLiteral("the archive is not served over https");
    // Zero is refused too: the engine divides by this length to show progress.
    if (entry.length <= 0 || entry.length > largestArchive)
        return QStringLiteral("the stated length %1 is not between 1 and %2 bytes")
            .arg(entry.length)
            .arg(largestArchive);
    if (key.verifies(entry.signedMessage(), entry.signature))
        return {};
    // The entry is refused either way; this second check only picks the reason given.
    if (key.verifies(entry.formerSignedMessage(), entry.signature))
        return QStringLiteral("signed in the former layout, which leaves the critical flag and the length unsigned");
    return QStringLiteral("the signature does not hold");
}

UpdateChoice::Found UpdateChoice::newest(const QList<FeedEntry> &entries) const
{
    Found found;
    std::optional<FeedEntry> &best = found.offer;
    for (const FeedEntry &entry : entries) {
        // With no channel chosen, an entry that names one differs from the empty optional and is
        // skipped.
        if (entry.channel && entry.channel != channel)
            continue;
        if (!isNewer(entry.version, running) || (best && !isNewer(entry.version, best->version)))
            continue;
        if (refused.contains(entry.version)) {
            qCInfo(updatesLog) << "passing over" << entry.version << "- it did not run here before";
            if (!found.refused || isNewer(entry.version, *found.refused))
                found.refused = entry.version;
            continue;
        }
        // A distrusted entry does not become the best, so an older sound one later in the feed can
        // still win.
        if (const QString why = distrust(entry); !why.isEmpty()) {
            qCWarning(updatesLog) << "refused the feed entry for" << entry.version << "-" << qPrintable(why);
            if (!found.unverified || isNewer(entry.version, *found.unverified))
                found.unverified = entry.version;
        } else {
            best = entry;
        }
    }
    // A version noted before a better offer turned up may be outdated by now: with an offer of
    // 1.3, a noted 1.2 is dropped and a 1.4 stays. Without an offer both notes stay.
    for (std::optional<QString> *passed : {&found.unverified, &found.refused})
        if (best && *passed && !isNewer(**passed, best->version))
            passed->reset();
    return found;
}

} // namespace corvane
