#pragma once

#include "link/Agent.h"

#include <QList>
#include <QString>

namespace corvane {

// The big buttons of a zoomed-out card, in the order they are offered.
enum class FarAction { peek, answer, retry, open };

// What an agent's zoomed-out card offers: nothing for shells; answer and open while it waits
// for the user; retry and open after an error; peek and open when it is ready with a result
// the user has not seen; nothing otherwise.
QList<FarAction> farActionsOf(const Agent &agent, bool fresh);

QString title(FarAction action);
QString symbol(FarAction action);

} // namespace corvane
