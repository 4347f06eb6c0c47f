#pragma once

#include "link/Agent.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

namespace corvane {

// A link between the cards of two related agents.
struct BoardLink {
    QString from;
    QString to;
    bool started = false; // parent to child; otherwise `from` lists `to` as a contact

    bool operator==(const BoardLink &) const = default;
};

namespace BoardLinks {

// The links among `agents`, agent by agent: its parent's started link, then a
// contact link to each listed contact on the board, except where the pair
// already has a started link.
QList<BoardLink> of(const QList<Agent> &agents);

// Each agent's own colour, for those whose colour reads as hex.
QHash<QString, QColor> colors(const QList<Agent> &agents);

} // namespace BoardLinks

} // namespace corvane
