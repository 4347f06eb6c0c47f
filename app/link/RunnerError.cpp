#include "link/RunnerError.h"

#include "link/DecodeError.h"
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

TransportError notAnswered()
{
    return TransportError(QNetworkReply::TimeoutError,
                          QCoreApplication::translate("Endpoint", "Corvane no respondió a tiempo."));
}

TransportError transportFailure(const QNetworkReply &reply)
{
    // The network layer ends a transfer past its time-out as cancelled (later Qt versions as
    // timed out): the user cancelled nothing, the runner did not answer. Nothing of ours
    // cancels a request whose failure is shown.
    if (reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError)
        return notAnswered();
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
    // The field and the rule it broke help whoever reads the log; the user reads Spanish.
    qCWarning(linkLog) << "a failure told the user in plain words:" << error.what();
    if (dynamic_cast<const DecodeError *>(&error))
        return QCoreApplication::translate("RunnerError",
                                           "No se pudieron leer los datos porque no tienen el formato correcto.");
    return QCoreApplication::translate("RunnerError", "Algo salió mal. Vuelve a intentarlo.");
}

} // namespace corvane
