#pragma once

#include <QNetworkReply>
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

// A request that never got an HTTP answer (refused, unreachable, timed out, cancelled).
// Its message is the platform's own text; the code lets a caller tell the kinds apart.
class TransportError : public RunnerError {
public:
    TransportError(QNetworkReply::NetworkError code, QString platformText);

    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};

// The TransportError of a reply that got no HTTP answer. A request that changes something is
// never sent twice (see RunnerRequest), so a connection that closed before the answer fails it
// as what it is, a closed connection, in the platform's words.
TransportError transportFailure(const QNetworkReply &reply);
// "Corvane no respondió a tiempo.": a request past its time-out.
TransportError notAnswered();

// A failure that trying again cannot mend until the user changes something: a saved server
// without a usable address or key, a runner program missing from the installation.
class LastingError : public RunnerError {
public:
    using RunnerError::RunnerError;
};

// What the user is shown for any thrown error: a runner error's message, otherwise a Spanish
// sentence for its kind (a reply that does not decode, or any other failure), while the
// error's own description goes to the link's log.
QString userMessage(const std::exception &error);

} // namespace corvane
