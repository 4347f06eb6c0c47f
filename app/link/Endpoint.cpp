#include "link/Endpoint.h"

#include "link/LinkLog.h"
#include "link/LinkScope.h"
#include "link/RunnerError.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QWebSocket>

#include <QCoroNetworkReply>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace corvane {

namespace {

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

RunnerError responded(int status)
{
    return RunnerError(QCoreApplication::translate("Endpoint", "Corvane respondió %1.").arg(status));
}

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c));
}

// Percent-encodes what cannot stand in a URL path; "/" stays a separator and a well-formed
// %XX escape stays as it is, so segments from Endpoint::segment() keep their meaning.
QByteArray encodePath(const QString &path)
{
    static const QByteArray allowed = QByteArrayLiteral("-._~!$&'()*+,;=:@/");
    const QByteArray bytes = path.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool escape = c == '%' && i + 2 < bytes.size() && isHexDigit(bytes[i + 1]) && isHexDigit(bytes[i + 2]);
        if (std::isalnum(static_cast<unsigned char>(c)) || allowed.contains(c) || escape) {
            out += c;
        } else {
            out += '%';
            out += QByteArray::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, '0');
        }
    }
    return out;
}

QByteArray encodeBody(const Body &body)
{
    QJsonObject object;
    for (const auto &[key, value] : body) {
        if (value)
            object.insert(key, *value);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Sends the request and waits for the whole reply, cut off past the largest message. Only an
// HTTP status counts as an answer: the reply's own HTTP error codes are not failures here,
// network and proxy errors are.
QCoro::Task<RunnerAnswer> readAnswer(RunnerRequest request, std::optional<QByteArray> body)
{
    if (request.isAbandoned())
        throw Abandoned{};
    std::unique_ptr<QNetworkReply, DeleteLater> reply(body ? request.send(*body) : request.send());
    auto cutOff = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [cutOff, raw = reply.get()](qint64 received, qint64 total) {
                         if (received > Endpoint::maxMessageSize || total > Endpoint::maxMessageSize) {
                             *cutOff = true;
                             raw->abort();
                         }
                     });
    co_await reply.get();
    // Whatever came, nobody waits for it any more.
    if (request.isAbandoned())
        throw Abandoned{};
    if (*cutOff) {
        qCWarning(linkLog) << "the runner's answer to" << request.method << reply->url().path() << "passed"
                           << Endpoint::maxMessageSize << "bytes";
        throw RunnerError(QCoreApplication::translate("Endpoint", "Corvane envió una respuesta demasiado grande."));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    const bool transportFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || transportFailed)
        throw transportFailure(*reply);
    // The path only: the query may carry a page's session and the headers the key.
    if (!isSuccess(status.toInt()))
        qCInfo(linkLog) << "the runner refused" << request.method << reply->url().path() << "with" << status.toInt();
    co_return RunnerAnswer{status.toInt(), reply->readAll()};
}

QCoro::Task<QJsonObject> callWith(RunnerRequest request, std::optional<QByteArray> body)
{
    const RunnerAnswer answer = co_await readAnswer(std::move(request), std::move(body));
    // Whatever is not a JSON object (empty, an array, a bare value, invalid) reads as {}.
    const QJsonObject reply = QJsonDocument::fromJson(answer.data).object();
    if (isSuccess(answer.status))
        co_return reply;
    if (const QJsonValue error = reply.value(QLatin1String("error")); error.isString())
        throw RunnerError(error.toString());
    throw responded(answer.status);
}

QCoro::Task<QByteArray> fetchWith(RunnerRequest request)
{
    RunnerAnswer answer = co_await readAnswer(std::move(request), std::nullopt);
    if (!isSuccess(answer.status))
        throw responded(answer.status);
    co_return std::move(answer.data);
}

// Only these methods leave the runner as it was; every other request must reach it once.
bool changesNothing(const QByteArray &method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

// A body that can be read once. The network layer sends a request again when its connection
// closes before the answer (it takes that for a kept-alive connection gone stale); it cannot
// rewind this body, so it fails the reply instead of repeating the request.
// (Not a QBuffer: the network layer reads a QBuffer's bytes directly and rewinds them itself.)
class OnceOnlyBody : public QIODevice {
public:
    explicit OnceOnlyBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

    qint64 size() const override { return m_data.size(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_data.size() - pos());
        std::memcpy(data, m_data.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
};

// Sends `body` straight from a OnceOnlyBody that the reply owns.
QNetworkReply *sendOnce(QNetworkRequest http, const QByteArray &method, const QByteArray &body)
{
    auto *device = new OnceOnlyBody(body);
    http.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    http.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QNetworkReply *reply = Endpoint::network().sendCustomRequest(http, method, device);
    device->setParent(reply);
    return reply;
}

QByteArray bearer(const QString &token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

// `reply`, aborted as `scope` ends.
QNetworkReply *endingWith(const std::shared_ptr<LinkScope> &scope, QNetworkReply *reply)
{
    if (!scope)
        return reply;
    if (scope->hasEnded())
        reply->abort();
    else
        QObject::connect(scope.get(), &LinkScope::ended, reply, &QNetworkReply::abort);
    return reply;
}

} // namespace

QNetworkReply *RunnerRequest::send() const
{
    if (!changesNothing(method))
        return endingWith(scope, sendOnce(http, method, {}));
    return endingWith(scope, Endpoint::network().sendCustomRequest(http, method));
}

QNetworkReply *RunnerRequest::send(const QByteArray &body) const
{
    if (!changesNothing(method))
        return endingWith(scope, sendOnce(http, method, body));
    return endingWith(scope, Endpoint::network().sendCustomRequest(http, method, body));
}

bool RunnerRequest::isAbandoned() const
{
    return scope && scope->hasEnded();
}

QCoro::Task<RunnerAnswer> RunnerRequest::exchange(std::optional<QByteArray> body) const
{
    return readAnswer(*this, std::move(body));
}

void RunnerSocket::open() const
{
    if (!scope || !scope->hasEnded())
        socket->open(handshake);
}

Endpoint::Endpoint(QUrl base, QString token) : m_base(std::move(base)), m_token(std::move(token))
{
}

Endpoint Endpoint::within(std::shared_ptr<LinkScope> scope) const
{
    Endpoint scoped = *this;
    scoped.m_scope = std::move(scope);
    return scoped;
}

bool Endpoint::isAbandoned() const
{
    return m_scope && m_scope->hasEnded();
}

QString Endpoint::segment(const QString &id)
{
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        return QString(id).replace(QLatin1Char('.'), QLatin1String("%252E"));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QUrl Endpoint::address(const QString &path) const
{
    QByteArray joined = m_base.path(QUrl::FullyEncoded).toUtf8();
    while (joined.endsWith('/'))
        joined.chop(1);
    QString relative = path;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    joined += '/' + encodePath(relative);
    QUrl url = m_base;
    url.setPath(QString::fromLatin1(joined), QUrl::StrictMode);
    return url;
}

RunnerRequest Endpoint::request(const QString &path, const QByteArray &method) const
{
    QNetworkRequest http(address(path));
    http.setTransferTimeout(static_cast<int>(timeout.count()));
    http.setRawHeader(QByteArrayLiteral("Authorization"), bearer(m_token));
    return {http, method, m_scope};
}

QCoro::Task<QJsonObject> Endpoint::call(const QByteArray &method, const QString &path,
                                        const std::optional<Body> &body) const
{
    RunnerRequest built = request(path, method);
    std::optional<QByteArray> payload;
    if (body) {
        payload = encodeBody(*body);
        built.http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    return callWith(std::move(built), std::move(payload));
}

QCoro::Task<QJsonObject> Endpoint::probe(std::chrono::milliseconds patience) const
{
    RunnerRequest built = request(QStringLiteral("api/state"), QByteArrayLiteral("GET"));
    built.http.setTransferTimeout(static_cast<int>(patience.count()));
    return callWith(std::move(built), std::nullopt);
}

QCoro::Task<QByteArray> Endpoint::fetchData(const QString &path) const
{
    return fetchWith(request(path, QByteArrayLiteral("GET")));
}

RunnerSocket Endpoint::socket(const QString &path) const
{
    QUrl url = address(path);
    url.setScheme(m_base.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QNetworkRequest handshake(url);
    handshake.setTransferTimeout(static_cast<int>(timeout.count()));
    handshake.setRawHeader(QByteArrayLiteral("Authorization"), bearer(m_token));
    auto socket = std::make_unique<QWebSocket>();
    socket->setMaxAllowedIncomingMessageSize(maxMessageSize);
    if (m_scope)
        QObject::connect(m_scope.get(), &LinkScope::ended, socket.get(), &QWebSocket::abort);
    return {std::move(socket), handshake, m_scope};
}

QNetworkAccessManager &Endpoint::network()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        shared->setTransferTimeout(static_cast<int>(timeout.count()));
        shared->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return *shared;
}

} // namespace corvane
