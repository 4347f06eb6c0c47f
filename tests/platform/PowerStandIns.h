#pragma once

// Stand-ins for logind, the desktop portal, the screen saver and UPower, served
// from a thread of their own on the test's private bus: the power layers ask
// synchronously. logind and UPower live on the system bus, which every program
// linking these stand-ins points at the private bus before anything uses it.

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <optional>

namespace corvane::test {

// Whether the system bus was pointed at the private session bus.
bool systemBusIsPrivate();

#define REQUIRE_PRIVATE_BUS()                                                                                          \
    if (!corvane::test::systemBusIsPrivate())                                                                          \
    GTEST_SKIP() << "No session bus: run the tests under dbus-run-session."

// What the stand-ins were asked, read from the test's thread.
struct Record {
    QMutex lock;
    QStringList calls;
    // logind's locks: the call that took each, and the read end of its pipe.
    QList<std::pair<QString, int>> locks;

    void add(const QString &call);
    QStringList seen();
    // The calls that start with `prefix`, in order.
    QStringList seen(const QString &prefix);
    // The read ends of the locks whose call starts with `prefix`, oldest first.
    QList<int> lockEnds(const QString &prefix = {});
};

// A logind lock is held while nobody has closed the other end of its pipe.
bool stillHeld(int readEnd);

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
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &, const QString &why, const QString &mode);
    void Suspend(bool interactive) { m_record.add(QStringLiteral("suspend %1").arg(interactive)); }

signals:
    void PrepareForSleep(bool start);

private:
    Record &m_record;
};

// GNOME Shell's idle monitor: milliseconds since the user's last input.
class FakeIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    explicit FakeIdleMonitor(qulonglong idle) : m_idle(idle) {}

public slots:
    qulonglong GetIdletime() { return m_idle; }

private:
    qulonglong m_idle;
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
    bool SetActive(bool on)
    {
        m_record.add(QStringLiteral("screensaver active %1").arg(on));
        return true;
    }

private:
    Record &m_record;
};

// GNOME Shell's own screen saver, which answers SetActive with nothing.
class FakeGnomeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")
public:
    explicit FakeGnomeScreenSaver(Record &record) : m_record(record) {}

public slots:
    void SetActive(bool on) { m_record.add(QStringLiteral("gnome screensaver active %1").arg(on)); }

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

// The stand-ins, served from their own thread and connection.
class Services : public QThread {
public:
    struct Setup {
        bool portal = false;
        bool logind = true;
        bool upower = false;
        bool screenSaver = true;
        bool gnomeScreenSaver = false;
        bool onBattery = false;
        std::optional<double> battery{};
        bool idleHint = false;
        qulonglong idleSince = 0;
        // Milliseconds since the last input, as the desktop's idle monitor tells them; none: no monitor.
        std::optional<qulonglong> idleMonitor{};
    };

    explicit Services(Setup setup);
    ~Services() override;

    Record record;
    QPointer<FakeLogind> logind;

protected:
    void run() override;

private:
    Setup m_setup;
    QAtomicInt m_ready;
};

} // namespace corvane::test
