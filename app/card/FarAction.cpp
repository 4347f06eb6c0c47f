/*
 * Decides which big buttons a zoomed-out card offers and gives each one its translated title and
 * icon name. The list's order is the order of the buttons from left to right, with open last.
 */
#include "card/FarAction.h"

#include <QCoreApplication>

namespace corvane {

QList<FarAction> farActionsOf(const Agent &agent, bool fresh)
{
    // Checked before the status, so a shell in error offers no retry.
    if (agent.kind == Agent::Kind::shell)
        return {};
    switch (agent.status) {
    case Status::needsYou: return {FarAction::answer, FarAction::open};
    case Status::error: return {FarAction::retry, FarAction::open};
    case Status::ready: return fresh ? QList{FarAction::peek, FarAction::open} : QList<FarAction>{};
    default: return {};
    }
}

QString title(FarAction action)
{
    switch (action) {
    case FarAction::peek: return QCoreApplication::translate("FarAction", "Vista rápida");
    case FarAction::answer: return QCoreApplication::translate("FarAction", "Contestar");
    case FarAction::retry: return QCoreApplication::translate("FarAction", "Reintentar");
    case FarAction::open: return QCoreApplication::translate("FarAction", "Abrir");
    }
    // Reached only by a value outside the enum; without a default case, a compiler can warn when a
    // new action lacks its title.
    return {};
}

QString symbol(FarAction action)
{
    switch (action) {
    case FarAction::peek: return QStringLiteral("eye");
    case FarAction::answer: return QStringLiteral("hand.raised");
    case FarAction::retry: return QStringLiteral("arrow.clockwise");
    case FarAction::open: return QStringLiteral("arrow.up.left.and.arrow.down.right");
    }
    return {};
}

} // namespace corvane
