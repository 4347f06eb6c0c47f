/*
 * Checks when routines fall due and what a run leaves in the runner's state. The first test feeds
 * schedules straight to Scheduler::nextRun with a fixed time. The others start a RunnerHarness,
 * create a routine through the HTTP API and read the outcome back from the state snapshot. Where a
 * run must fall due, the test moves the harness clock and then calls tick() itself, in that order,
 * so nothing depends on real minutes passing.
 */
#include "RunnerHarness.h"

#include "runner/Scheduler.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace corvane::runner;
using namespace corvane::runner::test;

namespace {

// Both date and time are taken as local time, as the "HH:mm" of a daily schedule is, so the
// expected values hold in whatever time zone the tests run. The result is in seconds since the
// epoch, the unit of last_run and next_run.
double at(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch() / 1000.0;
}

} // namespace

TEST(Scheduler, NextRunOfEachScheduleKind)
{
    // Monday 2 March 2026, 08:00 local time.
    const QDateTime now(QDate(2026, 3, 2), QTime(8, 0));
    const double nowSeconds = now.toMSecsSinceEpoch() / 1000.0;
    struct Case {
        const char *name;
        QJsonObject schedule;
        // Empty means the routine has not run yet.
        std::optional<double> lastRun;
        // Empty means that no further run is planned, as for a "once" schedule that has had its
        // run.
        std::optional<double> expected;
    };
    // Counted from Monday the 2nd, day 5 falls on Friday the 6th and day 0 on Sunday the 8th. With
    // a 15-minute interval, a run 600 s ago leaves 900 - 600 = 300 s to wait. A run a day ago
    // would put the next one in the past, so the answer is now itself, and one run stands for all
    // those missed.
    const Case cases[] = {
        {"daily later today", {{"kind", "daily"}, {"time", "09:30"}}, {}, at(2, 9, 30)},
        {"daily already passed", {{"kind", "daily"}, {"time", "07:00"}}, {}, at(3, 7, 0)},
        {"daily without time", {{"kind", "daily"}}, {}, at(2, 9, 0)},
        {"unknown kind is daily", {{"kind", "weekly"}, {"time", "10:00"}}, {}, at(2, 10, 0)},
        {"weekdays skip to Friday", {{"kind", "daily"}, {"time", "09:00"}, {"days", QJsonArray{5}}}, {}, at(6, 9, 0)},
        {"Sunday is day 0", {{"kind", "daily"}, {"time", "09:00"}, {"days", QJsonArray{0}}}, {}, at(8, 9, 0)},
        {"every without minutes is hourly", {{"kind", "every"}}, {}, nowSeconds + 3600},
        {"every after a run", {{"kind", "every"}, {"minutes", 15}}, nowSeconds - 600, nowSeconds + 300},
        {"a missed run is due at once", {{"kind", "every"}, {"minutes", 15}}, nowSeconds - 86400, nowSeconds},
        {"once ahead", {{"kind", "once"}, {"at", nowSeconds + 60}}, {}, nowSeconds + 60},
        {"once already run", {{"kind", "once"}, {"at", nowSeconds - 60}}, nowSeconds - 30, {}},
    };
    // The optionals are compared exactly, which works because these times are whole seconds, and a
    // double holds those without rounding.
    for (const Case &c : cases)
        EXPECT_EQ(Scheduler::nextRun(c.schedule, now, c.lastRun), c.expected) << c.name;
}

TEST(Scheduler, DueRoutineRunsIntoANewAgentThenIntoTheSameOne)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    // The prompt has the shell work out 20+3, so "routine-23" can only come from the command
    // having run: the echo of the typed line shows the sum, not its result.
    const auto make = [&](const QString &into) {
        return harness
            .call("POST", QStringLiteral("api/routines"),
                  QJsonObject{
                      {QStringLiteral("name"), QStringLiteral("Marca")},
                      {QStringLiteral("project_id"), project},
                      {QStringLiteral("agent_kind"), QStringLiteral("shell")},
                      {QStringLiteral("prompt"), QStringLiteral("echo routine-$((20+3))")},
                      {QStringLiteral("schedule"),
                       QJsonObject{{QStringLiteral("kind"), QStringLiteral("every")}, {QStringLiteral("minutes"), 10}}},
                      {QStringLiteral("into"), into},
                      {QStringLiteral("enabled"), true}})
            .json()[QLatin1String("id")]
            .toString();
    };
    make(QStringLiteral("same_agent"));
    // Reads the state afresh at each call, so every check sees the routine as it is after the
    // latest tick. Index 0 is enough because the test creates a single routine.
    const auto routine = [&] { return harness.state()[QLatin1String("routines")][0].toObject(); };

    // The clock has not moved since the routine was created, so its first 10 minutes are still
    // ahead.
    harness.runner().scheduler().tick();
    EXPECT_TRUE(harness.state()[QLatin1String("agents")].toArray().isEmpty()) << "not due yet";

    // Eleven minutes is one more than the interval, so the run comes a minute late. That tells
    // apart the two ways to plan the next one: it must be 600 s after the actual run, not after
    // the planned time.
    harness.now = harness.now.addSecs(11 * 60);
    harness.runner().scheduler().tick();
    const QString agent = routine()[QLatin1String("agent_id")].toString();
    ASSERT_FALSE(agent.isEmpty());
    EXPECT_EQ(routine()[QLatin1String("last_run")].toDouble(), harness.now.toMSecsSinceEpoch() / 1000.0);
    EXPECT_EQ(routine()[QLatin1String("next_run")].toDouble(), harness.now.toMSecsSinceEpoch() / 1000.0 + 600);
    EXPECT_FALSE(routine().contains(QLatin1String("last_error")));
    // The watcher attaches after the run has begun; output printed before that reaches it in the
    // replay, which allOutput() is searched for too.
    Watcher watcher(harness.url(QStringLiteral("ws/term/") + agent));
    EXPECT_TRUE(waitUntil([&] { return watcher.allOutput().contains("routine-23"); }));

    // The next run goes into the same agent.
    harness.now = harness.now.addSecs(11 * 60);
    harness.runner().scheduler().tick();
    EXPECT_EQ(harness.state()[QLatin1String("agents")].toArray().size(), 1);
    // Two results in the one terminal show that the second order reached the same agent; the agent
    // count alone would also hold if the second run had done nothing.
    EXPECT_TRUE(waitUntil([&] { return watcher.allOutput().count("routine-23") >= 2; }));
}

TEST(Scheduler, FailedRunKeepsItsErrorAndRunNowWorksWhenPaused)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    // A cli routine names no tool, so its run fails.
    const QString id = harness
                           .call("POST", QStringLiteral("api/routines"),
                                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Sin herramienta")},
                                             {QStringLiteral("project_id"), project},
                                             {QStringLiteral("agent_kind"), QStringLiteral("cli")},
                                             {QStringLiteral("prompt"), QStringLiteral("hola")},
                                             {QStringLiteral("schedule"),
                                              QJsonObject{{QStringLiteral("kind"), QStringLiteral("daily")}}},
                                             {QStringLiteral("into"), QStringLiteral("new_agent")},
                                             {QStringLiteral("enabled"), false}})
                           .json()[QLatin1String("id")]
                           .toString();
    // The request succeeds although the run itself fails: the failure is reported through the
    // routine's last_error, not through the HTTP status.
    EXPECT_EQ(harness.call("POST", QStringLiteral("api/routines/") + id + QStringLiteral("/run")).status, 200);
    const QJsonObject routine = harness.state()[QLatin1String("routines")][0].toObject();
    EXPECT_FALSE(routine[QLatin1String("last_error")].toString().isEmpty());
    EXPECT_TRUE(routine[QLatin1String("last_run")].isDouble());
    EXPECT_FALSE(routine.contains(QLatin1String("next_run"))) << "a paused routine is not planned";
    EXPECT_EQ(harness.call("POST", QStringLiteral("api/routines/nope/run")).status, 404);
}

// An edit that leaves out the folder and the effort (the routine editor never sends them) keeps
// the stored ones; an edit that carries them replaces them.
TEST(Scheduler, AnEditWithoutFolderOrEffortKeepsTheStoredOnes)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    QJsonObject body{{QStringLiteral("name"), QStringLiteral("Noche")},
                     {QStringLiteral("project_id"), project},
                     {QStringLiteral("agent_kind"), QStringLiteral("claude")},
                     {QStringLiteral("prompt"), QStringLiteral("revisa")},
                     {QStringLiteral("schedule"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("daily")}}},
                     {QStringLiteral("into"), QStringLiteral("new_agent")},
                     {QStringLiteral("enabled"), true}};
    // A copy, so that body itself stays without folder and effort and can serve as the edit that
    // leaves them out.
    QJsonObject stored = body;
    stored.insert(QStringLiteral("folder"), QStringLiteral("web"));
    stored.insert(QStringLiteral("effort"), QStringLiteral("high"));
    const QString id =
        harness.call("POST", QStringLiteral("api/routines"), stored).json()[QLatin1String("id")].toString();
    const auto routine = [&] { return harness.state()[QLatin1String("routines")][0].toObject(); };

    // The new name proves that the edit was applied; without it, the kept folder and effort could
    // also mean that the request changed nothing.
    body.insert(QStringLiteral("name"), QStringLiteral("Madrugada"));
    ASSERT_EQ(harness.call("PUT", QStringLiteral("api/routines/") + id, body).status, 200);
    EXPECT_EQ(routine()[QLatin1String("name")].toString(), QStringLiteral("Madrugada"));
    EXPECT_EQ(routine()[QLatin1String("folder")].toString(), QStringLiteral("web"));
    EXPECT_EQ(routine()[QLatin1String("effort")].toString(), QStringLiteral("high"));

    body.insert(QStringLiteral("folder"), QStringLiteral("api"));
    body.insert(QStringLiteral("effort"), QStringLiteral("low"));
    ASSERT_EQ(harness.call("PUT", QStringLiteral("api/routines/") + id, body).status, 200);
    EXPECT_EQ(routine()[QLatin1String("folder")].toString(), QStringLiteral("api"));
    EXPECT_EQ(routine()[QLatin1String("effort")].toString(), QStringLiteral("low"));
}
