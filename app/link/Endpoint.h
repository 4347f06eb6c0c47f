#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

namespace corvane {

class LinkScope;

// One top-level entry of a request body. An absent value is left out of the JSON, never sent as null.
using BodyEntry = std::pair<QString, std::optional<QJsonValue>>;
using Body = QList<BodyEntry>;

// A runner's HTTP answer, whatever its status.
struct RunnerAnswer {
    int status = 0;
    QByteArray data;
};

// An HTTP request to a runner, built and not yet sent.
struct RunnerRequest {
    QNetworkRequest http;
    QByteArray method;
    // The connection it belongs to (see LinkScope); none: it outlives every connection.
    std::shared_ptr<LinkScope> scope;

    // Sends it through the shared network manager; the caller owns the reply. Without a body
    // nothing is uploaded, so no Content-Type is set whatever the method. A request that changes
    // something (any method but GET, HEAD and OPTIONS) goes out once: when its connection closes
    // before the answer, the reply fails (see transportFailure) instead of sending it again.
    // The reply is aborted when its scope ends, at once when it has ended already.
    QNetworkReply *send() const;
    // With a body, the caller sets its Content-Type on `http` first.
    QNetworkReply *send(const QByteArray &body) const;

    // Sends it and reads the whole answer, up to Endpoint::maxMessageSize bytes: a longer one
    // is cut off and throws RunnerError. No HTTP answer throws TransportError. A request whose
    // scope ends before the answer, or had ended, throws Abandoned.
    QCoro::Task<RunnerAnswer> exchange(std::optional<QByteArray> body = std::nullopt) const;

    bool isAbandoned() const;
};

// A WebSocket to a runner, configured and not yet opened; the caller opens it with `handshake`
// (which carries the Authorization header), reads from it and closes it. The socket is aborted
// when its scope ends.
struct RunnerSocket {
    std::unique_ptr<QWebSocket> socket;
    QNetworkRequest handshake;
    std::shared_ptr<LinkScope> scope;

    // Does nothing once the scope has ended: the socket of a connection left is never opened.
    void open() const;
};

// A runner's base address and bearer token: the only way to make authorised requests and
// WebSocket connections to a runner. A plain value, never changed after creation. Made within
// a connection's scope (see LinkScope), everything it starts ends with that connection, and
// two endpoints are equal only within the same connection.
//
// Paths are relative texts such as "api/state". Every id placed in a path goes through
// segment(), so it stays one path segment whatever characters it holds.
class Endpoint {
public:
    // One event message carries the runner's whole state; no HTTP answer is read past it either.
    static constexpr qint64 maxMessageSize = 16 * 1024 * 1024;
    static constexpr std::chrono::milliseconds timeout = std::chrono::seconds(60);

    Endpoint() = default;
    Endpoint(QUrl base, QString token);

    const QUrl &base() const { return m_base; }
    const QString &token() const { return m_token; }

    bool operator==(const Endpoint &) const = default;

    // The same runner and key, with what it starts tied to `scope`.
    Endpoint within(std::shared_ptr<LinkScope> scope) const;
    // Whether the connection it was made for has ended; one made outside any never does.
    bool isAbandoned() const;

    // `id` percent-encoded as one path segment: "/", "?", "#", "%", spaces and non-ASCII are
    // escaped. A URL cannot carry "." or ".." as data (an escaped dot means a dot), so those
    // two are escaped once more: they then name nothing instead of a parent path.
    static QString segment(const QString &id);

    // `base` with `path` appended after its own path, joined by one "/". Characters that cannot
    // stand in a path are percent-encoded (existing %XX escapes are kept), so a path never
    // carries a query or a fragment.
    QUrl address(const QString &path) const;

    // Method, address, the 60 s time-out and "Authorization: Bearer <token>".
    RunnerRequest request(const QString &path, const QByteArray &method) const;

    // Sends `body` (absent entries dropped, compact JSON, Content-Type application/json) or,
    // without a body, nothing at all. Returns the reply's JSON object, or an empty object when
    // a successful reply is not one. Throws TransportError when no HTTP answer came, and a
    // RunnerError with the reply's "error" text or "Corvane respondió N." outside 200-299.
    QCoro::Task<QJsonObject> call(const QByteArray &method, const QString &path,
                                  const std::optional<Body> &body = std::nullopt) const;

    // "GET api/state", as call() does, to learn whether the runner answers: a runner that does
    // not answer within `patience` throws TransportError (QNetworkReply::TimeoutError) with
    // "Corvane no respondió a tiempo.".
    QCoro::Task<QJsonObject> probe(std::chrono::milliseconds patience) const;

    // GETs `path` and returns the data of a 200-299 reply. Any other status throws
    // "Corvane respondió N." (an "error" text in the reply is not read); no answer throws
    // TransportError.
    QCoro::Task<QByteArray> fetchData(const QString &path) const;

    // fetchData() decoded by `decode` (which throws its own error when the data does not decode).
    template <typename Decode>
    QCoro::Task<std::invoke_result_t<Decode, const QByteArray &>> fetch(const QString &path, Decode decode) const
    {
        return decodeAfter(fetchData(path), std::move(decode));
    }

    // The WebSocket for `path`: same address with "wss" for an https base and "ws" otherwise,
    // the same Authorization header, and the 16 MiB message limit.
    RunnerSocket socket(const QString &path) const;

    // The application's one network manager (60 s transfer time-out, same-origin redirects only,
    // so the token never follows a redirect to another host). Lives on the main thread.
    static QNetworkAccessManager &network();

private:
    template <typename Decode>
    static QCoro::Task<std::invoke_result_t<Decode, const QByteArray &>> decodeAfter(QCoro::Task<QByteArray> data,
                                                                                     Decode decode)
    {
        co_return decode(co_await std::move(data));
    }

    QUrl m_base;
    QString m_token;
    std::shared_ptr<LinkScope> m_scope;
};

} // namespace corvane
