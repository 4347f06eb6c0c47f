#pragma once

#include "link/Agent.h"

#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace corvane {

class Store;

// What the overlays show that lives in folders above them; the main window hands it over.
struct OverlayParts {
    // The inbox card of an agent that waits for the user, marked, with its answers.
    std::function<QWidget *(Store &, const Agent &, QWidget *parent)> inboxCard{};
    // Why a failed agent stopped, in one sentence.
    std::function<QString(const Agent &)> cause{};
    // The menu of the agent's board card, the same as a secondary click on the card shows;
    // null without a card for it.
    std::function<QMenu *(Store &, const QString &agentID, QWidget *parent)> agentMenu{};
};

} // namespace corvane
