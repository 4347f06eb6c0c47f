/*
 * Joins the update engine to the stored settings, the schedule and the launch note. The
 * constructor restores the engine's settings and then listens for changes to store them. start()
 * clears leftovers first, reports a return to an earlier version if there was one, and hands the
 * launch note's answer to the schedule last.
 */
#include "updates/AppUpdates.h"

#include "platform/Defaults.h"
#include "updates/Launcher.h"
#include "updates/UpdateSetup.h"

#include <QCoreApplication>

namespace corvane {

namespace {

const QString lastCheckedKey = QStringLiteral("updateLastChecked"); // seconds since 1970

} // namespace

AppUpdates::AppUpdates()
    : m_engine(makeUpdateEngine()), m_schedule(std::make_unique<UpdateSchedule>(*m_engine)), m_launch(currentVersion())
{
    // The engine's own settings outlive the run, as the user left them.
    platform::Defaults &defaults = platform::Defaults::shared();
    m_engine->setAutomatic(automaticUpdates(defaults));
    // With nothing stored the default 0 fails the test, and the engine's last check stays unset
    // from here.
    if (const double when = defaults.number(lastCheckedKey, 0); when > 0)
        m_engine->setLastChecked(QDateTime::fromSecsSinceEpoch(qint64(when), Qt::UTC));
    // Connected after both values are restored, so restoring them writes nothing back. The engine
    // is also the context object, which ends the connection with it.
    QObject::connect(m_engine.get(), &UpdateEngine::settingsChanged, m_engine.get(), [this, &defaults] {
        defaults.setBoolean(automaticUpdatesKey, m_engine->automatic());
        if (const std::optional<QDateTime> &when = m_engine->lastChecked())
            defaults.setNumber(lastCheckedKey, double(when->toSecsSinceEpoch()));
    });
}

void AppUpdates::start()
{
    m_engine->removeLeftovers();
    const bool newVersion = m_launch.note();
    if (const std::optional<Launcher::WentBack> back = Launcher(Installation::forUser()).takeWentBack())
        m_engine->tellUntilSeen(
            QCoreApplication::translate("corvane::AppUpdates", "Corvane %1 no pudo abrirse; volviste a la %2.")
                .arg(back->from, back->to));
    m_schedule->start(newVersion);
}

} // namespace corvane
