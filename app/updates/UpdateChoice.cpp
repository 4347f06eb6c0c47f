#include "updates/UpdateChoice.h"

#include "updates/Version.h"

#include <algorithm>

namespace corvane {

namespace {

bool isSha256Hex(const QByteArray &hex)
{
    return hex.size() == 64
        && std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

bool UpdateChoice::trusts(const FeedEntry &entry) const
{
    // A line feed inside a signed field could shift the fields of the signed message.
    const bool plainFields = !entry.version.contains(u'\n') && !entry.channel.value_or(QString()).contains(u'\n');
    return plainFields && isSha256Hex(entry.sha256) && entry.archive.scheme() == u"https"
        && key.verifies(entry.signedMessage(), entry.signature);
}

std::optional<FeedEntry> UpdateChoice::newest(const QList<FeedEntry> &entries) const
{
    std::optional<FeedEntry> best;
    for (const FeedEntry &entry : entries) {
        if (entry.channel && entry.channel != channel)
            continue;
        if (!isNewer(entry.version, running) || (best && !isNewer(entry.version, best->version)))
            continue;
        if (trusts(entry))
            best = entry;
    }
    return best;
}

} // namespace corvane
