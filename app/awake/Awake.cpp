/*
 * Decides whether this computer may fall asleep, and takes, renames or drops the system and
 * display holds to match. Most setters store a value, save it and end in refresh(), which expires
 * a timed mode, drops finished pins, looks for a reason to stay awake and then lets limit()
 * overrule it. The outcome lands in m_state, from which summary() and chip() build their texts.
 * Readings of power, heat and the local runner are only stored, so a refresh() has to follow them.
 * PowerHold is touched in hold() and release() alone, which keep the held flags in step with it.
 */
#include "awake/Awake.h"

#include "link/Names.h"

#include "awake/PowerHold.h"
#include "link/Plural.h"
#include "platform/Defaults.h"
#include "store/Store.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

const QString modeKey = QStringLiteral("awakeMode");
const QString allowDisplaySleepKey = QStringLiteral("awakeAllowDisplaySleep");
const QString countWaitingKey = QStringLiteral("awakeCountWaiting");
const QString routinesKey = QStringLiteral("awakeRoutines");
const QString pluggedInOnlyKey = QStringLiteral("awakePluggedInOnly");
const QString batteryFloorKey = QStringLiteral("awakeBatteryFloor");
const QString releaseWhenHotKey = QStringLiteral("awakeReleaseWhenHot");
const QString graceKey = QStringLiteral("awakeGrace");
const QString afterwardsKey = QStringLiteral("awakeAfterwards");
const QString wakeNoticeKey = QStringLiteral("awakeWakeNotice");
const QString untilKey = QStringLiteral("awakeUntil");
const QString beforeKey = QStringLiteral("awakeBefore");
const QString pinnedKey = QStringLiteral("awakePinned");

// A routine due within this many seconds counts as work.
constexpr double routineHorizon = 8 * 3600;

// Alive and not merely done with its turn: a ready agent that waits for its
// usage limit to reset still counts.
bool isBusy(const Agent &agent)
{
    // Decides which pins survive and which pinned agents hold the computer. Unlike workList(), it
    // does not consult the count-waiting setting, so a pin does not depend on that choice.
    return isLive(agent.status) && (agent.status != Status::ready || agent.atLimit.value_or(false));
}

} // namespace

Awake::Awake(platform::Defaults &defaults, PowerHold &hold, std::function<AwakeRunner()> runner, Clock clock,
             QObject *parent)
    : QObject(parent), m_defaults(defaults), m_hold(hold), m_runner(std::move(runner)), m_clock(std::move(clock))
{
    m_mode.set(awakeModeFromRaw(defaults.string(modeKey)));
    // The end is stored as seconds since the epoch, with NAN standing for a missing key, so that
    // no real number has to double as "none".
    const double until = defaults.number(untilKey, NAN);
    if (!std::isnan(until))
        m_until.set(QDateTime::fromMSecsSinceEpoch(qint64(until * 1000)));
    m_before = awakeModeFromRaw(defaults.string(beforeKey));
    m_allowDisplaySleep.set(defaults.boolean(allowDisplaySleepKey, true));
    m_countWaiting.set(defaults.boolean(countWaitingKey, false));
    m_routines.set(defaults.boolean(routinesKey, true));
    m_pluggedInOnly.set(defaults.boolean(pluggedInOnlyKey, false));
    m_batteryFloor.set(defaults.integer(batteryFloorKey, 20));
    m_releaseWhenHot.set(defaults.boolean(releaseWhenHotKey, true));
    m_grace.set(defaults.integer(graceKey, 5));
    m_afterwards.set(defaults.string(afterwardsKey, QStringLiteral("sleep")));
    m_wakeNotice.set(defaults.boolean(wakeNoticeKey, true));
    const QStringList pinned = defaults.stringList(pinnedKey);
    m_pinned.set(QSet<QString>(pinned.begin(), pinned.end()));
    // A timed mode without its end cannot expire: fall back at once.
    if (isTimed(m_mode.peek()) && !m_until.peek())
        setMode(m_before);
}

// Routines missing from the snapshot become an empty list, so refresh() can loop over them without
// a check. The ready flag matters there too: it tells a truly empty agent list from one that has
// not arrived.
AwakeRunner Awake::runnerOf(const Store &store)
{
    const Snapshot &snapshot = store.snapshot.get();
    return {store.isLocal(), store.phase.get().kind() == Phase::Kind::ready, snapshot.agents,
            snapshot.routines.value_or(QList<Routine>())};
}

// The cast also gives null when the store's keep-awake is some other KeepAwake implementation, so
// callers have to check the result.
Awake *Awake::of(const Store &store)
{
    return dynamic_cast<Awake *>(store.awake());
}

void Awake::setAllowDisplaySleep(bool value)
{
    m_allowDisplaySleep.set(value);
    m_defaults.setBoolean(allowDisplaySleepKey, value);
    refresh();
}

void Awake::setCountWaiting(bool value)
{
    m_countWaiting.set(value);
    m_defaults.setBoolean(countWaitingKey, value);
    refresh();
}

void Awake::setRoutines(bool value)
{
    m_routines.set(value);
    m_defaults.setBoolean(routinesKey, value);
    refresh();
}

void Awake::setPluggedInOnly(bool value)
{
    m_pluggedInOnly.set(value);
    m_defaults.setBoolean(pluggedInOnlyKey, value);
    refresh();
}

void Awake::setBatteryFloor(int percent)
{
    m_batteryFloor.set(percent);
    m_defaults.setInteger(batteryFloorKey, percent);
    refresh();
}

void Awake::setReleaseWhenHot(bool value)
{
    m_releaseWhenHot.set(value);
    m_defaults.setBoolean(releaseWhenHotKey, value);
    refresh();
}

void Awake::setGrace(int minutes)
{
    m_grace.set(minutes);
    m_defaults.setInteger(graceKey, minutes);
    refresh();
}

void Awake::setAfterwards(const QString &value)
{
    m_afterwards.set(value);
    m_defaults.setString(afterwardsKey, value);
}

void Awake::setWakeNotice(bool value)
{
    m_wakeNotice.set(value);
    m_defaults.setBoolean(wakeNoticeKey, value);
}

void Awake::setMode(AwakeMode mode)
{
    // The mode is stored and saved before refresh() runs, because refresh() decides by m_mode. In
    // the constructor that call returns at once, since start() has not run, and only the fallback
    // mode is kept.
    m_mode.set(mode);
    m_defaults.setString(modeKey, rawValue(mode));
    refresh();
}

void Awake::choose(AwakeMode mode)
{
    if (!isTimed(mode)) {
        m_until.set(std::nullopt);
    } else {
        // A timed mode after another keeps the mode from before the first.
        if (!isTimed(m_mode.peek())) {
            // Going from `agents` to `hour` and then to `morning` leaves m_before at `agents`, so
            // it is never a timed mode when set here. It is saved as well, so that a timed mode
            // that runs out after a restart still knows where to return.
            m_before = m_mode.peek();
            m_defaults.setString(beforeKey, rawValue(m_before));
        }
        m_until.set(endOf(mode, m_clock()));
    }
    // The end has to be in place before setMode(), whose refresh() would otherwise judge the new
    // timed mode by the old end and might expire it on the spot. An untimed mode removes the key,
    // leaving no stale end for the next launch.
    if (const auto &until = m_until.peek())
        m_defaults.setNumber(untilKey, double(until->toMSecsSinceEpoch()) / 1000.0);
    else
        m_defaults.remove(untilKey);
    setMode(mode);
}

void Awake::togglePin(const QString &agentID)
{
    QSet<QString> pinned = m_pinned.peek();
    // QSet::remove() returns false when the id was absent, which makes this one test a toggle. The
    // refresh() below may drop a new pin again at once if its agent is not busy.
    if (!pinned.remove(agentID))
        pinned.insert(agentID);
    m_pinned.set(std::move(pinned));
    savePinned();
    refresh();
}

void Awake::start()
{
    m_started = true;
    refresh();
}

void Awake::setPower(const PowerSource &power)
{
    m_power.set(power);
}

void Awake::setHot(bool hot)
{
    m_hot = hot;
}

void Awake::setLocalRunner(std::optional<QList<Agent>> agents, std::optional<QList<Routine>> routines)
{
    m_localAgents = std::move(agents);
    m_localRoutines = std::move(routines);
}

QList<Agent> Awake::thisComputersAgents(const AwakeRunner &runner) const
{
    // While the runner is remote, runner.agents belongs to another computer and must not keep this
    // one awake. The result is then empty both when no local read is held and when the read found
    // no agents; refresh() tells these apart through m_localAgents.
    if (runner.isLocal)
        return runner.agents;
    return m_localAgents.value_or(QList<Agent>());
}

QList<Agent> Awake::workList(const QList<Agent> &agents) const
{
    QList<Agent> work;
    for (const Agent &agent : agents) {
        // An agent that is ready but at its usage limit counts as work, since it is expected to go
        // on once the limit resets. One that needs the user counts only with the count-waiting
        // setting on.
        const bool working = agent.status == Status::starting || agent.status == Status::working
            || (agent.status == Status::ready && agent.atLimit.value_or(false))
            || (agent.status == Status::needsYou && m_countWaiting.peek());
        if (working)
            work.append(agent);
    }
    return work;
}

void Awake::refresh()
{
    if (!m_started)
        return;
    // The clock is read once, so the expiry, the routine window and the grace period are all
    // measured from the same moment.
    const QDateTime now = m_clock();

    // An end equal to now has already expired. The end is cleared before setMode() calls back into
    // refresh(), so the nested call cannot enter this branch again, and the return keeps this
    // outer call from deciding a second time.
    if (isTimed(m_mode.peek()) && m_until.peek() && *m_until.peek() <= now) {
        m_until.set(std::nullopt);
        m_defaults.remove(untilKey);
        setMode(m_before); // decides again with the returned mode
        return;
    }

    const AwakeRunner runner = m_runner();
    const QList<Agent> agents = thisComputersAgents(runner);

    QSet<QString> busy;
    for (const Agent &agent : agents) {
        if (isBusy(agent))
            busy.insert(agent.id);
    }
    // An empty list unpins nobody while it may be incomplete: during a
    // reconnection, or while a remote runner is selected and this computer's
    // own has not been read yet (the pins are this computer's agents).
    const bool listKnown = runner.isLocal ? runner.ready : m_localAgents.has_value();
    // With pins {a, b} and only b busy, finishedPins is {a} and the set shrinks to {b}. Agents
    // that are gone from the list count as finished too, which is why the check below insists on a
    // list that can be believed.
    const QSet<QString> finishedPins = m_pinned.peek() - busy;
    if (!finishedPins.isEmpty() && (!agents.isEmpty() || listKnown)) {
        m_pinned.set(m_pinned.peek() - finishedPins);
        savePinned();
    }

    const QList<Agent> work = workList(agents);
    QList<Agent> pinnedWork;
    for (const Agent &agent : agents) {
        if (m_pinned.peek().contains(agent.id) && busy.contains(agent.id))
            pinnedWork.append(agent);
    }

    std::optional<double> nextRoutine;
    if (m_routines.peek()) {
        const QList<Routine> routines = runner.isLocal ? runner.routines : m_localRoutines.value_or(QList<Routine>());
        // Times are compared in epoch seconds. A routine without a next run gets 0 and fails the
        // test against now, as does one whose time has passed. With now at 10:00, runs at 12:00
        // and 11:00 both qualify and the earlier wins, while one at 18:00 sharp is just outside
        // the eight hours.
        const double nowSeconds = double(now.toMSecsSinceEpoch()) / 1000.0;
        for (const Routine &routine : routines) {
            const double next = routine.nextRun.value_or(0);
            if (routine.enabled && next > nowSeconds && next < nowSeconds + routineHorizon)
                nextRoutine = std::min(next, nextRoutine.value_or(next));
        }
    }

    std::optional<QString> reason;
    switch (m_mode.peek()) {
    case AwakeMode::always: reason = tr("Hasta que lo apagues"); break;
    case AwakeMode::hour:
    case AwakeMode::threeHours:
    case AwakeMode::morning:
        if (m_until.peek())
            reason = tr("Hasta las ") + timeText(*m_until.peek());
        break;
    case AwakeMode::agents:
        // Working agents take precedence over a scheduled routine in the text. The routine matters
        // only in this mode; the others ignore nextRoutine.
        if (!work.isEmpty())
            reason = Plural::of(work.size(), tr("1 agente trabajando"), tr("%1 agentes trabajando"));
        else if (nextRoutine)
            reason = tr("Tarea programada a las ")
                + timeText(QDateTime::fromMSecsSinceEpoch(qint64(*nextRoutine * 1000)));
        break;
    case AwakeMode::off: break;
    }
    // Pinned agents keep the computer awake in every mode, `off` included.
    if (!reason && pinnedWork.size() == 1)
        reason = tr("Hasta que termine ") + Names::inLine(pinnedWork.first().shownName());
    else if (!reason && pinnedWork.size() > 1)
        reason = tr("Hasta que terminen %1 agentes").arg(pinnedWork.size());

    if (reason) {
        // A fresh reason cancels a running grace period, so the next one starts at its full
        // length.
        m_graceUntil.reset();
        // A limit beats every reason, pins included. The hold is dropped without grace and without
        // workEnded(), because the agents may still be at work.
        if (const auto limited = limit()) {
            release();
            m_state.set(AwakeState::blocked(*limited));
            return;
        }
        // Recomputed on each pass that holds, so it tells whether the latest one had agents behind
        // it. A hold left with only a routine or a timed mode clears it, and its end then emits no
        // workEnded().
        m_heldForAgents = !work.isEmpty() || !pinnedWork.isEmpty();
        hold(QStringLiteral("Corvane: ") + *reason);
        m_state.set(AwakeState::holding(*reason));
        return;
    }

    // Without a local read, nothing is known about this computer's agents, so `agents` mode
    // reports that they run elsewhere instead of claiming that nobody works.
    if (!runner.isLocal && !m_localAgents && m_mode.peek() == AwakeMode::agents && m_pinned.peek().isEmpty()) {
        release();
        m_state.set(AwakeState::remote());
        return;
    }
    // Grace only prolongs a hold that exists; it never starts one. With a grace of 5 and the last
    // reason gone at 10:00, the end is fixed at 10:05, and the first refresh() at or after 10:05
    // goes on to release. Mode `off` or a grace below 1 releases at once.
    if (m_systemHeld && m_mode.peek() != AwakeMode::off && m_grace.peek() >= 1) {
        // Once fixed, the end does not move when the grace setting changes.
        const QDateTime end = m_graceUntil.value_or(now.addSecs(qint64(m_grace.peek()) * 60));
        m_graceUntil = end;
        if (end > now) {
            hold(tr("Corvane: terminaron, deja dormir el equipo a las ") + timeText(end));
            m_state.set(AwakeState::grace(end));
            return;
        }
    }
    // Read before release(), which clears m_systemHeld. The signal goes out last, so its receivers
    // find the hold gone and the state idle.
    const bool workHeld = m_systemHeld && m_heldForAgents;
    m_graceUntil.reset();
    release();
    m_state.set(AwakeState::idle());
    if (workHeld)
        emit workEnded();
}

std::optional<QString> Awake::limit() const
{
    const PowerSource &power = m_power.peek();
    if (m_pluggedInOnly.peek() && power.onBattery)
        return tr("Con batería no lo mantiene despierto");
    // The comparison is strict: with a floor of 20, 20 % still holds and 19 % does not. A floor of
    // 0 turns the check off, and an unknown percentage does not block.
    if (power.onBattery && m_batteryFloor.peek() > 0 && power.percent && *power.percent < m_batteryFloor.peek())
        return tr("Batería al %1 %: lo deja dormir para que no se apague").arg(*power.percent);
    if (m_releaseWhenHot.peek() && m_hot)
        return tr("El equipo está caliente: lo deja descansar");
    return std::nullopt;
}

void Awake::hold(const QString &name)
{
    // Formatted times may carry narrow no-break spaces; the inhibitor list shows plain text.
    QString plain = name;
    for (QChar &character : plain) {
        if (character.isSpace())
            character = u' ';
    }
    if (m_systemHeld) {
        // The comparison uses the cleaned name. Against the raw one, a time with a narrow space
        // would differ from m_heldName on every pass and rename the hold each time.
        if (m_heldName != plain) {
            m_hold.renameSystem(plain);
            m_heldName = plain;
        }
    } else {
        m_hold.holdSystem(plain);
        m_systemHeld = true;
        m_heldName = plain;
    }
    // The display hold follows its setting separately from the system hold, so changing the
    // setting during a hold takes effect on the next refresh(). It keeps the name it was taken
    // with, as only the system hold is renamed.
    if (!m_allowDisplaySleep.peek() && !m_displayHeld) {
        m_hold.holdDisplay(plain);
        m_displayHeld = true;
    } else if (m_allowDisplaySleep.peek() && m_displayHeld) {
        m_hold.releaseDisplay();
        m_displayHeld = false;
    }
}

void Awake::release()
{
    if (m_systemHeld) {
        m_hold.releaseSystem();
        m_systemHeld = false;
        m_heldName.clear();
    }
    if (m_displayHeld) {
        m_hold.releaseDisplay();
        m_displayHeld = false;
    }
}

void Awake::savePinned()
{
    QStringList ids(m_pinned.peek().begin(), m_pinned.peek().end());
    // A QSet has no fixed order; sorting makes equal sets save as equal lists.
    ids.sort();
    m_defaults.setStringList(pinnedKey, ids);
}

QString Awake::timeText(const QDateTime &date) const
{
    return QLocale().toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

QString Awake::summary() const
{
    const AwakeState &state = m_state.get();
    switch (state.kind()) {
    case AwakeState::Kind::holding: return tr("Despierto: ") + state.text();
    case AwakeState::Kind::grace: return tr("Terminaron. Lo deja dormir a las ") + timeText(state.end());
    case AwakeState::Kind::blocked: return state.text();
    case AwakeState::Kind::idle:
        return m_mode.get() == AwakeMode::off ? tr("El equipo duerme como siempre")
                                              : tr("En espera: nadie trabaja, el equipo puede dormir");
    case AwakeState::Kind::remote: return tr("Los agentes corren en otro equipo: este equipo puede dormir");
    }
    return {};
}

QString Awake::chip() const
{
    const QString awake = tr("Despierto");
    const QString awakeWith = awake + QStringLiteral(" · ");
    const AwakeState &state = m_state.get();
    switch (state.kind()) {
    case AwakeState::Kind::holding:
        switch (m_mode.get()) {
        case AwakeMode::agents: {
            // The count is taken anew from the runner and leaves out pinned agents that are not
            // work. Three working agents give "Despierto · 3"; a hold for a routine alone gives
            // plain "Despierto".
            const qsizetype working = workList(thisComputersAgents(m_runner())).size();
            return working > 0 ? awakeWith + QString::number(working) : awake;
        }
        case AwakeMode::hour:
        case AwakeMode::threeHours:
        case AwakeMode::morning:
            if (const auto &until = m_until.get())
                return awakeWith + timeText(*until);
            return awakeWith + shortTitle(m_mode.get());
        case AwakeMode::always: return awakeWith + shortTitle(m_mode.get());
        // Holding while the mode is `off` comes from pinned agents, so there is no mode title to
        // add.
        case AwakeMode::off: return awake;
        }
        break;
    case AwakeState::Kind::grace: return tr("Por dormir");
    case AwakeState::Kind::blocked: return tr("No puede");
    case AwakeState::Kind::idle: return m_mode.get() == AwakeMode::off ? tr("Duerme solo") : tr("En espera");
    case AwakeState::Kind::remote: return tr("En otro equipo");
    }
    return {};
}

} // namespace corvane
