#include "link/RunnerError.h"

namespace corvane {

RunnerError::RunnerError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}

} // namespace corvane
