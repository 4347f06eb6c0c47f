#pragma once

#include "updates/FeedEntry.h"
#include "updates/UpdateKey.h"

#include <QStringList>

#include <optional>

namespace corvane {

// Which feed entry, if any, this install should move to.
struct UpdateChoice {
    QString running; // the version now running
    std::optional<QString> channel; // the chosen channel; none means only entries for everybody
    UpdateKey key;
    qint64 largestArchive; // bytes; an entry that states a larger archive is refused
    QStringList refused = {}; // versions that did not run here; never offered again

    struct Found {
        std::optional<FeedEntry> offer;
        // The newest version that would have counted but cannot be trusted, when it is newer
        // than the offer (or there is none): a newer version exists that cannot be installed.
        std::optional<QString> unverified;
        // The same for the newest version passed over because it did not run here before.
        std::optional<QString> refused;
    };

    // An entry counts when it is trusted, it is for everybody or for the chosen channel, it is
    // newer than the running version and it is not refused. The newest such entry wins; on a tie,
    // the first in the feed. Every untrusted entry that would have counted is logged with why.
    Found newest(const QList<FeedEntry> &entries) const;

    bool trusts(const FeedEntry &entry) const { return distrust(entry).isEmpty(); }
    // Why the entry cannot be trusted, for the log; empty when it can: its signature holds over
    // every field that matters, its archive is served over https with a proper SHA-256 and its
    // stated length is within bounds.
    QString distrust(const FeedEntry &entry) const;
};

} // namespace corvane
