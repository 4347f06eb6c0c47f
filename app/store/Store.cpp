/*
 * Wires the connection's signals to the board and to the problem text, and holds the setters that
 * do more than store a value. Selecting or peeking at an agent also marks it seen. A confirmation
 * is handed on together with whether the board can show it as a sheet at that moment.
 */
#include "store/Store.h"

#include "platform/Notifications.h"
#include "store/AgentNotices.h"
#include "store/Desktop.h"

namespace corvane {

Store::Store(StoreServices services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    Q_ASSERT(m_services.defaults);
    QObject::connect(&m_connection, &RunnerConnection::received, this, &Store::apply);
    QObject::connect(&m_connection, &RunnerConnection::problem, this,
                     [this](const QString &text) { m_problem.set(text); });
    QObject::connect(&m_connection, &RunnerConnection::restartWanted, this, &Store::connectRunner);

    // A desktop that cannot show notices is said once, not at every notice.
    if (const auto &notifications = m_services.notifications) {
        QObject::connect(notifications.get(), &platform::UserNotifications::failed, this, [this](const QString &text) {
            if (m_attention.firstNoticeFailure())
                m_problem.set(text);
        });
    }
    // Must follow the connections above: a damaged list is reported by a signal during this call,
    // and with no listener yet the message would be lost.
    m_connection.restoreServers();
}

Store::~Store() = default;

void Store::setSelectedAgentID(std::optional<QString> id)
{
    m_navigation.setSelectedAgentID(id);
    if (!id)
        return;
    markSeen(*id);
    // Only a notice about this same agent is taken down; one about another agent stays.
    if (waitingNotice.peek() == id)
        m_attention.setWaitingNotice(std::nullopt);
}

void Store::setPeekID(std::optional<QString> id)
{
    m_navigation.setPeekID(id);
    if (id)
        markSeen(*id);
}

void Store::setCanvas(CanvasHost *canvas, QObject *lifetime)
{
    m_canvas = canvas;
    // Once `lifetime` is destroyed this pointer reads null, and `canvas()` then gives null
    // although `m_canvas` still holds the old address.
    m_canvasLife = canvas ? lifetime : nullptr;
}

QCoro::Task<bool> Store::confirm(QString title, QString message, QString action, bool destructive,
                                 std::vector<ConfirmRequest::Fact> facts, std::optional<ConfirmRequest::Other> other,
                                 std::function<bool()> holds)
{
    // A sheet needs a board that is up and has room for it.
    const bool asSheet = phase.peek() == Phase::ready() && m_services.desktop->canShowSheet(canvas());
    return m_confirmations.ask(asSheet, std::move(title), std::move(message), std::move(action), destructive,
                               std::move(facts), std::move(other), std::move(holds));
}

void Store::clearNotice(const QString &id)
{
    if (m_notices)
        m_notices->clear(id);
}

} // namespace corvane
