#pragma once

#include "awake/PowerHold.h"

#include <memory>

namespace corvane {

namespace platform {
class Inhibition;
}

// The holds through the desktop's services: the portal or logind against idle
// sleep, the screen saver against blanking. Neither service can rename a held
// lock, so a new name takes a new lock before the old one goes: the computer is
// never left unheld in between.
class DesktopPowerHold final : public PowerHold {
public:
    DesktopPowerHold();
    ~DesktopPowerHold() override;

    bool holdSystem(const QString &name) override;
    void renameSystem(const QString &name) override;
    void releaseSystem() override;

    bool holdDisplay(const QString &name) override;
    void releaseDisplay() override;

private:
    std::unique_ptr<platform::Inhibition> m_system;
    std::unique_ptr<platform::Inhibition> m_display;
};

} // namespace corvane
