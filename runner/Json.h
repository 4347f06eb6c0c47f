#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::runner {

// A request that cannot be carried out: the HTTP status and the Spanish text that
// the client shows under "error". Thrown by request handlers, answered by the Api.
struct ApiError {
    int status;
    QString message;
};

[[noreturn]] void badRequest(const QString &message);
[[noreturn]] void notFound(const QString &message);
// A change the disk did not take, and so was not made.
ApiError changeNotSaved();

// Reads a request body that must be one JSON object; anything else is a 400.
QJsonObject parseObject(const QByteArray &body);

// Typed reads of a request body. A missing key or null is absent for the optional
// reads and a 400 for the required ones; a present value of another type is a 400.
QString requireString(const QJsonObject &object, const QString &key);
std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
bool requireBool(const QJsonObject &object, const QString &key);
std::optional<bool> optionalBool(const QJsonObject &object, const QString &key);
std::optional<double> optionalNumber(const QJsonObject &object, const QString &key);
double requireNumber(const QJsonObject &object, const QString &key);
QJsonObject requireObject(const QJsonObject &object, const QString &key);
std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key);
// A whole number that fits 64 bits; a fraction is a 400.
std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key);

// The start of some input for an error or a log line: at most 80 characters, with
// "…" when cut, so refusing a huge value never repeats it whole.
QString excerpt(const QString &text);

// `object` holding no more than its values. Once an object has been read, Qt keeps the bytes
// of each text it replaces in it for as long as the object lives: a record changed in place
// would grow with every rename of a card and with every change of its status, for good.
QJsonObject compacted(const QJsonObject &object);

// Sets `key` to `value`, or removes it when the value is absent.
void setOrRemove(QJsonObject &object, const QString &key, const std::optional<QString> &value);

// A fresh identifier for the runner's records: 12 hex digits from the system's random source.
QString newId();

double nowSeconds();

} // namespace corvane::runner
