/*
 * Decides when the permission sheet, the welcome sheet and the layout guide come up by themselves.
 * Each offer is guarded by its own boolean in Defaults, written once its preconditions pass; an
 * offer that fails one leaves the boolean alone, so a later call can still succeed. m_accessIntro,
 * changed only through setAccessIntro(), holds back the other two, and the guide also waits while
 * the welcome sheet is up.
 */
#include "shell/FirstRunOffers.h"

#include "link/Guarded.h"
#include "platform/Defaults.h"
#include "store/Store.h"

#include <QSet>
#include <QTimer>

namespace corvane {

std::chrono::milliseconds FirstRunOffers::layoutGuideDelay{800};
const QString FirstRunOffers::accessIntroShownKey = QStringLiteral("accessIntroShown");
const QString FirstRunOffers::welcomeShownKey = QStringLiteral("welcomeShown");
const QString FirstRunOffers::layoutGuideShownKey = QStringLiteral("layoutGuideShown");

FirstRunOffers::FirstRunOffers(Store &store, platform::Defaults &defaults, QObject *parent)
    : QObject(parent), m_store(store), m_defaults(defaults)
{
}

void FirstRunOffers::setAccessIntro(bool shown)
{
    // The signal goes out only on a real change, after the field is set, so a handler that reads
    // accessIntro() sees the new value.
    if (m_accessIntro == shown)
        return;
    m_accessIntro = shown;
    emit accessIntroChanged(shown);
}

SheetSource<AccessIntroRequest> FirstRunOffers::accessIntroSource()
{
    return {[this] { return m_accessIntro ? std::optional(AccessIntroRequest{}) : std::nullopt; },
            [this](AccessIntroRequest) { setAccessIntro(true); }, [this] { setAccessIntro(false); }};
}

QCoro::Task<> FirstRunOffers::startUp(bool canGrant, NotificationAccess &access)
{
    if (!canGrant || m_defaults.boolean(accessIntroShownKey, false))
        co_return;
    const NotificationAccess::State state = co_await guarded(this, access.refresh());
    // Written whatever the answer: a permission found granted now and withdrawn later does not
    // bring the sheet up.
    m_defaults.setBoolean(accessIntroShownKey, true);
    if (state != NotificationAccess::State::granted)
        setAccessIntro(true);
}

bool FirstRunOffers::offerWelcome()
{
    if (m_defaults.boolean(welcomeShownKey, false) || m_accessIntro || m_store.phase.peek().kind() != Phase::Kind::ready
        || !m_store.isLocal() || !m_store.snapshot.peek().projects.isEmpty())
        return false;
    m_defaults.setBoolean(welcomeShownKey, true);
    m_store.setWelcome(true);
    return true;
}

bool FirstRunOffers::offerLayoutGuide()
{
    if (m_defaults.boolean(layoutGuideShownKey, false) || m_store.phase.peek().kind() != Phase::Kind::ready
        || projectsInUse(m_store.snapshot.peek()) < 2 || m_store.welcome.peek() || m_accessIntro
        || m_store.newAgent.peek() || m_store.login.peek() || m_store.routineDraft.peek()
        || m_store.remoteFolder.peek())
        return false;
    // Written before the guide opens: quitting within the pause loses the guide for good.
    m_defaults.setBoolean(layoutGuideShownKey, true);
    QTimer::singleShot(layoutGuideDelay, this, [this] { emit layoutGuideWanted(); });
    return true;
}

int FirstRunOffers::projectsInUse(const Snapshot &snapshot)
{
    QSet<QString> projects;
    // Agents in projects a, a and b give 2, enough for the layout guide; a project without agents
    // does not count.
    for (const Agent &agent : snapshot.agents)
        projects.insert(agent.projectId);
    return int(projects.size());
}

} // namespace corvane
