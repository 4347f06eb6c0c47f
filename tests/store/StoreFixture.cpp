/*
 * Builds a Store on recording fakes and a preferences file in a temporary folder, and rebuilds it
 * on demand so that a test can act out a relaunch. restart() reads the fixture's members at the
 * moment it runs, so a test that changes one of them, such as version, has to call it again before
 * the Store sees the change. The helpers at the end make the values that tests apply.
 */
#include "StoreFixture.h"

#include "link/Engine.h"
#include "platform/Defaults.h"

namespace corvane::test {

StoreTest::StoreTest() : defaults(platform::Defaults::shared())
{
    // Set before restart(), so that the first Store already works on this fixture's own file.
    defaults.useFile(m_dir.filePath(QStringLiteral("Corvane.ini")));
    restart();
}

StoreTest::~StoreTest()
{
    // Before its folder goes: the Store writes what it keeps on the way out.
    store.reset();
}

Store &StoreTest::restart()
{
    StoreServices services;
    services.defaults = &defaults;
    services.secrets = keyring ? keyring : std::shared_ptr<platform::SecretStore>(secrets);
    services.notifications = notifications;
    services.badge = badge;
    services.folders = ownFolders ? ownFolders : std::shared_ptr<platform::FolderChooser>(folders);
    services.desktop = ownDesktop ? ownDesktop : std::shared_ptr<Desktop>(desktop);
    services.engine = std::make_shared<Engine>();
    services.updateFeed = updateFeed;
    services.currentVersion = version;
    services.reconnectDelay = std::chrono::milliseconds(50);
    services.probeTimeout = probeTimeout;
    services.retryDelay = std::chrono::milliseconds(50);
    services.longestRetryDelay = std::chrono::milliseconds(200);
    // The new Store is built before the assignment destroys the old one, so a reference kept from
    // an earlier restart() dies here.
    store = std::make_unique<Store>(std::move(services));
    store->setNotices(&notices);
    store->setAwake(&awake);
    return *store;
}

Agent agent(const QString &id, Status status, const QString &projectID)
{
    Agent value;
    value.id = id;
    value.name = id;
    value.projectId = projectID;
    value.cwd = QStringLiteral("/work/") + projectID;
    value.status = status;
    return value;
}

Project project(const QString &id, const QStringList &folders)
{
    Project value;
    value.id = id;
    value.name = id;
    value.path = QStringLiteral("/work/") + id;
    if (!folders.isEmpty()) {
        QList<Folder> list;
        for (const QString &name : folders)
            list.append(Folder{name, std::nullopt});
        value.folders = list;
    }
    return value;
}

Snapshot snapshotOf(QList<Agent> agents, QList<Project> projects)
{
    Snapshot snapshot;
    snapshot.agents = std::move(agents);
    snapshot.projects = std::move(projects);
    return snapshot;
}

} // namespace corvane::test
