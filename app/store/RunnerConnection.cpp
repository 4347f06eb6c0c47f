#include "store/RunnerConnection.h"

#include "link/DecodeError.h"
#include "link/Engine.h"
#include "link/EventStream.h"
#include "link/Guarded.h"
#include "link/LinkScope.h"
#include "link/RunnerError.h"
#include "link/SnapshotDecoder.h"
#include "platform/Defaults.h"
#include "platform/Keychain.h"
#include "store/StoreLog.h"
#include "store/StoreServices.h"

#include <QJsonObject>
#include <QVersionNumber>

namespace corvane {

namespace {

const QString quietedKey = QStringLiteral("quietedServers");
const QString serversKey = QStringLiteral("servers");

// A dictionary of texts, or empty when the stored value is anything else.
QHash<QString, QString> readTextDictionary(const platform::Defaults &defaults, const QString &key)
{
    const QJsonObject object = defaults.json(key).toObject();
    QHash<QString, QString> dictionary;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        dictionary.insert(it.key(), it.value().toString());
    }
    return dictionary;
}

} // namespace

RunnerConnection::RunnerConnection(const StoreServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_runnerRestarts(3, services.runnerRestartWindow)
    , m_backoff(services.retryDelay, services.longestRetryDelay)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &RunnerConnection::retry);
    // Queued: the Engine reports from inside the ended process's own signal.
    if (const auto &engine = m_services.engine)
        connect(engine.get(), &Engine::runnerEnded, this, &RunnerConnection::localRunnerEnded, Qt::QueuedConnection);
    m_quietedServers.set(readTextDictionary(*m_services.defaults, quietedKey));
}

RunnerConnection::~RunnerConnection() = default;

void RunnerConnection::restoreServers()
{
    const platform::Defaults &defaults = *m_services.defaults;
    if (!defaults.contains(serversKey))
        return;
    ServerList saved = decodeServers(defaults.bytes(serversKey));
    m_servers.set(std::move(saved.servers));
    // The stored value stays as it is until the next save; the user is told now.
    if (saved.damaged) {
        qCWarning(storeLog) << "part of the saved servers does not decode";
        emit problem(tr("No se pudo leer parte de la lista de servidores guardados."));
    }
}

void RunnerConnection::open()
{
    abandon();
    m_scope = std::make_shared<LinkScope>();
    m_backoff.reset();
    m_toldOnConnection.clear();
    m_endpoint.set(std::nullopt);
    m_phase.set(Phase::connecting());
    resolveAndStream(m_scope, m_serverID.peek());
}

void RunnerConnection::abandon()
{
    m_retry.stop();
    // Its channel goes first, so that its end is not heard as a drop.
    m_events.reset();
    if (m_scope)
        m_scope->end();
}

void RunnerConnection::retry()
{
    // The failure stays shown until this attempt succeeds or fails anew.
    resolveAndStream(m_scope, m_serverID.peek());
}

QCoro::Task<> RunnerConnection::resolveAndStream(std::shared_ptr<LinkScope> scope, std::optional<QUuid> server)
{
    std::optional<Endpoint> found;
    QString failure;
    bool retried = true;
    try {
        found = co_await guarded(this, resolveEndpoint(scope, server));
    } catch (const Abandoned &) {
        co_return;
    } catch (const LastingError &error) {
        failure = error.message();
        retried = false;
    } catch (const std::exception &error) {
        failure = userMessage(error);
    }
    if (scope->hasEnded())
        co_return;
    if (!found) {
        qCInfo(storeLog) << "no runner reached:" << failure << (retried ? "- trying again" : "");
        // A failure tried again by itself says so: beside the window's "Reintentar" (try now),
        // it tells what happens meanwhile.
        m_phase.set(Phase::failed(
            retried ? failure + QLatin1Char('\n') + tr("Se vuelve a intentar solo en unos segundos.") : failure));
        if (retried)
            m_retry.start(m_backoff.next());
        co_return;
    }
    m_backoff.reset();
    const Endpoint endpoint = found->within(scope);
    m_endpoint.set(endpoint);
    openStream(endpoint);
}

QCoro::Task<Endpoint> RunnerConnection::resolveEndpoint(std::shared_ptr<LinkScope> scope, std::optional<QUuid> server)
{
    const auto checkCurrent = [&scope] {
        if (scope->hasEnded())
            throw Abandoned{};
    };
    if (!server) {
        const std::shared_ptr<Engine> engine = m_services.engine;
        // A copy: co_return moves from any named value it is handed (the task's promise takes
        // a non-const lvalue as its own), and the kept endpoint must stay for the next return.
        if (m_localEndpoint && engine->isRunning())
            co_return Endpoint(*m_localEndpoint);
        Endpoint started = co_await guarded(this, engine->start(scope));
        m_localEndpoint = started; // kept for reuse even when this attempt was replaced
        checkCurrent();
        co_return started;
    }

    const QList<Server> &saved = m_servers.peek();
    const auto entry = std::find_if(saved.begin(), saved.end(),
                                    [&](const Server &candidate) { return candidate.id == *server; });
    const QUrl address = entry == saved.end() ? QUrl() : QUrl(entry->url, QUrl::StrictMode);
    // Only web addresses reach a runner; anything else would hand the key to another scheme.
    const bool usable = address.isValid() && !address.host().isEmpty()
        && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
    if (!usable)
        throw LastingError(tr("La dirección de este servidor no es válida."));

    const std::shared_ptr<platform::SecretStore> secrets = m_services.secrets;
    const std::optional<QString> key = co_await guarded(this, secrets->token(*server));
    checkCurrent();
    if (!key)
        throw LastingError(tr("Falta la clave de este servidor. Agrégala en Ajustes."));

    const Endpoint remote = Endpoint(address, *key).within(scope);
    co_await remote.probe(m_services.probeTimeout);
    co_return remote;
}

void RunnerConnection::openStream(const Endpoint &endpoint)
{
    m_events = std::make_unique<EventStream>(endpoint, m_services.reconnectDelay);
    connect(m_events.get(), &EventStream::received, this, [this](const Snapshot &snapshot) {
        // The rest of the state is good and shown; the user hears once that some of it is not.
        if (snapshot.unreadableRoutines > 0)
            tellUnreadable(tr("Corvane recibió tareas programadas que no puede leer."));
        emit received(snapshot);
    });
    connect(m_events.get(), &EventStream::unreadable, this, &RunnerConnection::unreadable);
    // A runner's reason for refusing the channel stays said while it keeps refusing, and goes
    // once it gives none.
    connect(m_events.get(), &EventStream::dropped, this, [this] {
        if (m_phase.peek().kind() != Phase::Kind::reconnecting)
            m_phase.set(Phase::reconnecting());
    });
    connect(m_events.get(), &EventStream::refusal, this, [this](const std::optional<QString> &answer) {
        if (m_phase.peek().kind() == Phase::Kind::reconnecting)
            m_phase.set(Phase::reconnecting(answer.value_or(QString())));
    });
    m_events->start();
}

void RunnerConnection::unreadable(const DecodeError &)
{
    // The channel opens again, and the runner most likely sends the same state: the user
    // hears of it once and in plain words, the link's log at every message, naming the field.
    tellUnreadable(tr("Corvane recibió un estado que no puede leer."));
}

void RunnerConnection::tellUnreadable(const QString &text)
{
    tellOnce(QStringLiteral("undecodable state"), text);
}

void RunnerConnection::tellOnce(const QString &key, const QString &text)
{
    if (m_toldOnConnection.contains(key))
        return;
    m_toldOnConnection.insert(key);
    emit problem(text);
}

void RunnerConnection::localRunnerEnded()
{
    // On a remote board the local runner starts again when it is next needed; a runner that
    // a newer connection already started needs nothing.
    if (!isLocal() || m_services.engine->isRunning())
        return;
    if (m_runnerRestarts.allow()) {
        qCInfo(storeLog) << "the local runner ended unasked; starting it again";
        emit restartWanted();
        return;
    }
    // It keeps ending: stop trying and say so, as for a launch that failed.
    qCWarning(storeLog) << "the local runner keeps ending; no more restarts";
    abandon();
    m_endpoint.set(std::nullopt);
    m_phase.set(Phase::failed(Engine::launchFailureText()));
}

void RunnerConnection::saveServers()
{
    m_services.defaults->setBytes(serversKey, encodeServers(m_servers.peek()));
}

std::optional<QString> RunnerConnection::serverName() const
{
    if (const auto id = m_serverID.peek()) {
        for (const Server &server : m_servers.get()) {
            if (server.id == *id)
                return server.name;
        }
    }
    return std::nullopt;
}

QString RunnerConnection::name() const
{
    return serverName().value_or(tr("Este equipo"));
}

QString RunnerConnection::nameInText() const
{
    return serverName().value_or(tr("este equipo"));
}

QCoro::Task<std::optional<Snapshot>> RunnerConnection::fetchLocalState()
{
    if (!m_localEndpoint || !m_services.engine->isRunning())
        co_return std::nullopt;
    // Whatever the status: the runner answers its state or nothing usable.
    const RunnerRequest request = m_localEndpoint->request(QStringLiteral("api/state"), "GET");
    RunnerAnswer answer;
    try {
        answer = co_await request.exchange();
    } catch (const RunnerError &) {
        co_return std::nullopt;
    }
    try {
        SnapshotDecoder decoder;
        co_return decoder.decode(answer.data);
    } catch (const std::exception &error) {
        qCWarning(storeLog) << "the local runner's state does not decode:" << error.what();
        co_return std::nullopt;
    }
}

std::optional<QString> RunnerConnection::serverBehind(const std::optional<QString> &runnerVersion) const
{
    const auto id = m_serverID.get();
    if (!id || m_phase.get() != Phase::ready() || !m_services.updateFeed)
        return std::nullopt;
    const QString current = m_services.currentVersion;
    if (m_quietedServers.get().value(platform::SecretStore::account(*id)) == current)
        return std::nullopt;
    const QString runner = runnerVersion.value_or(QString());
    if (QVersionNumber::compare(QVersionNumber::fromString(runner), QVersionNumber::fromString(current)) < 0)
        return runner;
    return std::nullopt;
}

void RunnerConnection::quietServerNotice()
{
    const auto id = m_serverID.peek();
    if (!id)
        return;
    QHash<QString, QString> quieted = m_quietedServers.peek();
    quieted.insert(platform::SecretStore::account(*id), m_services.currentVersion);
    m_quietedServers.set(quieted);
    QJsonObject stored;
    for (auto it = quieted.begin(); it != quieted.end(); ++it)
        stored.insert(it.key(), it.value());
    m_services.defaults->setJson(quietedKey, stored);
}

} // namespace corvane
