/*
 * Turns decided notices into desktop notifications and leads the user's answers back to
 * NoticeAnswers. Both deliver and the callers of post end in post, which keeps each notice's info
 * in m_shown under its identifier; answered looks it up there. m_order holds the same identifiers
 * from oldest to newest, so the two must change together. When the Store turns to another runner,
 * the notices of the old one are withdrawn.
 */
#include "awake/DesktopNoticeDesk.h"

#include "platform/Defaults.h"
#include "platform/Notifications.h"
#include "store/Desktop.h"
#include "store/Store.h"

namespace corvane {

DesktopNoticeDesk::DesktopNoticeDesk(Store &store, platform::UserNotifications &notifications, NoticeAnswers &answers,
                                     QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_notifications(notifications)
    , m_answers(answers)
    , m_runner(NoticeAnswers::runnerOf(store))
{
    connect(&m_notifications, &platform::UserNotifications::answered, this, &DesktopNoticeDesk::answered);
    // Reading serverID inside the update makes the tracker follow it; runnerChanged then decides
    // whether the runner is really another one.
    m_tracker.setUpdate([this] {
        (void)m_store.serverID.get();
        runnerChanged();
    });
    m_tracker.track();
}

bool DesktopNoticeDesk::inFront() const
{
    return m_store.services().desktop->isActive();
}

QString DesktopNoticeDesk::runner() const
{
    return NoticeAnswers::runnerOf(m_store);
}

void DesktopNoticeDesk::deliver(const Notice &notice)
{
    if (notice.turns.isEmpty())
        return;
    // The kinds about a single agent use only the first turn; `digest` takes the whole list.
    const FinishedTurn &turn = notice.turns.first();
    switch (notice.kind) {
    case Notice::Kind::failed: post(notice.identifier, NoticeTexts::failed(turn.agent, turn.project)); break;
    case Notice::Kind::waiting: post(notice.identifier, NoticeTexts::waiting(turn.agent, turn.project)); break;
    case Notice::Kind::atLimit: post(notice.identifier, NoticeTexts::atLimit(turn.agent, turn.project)); break;
    case Notice::Kind::finished:
        post(notice.identifier, NoticeTexts::finished(turn.agent, turn.project, turn.took));
        break;
    case Notice::Kind::digest: post(notice.identifier, NoticeTexts::digest(notice.turns)); break;
    }
}

void DesktopNoticeDesk::post(const QString &identifier, NoticeContent content)
{
    // The runner is stamped before the info is used for the buttons and stored, because
    // runnerChanged later compares this very value.
    content.info.insert(QStringLiteral("runner"), runner());
    platform::Notification notification;
    notification.identifier = identifier;
    notification.title = content.title;
    notification.subtitle = content.subtitle;
    notification.body = content.body;
    notification.sound = m_store.defaults().boolean(QStringLiteral("notifySound"), true);
    notification.actions = buttonsOf(content.category, content.info);
    notification.urgent = content.urgent;
    m_shown.insert(identifier, content.info);
    // Posting an identifier again moves it to the newest end without growing the list. With 100
    // remembered, a 101st identifier pushes out the oldest, and its info goes with it.
    m_order.removeOne(identifier);
    m_order.append(identifier);
    // The server forgets notices without telling: keep what the newest need.
    while (m_order.size() > remembered)
        m_shown.remove(m_order.takeFirst());
    m_notifications.post(notification);
}

void DesktopNoticeDesk::withdraw(const QString &identifier)
{
    m_shown.remove(identifier);
    m_order.removeOne(identifier);
    m_notifications.withdraw(identifier);
}

void DesktopNoticeDesk::answered(const QString &identifier, const QString &action, const std::optional<QString> &text)
{
    // The Store's own notices (usage-limit warnings), and ours too old to be remembered, carry
    // nothing to act on: a click on them opens the application, and nothing reaches a runner.
    m_answers.respond(action, m_shown.value(identifier), text);
}

void DesktopNoticeDesk::runnerChanged()
{
    const QString runner = NoticeAnswers::runnerOf(m_store);
    if (runner == m_runner)
        return;
    m_runner = runner;
    // The old runner's agents are out of reach: their notices would answer nothing.
    const QStringList stale = m_shown.keys();
    // keys() returned a list of its own, so withdraw can remove entries from m_shown during the
    // loop.
    for (const QString &identifier : stale) {
        if (m_shown.value(identifier).value(QStringLiteral("runner")).toString() != runner)
            withdraw(identifier);
    }
}

} // namespace corvane
