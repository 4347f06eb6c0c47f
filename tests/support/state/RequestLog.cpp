/*
 * Writes the runner's traffic to a text file as it happens and parses such text back into
 * requests. Runner signals feed the writing half, and lines go through write, which stamps the
 * time and flushes. The reading half relies on the exact shape of those lines: a time without
 * spaces, then either a request, a terminal frame or a marked line that belongs to the request
 * above it. A change to the format on one side therefore needs the same change on the other.
 */
#include "support/state/RequestLog.h"

#include "support/FakeRunner.h"
#include "support/state/StateControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QTime>

namespace corvane::test {

namespace {

// Both marks begin with spaces, which a request line can't do since it begins with its method.
// That is how read tells them apart, so the spaces must stay.
const QString heldMark = QStringLiteral("  held ");
const QString failureMark = QStringLiteral("  ← ");

} // namespace

// Existing content is kept, as the file is opened for appending. When it can't be opened, the
// object still works but writes nothing, which isOpen lets a caller find out.
RequestLog::RequestLog(FakeRunner &runner, const QString &path, QObject *parent) : QObject(parent), m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qWarning("state runner: cannot write the request log %s: %s", qPrintable(path),
                 qPrintable(m_file.errorString()));
    // A test's own requests to steer the runner are not the window's.
    connect(&runner, &FakeRunner::requestReceived, this, [this](const RecordedRequest &request) {
        if (!StateControl::isControl(request.path))
            logRequest(request);
    });
    connect(&runner, &FakeRunner::requestAnswered, this,
            [this](const RecordedRequest &request, const FakeReply &reply) {
                if (!StateControl::isControl(request.path))
                    logFailure(reply);
            });
    connect(&runner, &FakeRunner::terminalInputReceived, this, [this](const QString &id, const QByteArray &bytes) {
        // The JSON array makes control characters visible and keeps the frame on one line: Return
        // is logged as ["\r"].
        write(QStringLiteral("TERM %1 input %2")
                  .arg(id,
                       QString::fromUtf8(
                           QJsonDocument(QJsonArray{QString::fromUtf8(bytes)}).toJson(QJsonDocument::Compact))));
    });
    connect(&runner, &FakeRunner::terminalTextReceived, this,
            [this](const QString &id, const QString &text) { write(QStringLiteral("TERM %1 %2").arg(id, text)); });
}

QString RequestLog::bodyText(const QByteArray &body, const QByteArray &contentType)
{
    // The decoder knows of errors once it has converted the text, so hasError has to come after
    // the conversion. A zero byte is valid UTF-8 and needs its own test to count as binary.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(body);
    if (utf8.hasError() || body.contains('\0'))
        return QStringLiteral("<%1 bytes%2>")
            .arg(body.size())
            .arg(contentType.isEmpty() ? QString() : QStringLiteral(", ") + QString::fromLatin1(contentType));
    // A line feed would split the entry in two for read, so it is written as a backslash and an
    // "n".
    return text.replace(QLatin1String("\n"), QLatin1String("\\n"));
}

void RequestLog::logRequest(const RecordedRequest &request)
{
    QString line = QString::fromLatin1(request.method) + QStringLiteral(" /") + request.path;
    if (!request.query.isEmpty())
        line += u'?' + request.query;
    if (request.header("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        line += QStringLiteral(" (WebSocket)");
    if (!request.body.isEmpty())
        line += u' ' + bodyText(request.body, request.header("Content-Type"));
    write(line);
}

// A reply that drops or hangs is recognised before its status is looked at, since no status
// reaches the client then. Statuses from 200 to 299 add no line.
void RequestLog::logFailure(const FakeReply &reply)
{
    if (reply.drops)
        write(failureMark + QStringLiteral("connection dropped, unanswered"));
    else if (reply.hangs)
        write(failureMark + QStringLiteral("no answer"));
    else if (reply.status < 200 || reply.status > 299)
        write(failureMark + QStringLiteral("%1 %2").arg(reply.status).arg(bodyText(reply.body, reply.contentType)));
}

void RequestLog::noteHeld(const QJsonObject &held)
{
    write(heldMark + QString::fromUtf8(QJsonDocument(held).toJson(QJsonDocument::Compact)));
}

// Goes through the text once, top to bottom. Held and failure lines are attached to the nearest
// request above them; when the text starts in the middle of a log and there is none, they are
// skipped.
QList<LoggedRequest> RequestLog::read(const QString &lines)
{
    QList<LoggedRequest> requests;
    for (const QString &whole : lines.split(u'\n', Qt::SkipEmptyParts)) {
        // Past the time, which ends at the first space.
        const QString line = whole.mid(whole.indexOf(u' ') + 1);
        if (line.startsWith(heldMark)) {
            if (!requests.isEmpty())
                requests.last().held = QJsonDocument::fromJson(line.mid(heldMark.size()).toUtf8()).object();
        } else if (line.startsWith(failureMark)) {
            if (requests.isEmpty())
                continue;
            const QString answer = line.mid(failureMark.size());
            // "404 gone" gives the status 404 and the failure "gone". "no answer" starts with no
            // number, so the status is 0 and the whole text is kept as the failure.
            const QString status = answer.section(u' ', 0, 0);
            requests.last().failed = status.toInt(); // "connection …", "no …": 0
            requests.last().failure = status.toInt() ? answer.section(u' ', 1) : answer;
        } else if (!line.startsWith(QLatin1String("TERM "))) {
            LoggedRequest request;
            request.method = line.section(u' ', 0, 0);
            // From "GET /a/b?x=1" this takes "/a/b?x=1", cuts the query and then the slash,
            // leaving "a/b".
            request.path = line.section(u' ', 1, 1).section(u'?', 0, 0).mid(1);
            // Takes everything from the third word on, so spaces inside the body survive.
            const QString body = line.section(u' ', 2);
            if (body != u"(WebSocket)") {
                const QJsonDocument json = QJsonDocument::fromJson(body.toUtf8());
                if (json.isObject())
                    request.body = json.object();
                else if (json.isArray())
                    request.body = json.array();
            }
            requests << request;
        }
    }
    return requests;
}

QString LoggedRequest::line() const
{
    QString text = method + QStringLiteral(" /") + path;
    if (body.isObject())
        text += u' ' + QString::fromUtf8(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact));
    // Tests whether a failure was recorded, not its value: a recorded 0 still prints its text,
    // just without a number.
    if (failed)
        text += QStringLiteral(" ← ") + (*failed ? QString::number(*failed) + u' ' : QString()) + failure;
    return text;
}

void RequestLog::write(const QString &line)
{
    if (!m_file.isOpen())
        return;
    // The space after the time is the one read cuts at.
    m_file.write((QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line + u'\n').toUtf8());
    m_file.flush();
}

} // namespace corvane::test
