/*
 * Serves the fake power services over the bus and keeps a record of what they were asked. Services
 * starts a thread that registers the chosen objects, tells its constructor when they can be
 * called, and runs an event loop until it is destroyed. Calls arrive on that thread and are
 * written to the shared Record under its mutex, while the test reads copies. Each logind lock is a
 * pipe: the caller gets the write end, and the record keeps the read end to tell whether the lock
 * still stands.
 */
#include "PowerStandIns.h"

#include "support/Wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace corvane::test {

namespace {

// Runs before main, so before the first use of the system bus.
const bool pointed = [] {
    // With no session bus, the system bus address is left as it was and the tests that need a
    // private bus skip themselves.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    return true;
}();

} // namespace

bool systemBusIsPrivate()
{
    return pointed;
}

void Record::add(const QString &call)
{
    QMutexLocker hold(&lock);
    calls << call;
}

QStringList Record::seen()
{
    QMutexLocker hold(&lock);
    return calls;
}

QStringList Record::seen(const QString &prefix)
{
    QStringList chosen;
    // This goes through the other overload, which locks and copies. Taking the mutex here as well
    // would deadlock, since it is not recursive.
    for (const QString &call : seen()) {
        if (call.startsWith(prefix))
            chosen << call;
    }
    return chosen;
}

QList<int> Record::lockEnds(const QString &prefix)
{
    QMutexLocker hold(&lock);
    QList<int> ends;
    for (const auto &[call, end] : std::as_const(locks)) {
        if (call.startsWith(prefix))
            ends << end;
    }
    return ends;
}

bool stillHeld(int readEnd)
{
    pollfd probe{readEnd, POLLIN, 0};
    // Nothing is written to the pipe, so a poll with no timeout gives 0 while a write end is open.
    // Once the last one closes, the hang-up makes it return 1.
    return ::poll(&probe, 1, 0) == 0;
}

QDBusObjectPath FakePortal::Inhibit(const QString &, uint flags, const QVariantMap &options)
{
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/test/%1").arg(++m_count);
    // The request is a child of the portal and goes away with it.
    m_bus.registerObject(path, new FakeRequest(m_record, path, this), QDBusConnection::ExportAllSlots);
    m_record.add(QStringLiteral("portal %1 %2").arg(flags).arg(options.value(QStringLiteral("reason")).toString()));
    return QDBusObjectPath(path);
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString &what, const QString &, const QString &why,
                                            const QString &mode)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    // The descriptor object holds a duplicate, so the original is closed next. Left open, it would
    // keep the lock looking held after the caller let go.
    QDBusUnixFileDescriptor handed(ends[1]);
    ::close(ends[1]);
    const QString call = QStringLiteral("logind %1 %2 %3").arg(what, mode, why);
    // One lock covers both lists, so a reader sees the call and its pipe together. Record::add
    // would take the same mutex again and hang.
    QMutexLocker hold(&m_record.lock);
    m_record.calls << call;
    m_record.locks.append({call, ends[0]});
    return handed;
}

Services::Services(Setup setup) : m_setup(setup)
{
    start();
    // Returning earlier would let a test call a service whose name is not on the bus yet.
    waitUntil([this] { return m_ready.loadAcquire(); });
}
Services::~Services()
{
    quit();
    // Once the thread has ended nobody else adds locks, so the list is read below without the
    // mutex.
    wait();
    for (const auto &[call, end] : std::as_const(record.locks))
        ::close(end);
}

void Services::run()
{
    QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                        QStringLiteral("stand-ins"));
    QObject owner;
    const auto serve = [&](const char *name, const char *path, QObject *object) {
        // The owner is local to this thread's function, so the objects are deleted here when it
        // ends.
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
    if (m_setup.idleMonitor)
        serve("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
              new FakeIdleMonitor(*m_setup.idleMonitor));
    if (m_setup.screenSaver)
        serve("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", new FakeScreenSaver(record));
    if (m_setup.gnomeScreenSaver)
        serve("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", new FakeGnomeScreenSaver(record));
    if (m_setup.upower) {
        auto *upower = new FakeUPower;
        upower->onBattery = m_setup.onBattery;
        serve("org.freedesktop.UPower", "/org/freedesktop/UPower", upower);
        auto *device = new FakeDisplayDevice;
        // No battery still gives a device, marked as not present and with a charge of 0.
        device->present = m_setup.battery.has_value();
        device->percentage = m_setup.battery.value_or(0);
        serve("org.freedesktop.UPower", "/org/freedesktop/UPower/devices/DisplayDevice", device);
    }
    // Pairs with the acquiring load in the constructor, so the test's thread also sees the logind
    // pointer set above.
    m_ready.storeRelease(1);
    exec();
    for (const char *name : {"org.freedesktop.login1", "org.freedesktop.portal.Desktop", "org.freedesktop.ScreenSaver",
                             "org.freedesktop.UPower", "org.gnome.Mutter.IdleMonitor", "org.gnome.ScreenSaver"})
        bus.unregisterService(QLatin1String(name));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-ins"));
}

} // namespace corvane::test
