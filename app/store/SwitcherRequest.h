#pragma once

#include <QPoint>
#include <QString>

#include <functional>

namespace corvane {

// Asks the window to open an agent's conversation switcher below `anchor` (global coordinates).
// The card that asks keeps the actions: it knows how its agent starts or resumes a conversation.
struct SwitcherRequest {
    QString agentID;
    QPoint anchor;
    bool canStartNew = false;
    std::function<void()> startNew;
    std::function<void(const QString &sessionID)> pick;
    // Called once when the switcher goes away, however it closes.
    std::function<void()> closed;
};

} // namespace corvane
