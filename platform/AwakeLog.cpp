#include "platform/AwakeLog.h"

#include <QDBusMessage>

namespace corvane::platform {

Q_LOGGING_CATEGORY(awakeLog, "corvane.awake", QtWarningMsg)

void noteFailure(const QDBusMessage &call, const QDBusMessage &reply, bool needed)
{
    const QString what = call.service() + u' ' + call.interface() + u'.' + call.member();
    if (reply.type() != QDBusMessage::ErrorMessage)
        qCWarning(awakeLog).noquote() << what << "gave an answer of another shape";
    else if (!needed && reply.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown")
        qCInfo(awakeLog).noquote() << what << "is not offered here";
    else
        qCWarning(awakeLog).noquote() << what << "failed:" << reply.errorName() << reply.errorMessage();
}

} // namespace corvane::platform
