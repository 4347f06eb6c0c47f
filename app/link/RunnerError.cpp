#include "link/RunnerError.h"

namespace corvane {

RunnerError::RunnerError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

TransportError::TransportError(QNetworkReply::NetworkError code, QString platformText)
    : RunnerError(std::move(platformText)), m_code(code)
{
}

QString userMessage(const std::exception &error)
{
    if (const auto *runner = dynamic_cast<const RunnerError *>(&error))
        return runner->message();
    return QString::fromUtf8(error.what());
}

} // namespace corvane
