#pragma once

#include "awake/AwakeMode.h"
#include "awake/AwakeState.h"
#include "link/Agent.h"
#include "link/Observation.h"
#include "link/Routine.h"
#include "store/KeepAwake.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class Store;
class PowerHold;
namespace platform {
class Defaults;
}

// What keep-awake reads of the runner the board is connected to.
struct AwakeRunner {
    bool isLocal = true;
    bool ready = false;
    QList<Agent> agents;
    QList<Routine> routines;
};

// Keep-awake: holds this computer out of idle sleep while its agents work, by
// the mode the user chose and within the battery, heat and grace limits, and
// remembers what it is doing for the indicators. Every decision is made afresh
// by refresh(); the settings are saved under their keys on every assignment.
class Awake : public QObject, public KeepAwake {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    Awake(platform::Defaults &defaults, PowerHold &hold, std::function<AwakeRunner()> runner,
          Clock clock = &QDateTime::currentDateTime, QObject *parent = nullptr);

    // The board's runner as the Store shows it.
    static AwakeRunner runnerOf(const Store &store);
    // The keep-awake plugged into `store`, for the views that show it; none without one.
    static Awake *of(const Store &store);

    // Observed state, written only by keep-awake itself.
    const AwakeState &state() const { return m_state.get(); }
    const PowerSource &power() const { return m_power.get(); }
    AwakeMode mode() const { return m_mode.get(); }
    const std::optional<QDateTime> &until() const { return m_until.get(); }
    const QSet<QString> &pinned() const { return m_pinned.get(); }

    // Settings. Each assignment saves the value and, but for `afterwards` and
    // `wakeNotice`, refreshes, also when the value did not change.
    bool allowDisplaySleep() const { return m_allowDisplaySleep.get(); }
    bool countWaiting() const { return m_countWaiting.get(); }
    bool routines() const { return m_routines.get(); }
    bool pluggedInOnly() const { return m_pluggedInOnly.get(); }
    int batteryFloor() const { return m_batteryFloor.get(); }
    bool releaseWhenHot() const { return m_releaseWhenHot.get(); }
    int grace() const { return m_grace.get(); }
    // "sleep", "sleepNow" or "notify".
    const QString &afterwards() const { return m_afterwards.get(); }
    bool wakeNotice() const { return m_wakeNotice.get(); }

    void setAllowDisplaySleep(bool value);
    void setCountWaiting(bool value);
    void setRoutines(bool value);
    void setPluggedInOnly(bool value);
    void setBatteryFloor(int percent);
    void setReleaseWhenHot(bool value);
    void setGrace(int minutes);
    void setAfterwards(const QString &value);
    void setWakeNotice(bool value);
    // Views change the mode through choose(), which also keeps the end of a
    // timed mode and the mode to return to.
    void setMode(AwakeMode mode);

    void choose(AwakeMode mode);
    void togglePin(const QString &agentID) override;
    bool pinned(const QString &agentID) const override { return m_pinned.get().contains(agentID); }

    // The long line and the short label every indicator shows.
    QString summary() const;
    QString chip() const;

    // Turns the screen off now, changing no setting.
    void sleepDisplay() { emit displaySleepAsked(); }

    // Until start() has run, refresh() does nothing.
    void start();
    void refresh() override;

    // Readings the caller takes on each tick and on the system's notices; the
    // next refresh() decides with them.
    void setPower(const PowerSource &power);
    void setHot(bool hot);
    // This computer's own runner, read while a remote one is selected; none
    // until a read succeeds.
    void setLocalRunner(std::optional<QList<Agent>> agents, std::optional<QList<Routine>> routines);

    // This computer's agents: the board's while its runner is this computer's,
    // else those last read of this computer's own runner, else none.
    QList<Agent> thisComputersAgents() const { return thisComputersAgents(m_runner()); }
    // A read of this computer's runner is held while a remote one is selected.
    bool readsLocalRunner() const { return m_localAgents.has_value(); }

    // The hold's current name; empty when none is held.
    const QString &heldName() const { return m_heldName; }
    bool holdsSystem() const { return m_systemHeld; }
    bool holdsDisplay() const { return m_displayHeld; }

signals:
    // A hold taken for working or pinned agents has ended: the after-work
    // action's moment.
    void workEnded();
    // The user asked for the screen to go off now.
    void displaySleepAsked();

private:
    QList<Agent> thisComputersAgents(const AwakeRunner &runner) const;
    QList<Agent> workList(const QList<Agent> &agents) const;
    std::optional<QString> limit() const;
    void hold(const QString &name);
    void release();
    void savePinned();
    QString timeText(const QDateTime &date) const;

    platform::Defaults &m_defaults;
    PowerHold &m_hold;
    std::function<AwakeRunner()> m_runner;
    Clock m_clock;

    Observed<AwakeState> m_state{AwakeState::idle()};
    Observed<PowerSource> m_power;
    Observed<AwakeMode> m_mode{AwakeMode::agents};
    Observed<std::optional<QDateTime>> m_until;
    AwakeMode m_before = AwakeMode::agents;
    Observed<bool> m_allowDisplaySleep{true};
    Observed<bool> m_countWaiting{false};
    Observed<bool> m_routines{true};
    Observed<bool> m_pluggedInOnly{false};
    Observed<int> m_batteryFloor{20};
    Observed<bool> m_releaseWhenHot{true};
    Observed<int> m_grace{5};
    Observed<QString> m_afterwards{QStringLiteral("sleep")};
    Observed<bool> m_wakeNotice{true};
    Observed<QSet<QString>> m_pinned;

    bool m_systemHeld = false;
    bool m_displayHeld = false;
    QString m_heldName;
    std::optional<QDateTime> m_graceUntil;
    bool m_heldForAgents = false;
    bool m_hot = false;
    std::optional<QList<Agent>> m_localAgents;
    std::optional<QList<Routine>> m_localRoutines;
    bool m_started = false;
};

} // namespace corvane
