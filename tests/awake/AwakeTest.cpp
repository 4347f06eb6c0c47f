/*
 * Tests how Awake decides whether to keep the computer from sleeping, by driving it with a fake
 * power service, a runner value and a clock that stands still until a test moves it. A test
 * changes the runner, the clock or a setting, then lets Awake look again through `refresh` or a
 * setter, and compares the state, the Spanish texts, the stored defaults and the calls that
 * reached the fake. The fixture builds and starts its Awake at the first `awake()` call, so
 * whatever has to be in place at start must be set before that. The clock and the runner are read
 * through callbacks, so a changed value has no effect until something makes Awake evaluate again.
 */
#include "awake/Awake.h"
#include "awake/PowerHold.h"
#include "link/Names.h"
#include "platform/Defaults.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace corvane {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// AwakeState and not in the unnamed one below. A failed comparison then shows the kind as a
// number, the text and the end instead of raw bytes.
void PrintTo(const AwakeState &state, std::ostream *out)
{
    *out << int(state.kind()) << ' ' << state.text().toStdString() << ' ' << state.end().toString().toStdString();
}
} // namespace corvane

namespace {

// Records what keep-awake asked of the power service.
class FakeHold final : public PowerHold {
public:
    bool system = false;
    bool display = false;
    QString name;
    // The system hold's calls in order, each with its name, so a test can tell a rename from a
    // release followed by a new hold. Display calls are not recorded here.
    QStringList calls;

    void holdSystem(const QString &value) override
    {
        calls << QStringLiteral("hold ") + value;
        system = true;
        name = value;
    }
    void renameSystem(const QString &value) override
    {
        calls << QStringLiteral("rename ") + value;
        name = value;
    }
    // Clearing the name as well means that a name found in a test belongs to a hold still in
    // force.
    void releaseSystem() override
    {
        calls << QStringLiteral("release");
        system = false;
        name.clear();
    }
    void holdDisplay(const QString &) override { display = true; }
    void releaseDisplay() override { display = false; }
};

// The name is the id in capitals, so a text that shows "A" came from the name and not from the id
// "a". Leaving `atLimit` out means unknown, which is a different case from false.
Agent awakeAgent(const char *id, Status status, std::optional<bool> atLimit = std::nullopt)
{
    Agent value;
    value.id = QString::fromLatin1(id);
    value.name = value.id.toUpper();
    value.status = status;
    value.atLimit = atLimit;
    return value;
}

// `nextRun` is in seconds since the epoch, as the routine test derives it from the clock's
// milliseconds.
Routine routine(double nextRun, bool enabled = true)
{
    Routine value;
    value.enabled = enabled;
    value.nextRun = nextRun;
    return value;
}

// Formats with the default locale, so expected texts follow the machine the tests run on rather
// than assuming a 12 or 24 hour clock.
QString timeOf(const QDateTime &date)
{
    return QLocale().toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

class AwakeTest : public ::testing::Test {
protected:
    // Points the shared defaults at a file in this test's own temporary directory before any Awake
    // reads them, so values stored by one test do not reach the next.
    AwakeTest() { defaults().useFile(m_dir.filePath(QStringLiteral("defaults.ini"))); }

    static platform::Defaults &defaults() { return platform::Defaults::shared(); }

    // A started keep-awake over the fake runner and clock.
    Awake &awake()
    {
        if (!m_awake) {
            // The callbacks capture `this` and return the members as they are at that moment, so
            // assigning `now` or `runner` later is seen at the next evaluation.
            m_awake = std::make_unique<Awake>(
                defaults(), hold, [this] { return runner; }, [this] { return now; });
            m_awake->start();
        }
        return *m_awake;
    }

    void setAgents(QList<Agent> agents)
    {
        // The list is replaced before `awake()` is called: if this is the first call, Awake
        // already starts with these agents, and the refresh then evaluates them again.
        runner.agents = std::move(agents);
        awake().refresh();
    }

    // A fixed local time in the afternoon: a grace of five minutes ends at 14:05, and the next
    // 8:00 is tomorrow's.
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(14, 0));
    // The first flag says whether the runner is on this computer, the second whether its
    // connection is ready; the agents and the routines follow.
    AwakeRunner runner{true, true, {}, {}};
    FakeHold hold;

private:
    // Members are destroyed in reverse order, so with `m_awake` last it goes first, while the
    // directory, the hold and the values its callbacks read still exist.
    QTemporaryDir m_dir;
    std::unique_ptr<Awake> m_awake;
};

TEST(AwakeModeTest, NamesAndEnds)
{
    for (const AwakeMode mode : allAwakeModes)
        EXPECT_EQ(awakeModeFromRaw(rawValue(mode)), mode);
    // A stored name that matches no mode falls back to `agents`.
    EXPECT_EQ(awakeModeFromRaw(QStringLiteral("nap")), AwakeMode::agents);
    EXPECT_EQ(title(AwakeMode::off), u"No, que duerma solo");
    EXPECT_EQ(shortTitle(AwakeMode::morning), u"Hasta las 8:00");

    const QDateTime evening(QDate(2026, 3, 10), QTime(21, 30));
    const QDateTime early(QDate(2026, 3, 10), QTime(6, 0));
    EXPECT_EQ(endOf(AwakeMode::hour, evening), evening.addSecs(3600));
    // Morning means the next 8:00 strictly after the given time: from 21:30 it is tomorrow's, from
    // 6:00 today's, and from 8:00 sharp tomorrow's, so the mode does not end the moment it is
    // chosen.
    EXPECT_EQ(endOf(AwakeMode::morning, evening), QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
    EXPECT_EQ(endOf(AwakeMode::morning, early), QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    EXPECT_EQ(endOf(AwakeMode::morning, QDateTime(QDate(2026, 3, 10), QTime(8, 0))),
              QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
    EXPECT_FALSE(endOf(AwakeMode::always, evening));
}

TEST_F(AwakeTest, FirstRunReadsTheDefaultsAndStoresNothing)
{
    Awake &subject = awake();
    EXPECT_EQ(subject.mode(), AwakeMode::agents);
    EXPECT_TRUE(subject.pinned().isEmpty());
    EXPECT_TRUE(subject.allowDisplaySleep());
    EXPECT_FALSE(subject.countWaiting());
    EXPECT_TRUE(subject.routines());
    EXPECT_EQ(subject.batteryFloor(), 20);
    EXPECT_EQ(subject.grace(), 5);
    EXPECT_EQ(subject.afterwards(), u"sleep");
    EXPECT_EQ(subject.state(), AwakeState::idle());
    EXPECT_EQ(subject.chip(), u"En espera");
    EXPECT_EQ(subject.summary(), u"En espera: nadie trabaja, el equipo puede dormir");
    // Starting with nothing stored uses the default values without writing them, so the keys stay
    // absent until something changes.
    EXPECT_FALSE(defaults().contains(QStringLiteral("awakeMode")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("awakePinned")));
}

TEST_F(AwakeTest, ATimedModeStoredWithoutItsEndReturnsToTheModeBefore)
{
    // Both keys are stored before the first `awake()` call, because the mode is restored at start.
    // With no `awakeUntil` beside it the hour has no known end, so the mode before it is taken and
    // written back.
    defaults().setString(QStringLiteral("awakeMode"), QStringLiteral("hour"));
    defaults().setString(QStringLiteral("awakeBefore"), QStringLiteral("always"));
    EXPECT_EQ(awake().mode(), AwakeMode::always);
    EXPECT_EQ(defaults().string(QStringLiteral("awakeMode")), u"always");
}

TEST_F(AwakeTest, TimedModesReturnToTheModeBeforeTheFirstWhenTheyEnd)
{
    awake().choose(AwakeMode::hour);
    // Going from one timed mode to another keeps the mode from before the first: the return below
    // is to `agents`, not to `hour`.
    awake().choose(AwakeMode::threeHours);
    EXPECT_EQ(awake().until(), now.addSecs(10800));
    EXPECT_EQ(awake().state(), AwakeState::holding(QStringLiteral("Hasta las ") + timeOf(now.addSecs(10800))));
    EXPECT_EQ(awake().chip(), QStringLiteral("Despierto · ") + timeOf(now.addSecs(10800)));

    // The clock lands exactly on the end, 17:00, which already counts as over. The hold then
    // passes into the usual grace, until 17:05, although no agent was working.
    now = now.addSecs(10800);
    awake().refresh();
    EXPECT_EQ(awake().mode(), AwakeMode::agents);
    EXPECT_FALSE(awake().until());
    EXPECT_FALSE(defaults().contains(QStringLiteral("awakeUntil")));
    EXPECT_EQ(defaults().string(QStringLiteral("awakeMode")), u"agents");
    EXPECT_EQ(awake().state(), AwakeState::grace(now.addSecs(300)));

    awake().choose(AwakeMode::morning);
    EXPECT_EQ(awake().until(), QDateTime(now.date().addDays(1), QTime(8, 0)));
    // Choosing a mode without an end also removes the stored end, which would otherwise outlive
    // the timed mode it belonged to.
    awake().choose(AwakeMode::always);
    EXPECT_FALSE(defaults().contains(QStringLiteral("awakeUntil")));
    EXPECT_EQ(awake().chip(), u"Despierto · Siempre");
    EXPECT_EQ(awake().summary(), u"Despierto: Hasta que lo apagues");
}

TEST_F(AwakeTest, TogglingAPinTwiceRestoresItAndRewritesTheKey)
{
    runner.agents = {awakeAgent("a", Status::working)};
    awake().togglePin(QStringLiteral("a"));
    EXPECT_EQ(defaults().stringList(QStringLiteral("awakePinned")), QStringList{QStringLiteral("a")});
    awake().togglePin(QStringLiteral("a"));
    EXPECT_TRUE(awake().pinned().isEmpty());
    // An emptied set of pins is stored as an empty list; the key is not removed.
    EXPECT_TRUE(defaults().contains(QStringLiteral("awakePinned")));
}

TEST_F(AwakeTest, TheCountOfWorkingAgentsNamesTheHoldAndRenamesItInPlace)
{
    // A starting agent counts as work just like a working one, hence two.
    setAgents({awakeAgent("a", Status::working), awakeAgent("b", Status::starting)});
    EXPECT_EQ(awake().state(), AwakeState::holding(QStringLiteral("2 agentes trabajando")));
    EXPECT_EQ(hold.name, u"Corvane: 2 agentes trabajando");
    EXPECT_EQ(awake().chip(), u"Despierto · 2");

    setAgents({awakeAgent("a", Status::working), awakeAgent("b", Status::ready)});
    EXPECT_EQ(hold.name, u"Corvane: 1 agente trabajando");
    // The whole list is compared, so it also shows that refreshing with an unchanged name makes no
    // further call, and that a new count renames the hold without a gap in which the computer
    // could sleep.
    EXPECT_EQ(hold.calls,
              (QStringList{QStringLiteral("hold Corvane: 2 agentes trabajando"),
                           QStringLiteral("rename Corvane: 1 agente trabajando")}));
}

TEST_F(AwakeTest, WhichAgentsCountAsWork)
{
    struct Case {
        const char *name;
        Agent agent;
        bool countWaiting;
        bool holds;
    };
    // A ready agent counts as work only when its limit mark is true; false and unknown both mean
    // that it is done.
    const Case cases[] = {
        {"ready at its limit", awakeAgent("a", Status::ready, true), false, true},
        {"ready with its turn done", awakeAgent("a", Status::ready, false), false, false},
        {"ready without a limit mark", awakeAgent("a", Status::ready), false, false},
        {"waiting, not counted", awakeAgent("a", Status::needsYou), false, false},
        {"waiting, counted", awakeAgent("a", Status::needsYou), true, true},
        {"a shell running", awakeAgent("a", Status::running), false, false},
        {"failed", awakeAgent("a", Status::error), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        awake().setCountWaiting(c.countWaiting);
        setAgents({c.agent});
        // Just the kind is compared. After a case that held, the clock has not moved and the grace
        // is still running, so a case that does not hold may be in grace rather than idle.
        EXPECT_EQ(awake().state().kind() == AwakeState::Kind::holding, c.holds);
        setAgents({});
    }
}

TEST_F(AwakeTest, PinnedAgentsHoldUntilTheyFinish)
{
    // Without grace, the end of the last pin leads straight to idle, which the final checks rely
    // on.
    awake().setGrace(0);
    runner.agents = {awakeAgent("a", Status::needsYou), awakeAgent("b", Status::working)};
    awake().togglePin(QStringLiteral("a"));
    // Mode off ignores agents that merely work, but pins still hold. Agent "a" is waiting for the
    // user, which does not count as work here, so its pin alone keeps the hold.
    awake().choose(AwakeMode::off);
    EXPECT_EQ(awake().state(), AwakeState::holding("Hasta que termine " + Names::inLine("A")));
    EXPECT_EQ(awake().chip(), u"Despierto");

    awake().togglePin(QStringLiteral("b"));
    EXPECT_EQ(awake().state(), AwakeState::holding(QStringLiteral("Hasta que terminen 2 agentes")));

    // Ready only until its usage limit resets: not finished.
    setAgents({awakeAgent("a", Status::ready, true), awakeAgent("b", Status::working)});
    EXPECT_EQ(awake().pinned().size(), 2);
    EXPECT_EQ(awake().state(), AwakeState::holding(QStringLiteral("Hasta que terminen 2 agentes")));

    // A reconnection's empty list unpins nobody; a ready connection's does.
    runner.ready = false;
    setAgents({});
    EXPECT_EQ(awake().pinned().size(), 2);
    runner.ready = true;
    setAgents({awakeAgent("a", Status::ready), awakeAgent("b", Status::working)});
    // On a ready connection "a" is ready without a limit mark, so it is finished and loses its
    // pin, while "b" still works. In the next step "b" is missing from the list, which unpins it
    // too.
    EXPECT_EQ(awake().pinned(), QSet<QString>{QStringLiteral("b")});
    EXPECT_EQ(defaults().stringList(QStringLiteral("awakePinned")), QStringList{QStringLiteral("b")});
    setAgents({awakeAgent("a", Status::ready)});
    EXPECT_TRUE(awake().pinned().isEmpty());
    EXPECT_EQ(awake().state(), AwakeState::idle());
    EXPECT_EQ(awake().chip(), u"Duerme solo");
    EXPECT_EQ(awake().summary(), u"El equipo duerme como siempre");
    EXPECT_FALSE(hold.system);
}

TEST_F(AwakeTest, RoutinesDueWithinEightHoursHold)
{
    const double seconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    struct Case {
        const char *name;
        Routine routine;
        bool counted;
        bool holds;
    };
    // The window is open at both ends that are tried: a run 7 h 59 min away holds, one exactly 8 h
    // away does not, and neither does one a minute ago.
    const Case cases[] = {
        {"in 7 h 59 min", routine(seconds + 7 * 3600 + 59 * 60), true, true},
        {"in exactly 8 h", routine(seconds + 8 * 3600), true, false},
        {"already past", routine(seconds - 60), true, false},
        {"disabled", routine(seconds + 60, false), true, false},
        {"setting off", routine(seconds + 60), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runner.routines = {c.routine};
        // The setter evaluates again by itself, so the routine just placed in the runner is picked
        // up without a `refresh`.
        awake().setRoutines(c.counted);
        EXPECT_EQ(awake().state().kind() == AwakeState::Kind::holding, c.holds);
    }
    // The later run is listed first on purpose: the text must name the nearest one, 15:00, and not
    // the first in the list.
    runner.routines = {routine(seconds + 7200), routine(seconds + 3600)};
    awake().setRoutines(true);
    EXPECT_EQ(awake().state(),
              AwakeState::holding(QStringLiteral("Tarea programada a las ") + timeOf(now.addSecs(3600))));
    EXPECT_EQ(awake().chip(), u"Despierto");
}

TEST_F(AwakeTest, GraceKeepsTheHoldThenEndsTheWork)
{
    int ended = 0;
    QObject::connect(&awake(), &Awake::workEnded, [&ended] { ++ended; });
    setAgents({awakeAgent("a", Status::working)});
    setAgents({awakeAgent("a", Status::ready)});
    const QDateTime end = now.addSecs(300);
    EXPECT_EQ(awake().state(), AwakeState::grace(end));
    // The system hold stays in force during grace; what changes is its name, which now tells when
    // it will end.
    EXPECT_EQ(hold.name, QStringLiteral("Corvane: terminaron, deja dormir el equipo a las ") + timeOf(end));
    EXPECT_EQ(awake().chip(), u"Por dormir");
    EXPECT_EQ(awake().summary(), QStringLiteral("Terminaron. Lo deja dormir a las ") + timeOf(end));

    // The end once fixed does not move with the setting.
    awake().setGrace(10);
    EXPECT_EQ(awake().state(), AwakeState::grace(end));
    EXPECT_EQ(ended, 0);

    // Reaching the end exactly is enough to release the hold, and `workEnded` is emitted at that
    // point, not when grace began.
    now = end;
    awake().refresh();
    EXPECT_EQ(awake().state(), AwakeState::idle());
    EXPECT_FALSE(hold.system);
    EXPECT_EQ(ended, 1);
}

TEST_F(AwakeTest, WorkReturningDuringGraceForgetsTheEnd)
{
    setAgents({awakeAgent("a", Status::working)});
    setAgents({awakeAgent("a", Status::ready)});
    // Work stops at 14:00, which fixes the end at 14:05, and returns at 14:04. When it stops again
    // a fresh grace counts from then, so the end is 14:09.
    now = now.addSecs(240);
    setAgents({awakeAgent("a", Status::working)});
    setAgents({awakeAgent("a", Status::ready)});
    EXPECT_EQ(awake().state(), AwakeState::grace(now.addSecs(300)));
}

TEST_F(AwakeTest, WithoutGraceOrInModeOffTheHoldEndsAtOnce)
{
    // Both rounds use the same Awake. The second keeps a grace of five minutes, so its immediate
    // end comes from mode off and not from the setting.
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "mode off" : "grace 0");
        awake().setGrace(off ? 5 : 0);
        awake().choose(off ? AwakeMode::off : AwakeMode::agents);
        int ended = 0;
        const auto counting = QObject::connect(&awake(), &Awake::workEnded, [&ended] { ++ended; });
        setAgents({awakeAgent("a", Status::working)});
        // In mode off a working agent does not hold by itself, so it needs a pin. Its exit ends
        // that pin, leaving nothing to hold for.
        if (off)
            awake().togglePin(QStringLiteral("a"));
        EXPECT_TRUE(hold.system);
        setAgents({awakeAgent("a", Status::exited)});
        EXPECT_EQ(awake().state(), AwakeState::idle());
        EXPECT_FALSE(hold.system);
        // The lambda refers to `ended`, which lives for one round only; left connected, the next
        // round's signal would write to a variable that is gone.
        QObject::disconnect(counting);
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(AwakeTest, TimedHoldsDoNotEndAsWork)
{
    int ended = 0;
    QObject::connect(&awake(), &Awake::workEnded, [&ended] { ++ended; });
    // With no grace, an ending that counted as work would emit the signal at once, so a count of
    // zero is conclusive here.
    awake().setGrace(0);
    awake().choose(AwakeMode::always);
    awake().choose(AwakeMode::agents);
    EXPECT_EQ(awake().state(), AwakeState::idle());
    EXPECT_EQ(ended, 0);
}

TEST_F(AwakeTest, BatteryAndHeatLimitsBlockTheHold)
{
    struct Case {
        const char *name;
        PowerSource power;
        bool pluggedInOnly;
        bool hot;
        QString state; // empty: holds
    };
    // A power source is whether it runs on battery, then the charge. The default floor of 20
    // applies on battery alone and is still allowed: 19 blocks, 20 holds, and so does an unknown
    // charge or 5 % while plugged in.
    const Case cases[] = {
        {"battery below the floor",
         {true, 19},
         false,
         false,
         QStringLiteral("Batería al 19 %: lo deja dormir para que no se apague")},
        {"battery at the floor", {true, 20}, false, false, {}},
        {"battery of unknown charge", {true, std::nullopt}, false, false, {}},
        {"plugged in at 5 %", {false, 5}, false, false, {}},
        {"battery, plugged in only", {true, 90}, true, false, QStringLiteral("Con batería no lo mantiene despierto")},
        {"hot", {false, std::nullopt}, false, true, QStringLiteral("El equipo está caliente: lo deja descansar")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets all three conditions, since the same Awake carries them over from the
        // case before.
        awake().setPower(c.power);
        awake().setHot(c.hot);
        awake().setPluggedInOnly(c.pluggedInOnly);
        setAgents({awakeAgent("a", Status::working)});
        if (c.state.isEmpty()) {
            EXPECT_EQ(awake().state(), AwakeState::holding(QStringLiteral("1 agente trabajando")));
            EXPECT_TRUE(hold.system);
        } else {
            EXPECT_EQ(awake().state(), AwakeState::blocked(c.state));
            EXPECT_EQ(awake().chip(), u"No puede");
            EXPECT_EQ(awake().summary(), c.state);
            EXPECT_FALSE(hold.system);
        }
    }
}

TEST_F(AwakeTest, ARemoteRunnerLeavesThisComputerAloneUntilItsOwnIsRead)
{
    // The far agent is working, yet it does not hold this computer, because the runner is marked
    // as not local.
    runner = {false, true, {awakeAgent("far", Status::working)}, {}};
    awake().refresh();
    EXPECT_EQ(awake().state(), AwakeState::remote());
    EXPECT_EQ(awake().chip(), u"En otro equipo");
    EXPECT_EQ(awake().summary(), u"Los agentes corren en otro equipo: este equipo puede dormir");

    // A mode chosen by hand is about this computer, so it holds whatever runner is connected.
    awake().choose(AwakeMode::always);
    EXPECT_EQ(awake().state(), AwakeState::holding(QStringLiteral("Hasta que lo apagues")));
    awake().choose(AwakeMode::agents);

    // Once this computer's own runner has been read its agents count, even while the view is
    // connected to the remote one.
    awake().setLocalRunner(QList<Agent>{awakeAgent("near", Status::working)}, std::nullopt);
    awake().refresh();
    EXPECT_EQ(awake().state(), AwakeState::holding(QStringLiteral("1 agente trabajando")));
}

TEST_F(AwakeTest, PinsSurviveARemoteRunnerAndTheWayBack)
{
    runner.agents = {awakeAgent("a", Status::working)};
    awake().togglePin(QStringLiteral("a"));
    // The remote list is ready and lacks "a", which on a local runner would unpin it. Pins refer
    // to this computer's agents, so a remote list leaves them alone.
    runner = {false, true, {awakeAgent("far", Status::ready)}, {}};
    awake().refresh();
    EXPECT_EQ(awake().pinned(), QSet<QString>{QStringLiteral("a")});

    awake().setLocalRunner(QList<Agent>{awakeAgent("a", Status::working)}, QList<Routine>{});
    awake().refresh();
    EXPECT_EQ(awake().state(), AwakeState::holding(QStringLiteral("1 agente trabajando")));
    runner = {true, true, {awakeAgent("a", Status::working)}, {}};
    awake().refresh();
    EXPECT_EQ(awake().pinned(), QSet<QString>{QStringLiteral("a")});
}

TEST_F(AwakeTest, AssigningTheSameValueStillSavesAndRefreshes)
{
    awake().setGrace(5);
    // Five is already the default, so the fallback of 0 is what tells a stored value from a
    // missing key.
    EXPECT_EQ(defaults().integer(QStringLiteral("awakeGrace"), 0), 5);
    runner.agents = {awakeAgent("a", Status::working)};
    // The agents changed without a `refresh`, so the state can become holding only if the setter
    // evaluates again even when its value stays the same.
    awake().setCountWaiting(false);
    EXPECT_EQ(awake().state(), AwakeState::holding(QStringLiteral("1 agente trabajando")));
}

TEST_F(AwakeTest, TheDisplayHoldFollowsItsSetting)
{
    setAgents({awakeAgent("a", Status::working)});
    EXPECT_FALSE(hold.display);
    // Refusing display sleep adds a display hold next to the system hold; allowing it again drops
    // that one and leaves the system hold in place.
    awake().setAllowDisplaySleep(false);
    EXPECT_TRUE(hold.display);
    EXPECT_FALSE(defaults().boolean(QStringLiteral("awakeAllowDisplaySleep"), true));
    awake().setAllowDisplaySleep(true);
    EXPECT_FALSE(hold.display);
    EXPECT_TRUE(hold.system);
}

TEST_F(AwakeTest, HoldNamesAreKeptPlain)
{
    awake().choose(AwakeMode::hour);
    EXPECT_TRUE(hold.system);
    // Some locales put a narrow or ordinary no-break space between the time and AM or PM. The
    // hold's name contains a time in this mode, and such spaces must not reach the power service.
    EXPECT_FALSE(hold.name.contains(QChar(0x202F)));
    EXPECT_FALSE(hold.name.contains(QChar(0x00A0)));
}

TEST_F(AwakeTest, NothingHappensBeforeStart)
{
    // A separate Awake is needed because the fixture's `awake()` starts the one it builds. Before
    // `start`, a refresh with a working agent changes neither the state nor the hold.
    Awake idle(
        defaults(), hold, [this] { return runner; }, [this] { return now; });
    runner.agents = {awakeAgent("a", Status::working)};
    idle.refresh();
    EXPECT_EQ(idle.state(), AwakeState::idle());
    EXPECT_FALSE(hold.system);
}

} // namespace
