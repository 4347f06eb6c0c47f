// The power layers against stand-in services on the test's private bus. The
// layers ask synchronously, so the stand-ins answer from a thread of their own.
// logind and UPower live on the system bus: this program points it at the
// private bus before anything uses it.
#include "platform/Inhibitions.h"
#include "platform/LoginSession.h"
#include "platform/PowerSupply.h"
#include "support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <functional>

using namespace corvane::platform;
using corvane::test::waitUntil;

namespace {

// Runs before main, so before the first use of the system bus.
const bool systemBusIsPrivate = [] {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    return true;
}();

#define REQUIRE_PRIVATE_BUS()                                                                                          \
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !systemBusIsPrivate)                                \
    GTEST_SKIP() << "No session bus: run the tests under dbus-run-session."

// What the stand-ins were asked, read from the test's thread.
struct Record {
    QMutex lock;
    QStringList calls;
    QList<int> lockEnds; // read ends of logind's locks

    void add(const QString &call)
    {
        QMutexLocker hold(&lock);
        calls << call;
    }
    QStringList seen()
    {
        QMutexLocker hold(&lock);
        return calls;
    }
};

// A lock is held while nobody has closed the other end of its pipe.
bool stillHeld(int readEnd)
{
    pollfd probe{readEnd, POLLIN, 0};
    return ::poll(&probe, 1, 0) == 0;
}

} // namespace

class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(bool IdleHint MEMBER idleHint)
    Q_PROPERTY(qulonglong IdleSinceHint MEMBER idleSince)
public:
    explicit FakeLogind(Record &record) : m_record(record) {}
    bool idleHint = false;
    qulonglong idleSince = 0;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &, const QString &why, const QString &mode)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        QMutexLocker hold(&m_record.lock);
        m_record.calls << QStringLiteral("logind %1 %2 %3").arg(what, mode, why);
        m_record.lockEnds << ends[0];
        return handed;
    }
    void Suspend(bool interactive) { m_record.add(QStringLiteral("suspend %1").arg(interactive)); }

signals:
    void PrepareForSleep(bool start);

private:
    Record &m_record;
};

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    FakePortal(Record &record, QDBusConnection bus) : m_record(record), m_bus(std::move(bus)) {}

public slots:
    QDBusObjectPath Inhibit(const QString &, uint flags, const QVariantMap &options);

private:
    Record &m_record;
    QDBusConnection m_bus;
    int m_count = 0;
};

class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    FakeRequest(Record &record, QString path, QObject *parent)
        : QObject(parent), m_record(record), m_path(std::move(path))
    {
    }

public slots:
    void Close() { m_record.add(QStringLiteral("portal close ") + m_path); }

private:
    Record &m_record;
    QString m_path;
};

QDBusObjectPath FakePortal::Inhibit(const QString &, uint flags, const QVariantMap &options)
{
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/test/%1").arg(++m_count);
    m_bus.registerObject(path, new FakeRequest(m_record, path, this), QDBusConnection::ExportAllSlots);
    m_record.add(QStringLiteral("portal %1 %2").arg(flags).arg(options.value(QStringLiteral("reason")).toString()));
    return QDBusObjectPath(path);
}

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaver(Record &record) : m_record(record) {}

public slots:
    uint Inhibit(const QString &, const QString &why)
    {
        m_record.add(QStringLiteral("screensaver ") + why);
        return 7;
    }
    void UnInhibit(uint cookie) { m_record.add(QStringLiteral("uninhibit %1").arg(cookie)); }

private:
    Record &m_record;
};

class FakeUPower : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery MEMBER onBattery)
public:
    bool onBattery = false;
};

class FakeDisplayDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(bool IsPresent MEMBER present)
    Q_PROPERTY(double Percentage MEMBER percentage)
public:
    bool present = false;
    double percentage = 0;
};

namespace {

// The stand-ins, served from their own thread and connection.
class Services : public QThread {
public:
    struct Setup {
        bool portal = false;
        bool logind = true;
        bool upower = false;
        bool onBattery = false;
        std::optional<double> battery;
        bool idleHint = false;
        qulonglong idleSince = 0;
    };

    explicit Services(Setup setup) : m_setup(setup)
    {
        start();
        waitUntil([this] { return m_ready.loadAcquire(); });
    }
    ~Services() override
    {
        quit();
        wait();
        for (int end : std::as_const(record.lockEnds))
            ::close(end);
    }

    Record record;
    QPointer<FakeLogind> logind;

protected:
    void run() override
    {
        QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                            QStringLiteral("stand-ins"));
        QObject owner;
        const auto serve = [&](const char *name, const char *path, QObject *object) {
            object->setParent(&owner);
            bus.registerObject(QLatin1String(path), object,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                   | QDBusConnection::ExportAllSignals);
            bus.registerService(QLatin1String(name));
        };
        if (m_setup.logind) {
            auto *fake = new FakeLogind(record);
            fake->idleHint = m_setup.idleHint;
            fake->idleSince = m_setup.idleSince;
            serve("org.freedesktop.login1", "/org/freedesktop/login1", fake);
            logind = fake;
        }
        if (m_setup.portal)
            serve("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", new FakePortal(record, bus));
        serve("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", new FakeScreenSaver(record));
        if (m_setup.upower) {
            auto *upower = new FakeUPower;
            upower->onBattery = m_setup.onBattery;
            serve("org.freedesktop.UPower", "/org/freedesktop/UPower", upower);
            auto *device = new FakeDisplayDevice;
            device->present = m_setup.battery.has_value();
            device->percentage = m_setup.battery.value_or(0);
            serve("org.freedesktop.UPower", "/org/freedesktop/UPower/devices/DisplayDevice", device);
        }
        m_ready.storeRelease(1);
        exec();
        for (const char *name : {"org.freedesktop.login1", "org.freedesktop.portal.Desktop",
                                 "org.freedesktop.ScreenSaver", "org.freedesktop.UPower"})
            bus.unregisterService(QLatin1String(name));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-ins"));
    }

private:
    Setup m_setup;
    QAtomicInt m_ready;
};

} // namespace

TEST(Inhibitions, WithoutAPortalLogindHoldsAnIdleLockUntilItIsDropped)
{
    REQUIRE_PRIVATE_BUS();
    Services services({});
    auto held = inhibitIdleSleep(QStringLiteral("Corvane: 2 agentes trabajando"));
    ASSERT_NE(held, nullptr);
    // An idle lock that blocks, never a sleep lock: a suspend the user asks for still happens.
    EXPECT_EQ(services.record.seen(), QStringList{QStringLiteral("logind idle block Corvane: 2 agentes trabajando")});
    ASSERT_EQ(services.record.lockEnds.size(), 1);
    const int end = services.record.lockEnds.first();
    EXPECT_TRUE(stillHeld(end));
    held.reset();
    EXPECT_TRUE(waitUntil([&] { return !stillHeld(end); })) << "dropping the hold closes logind's lock";
}

TEST(Inhibitions, APortalThatAnswersIsPreferredAndClosedOnRelease)
{
    REQUIRE_PRIVATE_BUS();
    Services services({.portal = true});
    auto held = inhibitIdleSleep(QStringLiteral("Corvane: Hasta que lo apagues"));
    ASSERT_NE(held, nullptr);
    held.reset();
    ASSERT_TRUE(waitUntil([&] { return services.record.seen().size() == 2; }));
    // Flags: suspend (4) and idle (8).
    EXPECT_EQ(services.record.seen(),
              (QStringList{QStringLiteral("portal 12 Corvane: Hasta que lo apagues"),
                           QStringLiteral("portal close /org/freedesktop/portal/desktop/request/test/1")}));
}

TEST(Inhibitions, TheScreenSaverHoldIsUndoneByItsCookieAndNoServiceMeansNoHold)
{
    REQUIRE_PRIVATE_BUS();
    {
        Services services({.logind = false});
        auto held = inhibitScreenBlank(QStringLiteral("Corvane: 1 agente trabajando"));
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(inhibitIdleSleep(QStringLiteral("x")), nullptr) << "neither portal nor logind answers";
        held.reset();
        ASSERT_TRUE(waitUntil([&] { return services.record.seen().size() == 2; }));
        EXPECT_EQ(
            services.record.seen(),
            (QStringList{QStringLiteral("screensaver Corvane: 1 agente trabajando"), QStringLiteral("uninhibit 7")}));
    }
    EXPECT_EQ(inhibitScreenBlank(QStringLiteral("x")), nullptr);
}

TEST(PowerSupply, ReadsBatteryStateAndChargeAndTakesNoDeviceAsNoBattery)
{
    REQUIRE_PRIVATE_BUS();
    struct Case {
        Services::Setup setup;
        PowerSupply expected;
    };
    const Case cases[] = {
        {{.upower = true, .onBattery = true, .battery = 57.6}, {true, 57}},
        {{.upower = true, .onBattery = false, .battery = 100.0}, {false, 100}},
        {{.upower = true, .onBattery = false}, {false, std::nullopt}},
        {{.upower = false}, {false, std::nullopt}},
    };
    for (const Case &c : cases) {
        Services services(c.setup);
        EXPECT_EQ(PowerSupply::current(), c.expected);
    }
}

TEST(LoginSession, TellsSleepAndWakeIdleTimeAndSuspends)
{
    REQUIRE_PRIVATE_BUS();
    const qulonglong since = qulonglong(QDateTime::currentMSecsSinceEpoch() - 130'000) * 1000;
    Services services({.idleHint = true, .idleSince = since});
    LoginSession session;
    QStringList heard;
    QObject::connect(&session, &LoginSession::goingToSleep, [&] { heard << QStringLiteral("sleep"); });
    QObject::connect(&session, &LoginSession::wokeUp, [&] { heard << QStringLiteral("wake"); });

    const auto idle = session.idleSeconds();
    ASSERT_TRUE(idle.has_value());
    EXPECT_NEAR(*idle, 130, 5);

    QMetaObject::invokeMethod(services.logind, [&] { emit services.logind->PrepareForSleep(true); });
    QMetaObject::invokeMethod(services.logind, [&] { emit services.logind->PrepareForSleep(false); });
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("sleep"), QStringLiteral("wake")}));

    session.suspend();
    ASSERT_TRUE(waitUntil([&] { return services.record.seen().contains(QStringLiteral("suspend 0")); }));
}

TEST(LoginSession, AnUnknownIdleTimeIsNone)
{
    REQUIRE_PRIVATE_BUS();
    {
        Services services({.idleHint = true, .idleSince = 0});
        EXPECT_EQ(LoginSession().idleSeconds(), std::nullopt);
    }
    {
        Services services({.idleHint = false});
        EXPECT_EQ(LoginSession().idleSeconds(), 0.0) << "a session in use has no idle time";
    }
    EXPECT_EQ(LoginSession().idleSeconds(), std::nullopt) << "without logind";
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
            const auto write = [&](const QString &name, const char *text) {
                QFile file(dir.filePath(zone + u'/' + name));
                file.open(QIODevice::WriteOnly);
                file.write(text);
                file.write("\n");
            };
            write(QStringLiteral("temp"), c.zones[z].temp);
            for (int t = 0; t < c.zones[z].trips.size(); ++t) {
                write(QStringLiteral("trip_point_%1_type").arg(t), c.zones[z].trips[t].first);
                write(QStringLiteral("trip_point_%1_temp").arg(t), c.zones[z].trips[t].second);
            }
        }
        EXPECT_EQ(runsHot(root.path()), c.hot) << c.name;
    }
    EXPECT_FALSE(runsHot(QStringLiteral("/nonexistent/thermal")));
}

#include "PowerServicesTest.moc"
