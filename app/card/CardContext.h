#pragma once

#include "store/CardFace.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace corvane {

struct Agent;
struct Snapshot;

// What a card reads of the board's state besides its own agent, and what it tells the board:
// all it uses of the Store, so that a card is made and tested without one.
class CardContext {
public:
    virtual ~CardContext() = default;

    // The face the agent's card shows: the user's choice for it, else the default.
    virtual CardFace face(const Agent &agent) const = 0;
    // The runner's state, which names the card's parent and its program.
    virtual const Snapshot &snapshot() const = 0;
    // When the agent's status last changed, and how long its last turn took, when known.
    virtual std::optional<QDateTime> statusSince(const QString &agentID) const = 0;
    virtual std::optional<double> turnTook(const QString &agentID) const = 0;
    // The board draws each project's zone: a far card then leaves its project unsaid.
    virtual bool zonesShown() const = 0;
    virtual const QHash<QString, QImage> &logos() const = 0;

    // Stores the card's frame (runner coordinates) with the runner; true once the runner took it.
    virtual QCoro::Task<bool> place(QString agentID, QRectF frame) = 0;
    // Marks the agent seen and selects it.
    virtual void activate(const QString &agentID) = 0;
};

} // namespace corvane
