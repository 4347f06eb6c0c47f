/*
 * Builds the message once; m_path must be initialised before m_message, which reads it.
 */
#include "link/DecodeError.h"

namespace corvane {

DecodeError::DecodeError(std::string path, const std::string &reason)
    : m_path(std::move(path)), m_message(m_path.empty() ? reason : m_path + ": " + reason)
{
}

} // namespace corvane
