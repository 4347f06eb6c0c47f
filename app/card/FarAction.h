#pragma once

#include <QList>
#include <QString>

namespace corvane {

struct Agent;

// The big buttons of a card on a zoomed-out board, in the order they are shown.
enum class FarAction { peek, answer, retry, open };

QString farActionTitle(FarAction action);

// The far actions an agent offers: none for a shell; answering while it waits for the user;
// retrying after an error; a quick look at a fresh result of a ready agent; nothing otherwise.
// Every offer ends with opening the card.
QList<FarAction> farActionsOf(const Agent &agent, bool fresh);

} // namespace corvane
