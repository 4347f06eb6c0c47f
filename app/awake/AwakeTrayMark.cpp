#include "awake/AwakeTrayMark.h"

#include "awake/Awake.h"
#include "ui/CorvaneMark.h"

#include <QSystemTrayIcon>

namespace corvane {

AwakeTrayMark::AwakeTrayMark(QSystemTrayIcon *tray, Awake &awake) : QObject(tray), m_tray(tray), m_awake(awake)
{
    m_tracker.setUpdate([this] {
        const bool held = on(m_awake);
        m_tray->setIcon(markTrayIcon(held));
        m_tray->setToolTip(held ? tr("Corvane, manteniendo el equipo despierto") : QStringLiteral("Corvane"));
    });
    m_tracker.track();
}

bool AwakeTrayMark::on(const Awake &awake)
{
    const AwakeState::Kind kind = awake.state().kind();
    return kind == AwakeState::Kind::holding || kind == AwakeState::Kind::grace;
}

} // namespace corvane
