#pragma once

#include <QFile>
#include <QObject>
#include <QString>

namespace corvane::test {

class FakeRunner;
struct FakeReply;
struct RecordedRequest;

// One line per request the runner receives (time, method, path with its query, body; WebSocket
// handshakes marked so), one more for an answer that is a failure (its status and body, or the
// dropped connection), and one per frame a terminal client sends, appended to a file and
// flushed at once: what a control sent and what came back, to read while pressing it. A test's
// own requests that steer the runner (StateControl) are left out.
class RequestLog : public QObject {
    Q_OBJECT
public:
    RequestLog(FakeRunner &runner, const QString &path, QObject *parent = nullptr);

    bool isOpen() const { return m_file.isOpen(); }

    // A body as one line: text as it came, anything else by its size and type.
    static QString bodyText(const QByteArray &body, const QByteArray &contentType);

private:
    void logRequest(const RecordedRequest &request);
    void logFailure(const FakeReply &reply);
    void write(const QString &line);

    QFile m_file;
};

} // namespace corvane::test
