#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace corvane::runner {

// One HTTP answer of the runner, before it is written to the socket.
struct Reply {
    Reply(int status, QByteArray body, QByteArray contentType = QByteArrayLiteral("application/json"))
        : status(status), body(std::move(body)), contentType(std::move(contentType))
    {
    }

    int status;
    QByteArray body;
    QByteArray contentType;
    QByteArray location; // a redirect's target
    QByteArray cookie; // a Set-Cookie value

    static Reply json(const QJsonObject &object, int status = 200)
    {
        return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
    }
    static Reply json(const QJsonArray &array, int status = 200)
    {
        return {status, QJsonDocument(array).toJson(QJsonDocument::Compact)};
    }
    static Reply error(int status, const QString &message)
    {
        return json(QJsonObject{{QStringLiteral("error"), message}}, status);
    }
};

} // namespace corvane::runner
