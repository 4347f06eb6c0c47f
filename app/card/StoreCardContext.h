/*
 * Adapts one Store to the CardContext interface, so code that knows only the interface can work on
 * the Store's data.
 */
#pragma once

#include "card/CardContext.h"

namespace corvane {

class Store;

// The cards' context on a board that runs on the Store.
class StoreCardContext final : public CardContext {
public:
    explicit StoreCardContext(Store &store) : m_store(store) {}

    CardFace face(const Agent &agent) const override;
    const Snapshot &snapshot() const override;
    std::optional<QDateTime> statusSince(const QString &agentID) const override;
    std::optional<double> turnTook(const QString &agentID) const override;
    bool zonesShown() const override;
    const QHash<QString, QImage> &logos() const override;
    QCoro::Task<bool> place(QString agentID, QRectF frame) override;
    void activate(const QString &agentID) override;

private:
    // Held by reference and not owned: the Store must outlive this context.
    Store &m_store;
};

} // namespace corvane
