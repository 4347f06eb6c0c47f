#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <optional>

namespace corvane::platform {

// Calls to the desktop's services made for keep-awake and the notices, never blocking the
// thread that waits: each ends with the answer or, after `timeout` ms, with none. A failure is
// noted in the awake log, and so is an answer (a missing service that answers again is noted
// again when it goes).

// How long a service may take to answer before it counts as absent.
inline constexpr int replyTimeout = 2000;

// The desktop portal's bus name: it answers for the desktop's settings and holds its inhibitions.
inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

// The first value of the answer to `call`; none when the service failed, is absent, or answered nothing.
QCoro::Task<std::optional<QVariant>> askService(QDBusConnection bus, QDBusMessage call, int timeout);

// The property `name` of `interface` on a service's object; none when it cannot be read.
QCoro::Task<std::optional<QVariant>> readProperty(QDBusConnection bus, QString service, QString path, QString interface,
                                                  QString name, int timeout);

} // namespace corvane::platform
