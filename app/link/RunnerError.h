#pragma once

#include <QString>

#include <exception>

namespace corvane {

// The one error of runner traffic. Its message is the complete Spanish text the user sees.
class RunnerError : public std::exception {
public:
    explicit RunnerError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace corvane
