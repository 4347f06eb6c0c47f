#pragma once

#include "support/state/RequestLog.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::test {

// What the user typed or chose for each item of a runner during a step, by "list/id" ("agents/k1",
// "routines/rt3", "projects/p2"): the fields of an edit the user asked for.
using UserEdits = QHash<QString, QJsonObject>;

// The key of item `id` of `list` in UserEdits.
inline QString itemKey(const QString &list, const QString &id)
{
    return list + u'/' + id;
}

// The faults among `requests`, which one runner received during a step of a walk (read from its
// request log, with what it held of each edit): a request that names an agent, routine, project or
// account the runner does not hold (its 404); any change asked of a runner that was not the one
// in use (`inUse` false); a field an edit sends that is neither what the user typed or chose for
// it (`edits`) nor what the runner held as it arrived; a project removed with agents still in it.
// A card's frame (x, y, w, h) is left to the check of frames, which compares it with the runner's.
QStringList requestFaults(const QList<LoggedRequest> &requests, const UserEdits &edits, bool inUse);

} // namespace corvane::test
