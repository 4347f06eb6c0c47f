#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <chrono>

namespace corvane::platform {

// One Corvane per desktop session: a second would start a second runner on the same home. The
// first to start owns the application's name on the session bus and answers the desktop's
// usual application interface there; a later start asks it to come forward, and ends.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    static const QString serviceName;
    static const QString objectPath;

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Set in the environment of an instance started to take the place of one that is quitting
    // (an update's restart): the one before still holds the name for a moment.
    static const char *const successorVariable;

    // Takes the name for this process: true when it is the session's one instance. False when
    // another holds it, which was asked to come forward. A successor waits up to `patience` for
    // the one before to let go first. Without a session bus nothing can tell of another
    // instance, and this one goes on.
    bool claim(std::chrono::milliseconds patience = {});

public slots:
    // The desktop's (or a later start's) request to come forward.
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);

signals:
    void activated();

private:
    bool registerName();

    QDBusConnection m_bus;
    bool m_claimed = false;
};

} // namespace corvane::platform
