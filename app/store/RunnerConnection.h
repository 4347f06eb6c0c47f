#pragma once

#include "link/Endpoint.h"
#include "link/Observation.h"
#include "link/Snapshot.h"
#include "store/Backoff.h"
#include "store/Phase.h"
#include "store/RestartLimit.h"
#include "store/Server.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace corvane {

class DecodeError;
class EventStream;
class LinkScope;
struct StoreServices;

// The connection to a runner: which one (the local one or a saved server), finding
// its address and key, and following its event channel. Hands out each snapshot
// that arrives and each fault the user should hear of; the board's state is not its own.
class RunnerConnection : public QObject {
    Q_OBJECT
public:
    // `services` outlives the connection (the Store holds both).
    explicit RunnerConnection(const StoreServices &services, QObject *parent = nullptr);
    ~RunnerConnection() override;

    const Observed<Phase> &phase() const { return m_phase; }
    const Observed<QList<Server>> &servers() const { return m_servers; }
    const Observed<std::optional<QUuid>> &serverID() const { return m_serverID; }
    // While reconnecting, the last endpoint stays.
    const Observed<std::optional<Endpoint>> &endpoint() const { return m_endpoint; }

    void setPhase(Phase phase) { m_phase.set(std::move(phase)); }
    void setServers(QList<Server> servers) { m_servers.set(std::move(servers)); }
    void setServerID(std::optional<QUuid> id) { m_serverID.set(std::move(id)); }
    void setEndpoint(std::optional<Endpoint> endpoint) { m_endpoint.set(std::move(endpoint)); }

    bool isLocal() const { return !m_serverID.peek().has_value(); }
    QString name() const;
    // The name inside a sentence ("Conectando con este equipo…"): this computer's is not a title
    // there, a server's stays as the user wrote it.
    QString nameInText() const;
    // Reads the saved servers; a damaged list is told as a problem.
    void restoreServers();
    // Starts a new connection to the current server. The one before it ends here, with every
    // request and stream made through its endpoint (see LinkScope), and whatever it was still
    // waiting for writes nothing when it comes. An attempt that fails for the runner's sake is
    // made again by itself, at growing intervals, while its failure is shown.
    void open();
    void saveServers();
    // The local runner's state while a remote board is shown, when that runner is up.
    QCoro::Task<std::optional<Snapshot>> fetchLocalState();

    // The version of a remote runner older than this application, unless the user quieted
    // the notice for this version; none on a local board or before it is ready.
    std::optional<QString> serverBehind(const std::optional<QString> &runnerVersion) const;
    void quietServerNotice();

signals:
    void received(const Snapshot &snapshot);
    // A fault to tell the user.
    void problem(const QString &text);
    // The local runner ended unasked and may be started again: a new attempt is due.
    void restartWanted();

private:
    // The selected server's name; none for this computer or a server no longer saved.
    std::optional<QString> serverName() const;
    void retry();
    // Ends the current connection: its event channel, its next try and all it started.
    void abandon();
    QCoro::Task<> resolveAndStream(std::shared_ptr<LinkScope> scope, std::optional<QUuid> server);
    QCoro::Task<Endpoint> resolveEndpoint(std::shared_ptr<LinkScope> scope, std::optional<QUuid> server);
    void openStream(const Endpoint &endpoint);
    void unreadable(const DecodeError &error);
    void tellUnreadable(const QString &text);
    void localRunnerEnded();
    // Tells `text` the first time `key` comes up on the current connection: for a fault
    // that would otherwise come back with every message.
    void tellOnce(const QString &key, const QString &text);

    const StoreServices &m_services;
    Observed<Phase> m_phase{Phase::connecting()};
    Observed<QList<Server>> m_servers;
    Observed<std::optional<QUuid>> m_serverID;
    Observed<std::optional<Endpoint>> m_endpoint;
    Observed<QHash<QString, QString>> m_quietedServers;
    std::optional<Endpoint> m_localEndpoint;
    std::unique_ptr<EventStream> m_events;
    // The current connection's life: the one owner of what it started.
    std::shared_ptr<LinkScope> m_scope;
    RestartLimit m_runnerRestarts;
    Backoff m_backoff;
    QTimer m_retry;
    QSet<QString> m_toldOnConnection;
};

} // namespace corvane
