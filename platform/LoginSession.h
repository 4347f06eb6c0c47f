#pragma once

#include <QCoroTask>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <optional>

namespace corvane::platform {

// The session as keep-awake uses it: logind's notices before and after the system sleeps, how
// long the user has been away, and sleeping now. logind tells of a sleep while it is already
// under way, so a "delay" lock holds it back until `goingToSleep` has been handled (logind waits
// a few seconds at most); it is taken again after each wake.
class LoginSession : public QObject {
    Q_OBJECT
public:
    explicit LoginSession(QObject *parent = nullptr);

    // Seconds since the user's last input. GNOME Shell's idle monitor counts them from the last
    // input whatever holds are taken; elsewhere logind's idle hint, which counts from when the
    // session went idle and reads 0 while it is not. None when neither knows.
    QCoro::Task<std::optional<double>> idleSeconds();
    // Suspends now, without asking the user for authorisation.
    void suspend();

signals:
    // The time to note what the sleep interrupts: the system waits until the handlers return.
    void goingToSleep();
    void wokeUp();

private slots:
    void prepareForSleep(bool start);

private:
    void holdOffSleep();

    QDBusUnixFileDescriptor m_delay;
    bool m_asking = false;
    bool m_asleep = false;
};

} // namespace corvane::platform
