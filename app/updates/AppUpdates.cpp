#include "updates/AppUpdates.h"

#include "platform/Defaults.h"
#include "updates/UpdateSetup.h"

namespace corvane {

namespace {

const QString automaticKey = QStringLiteral("updateAutomatic");
const QString lastCheckedKey = QStringLiteral("updateLastChecked"); // seconds since 1970

} // namespace

AppUpdates::AppUpdates() : m_engine(makeUpdateEngine()), m_launch(currentVersion())
{
    // The engine's own settings outlive the run, as the user left them.
    platform::Defaults &defaults = platform::Defaults::shared();
    m_engine->setAutomatic(defaults.boolean(automaticKey, false));
    if (const double when = defaults.number(lastCheckedKey, 0); when > 0)
        m_engine->setLastChecked(QDateTime::fromSecsSinceEpoch(qint64(when), Qt::UTC));
    QObject::connect(m_engine.get(), &UpdateEngine::settingsChanged, m_engine.get(), [this, &defaults] {
        defaults.setBoolean(automaticKey, m_engine->automatic());
        if (const std::optional<QDateTime> &when = m_engine->lastChecked())
            defaults.setNumber(lastCheckedKey, double(when->toSecsSinceEpoch()));
    });
}

void AppUpdates::start()
{
    m_launch.note();
    if (!m_engine->misplaced())
        m_engine->check(false);
}

} // namespace corvane
