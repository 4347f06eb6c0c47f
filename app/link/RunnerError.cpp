#include "link/RunnerError.h"

#include "link/LinkLog.h"

#include <QCoreApplication>

namespace corvane {

RunnerError::RunnerError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

TransportError::TransportError(QNetworkReply::NetworkError code, QString platformText)
    : RunnerError(std::move(platformText)), m_code(code)
{
}

TransportError transportFailure(const QNetworkReply &reply)
{
    if (reply.error() != QNetworkReply::ContentReSendError)
        return TransportError(reply.error(), reply.errorString());
    qCInfo(linkLog) << "the connection closed before the runner answered"
                    << reply.request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                    << reply.url().path() << "- not sent again";
    // The network layer's own text for a closed connection, which its translation covers.
    return TransportError(QNetworkReply::RemoteHostClosedError,
                          QCoreApplication::translate("QHttp", "Connection closed"));
}

QString userMessage(const std::exception &error)
{
    if (const auto *runner = dynamic_cast<const RunnerError *>(&error))
        return runner->message();
    return QString::fromUtf8(error.what());
}

} // namespace corvane
