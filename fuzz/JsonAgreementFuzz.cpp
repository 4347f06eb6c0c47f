// The runner's reader of request bodies and the client's reader of the runner's documents, fed
// the same bytes. What the runner takes in goes out again in its snapshots, so the client must
// read it, the body and the runner's own writing of it alike, as the same values. What the client
// cannot read, the runner must refuse. The one difference allowed is the client's: it reads a
// lone UTF-16 surrogate escape as U+FFFD, which the runner refuses, so that a runner that once
// let one through cannot keep the board from being read.
#include "link/DecodeError.h"
#include "link/Json.h"
#include "runner/Json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// The client's reading, as Qt's values; a repeated key keeps its last value, as Qt's reader does.
QJsonValue toQt(corvane::json::Value value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::OBJECT: {
        QJsonObject object;
        for (const auto member : simdjson::dom::object(value))
            object.insert(QString::fromUtf8(member.key.data(), qsizetype(member.key.size())), toQt(member.value));
        return object;
    }
    case simdjson::dom::element_type::ARRAY: {
        QJsonArray array;
        for (const corvane::json::Value element : simdjson::dom::array(value))
            array.append(toQt(element));
        return array;
    }
    case simdjson::dom::element_type::STRING: {
        const std::string_view text(value);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case simdjson::dom::element_type::INT64: return qint64(std::int64_t(value));
    case simdjson::dom::element_type::UINT64: return double(std::uint64_t(value));
    case simdjson::dom::element_type::DOUBLE: return double(value);
    case simdjson::dom::element_type::BOOL: return bool(value);
    case simdjson::dom::element_type::NULL_VALUE: return QJsonValue::Null;
    }
    std::abort();
}

std::optional<QJsonValue> clientReads(QByteArrayView json)
{
    static simdjson::dom::parser parser;
    try {
        return toQt(corvane::json::parse(parser, json));
    } catch (const corvane::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<QJsonObject> runner;
    try {
        runner = corvane::runner::parseObject(body);
    } catch (const corvane::runner::ApiError &) {
    }
    const std::optional<QJsonValue> client = clientReads(body);
    if (runner) {
        if (client != QJsonValue(*runner))
            std::abort();
        const QByteArray written = QJsonDocument(*runner).toJson(QJsonDocument::Compact);
        if (clientReads(written) != QJsonValue(*runner))
            std::abort();
    } else if (client && client->isObject()) {
        QByteArray mended = body;
        if (corvane::json::mendLoneSurrogates(mended) == 0)
            std::abort();
    }
    return 0;
}
