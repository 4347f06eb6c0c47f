#include "runner/Json.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>

#include <simdjson.h>

#include <cmath>

namespace corvane::runner {

void badRequest(const QString &message)
{
    throw ApiError{400, message};
}

void notFound(const QString &message)
{
    throw ApiError{404, message};
}

ApiError changeNotSaved()
{
    return {507,
            QStringLiteral("No pude guardar el cambio en el disco, así que no lo apliqué. Comprueba que quede "
                           "espacio libre y vuelve a intentarlo.")};
}

QJsonObject parseObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        badRequest(QStringLiteral("El cuerpo de la petición no es JSON válido."));
    // Qt's reader takes more than JSON allows (control characters in a text, a byte-order
    // mark) and text that is no Unicode at all (a lone UTF-16 surrogate escape, "\udc00").
    // Taken in, such a value would go out again in every snapshot, to clients that read it
    // with this stricter reader: the body must be one that reader takes as well.
    simdjson::dom::parser strict;
    if (const simdjson::error_code strictError = strict.parse(body.constData(), size_t(body.size())).error()) {
        if (strictError == simdjson::STRING_ERROR)
            badRequest(QStringLiteral("El cuerpo de la petición tiene un texto que no es Unicode válido."));
        badRequest(QStringLiteral("El cuerpo de la petición no es JSON válido."));
    }
    if (!document.isObject())
        badRequest(QStringLiteral("El cuerpo de la petición debe ser un objeto JSON."));
    return document.object();
}

namespace {

QJsonValue present(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isNull() || value.isUndefined() ? QJsonValue(QJsonValue::Undefined) : value;
}

[[noreturn]] void missing(const QString &key)
{
    badRequest(QStringLiteral("Falta «%1».").arg(key));
}

[[noreturn]] void wrongType(const QString &key, const char *what)
{
    badRequest(QStringLiteral("«%1» debe ser %2.").arg(key, QString::fromUtf8(what)));
}

} // namespace

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        wrongType(key, "un texto");
    return value.toString();
}

QString requireString(const QJsonObject &object, const QString &key)
{
    if (auto value = optionalString(object, key))
        return *value;
    missing(key);
}

std::optional<bool> optionalBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool())
        wrongType(key, "verdadero o falso");
    return value.toBool();
}

bool requireBool(const QJsonObject &object, const QString &key)
{
    if (auto value = optionalBool(object, key))
        return *value;
    missing(key);
}

std::optional<double> optionalNumber(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        wrongType(key, "un número");
    return value.toDouble();
}

double requireNumber(const QJsonObject &object, const QString &key)
{
    if (auto value = optionalNumber(object, key))
        return *value;
    missing(key);
}

std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key)
{
    const auto number = optionalNumber(object, key);
    if (!number)
        return std::nullopt;
    if (std::trunc(*number) != *number || std::fabs(*number) > 9.0e15)
        wrongType(key, "un número entero");
    return static_cast<qint64>(*number);
}

QJsonObject requireObject(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        missing(key);
    if (!value.isObject())
        wrongType(key, "un objeto");
    return value.toObject();
}

std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isArray())
        wrongType(key, "una lista");
    return value.toArray();
}

QString excerpt(const QString &text)
{
    constexpr qsizetype kept = 80;
    if (text.size() <= kept)
        return text;
    // Never split a character that takes two UTF-16 units.
    const qsizetype cut = text.at(kept - 1).isHighSurrogate() ? kept - 1 : kept;
    return text.first(cut) + u'…';
}

QJsonObject compacted(const QJsonObject &object)
{
    QJsonObject copy;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        copy.insert(it.key(), it.value());
    return copy;
}

void setOrRemove(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
    else
        object.remove(key);
}

QString newId()
{
    const quint64 bits = QRandomGenerator::system()->generate64();
    return QString::number(bits & 0xffffffffffffULL, 16).rightJustified(12, u'0');
}

double nowSeconds()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

} // namespace corvane::runner
