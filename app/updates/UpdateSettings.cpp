/*
 * Builds the updates group of the settings and keeps it in step with the engine. build() makes the
 * whole group, once from the constructor and again whenever the time of the last check has
 * changed. A change of the automatic setting alone only moves the existing switch. In the other
 * direction, the switch writes to the engine and the button runs the callback handed to the
 * constructor.
 */
#include "updates/UpdateSettings.h"

#include "store/Store.h"
#include "ui/PillButton.h"
#include "ui/PillToggle.h"
#include "ui/SettingsBlocks.h"
#include "ui/Theme.h"
#include "ui/TimeAgo.h"
#include "ui/ToneLabel.h"
#include "updates/UpdateEngine.h"
#include "updates/UpdateSetup.h"
#include "updates/WelcomeRules.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane {

namespace {

} // namespace

QString lastCheckText(const std::optional<QDateTime> &lastChecked, const QDateTime &now)
{
    if (!lastChecked)
        return UpdateSettings::tr("Todavía no buscas actualizaciones");
    return UpdateSettings::tr("Última búsqueda") + u": "_qs + spanishAgo(*lastChecked, now);
}

void checkForUpdates(Store &store, UpdateEngine &engine)
{
    store.bringUpMainWindow();
    store.setSidebar(SidebarVisibility::all);
    engine.check();
}

UpdateSettings::UpdateSettings(UpdateEngine &engine, std::function<void()> check, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_check(std::move(check)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    // Has to come before the handler below can run, since that reads m_automatic, which is null
    // until the group is built.
    build();
    connect(&m_engine, &UpdateEngine::settingsChanged, this, [this] {
        // The help text is fixed inside its row: a new check builds the group anew.
        if (m_engine.lastChecked() != m_shownCheck)
            build();
        else if (m_automatic->isChecked() != m_engine.automatic())
            m_automatic->setChecked(m_engine.automatic());
    });
}

void UpdateSettings::build()
{
    // Null on the first call, which delete accepts. Later the old group leaves m_column as it is
    // deleted, so the new one takes its place.
    delete m_group;
    // Kept so that the settingsChanged handler can tell a new check from other changes; the
    // version row shows this same time.
    m_shownCheck = m_engine.lastChecked();
    auto *group = new SettingsGroup(tr("Actualizaciones"));
    m_group = group;

    m_automatic = new PillToggle(tr("Instalarlas solas"));
    // Set before toggled is connected, so that loading the current value is not written back to
    // the engine.
    m_automatic->setChecked(m_engine.automatic());
    // A build without a feed, or a copy that cannot replace itself, has nothing to install.
    m_automatic->setEnabled(m_engine.hasFeed() && !m_engine.misplaced());
    connect(m_automatic, &PillToggle::toggled, this, [this](bool on) { m_engine.setAutomatic(on); });
    group->addItem(new SettingsRow(tr("Instalarlas solas"),
                                   tr("Las instala al encontrarlas; las usarás la próxima vez que abras Corvane"), {},
                                   m_automatic));

    auto *version = new QWidget;
    auto *row = new QHBoxLayout(version);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *number = new ToneLabel(currentVersion(), 13, QFont::Medium, BUI::text2);
    row->addWidget(number);
    auto *checkNow = new PillButton(tr("Buscar ahora"), PillButton::Kind::outline);
    // The callback is called without a test, and an empty std::function would throw, so the
    // constructor must be given a callable one.
    connect(checkNow, &QPushButton::clicked, this, [this] { m_check(); });
    row->addWidget(checkNow);
    group->addItem(
        new SettingsRow(tr("Versión"), lastCheckText(m_shownCheck, QDateTime::currentDateTimeUtc()), {}, version));
    m_column->addWidget(group);
}

} // namespace corvane
