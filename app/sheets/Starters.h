#pragma once

#include "link/Snapshot.h"
#include "store/PastSession.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

class NewAgentSheetModel;

// One ready-made way to begin: an order for the first-order field, or a past conversation
// to resume. At most one of each kind ("checks", "review", "pr", "changes", "resume").
struct Starter {
    QString id;
    QString symbol;
    QString label;
    std::optional<QString> order;
    std::optional<PastSession> session;

    bool operator==(const Starter &) const = default;
};

namespace Starters {

// From the chosen project's (or folder's) repository and the saved conversations, newest
// first: the open pull request, the uncommitted changes, the newest free conversation of the
// same project and kind.
QList<Starter> suggestions(const NewAgentSheetModel &sheet, const Snapshot &snapshot,
                           const QList<PastSession> &lastSessions);

// The banner of a conversation marked for resuming.
QString resuming(const PastSession &session);

// The runner's conversations newest first; equal times keep the runner's order.
QList<PastSession> newestFirst(QList<PastSession> sessions);

} // namespace Starters

} // namespace corvane
