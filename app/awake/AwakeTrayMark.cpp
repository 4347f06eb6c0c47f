/*
 * Keeps the tray icon and its tooltip in step with keep-awake and the desktop's colour scheme.
 * Both the tracker and the Appearance signal lead to show(), which sets everything anew from the
 * current values.
 */
#include "awake/AwakeTrayMark.h"

#include "awake/Awake.h"
#include "platform/Appearance.h"
#include "ui/TrayMark.h"

#include <QSystemTrayIcon>

namespace corvane {

AwakeTrayMark::AwakeTrayMark(QSystemTrayIcon *tray, Awake &awake) : QObject(tray), m_tray(tray), m_awake(awake)
{
    m_tracker.setUpdate([this] { show(); });
    m_tracker.track();
    // The pixels a panel may draw follow the desktop's colour scheme, as its panels do.
    connect(&platform::Appearance::shared(), &platform::Appearance::changed, this, &AwakeTrayMark::show);
}

void AwakeTrayMark::show()
{
    const bool held = on(m_awake);
    m_tray->setIcon(TrayMark::icon(held, platform::Appearance::shared().prefersDark()));
    m_tray->setToolTip(held ? tr("Corvane, manteniendo el equipo despierto") : QStringLiteral("Corvane"));
}

bool AwakeTrayMark::on(const Awake &awake)
{
    // `blocked` does not count as held: there is work then, but nothing keeps the computer awake.
    const AwakeState::Kind kind = awake.state().kind();
    return kind == AwakeState::Kind::holding || kind == AwakeState::Kind::grace;
}

} // namespace corvane
