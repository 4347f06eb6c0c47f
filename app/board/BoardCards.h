#pragma once

#include "BoardCard.h"
#include "link/Agent.h"

#include <QSizeF>

namespace corvane::BoardCards {

// The status lane an agent's card takes in the status layout.
boardkit::BoardCard::Lane laneOf(Status status);

// The agent's card as the arranger sees it, at `size`.
boardkit::BoardCard of(const Agent &agent, QSizeF size, bool keepsSize);

} // namespace corvane::BoardCards
