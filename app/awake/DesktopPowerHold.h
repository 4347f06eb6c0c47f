#pragma once

#include "awake/PowerHold.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane {

namespace platform {
class Inhibition;
}

// One hold kept as keep-awake asks for it. The services answer later, so what was asked
// meanwhile is what counts when the answer comes. No service renames a hold: a new name takes a
// new hold before the old one goes, so the computer is never left unheld in between. A hold the
// services refuse is asked again after `retry` while it is still wanted.
class KeptInhibition final : public QObject {
public:
    using Take = QCoro::Task<std::unique_ptr<platform::Inhibition>> (*)(QString why);

    KeptInhibition(Take take, std::chrono::milliseconds retry);
    ~KeptInhibition() override;

    void want(const QString &name);
    void drop();

    // Granted and held under the name last asked for.
    bool holds() const { return m_held && m_wanted == m_heldName; }

private:
    void settle();

    Take m_take;
    QTimer m_retry;
    std::optional<QString> m_wanted;
    std::unique_ptr<platform::Inhibition> m_held;
    QString m_heldName;
    bool m_asking = false;
    bool m_toldRefusal = false;
};

// The holds through the desktop's services: the portal (suspend only) or logind against idle
// sleep, the portal's idle flag or the screen saver against blanking and locking.
class DesktopPowerHold final : public PowerHold {
public:
    explicit DesktopPowerHold(std::chrono::milliseconds retry = std::chrono::seconds(20));

    void holdSystem(const QString &name) override { m_system.want(name); }
    void renameSystem(const QString &name) override { m_system.want(name); }
    void releaseSystem() override { m_system.drop(); }

    void holdDisplay(const QString &name) override { m_display.want(name); }
    void releaseDisplay() override { m_display.drop(); }

private:
    KeptInhibition m_system;
    KeptInhibition m_display;
};

} // namespace corvane
