/*
 * Feeds Awake with readings and acts on what it reports. A timer drives tick(), which passes on
 * the heat at once and starts the slower power and local runner reads; each of those refreshes
 * Awake again when it arrives. willSleep() and didWake() work as a pair, the first recording what
 * the second compares after a delay. Awake's signals lead back here, to blank the screen or carry
 * out the after-work choice.
 */
#include "awake/AwakeDriver.h"

#include "awake/Awake.h"
#include "link/Guarded.h"
#include "store/Store.h"

#include <QCoroTask>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace corvane {

namespace {

QString timeText(const QDateTime &date)
{
    return QLocale().toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace

AwakeDriver::AwakeDriver(Awake &awake, Store &store, AwakeSystem &system, Post post, Clock clock, QObject *parent)
    : QObject(parent)
    , m_awake(awake)
    , m_store(store)
    , m_system(system)
    , m_post(std::move(post))
    , m_clock(std::move(clock))
{
    // A very coarse timer keeps only whole-second accuracy, which is enough for a 20 s tick and
    // spares wakeups.
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AwakeDriver::tick);
    connect(&m_awake, &Awake::workEnded, this, &AwakeDriver::workEnded);
    connect(&m_awake, &Awake::displaySleepAsked, this, [this] { m_system.blankScreen(); });
}

void AwakeDriver::start()
{
    if (m_started)
        return;
    m_started = true;
    // Awake has to be started before the first tick, whose refresh() would otherwise do nothing.
    // The interval is read just below, so a change to tickInterval after this has no effect on the
    // running timer.
    m_awake.start();
    m_timer.start(tickInterval);
    tick();
}

void AwakeDriver::tick()
{
    // A power read slower than the tick is left to finish instead of being joined by a second one.
    if (!m_readingPower)
        readPower();
    m_awake.setHot(m_system.hot());
    if (m_store.isLocal()) {
        // Once the board shows this computer's runner, the separate read is stale. Dropping it
        // keeps old agents from counting when a remote runner is selected again.
        if (m_awake.readsLocalRunner())
            m_awake.setLocalRunner(std::nullopt, std::nullopt);
    } else if (!m_polling) {
        m_polling = true;
        // One read of this computer's runner at a time; its result decides for
        // the agents the board does not show.
        [](QPointer<AwakeDriver> self) -> QCoro::Task<> {
            // The driver comes in as a parameter, not a capture: parameters live in the
            // coroutine's frame, while the lambda object is gone once the call returns. It may be
            // destroyed during the wait, hence the check before any member is used.
            const std::optional<Snapshot> local = co_await self->m_store.localSnapshot();
            if (!self)
                co_return;
            self->m_polling = false;
            if (local)
                self->m_awake.setLocalRunner(local->agents, local->routines.value_or(QList<Routine>()));
            else
                self->m_awake.setLocalRunner(std::nullopt, std::nullopt);
            self->m_awake.refresh();
        }(this);
    }
    // This decides with what is known now; reads still under way bring their own refresh().
    m_awake.refresh();
}

QCoro::Task<> AwakeDriver::readPower()
{
    // One reading at a time; the decision follows it once it is in.
    m_readingPower = true;
    try {
        const PowerSource power = co_await guarded(this, m_system.power());
        // Cleared as soon as the reading is in, so the next tick can start another. If the driver
        // is gone, the catch below ends the coroutine without touching a member.
        m_readingPower = false;
        m_awake.setPower(power);
        m_awake.refresh();
    } catch (const OwnerGone &) {
    }
}

void AwakeDriver::willSleep()
{
    m_sleptAt = m_clock();
    m_sleptWith.clear();
    for (const Agent &agent : m_awake.thisComputersAgents()) {
        // Narrower than Awake's idea of work: agents at their limit or waiting for the user had
        // nothing running that a sleep could cut off.
        if (agent.status == Status::starting || agent.status == Status::working)
            m_sleptWith.append(agent);
    }
}

void AwakeDriver::didWake()
{
    // Both records are taken out and emptied, so a second wake without a new willSleep() posts
    // nothing.
    const QList<Agent> slept = std::exchange(m_sleptWith, {});
    const std::optional<QDateTime> sleptAt = std::exchange(m_sleptAt, std::nullopt);
    // The power supply and the heat may have changed while asleep.
    tick();
    // A sleep of exactly 60 seconds still stays silent; the notice needs more than that.
    if (!m_awake.wakeNotice() || !sleptAt || slept.isEmpty() || sleptAt->msecsTo(m_clock()) <= 60'000)
        return;
    // The agents need a moment after the wake to show whether they survived it.
    QTimer::singleShot(wakeNoticeDelay, this, [this, slept, sleptAt] { postWakeNotice(slept, *sleptAt); });
}

void AwakeDriver::postWakeNotice(const QList<Agent> &slept, const QDateTime &sleptAt)
{
    const QList<Agent> now = m_awake.thisComputersAgents();
    QList<Agent> cut;
    for (const Agent &before : slept) {
        const auto current = std::find_if(now.begin(), now.end(), [&](const Agent &a) { return a.id == before.id; });
        // An agent missing from the current list is not reported as cut off, since its fate is
        // unknown.
        if (current != now.end()
            && (current->status == Status::error || current->status == Status::exited
                || current->status == Status::stopped))
            cut.append(*current);
    }
    NoticeContent content;
    content.title = tr("El equipo durmió de %1 a %2").arg(timeText(sleptAt), timeText(m_clock()));
    if (cut.size() == 1) {
        content.body = tr("Se cortó ") + cut.first().shownName() + u'.';
    } else if (cut.size() > 1) {
        QStringList names;
        for (const Agent &agent : cut)
            names << agent.shownName();
        content.body = tr("Se cortaron ") + names.join(QStringLiteral(", ")) + u'.';
    } else if (slept.size() == 1) {
        content.body = slept.first().shownName() + tr(" estaba trabajando. Revisa que haya seguido.");
    } else {
        content.body = tr("%1 agentes estaban trabajando. Revisa que hayan seguido.").arg(slept.size());
    }
    // Taking the first of `slept` relies on didWake(), which schedules no notice for an empty
    // list. The ids to resume and the category are added only when some agent was cut off.
    content.info.insert(QStringLiteral("agent"), cut.isEmpty() ? slept.first().id : cut.first().id);
    if (!cut.isEmpty()) {
        QStringList ids;
        for (const Agent &agent : cut)
            ids << agent.id;
        content.info.insert(QStringLiteral("resume"), ids);
        content.category = QStringLiteral("woke");
    }
    m_post(QStringLiteral("awake.woke"), content);
}

void AwakeDriver::workEnded()
{
    // "sleep" needs no action here: the hold is already released, so the system's own idle sleep
    // can follow.
    const QString afterwards = m_awake.afterwards();
    if (afterwards == u"sleepNow") {
        sleepIfAway();
    } else if (afterwards == u"notify") {
        m_post(QStringLiteral("awake.done"),
               NoticeContent{tr("Terminaron los agentes"), {}, tr("El equipo ya puede dormir."), {}, {}, false});
    }
}

QCoro::Task<> AwakeDriver::sleepIfAway()
{
    // Only when nobody has used the computer for the grace period; an unknown idle time never
    // sends it to sleep.
    try {
        const std::optional<double> idle = co_await guarded(this, m_system.idleSeconds());
        // A grace of 5 asks for 300 idle seconds; a grace of 0 or 1 is raised to 2 minutes, so the
        // computer does not go to sleep just after the user's last input.
        if (idle && *idle >= std::max(m_awake.grace(), 2) * 60.0)
            m_system.suspend();
    } catch (const OwnerGone &) {
    }
}

void AwakeDriver::resume(const QStringList &ids)
{
    // The status is checked against the current snapshot, because the ids come from an earlier
    // notice and an agent may have been resumed since. Ids no longer in the snapshot are skipped.
    for (const Agent &agent : m_store.snapshot.peek().agents) {
        if (ids.contains(agent.id) && !isLive(agent.status))
            m_store.resume(agent);
    }
}

} // namespace corvane
