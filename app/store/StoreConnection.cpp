// Connecting to the local runner or a saved remote server, and following its event channel.
#include "store/Store.h"

#include "link/DecodeError.h"
#include "link/Engine.h"
#include "link/EventStream.h"
#include "link/Guarded.h"
#include "link/RunnerError.h"
#include "link/SnapshotDecoder.h"
#include "platform/Defaults.h"
#include "platform/Keychain.h"
#include "store/StoreLog.h"

#include <QJsonObject>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QVersionNumber>

namespace corvane {

void Store::use(std::optional<QUuid> server)
{
    if (server == serverID.peek())
        return;
    m_serverID.set(server);
    connectRunner();
}

void Store::connectRunner()
{
    // Replacing the attempt closes its socket and makes its late results void.
    m_events.reset();
    const quint64 attempt = ++m_attempt;
    m_toldOnConnection.clear();
    m_board.replace(Snapshot{});
    m_endpoint.set(std::nullopt);
    setSelectedAgentID(std::nullopt);
    m_projectFilter.set(std::nullopt);
    m_folderFilter.set(std::nullopt);
    m_phase.set(Phase::connecting());
    resolveAndStream(attempt, serverID.peek());
}

namespace {

// A connection attempt that a newer one replaced: it ends without writing anything.
struct Superseded {};

} // namespace

QCoro::Task<> Store::resolveAndStream(quint64 attempt, std::optional<QUuid> server)
{
    std::optional<Endpoint> found;
    QString failure;
    try {
        found = co_await guarded(this, resolveEndpoint(attempt, server));
    } catch (const Superseded &) {
        co_return;
    } catch (const std::exception &error) {
        failure = userMessage(error);
    }
    if (attempt != m_attempt)
        co_return;
    if (!found) {
        m_phase.set(Phase::failed(failure));
        co_return;
    }
    m_endpoint.set(*found);
    openStream(*found);
}

QCoro::Task<Endpoint> Store::resolveEndpoint(quint64 attempt, std::optional<QUuid> server)
{
    const auto checkCurrent = [&] {
        if (attempt != m_attempt)
            throw Superseded{};
    };
    if (!server) {
        const std::shared_ptr<Engine> engine = m_services.engine;
        if (m_localEndpoint && engine->isRunning())
            co_return *m_localEndpoint;
        Endpoint started = co_await guarded(this, engine->start());
        m_localEndpoint = started; // kept for reuse even when this attempt was replaced
        checkCurrent();
        co_return started;
    }

    const QList<Server> &saved = servers.peek();
    const auto entry = std::find_if(saved.begin(), saved.end(),
                                    [&](const Server &candidate) { return candidate.id == *server; });
    const QUrl address = entry == saved.end() ? QUrl() : QUrl(entry->url, QUrl::StrictMode);
    // Only web addresses reach a runner; anything else would hand the key to another scheme.
    const bool usable = address.isValid() && !address.host().isEmpty()
        && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
    if (!usable)
        throw RunnerError(QStringLiteral("La dirección de este servidor no es válida."));

    const std::shared_ptr<platform::SecretStore> secrets = m_services.secrets;
    const std::optional<QString> key = co_await guarded(this, secrets->token(*server));
    checkCurrent();
    if (!key)
        throw RunnerError(QStringLiteral("Falta la clave de este servidor. Agrégala en Ajustes."));

    const Endpoint remote(address, *key);
    const QString probe = QStringLiteral("api/state");
    co_await remote.call(QByteArrayLiteral("GET"), probe);
    co_return remote;
}

void Store::openStream(const Endpoint &endpoint)
{
    m_events = std::make_unique<EventStream>(endpoint, m_services.reconnectDelay);
    QObject::connect(m_events.get(), &EventStream::received, this, [this](const Snapshot &next) { apply(next); });
    QObject::connect(m_events.get(), &EventStream::unreadable, this, &Store::unreadable);
    QObject::connect(m_events.get(), &EventStream::dropped, this, [this] { m_phase.set(Phase::reconnecting()); });
    m_events->start();
}

void Store::unreadable(const DecodeError &error)
{
    // The channel opens again, and the runner most likely sends the same state: the user
    // hears of it once, the log at every message.
    qCWarning(storeLog) << "the runner's state does not decode:" << error.what();
    const QString field = error.path().empty() ? QStringLiteral("el documento") : QString::fromStdString(error.path());
    tellOnce(QStringLiteral("undecodable state"), QStringLiteral("Corvane recibió un estado que no puede leer: %1.").arg(field));
}

void Store::tellOnce(const QString &key, const QString &text)
{
    if (m_toldOnConnection.contains(key))
        return;
    m_toldOnConnection.insert(key);
    m_problem.set(text);
}

void Store::localRunnerEnded()
{
    // On a remote board the local runner starts again when it is next needed; a runner that
    // a newer connection already started needs nothing.
    if (!isLocal() || m_services.engine->isRunning())
        return;
    if (m_runnerRestarts.allow()) {
        connectRunner();
        return;
    }
    // It keeps ending: stop trying and say so, as for a launch that failed.
    m_events.reset();
    ++m_attempt;
    m_endpoint.set(std::nullopt);
    m_phase.set(Phase::failed(Engine::launchFailureText()));
}

void Store::saveServers()
{
    defaults().setBytes(QStringLiteral("servers"), encodeServers(servers.peek()));
}

QString Store::connectionName() const
{
    if (const auto id = serverID.peek()) {
        for (const Server &server : servers.get()) {
            if (server.id == *id)
                return server.name;
        }
    }
    return QStringLiteral("Este equipo");
}

QCoro::Task<std::optional<Snapshot>> Store::localSnapshot()
{
    if (isLocal())
        co_return snapshot.peek();
    if (!m_localEndpoint || !m_services.engine->isRunning())
        co_return std::nullopt;
    // Whatever the status: the runner answers its state or nothing usable.
    std::unique_ptr<QNetworkReply> reply(m_localEndpoint->request(QStringLiteral("api/state"), "GET").send());
    co_await qCoro(reply.get()).waitForFinished();
    if (reply->error() != QNetworkReply::NoError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull())
        co_return std::nullopt;
    try {
        SnapshotDecoder decoder;
        co_return decoder.decode(reply->readAll());
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<int> Store::localAgentsActive()
{
    const auto counts = [](const QList<Agent> &agents) {
        return int(std::count_if(agents.begin(), agents.end(), [](const Agent &agent) {
            return agent.status == Status::starting || agent.status == Status::working
                || agent.status == Status::needsYou;
        }));
    };
    if (isLocal())
        co_return counts(snapshot.peek().agents);
    const std::optional<Snapshot> local = co_await localSnapshot();
    co_return local ? counts(local->agents) : 0;
}

std::optional<QString> Store::serverBehind() const
{
    const auto id = serverID.get();
    if (!id || phase.get() != Phase::ready() || !m_services.updateFeed)
        return std::nullopt;
    const QString current = m_services.currentVersion;
    if (m_quietedServers.get().value(platform::SecretStore::account(*id)) == current)
        return std::nullopt;
    const QString runner = snapshot.get().runnerVersion.value_or(QString());
    if (QVersionNumber::compare(QVersionNumber::fromString(runner), QVersionNumber::fromString(current)) < 0)
        return runner;
    return std::nullopt;
}

void Store::quietServerNotice()
{
    const auto id = serverID.peek();
    if (!id)
        return;
    QHash<QString, QString> quieted = m_quietedServers.peek();
    quieted.insert(platform::SecretStore::account(*id), m_services.currentVersion);
    m_quietedServers.set(quieted);
    QJsonObject stored;
    for (auto it = quieted.begin(); it != quieted.end(); ++it)
        stored.insert(it.key(), it.value());
    defaults().setJson(QStringLiteral("quietedServers"), stored);
}

} // namespace corvane
