#pragma once

#include <QObject>

#include <optional>

namespace corvane::platform {

// logind as keep-awake uses it: the notice before and after the system sleeps,
// how long the user has been away, and sleeping now.
class LoginSession : public QObject {
    Q_OBJECT
public:
    explicit LoginSession(QObject *parent = nullptr);

    // Seconds since the user's last input as logind's idle hint tells it; 0
    // while the session is not idle; none when logind does not know.
    std::optional<double> idleSeconds() const;
    // Suspends now, without asking the user for authorisation.
    void suspend();

signals:
    void goingToSleep();
    void wokeUp();

private slots:
    void prepareForSleep(bool start);
};

} // namespace corvane::platform
