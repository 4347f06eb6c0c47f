#pragma once

#include <QFile>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane::test {

class FakeRunner;
struct FakeReply;
struct RecordedRequest;

// One request as a request log tells it.
struct LoggedRequest {
    QString method;
    QString path; // as sent, without the leading "/" and the query
    QJsonValue body; // a JSON body as it came; undefined for any other
    std::optional<QJsonObject> held; // what the runner held of what it changes (StateRoutes::held)
    std::optional<int> failed; // the status of a failed answer; 0 for none at all
    QString failure; // the failed answer's body

    QString line() const; // as the log tells it, without the time
};

// One line per request the runner receives (time, method, path with its query, body; WebSocket
// handshakes marked so), one more for what the runner held of what it changes ("held", see
// note), one more for an answer that is a failure (its status and body, or the dropped
// connection), and one per frame a terminal client sends, appended to a file and flushed at once:
// what a control sent and what came back, to read while pressing it. A test's own requests that
// steer the runner (StateControl) are left out.
class RequestLog : public QObject {
    Q_OBJECT
public:
    RequestLog(FakeRunner &runner, const QString &path, QObject *parent = nullptr);

    bool isOpen() const { return m_file.isOpen(); }

    // Under the request being answered: what the runner held of what it changes.
    void noteHeld(const QJsonObject &held);

    // The requests of whole lines of a log, with what follows each; terminal frames left out.
    static QList<LoggedRequest> read(const QString &lines);

    // A body as one line: text as it came, anything else by its size and type.
    static QString bodyText(const QByteArray &body, const QByteArray &contentType);

private:
    void logRequest(const RecordedRequest &request);
    void logFailure(const FakeReply &reply);
    void write(const QString &line);

    QFile m_file;
};

} // namespace corvane::test
