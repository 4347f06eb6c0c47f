#pragma once

#include "link/Endpoint.h"
#include "store/Store.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// An archived agent, as a control on the archive's rows holds it: the same agent, looked up among
// the archived cards instead of the board's.
struct ArchivedAgent;

// What a control that stays open acts on (a menu, a sheet, a confirmation, the rename field): one
// agent, routine, project or account of the runner, by id, on the connection the control was
// opened on. Never a copy of it: the runner renames, changes and removes things while the control
// is open, and a copy would send its old fields back. Every read looks the id up anew in the
// current state; once the thing has gone, or another connection is in use, it reads as null.
// Reads follow the Store's observed fields, so a view that tracks them wakes when the thing goes.
template <typename Thing>
class Held {
public:
    Held(const Store &store, QString id) : m_store(&store), m_connection(store.endpoint.peek()), m_id(std::move(id)) {}

    const QString &id() const { return m_id; }

    // The thing as the runner in use holds it now, or null.
    const auto *get() const { return onSameConnection() ? find(*m_store, m_id) : nullptr; }
    const auto *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Whether the connection the control was opened on is still the one in use. A control opened
    // while no connection was ready holds nothing.
    bool onSameConnection() const { return m_store && m_connection && m_store->endpoint.get() == m_connection; }

private:
    static const Agent *find(const Store &store, const QString &id) requires std::same_as<Thing, Agent>
    {
        return store.snapshot.get().findAgent(id);
    }
    static const Agent *find(const Store &store, const QString &id) requires std::same_as<Thing, ArchivedAgent>
    {
        return findById(store.archived.get(), id);
    }
    static const Routine *find(const Store &store, const QString &id) requires std::same_as<Thing, Routine>
    {
        const std::optional<QList<Routine>> &routines = store.snapshot.get().routines;
        return routines ? findById(*routines, id) : nullptr;
    }
    static const Project *find(const Store &store, const QString &id) requires std::same_as<Thing, Project>
    {
        return store.snapshot.get().findProject(id);
    }
    static const Account *find(const Store &store, const QString &id) requires std::same_as<Thing, Account>
    {
        return store.snapshot.get().findAccount(id);
    }

    // Weakly: a question or a sheet may outlive the board state at the application's end.
    QPointer<const Store> m_store;
    std::optional<Endpoint> m_connection;
    QString m_id;
};

// Whether the runner in use still holds the agent, on the board or archived: what a question
// about the agent itself (deleting it, renaming it) needs to stand.
inline std::function<bool()> agentStillThere(const Store &store, const QString &id)
{
    return [live = Held<Agent>(store, id), shelved = Held<ArchivedAgent>(store, id)] { return live || shelved; };
}

} // namespace corvane
