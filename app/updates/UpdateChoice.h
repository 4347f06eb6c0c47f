#pragma once

#include "updates/FeedEntry.h"
#include "updates/UpdateKey.h"

#include <optional>

namespace corvane {

// Which feed entry, if any, this install should move to.
struct UpdateChoice {
    QString running; // the version now running
    std::optional<QString> channel; // the chosen channel; none means only entries for everybody
    UpdateKey key;

    // An entry counts when its signature holds, it is for everybody or for the chosen channel,
    // its archive is served over https with a proper SHA-256, and it is newer than the running
    // version. The newest such entry wins; on a tie, the first in the feed.
    std::optional<FeedEntry> newest(const QList<FeedEntry> &entries) const;

    bool trusts(const FeedEntry &entry) const;
};

} // namespace corvane
