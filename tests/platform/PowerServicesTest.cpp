// The power layers against stand-in services on the test's private bus.
#include "PowerStandIns.h"

#include "platform/Inhibitions.h"
#include "platform/LoginSession.h"
#include "platform/PowerSupply.h"
#include "platform/ServiceCalls.h"
#include "support/Wait.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane::platform;
using namespace corvane::test;

// An empty setup still serves logind and the screen saver, since both are on by default, and
// leaves the portal out. The hold is followed through its whole life: asked for, seen in the
// record, checked on its pipe, then dropped.
TEST(Inhibitions, WithoutAPortalLogindHoldsAnIdleLockUntilItIsDropped)
{
    REQUIRE_PRIVATE_BUS();
    Services services({});
    auto held = QCoro::waitFor(inhibitIdleSleep(QStringLiteral("Corvane: 2 agentes trabajando")));
    ASSERT_NE(held, nullptr);
    // An idle lock that blocks, never a sleep lock: a suspend the user asks for still happens.
    EXPECT_EQ(services.record.seen(), QStringList{QStringLiteral("logind idle block Corvane: 2 agentes trabajando")});
    ASSERT_EQ(services.record.lockEnds().size(), 1);
    // This read end belongs to the record and is closed by the destructor of Services, so the test
    // just probes it and must not close it.
    const int end = services.record.lockEnds().first();
    EXPECT_TRUE(stillHeld(end));
    // The lock has no release call. It ends when the last copy of the pipe's write end is closed,
    // which may happen a moment later on another thread, hence the polling below.
    held.reset();
    EXPECT_TRUE(waitUntil([&] { return !stillHeld(end); })) << "dropping the hold closes logind's lock";
}

TEST(Inhibitions, APortalThatAnswersIsPreferredAndClosedOnRelease)
{
    REQUIRE_PRIVATE_BUS();
    // logind stays on by default here, so the exact list expected below also proves that it was
    // not asked while the portal answered.
    Services services({.portal = true});
    auto suspend = QCoro::waitFor(inhibitIdleSleep(QStringLiteral("Corvane: Hasta que lo apagues")));
    auto screen = QCoro::waitFor(inhibitScreenBlank(QStringLiteral("Corvane: Hasta que lo apagues")));
    ASSERT_NE(suspend, nullptr);
    ASSERT_NE(screen, nullptr);
    // The order of these two resets decides the order of the expected closes: request 1 belongs to
    // the suspend hold and request 2 to the screen hold.
    suspend.reset();
    screen.reset();
    // Four entries are two Inhibit calls and two Close calls. The closes arrive over the bus after
    // the resets return, so the record is awaited before it is compared.
    ASSERT_TRUE(waitUntil([&] { return services.record.seen().size() == 4; }));
    // Flags: suspend (4) alone leaves blanking and locking to the desktop; idle (8) keeps the screen on.
    EXPECT_EQ(services.record.seen(),
              (QStringList{QStringLiteral("portal 4 Corvane: Hasta que lo apagues"),
                           QStringLiteral("portal 8 Corvane: Hasta que lo apagues"),
                           QStringLiteral("portal close /org/freedesktop/portal/desktop/request/test/1"),
                           QStringLiteral("portal close /org/freedesktop/portal/desktop/request/test/2")}));
}

TEST(Inhibitions, TheScreenSaverHoldIsUndoneByItsCookieAndNoServiceMeansNoHold)
{
    REQUIRE_PRIVATE_BUS();
    {
        Services services({.logind = false});
        auto held = QCoro::waitFor(inhibitScreenBlank(QStringLiteral("Corvane: 1 agente trabajando")));
        ASSERT_NE(held, nullptr);
        // This refused request leaves nothing in the record, which is why the wait below can count
        // on two entries: the hold taken and the hold undone.
        EXPECT_EQ(QCoro::waitFor(inhibitIdleSleep(QStringLiteral("x"))), nullptr)
            << "neither portal nor logind answers";
        held.reset();
        ASSERT_TRUE(waitUntil([&] { return services.record.seen().size() == 2; }));
        EXPECT_EQ(
            services.record.seen(),
            (QStringList{QStringLiteral("screensaver Corvane: 1 agente trabajando"), QStringLiteral("uninhibit 7")}));
    }
    EXPECT_EQ(QCoro::waitFor(inhibitScreenBlank(QStringLiteral("x"))), nullptr);
}

// The screen goes off now through the desktop's screen saver, GNOME's own where the common one
// is missing; neither answering is no failure anyone waits on.
TEST(Inhibitions, TheScreenIsTurnedOffThroughTheScreenSaverOrGnomesOwn)
{
    REQUIRE_PRIVATE_BUS();
    {
        // With both served, the exact list shows that the common screen saver is asked and GNOME's
        // is left alone.
        Services services({.screenSaver = true, .gnomeScreenSaver = true});
        QCoro::waitFor(blankScreenNow());
        EXPECT_EQ(services.record.seen(), QStringList{QStringLiteral("screensaver active 1")});
    }
    {
        Services services({.screenSaver = false, .gnomeScreenSaver = true});
        QCoro::waitFor(blankScreenNow());
        EXPECT_TRUE(waitUntil([&] { return !services.record.seen().isEmpty(); }));
        EXPECT_EQ(services.record.seen(), QStringList{QStringLiteral("gnome screensaver active 1")});
    }
    // Nothing is served any more. There is no value to compare: the test passes if the task
    // finishes at all.
    QCoro::waitFor(blankScreenNow());
}

TEST(PowerSupply, ReadsBatteryStateAndChargeAndTakesNoDeviceAsNoBattery)
{
    REQUIRE_PRIVATE_BUS();
    struct Case {
        Services::Setup setup;
        PowerSupply expected;
    };
    // The charge is cut to a whole number, not rounded: 57.6 reads as 57. The third case has
    // UPower running with a device that says it is not present and 0 percent, which must read as
    // no battery, not as an empty one. The last has no UPower and gives the same result.
    const Case cases[] = {
        {{.upower = true, .onBattery = true, .battery = 57.6}, {true, 57}},
        {{.upower = true, .onBattery = false, .battery = 100.0}, {false, 100}},
        {{.upower = true, .onBattery = false}, {false, std::nullopt}},
        {{.upower = false}, {false, std::nullopt}},
    };
    for (const Case &c : cases) {
        // Built anew for each case. Its destructor releases the bus names before the next case
        // claims them, so no case reads another's values.
        Services services(c.setup);
        EXPECT_EQ(QCoro::waitFor(PowerSupply::read()), c.expected);
    }
}

TEST(PowerSupply, ReadingLeavesTheCallersThreadFreeToAnswer)
{
    REQUIRE_PRIVATE_BUS();
    // UPower served from this very thread: a read that blocked it would wait out its timeout and
    // find no battery, as the interface would stall behind a service that hangs.
    QDBusConnection here = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                         QStringLiteral("here"));
    // These objects live in the test's thread, so calls to them are answered only while this
    // thread runs its event loop.
    FakeUPower upower;
    upower.onBattery = true;
    FakeDisplayDevice device;
    device.present = true;
    device.percentage = 42;
    const auto exported = QDBusConnection::ExportAllProperties;
    ASSERT_TRUE(here.registerObject(QStringLiteral("/org/freedesktop/UPower"), &upower, exported));
    ASSERT_TRUE(
        here.registerObject(QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"), &device, exported));
    // The name is claimed last, so whoever finds the service also finds both objects behind it.
    ASSERT_TRUE(here.registerService(QStringLiteral("org.freedesktop.UPower")));

    // The task runs at once up to its first wait and then returns here, with the answer still
    // pending.
    QCoro::Task<PowerSupply> reading = PowerSupply::read();
    EXPECT_FALSE(reading.isReady()) << "the answer comes later, through the event loop";
    // waitFor runs the event loop, which both serves the property requests and delivers their
    // replies. The expected 42 can be reached only if the read gave the thread back.
    EXPECT_EQ(QCoro::waitFor(std::move(reading)), (PowerSupply{true, 42}));

    // The name is released by hand because disconnectFromBus alone does not close the connection
    // while the local copy still refers to it.
    here.unregisterService(QStringLiteral("org.freedesktop.UPower"));
    QDBusConnection::disconnectFromBus(QStringLiteral("here"));
}

namespace {

// The warnings of the awake log, while a test keeps them.
QStringList awakeWarnings;

// Qt takes a plain function here, with no captures, so the warnings go to a variable outside the
// test. Messages of other kinds or categories are dropped while this handler is installed, not
// passed on to the earlier one.
void keepAwakeWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "corvane.awake") == 0)
        awakeWarnings << text;
}

} // namespace

// Without a system bus, the battery is read every few seconds and every hold is asked of logind:
// each missing service is said once, and again only when it came back and went again.
TEST(PowerSupply, AMissingServiceIsSaidOnceAndAgainOnlyAfterItCameBack)
{
    REQUIRE_PRIVATE_BUS();
    const QDBusConnection absent = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                 QStringLiteral("absent"));
    ASSERT_FALSE(absent.isConnected());
    // Path, interface and property name are fillers, since no call gets through. The service name
    // is what tells the warnings apart.
    const auto askAbsent = [&](const QString &service) {
        const QString path = QStringLiteral("/");
        const QString interface = QStringLiteral("org.example.Any");
        const QString name = QStringLiteral("Any");
        return QCoro::waitFor(readProperty(absent, service, path, interface, name, replyTimeout));
    };
    const QString upower = QStringLiteral("org.freedesktop.UPower");
    const QString logind = QStringLiteral("org.freedesktop.login1");
    {
        // Both answer first, whatever the tests before this one met.
        Services services({.upower = true});
        // The results are ignored. These reads exist to leave both services noted as answering, so
        // that the first failure below counts as news.
        QCoro::waitFor(PowerSupply::read());
        LoginSession session;
        QCoro::waitFor(session.idleSeconds());
    }
    awakeWarnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepAwakeWarnings);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(askAbsent(upower), std::nullopt);
        EXPECT_EQ(askAbsent(logind), std::nullopt);
    }
    // The count is copied now because the list keeps growing. Three rounds over two services make
    // six failures but should give two warnings.
    const int whileAbsent = int(awakeWarnings.size());
    {
        // logind is served here too, by default, but nothing asks it. It therefore still counts as
        // missing afterwards, unlike UPower.
        Services services({.upower = true, .onBattery = true});
        EXPECT_TRUE(QCoro::waitFor(PowerSupply::read()).onBattery);
    }
    // Two failures of UPower add one warning and the one of logind adds none, so the total goes
    // from 2 to 3.
    askAbsent(upower);
    askAbsent(upower);
    askAbsent(logind);
    // Restored before the checks, because a failing ASSERT leaves the test at once and would keep
    // the handler installed for the tests that follow.
    qInstallMessageHandler(before);
    QDBusConnection::disconnectFromBus(QStringLiteral("absent"));
    EXPECT_EQ(whileAbsent, 2) << awakeWarnings.join(u'\n').toStdString();
    // UPower answered in between; logind did not.
    ASSERT_EQ(awakeWarnings.size(), 3) << awakeWarnings.join(u'\n').toStdString();
    EXPECT_TRUE(awakeWarnings.last().startsWith(upower)) << awakeWarnings.last().toStdString();
}

TEST(LoginSession, TellsSleepAndWakeIdleTimeAndSuspends)
{
    REQUIRE_PRIVATE_BUS();
    // logind gives this time in microseconds since the epoch, so the milliseconds of 130 seconds
    // ago are multiplied by 1000.
    const qulonglong since = qulonglong(QDateTime::currentMSecsSinceEpoch() - 130'000) * 1000;
    Services services({.idleHint = true, .idleSince = since});
    LoginSession session;
    QStringList heard;
    QObject::connect(&session, &LoginSession::goingToSleep, [&] { heard << QStringLiteral("sleep"); });
    QObject::connect(&session, &LoginSession::wokeUp, [&] { heard << QStringLiteral("wake"); });

    const auto idle = QCoro::waitFor(session.idleSeconds());
    ASSERT_TRUE(idle.has_value());
    // The clock moves on between computing the start and reading the idle time, hence the
    // tolerance of 5 seconds.
    EXPECT_NEAR(*idle, 130, 5);

    QMetaObject::invokeMethod(services.logind, [&] { emit services.logind->PrepareForSleep(true); });
    QMetaObject::invokeMethod(services.logind, [&] { emit services.logind->PrepareForSleep(false); });
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("sleep"), QStringLiteral("wake")}));

    session.suspend();
    // The 0 is the interactive argument printed as a number: the suspend is asked for without
    // allowing a password prompt.
    ASSERT_TRUE(waitUntil([&] { return services.record.seen().contains(QStringLiteral("suspend 0")); }));
}

TEST(LoginSession, HoldsOffSleepUntilTheTimeIsNotedAndAgainAfterTheWake)
{
    REQUIRE_PRIVATE_BUS();
    Services services({});
    LoginSession session;
    const QString delay = QStringLiteral("logind sleep delay");
    // The session takes this lock by itself, without a call from the test, and it arrives over the
    // bus some time after construction.
    ASSERT_TRUE(waitUntil([&] { return services.record.lockEnds(delay).size() == 1; }));
    const int first = services.record.lockEnds(delay).first();
    // Empty means that the signal has not come yet, which keeps that apart from a signal that came
    // with the lock already gone.
    std::optional<bool> heldWhileNoting;
    // The pipe is probed inside the slot, so this records the lock's state while listeners are
    // still running, not after.
    QObject::connect(&session, &LoginSession::goingToSleep, [&] { heldWhileNoting = stillHeld(first); });

    QMetaObject::invokeMethod(services.logind, [&] { emit services.logind->PrepareForSleep(true); });
    ASSERT_TRUE(waitUntil([&] { return heldWhileNoting.has_value(); }));
    EXPECT_TRUE(*heldWhileNoting) << "the system waits while the time is noted";
    EXPECT_TRUE(waitUntil([&] { return !stillHeld(first); })) << "and sleeps at once after";

    QMetaObject::invokeMethod(services.logind, [&] { emit services.logind->PrepareForSleep(false); });
    // The record keeps ended locks as well, so the one taken after the wake makes two and is the
    // last in the list.
    ASSERT_TRUE(waitUntil([&] { return services.record.lockEnds(delay).size() == 2; }));
    EXPECT_TRUE(stillHeld(services.record.lockEnds(delay).last())) << "ready for the next sleep";
    // Only a delay: never a lock that blocks sleeping.
    EXPECT_TRUE(services.record.seen(QStringLiteral("logind sleep block")).isEmpty());
}

TEST(LoginSession, IdleTimeCountsFromTheLastInputWhereTheDesktopKeepsIt)
{
    REQUIRE_PRIVATE_BUS();
    // GNOME Shell counts from the last input whatever holds are taken; logind's hint reads
    // "not idle" while an idle hold stands, and from when the session went idle after.
    Services services({.idleHint = false, .idleMonitor = 130'500});
    LoginSession session;
    const auto idle = QCoro::waitFor(session.idleSeconds());
    ASSERT_TRUE(idle.has_value());
    EXPECT_DOUBLE_EQ(*idle, 130.5);
}

TEST(LoginSession, AnUnknownIdleTimeIsNone)
{
    REQUIRE_PRIVATE_BUS();
    LoginSession session;
    {
        // Idle, but with no start time: the answer must be none, not the whole time since the
        // epoch.
        Services services({.idleHint = true, .idleSince = 0});
        EXPECT_EQ(QCoro::waitFor(session.idleSeconds()), std::nullopt);
    }
    {
        Services services({.idleHint = false});
        EXPECT_EQ(QCoro::waitFor(session.idleSeconds()), 0.0) << "a session in use has no idle time";
    }
    EXPECT_EQ(QCoro::waitFor(session.idleSeconds()), std::nullopt) << "without logind";
}

TEST(Thermal, HotOnceAZoneReachesACoolingTripPoint)
{
    struct Zone {
        const char *temp;
        QList<std::pair<const char *, const char *>> trips; // type, temperature
    };
    struct Case {
        const char *name;
        QList<Zone> zones;
        bool hot;
    };
    // Temperatures are in thousandths of a degree Celsius, as the kernel writes them. Reaching a
    // trip point is enough: 90000 against 90000 is hot. One zone suffices, as 99000 is past 98000
    // although the other zone is cool. A trip point of 0 is skipped, or 40000 would count as past
    // it.
    const Case cases[] = {
        {"below every trip point", {{"60000", {{"passive", "90000"}, {"critical", "105000"}}}}, false},
        {"at the passive point", {{"90000", {{"passive", "90000"}}}}, true},
        {"an active (fan) point does not count", {{"70000", {{"active", "50000"}}}}, false},
        {"one hot zone of two", {{"40000", {{"hot", "80000"}}}, {"99000", {{"critical", "98000"}}}}, true},
        {"an unset trip point", {{"40000", {{"passive", "0"}}}}, false},
        {"an unreadable temperature", {{"", {{"passive", "1"}}}}, false},
        {"no zones", {}, false},
    };
    for (const Case &c : cases) {
        QTemporaryDir root;
        for (int z = 0; z < c.zones.size(); ++z) {
            QDir dir(root.path());
            const QString zone = QStringLiteral("thermal_zone%1").arg(z);
            dir.mkdir(zone);
            // Each text ends in a newline, as in the kernel's own files, so the reader has to cope
            // with it. The file closes when the lambda returns, which puts its content on disk
            // before runsHot looks.
            const auto write = [&](const QString &name, const char *text) {
                QFile file(dir.filePath(zone + u'/' + name));
                file.open(QIODevice::WriteOnly);
                file.write(text);
                file.write("\n");
            };
            write(QStringLiteral("temp"), c.zones[z].temp);
            // Type and temperature are separate files tied together by the number in their names,
            // counted from 0 within each zone.
            for (int t = 0; t < c.zones[z].trips.size(); ++t) {
                write(QStringLiteral("trip_point_%1_type").arg(t), c.zones[z].trips[t].first);
                write(QStringLiteral("trip_point_%1_temp").arg(t), c.zones[z].trips[t].second);
            }
        }
        EXPECT_EQ(runsHot(root.path()), c.hot) << c.name;
    }
    EXPECT_FALSE(runsHot(QStringLiteral("/nonexistent/thermal")));
}
