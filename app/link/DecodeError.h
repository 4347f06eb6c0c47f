#pragma once

#include <exception>
#include <string>

namespace corvane {

// A runner document that breaks the decoding rules. The message starts with the path of
// the failing field ("agents[3].kind: …"); an empty path means the document itself.
class DecodeError : public std::exception {
public:
    DecodeError(std::string path, const std::string &reason);

    const std::string &path() const { return m_path; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_path;
    std::string m_message;
};

} // namespace corvane
