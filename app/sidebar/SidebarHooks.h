#pragma once

#include "link/Agent.h"

#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace corvane {

// What the sidebar takes from the views above it, which it cannot reach itself:
// the shell fills these in. Each may be left empty.
struct SidebarHooks {
    // The agent's menu as its card offers it; null when the board has no card for it.
    std::function<QMenu *(const QString &agentID, QWidget *parent)> agentMenu;
    // The sentence that says why an agent's turn failed.
    std::function<QString(const Agent &)> failureCause;
};

} // namespace corvane
