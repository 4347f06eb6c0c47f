#include "store/Store.h"

#include "link/Engine.h"
#include "link/EventStream.h"
#include "platform/Defaults.h"
#include "platform/Notifications.h"
#include "store/AgentNotices.h"
#include "store/Desktop.h"

#include <QJsonObject>

namespace corvane {

namespace {

const QString unseenKey = QStringLiteral("unseenResults");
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

Store::Store(StoreServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_runnerRestarts(3, m_services.runnerRestartWindow)
{
    Q_ASSERT(m_services.defaults);
    // Queued: the Engine reports from inside the ended process's own signal.
    if (const auto &engine = m_services.engine)
        QObject::connect(engine.get(), &Engine::runnerEnded, this, &Store::localRunnerEnded, Qt::QueuedConnection);
    const QStringList unseenIDs = defaults().stringList(unseenKey);
    m_unseen.set(QSet<QString>(unseenIDs.begin(), unseenIDs.end()));
    m_quietedServers.set(readTextDictionary(defaults(), quietedKey));

    // A desktop that cannot show notices is said once, not at every notice.
    if (const auto &notifications = m_services.notifications) {
        QObject::connect(notifications.get(), &platform::UserNotifications::failed, this, [this](const QString &text) {
            if (!std::exchange(m_toldNoticesFailed, true))
                m_problem.set(text);
        });
    }

    if (defaults().contains(serversKey)) {
        ServerList saved = decodeServers(defaults().bytes(serversKey));
        m_servers.set(std::move(saved.servers));
        // The stored value stays as it is until the next save; the user is told now.
        if (saved.damaged)
            m_problem.set(QStringLiteral("No se pudo leer parte de la lista de servidores guardados."));
    }
}

Store::~Store() = default;

void Store::setSelectedAgentID(std::optional<QString> id)
{
    m_selectedAgentID.set(id);
    if (!id)
        return;
    markSeen(*id);
    if (waitingNotice.peek() == id)
        m_waitingNotice.set(std::nullopt);
}

void Store::setPeekID(std::optional<QString> id)
{
    m_peekID.set(id);
    if (id)
        markSeen(*id);
}

void Store::setCanvas(CanvasHost *canvas, QObject *lifetime)
{
    m_canvas = canvas;
    m_canvasLife = canvas ? lifetime : nullptr;
}

QCoro::Task<bool> Store::confirm(QString title, QString message, QString action, bool destructive,
                                 std::vector<ConfirmRequest::Fact> facts, std::optional<ConfirmRequest::Other> other)
{
    // A sheet needs a board that is up and has room for it.
    const bool asSheet = phase.peek() == Phase::ready() && m_services.desktop->canShowSheet(canvas());
    return m_confirmations.ask(asSheet, std::move(title), std::move(message), std::move(action), destructive,
                               std::move(facts), std::move(other));
}

void Store::clearNotice(const QString &id)
{
    if (m_notices)
        m_notices->clear(id);
}

} // namespace corvane
