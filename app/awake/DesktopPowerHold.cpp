#include "awake/DesktopPowerHold.h"

#include "platform/Inhibitions.h"

namespace corvane {

DesktopPowerHold::DesktopPowerHold() = default;
DesktopPowerHold::~DesktopPowerHold() = default;

bool DesktopPowerHold::holdSystem(const QString &name)
{
    m_system = platform::inhibitIdleSleep(name);
    return m_system != nullptr;
}

void DesktopPowerHold::renameSystem(const QString &name)
{
    // A refused new lock keeps the old one: held under a stale name beats not held.
    if (auto renamed = platform::inhibitIdleSleep(name))
        m_system = std::move(renamed);
}

void DesktopPowerHold::releaseSystem()
{
    m_system.reset();
}

bool DesktopPowerHold::holdDisplay(const QString &name)
{
    m_display = platform::inhibitScreenBlank(name);
    return m_display != nullptr;
}

void DesktopPowerHold::releaseDisplay()
{
    m_display.reset();
}

} // namespace corvane
