#include "platform/AwakeLog.h"

#include <QDBusMessage>
#include <QMutex>
#include <QSet>

#include <utility>

namespace corvane::platform {

Q_LOGGING_CATEGORY(awakeLog, "corvane.awake", QtWarningMsg)

namespace {

// The errors that say the service is not there to answer, rather than that it refused.
bool saysMissing(const QString &error)
{
    static const QSet<QString> missing{
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
    };
    return missing.contains(error);
}

// The calls noted as going to a missing service, which has not answered since: a service asked
// in several ways is said missing once for each.
struct Missing {
    QMutex lock;
    QSet<std::pair<QString, QString>> calls; // service, then interface and member
};

Missing &missing()
{
    static Missing shared;
    return shared;
}

} // namespace

void noteFailure(const QDBusMessage &call, const QDBusMessage &reply, bool needed)
{
    const QString what = call.service() + u' ' + call.interface() + u'.' + call.member();
    if (reply.type() != QDBusMessage::ErrorMessage) {
        qCWarning(awakeLog).noquote() << what << "gave an answer of another shape";
        return;
    }
    if (saysMissing(reply.errorName())) {
        Missing &known = missing();
        const QMutexLocker locked(&known.lock);
        const std::pair key{call.service(), call.interface() + u'.' + call.member()};
        if (known.calls.contains(key))
            return;
        known.calls.insert(key);
    }
    if (!needed && reply.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown")
        qCInfo(awakeLog).noquote() << what << "is not offered here";
    else
        qCWarning(awakeLog).noquote() << what << "failed:" << reply.errorName() << reply.errorMessage();
}

void noteAnswered(const QDBusMessage &call)
{
    Missing &known = missing();
    const QMutexLocker locked(&known.lock);
    known.calls.removeIf([&](const auto &noted) { return noted.first == call.service(); });
}

} // namespace corvane::platform
