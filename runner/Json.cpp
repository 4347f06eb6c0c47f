/*
 * Turns request bodies into Qt JSON values and reads typed fields from them, refusing bad input by
 * throwing ApiError. parseObject() parses with simdjson and copies the tree into Qt types through
 * the recursive fromElement(). The optional and require readers then pull out single fields, all
 * by way of present(), so null and a missing key count alike. The remaining functions are
 * independent helpers for text, records, identifiers and time.
 */
#include "runner/Json.h"

#include <QDateTime>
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
    // Returned rather than thrown, unlike the two above, so the caller chooses how to deliver it.
    // 507 is HTTP's Insufficient Storage.
    return {507,
            QStringLiteral("No pude guardar el cambio en el disco, así que no lo apliqué. Comprueba que quede "
                           "espacio libre y vuelve a intentarlo.")};
}

namespace {

// A number as large as 2^63 is refused: Qt writes some whole numbers past 64 bits digit by digit
// (2^64 as "18446744073709552000"), which the client's reader refuses, so one taken in would make
// every snapshot unreadable. The runner's numbers (positions, sizes, times) are far smaller.
double bounded(double number)
{
    // Written as a negation so that NaN, which fails every ordering comparison, is refused too.
    // 2^63 itself is refused; the next double below it, 2^63 - 1024, passes.
    if (!(std::fabs(number) < 0x1p63))
        badRequest(QStringLiteral("Un número del cuerpo de la petición es demasiado grande."));
    return number;
}

QJsonValue fromElement(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
        QJsonObject object;
        // A key given twice keeps its last value.
        for (const simdjson::dom::key_value_pair member : simdjson::dom::object(element))
            object.insert(QString::fromUtf8(member.key.data(), qsizetype(member.key.size())),
                          fromElement(member.value));
        return object;
    }
    case simdjson::dom::element_type::ARRAY: {
        QJsonArray array;
        for (const simdjson::dom::element item : simdjson::dom::array(element))
            array.append(fromElement(item));
        return array;
    }
    case simdjson::dom::element_type::STRING: {
        // The view points into memory the parser owns, so the text must be copied into a QString
        // here.
        const std::string_view text(element);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    // Not passed through double, which would round whole numbers past 2^53: 9007199254740993 stays
    // exact.
    case simdjson::dom::element_type::INT64: return qint64(std::int64_t(element));
    // simdjson reports this type only for whole numbers too large for a signed 64-bit integer, so
    // bounded() refuses each of them, from 9223372036854775808 (2^63) up.
    case simdjson::dom::element_type::UINT64: return bounded(double(std::uint64_t(element)));
    case simdjson::dom::element_type::DOUBLE: return bounded(double(element));
    case simdjson::dom::element_type::BOOL: return bool(element);
    case simdjson::dom::element_type::NULL_VALUE: break;
    }
    return QJsonValue::Null;
}

} // namespace

QJsonObject parseObject(const QByteArray &body)
{
    // Read by the reader the client reads the runner's documents with, so that nothing is taken
    // in that would go out again, in every snapshot, as a document the client cannot read. Qt's
    // own reader takes text that is no Unicode (a lone UTF-16 surrogate escape, "\udc00") and
    // more than JSON allows (control characters in a text, a byte-order mark).
    simdjson::dom::parser parser;
    // Refers to memory owned by `parser`, which must therefore outlive it until fromElement() has
    // copied the whole tree.
    simdjson::dom::element document;
    if (const simdjson::error_code error = parser.parse(body.constData(), size_t(body.size())).get(document)) {
        // These two codes concern the content of a text and get a message of their own.
        // badRequest() does not return, so other errors reach the general message without an else.
        if (error == simdjson::STRING_ERROR || error == simdjson::UTF8_ERROR)
            badRequest(QStringLiteral("Un texto del cuerpo de la petición no es Unicode válido o tiene un escape "
                                      "mal formado."));
        badRequest(QStringLiteral("El cuerpo de la petición no es JSON válido."));
    }
    // A list or a bare value such as 3 is valid JSON and gets this far.
    if (!document.is_object())
        badRequest(QStringLiteral("El cuerpo de la petición debe ser un objeto JSON."));
    return fromElement(document).toObject();
}

namespace {

QJsonValue present(const QJsonObject &object, const QString &key)
{
    // Null becomes Undefined, so {"a":null} and {} give the same answer and callers need a single
    // isUndefined() test.
    const QJsonValue value = object.value(key);
    return value.isNull() || value.isUndefined() ? QJsonValue(QJsonValue::Undefined) : value;
}

[[noreturn]] void missing(const QString &key)
{
    badRequest(QStringLiteral("Falta «%1».").arg(key));
}

[[noreturn]] void wrongType(const QString &key, const char *what)
{
    // Both values go in with one arg() call, so a "%2" inside the client's key stays as it is
    // instead of being replaced.
    badRequest(QStringLiteral("«%1» debe ser %2.").arg(key, QString::fromUtf8(what)));
}

} // namespace

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    // Only the type is checked: an empty text is present and is returned as such.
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
    // Tests the optional, not the bool inside it: a present false is returned, not reported as
    // missing. requireNumber() does the same for 0.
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
    // 9.0e15 lies just under 2^53, up to which a double holds whole numbers exactly, so the cast
    // neither overflows nor rounds. 2.0 gives 2, while 2.5 is refused because trunc() makes it 2.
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
    // Counted in UTF-16 units, without the ellipsis: 100 units are cut to 80 plus "…", or to 79
    // plus "…" when the 80th is the first half of a pair.
    constexpr qsizetype kept = 80;
    if (text.size() <= kept)
        return text;
    // Never split a character that takes two UTF-16 units.
    const qsizetype cut = text.at(kept - 1).isHighSurrogate() ? kept - 1 : kept;
    return text.first(cut) + u'…';
}

QJsonObject compacted(const QJsonObject &object)
{
    // Inserting into a new object leaves the old container's spare bytes behind. Only the top
    // level is rebuilt; nested objects and lists go in as they are.
    QJsonObject copy;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        copy.insert(it.key(), it.value());
    return copy;
}

void setOrRemove(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    // An empty text is still a value and is stored.
    if (value)
        object.insert(key, *value);
    else
        object.remove(key);
}

QString newId()
{
    // The mask keeps the low 48 bits, 4 for each of the 12 digits. Padding restores the leading
    // zeros that number() drops: 0xabc becomes "000000000abc". Nothing here checks for duplicates.
    const quint64 bits = QRandomGenerator::system()->generate64();
    return QString::number(bits & 0xffffffffffffULL, 16).rightJustified(12, u'0');
}

double nowSeconds()
{
    // Dividing by 1000.0 keeps the milliseconds: 1500 gives 1.5. This is wall-clock time, which
    // can jump back when the system clock is set.
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

} // namespace corvane::runner
