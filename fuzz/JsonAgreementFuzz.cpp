// The runner's reader of request bodies and the client's reader of the runner's documents, fed
// the same bytes. What the runner takes in goes out again in its snapshots, as the runner writes
// it: the client must read that, and the runner must read it back as the values it took in. What
// the client cannot read, the runner must refuse. Two differences are allowed: the client reads a
// lone UTF-16 surrogate escape as U+FFFD, which the runner refuses, so that a runner that once
// let one through cannot keep the board from being read; and the runner refuses a number as
// large as 2^63, which it could not write back in a form the client reads.
#include "link/DecodeError.h"
#include "link/Json.h"
#include "runner/Json.h"

#include <QJsonDocument>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

std::optional<QJsonObject> runnerReads(const QByteArray &body)
{
    try {
        return corvane::runner::parseObject(body);
    } catch (const corvane::runner::ApiError &) {
        return std::nullopt;
    }
}

bool holdsHugeNumber(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT:
        for (const simdjson::dom::key_value_pair member : simdjson::dom::object(element))
            if (holdsHugeNumber(member.value))
                return true;
        return false;
    case simdjson::dom::element_type::ARRAY:
        for (const simdjson::dom::element item : simdjson::dom::array(element))
            if (holdsHugeNumber(item))
                return true;
        return false;
    case simdjson::dom::element_type::UINT64: return true;
    case simdjson::dom::element_type::DOUBLE: return !(std::fabs(double(element)) < 0x1p63);
    default: return false;
    }
}

// Whether the client reads `json` as an object; with `huge` set, whether that holds a number
// as large as 2^63.
bool clientReads(QByteArrayView json, bool *huge = nullptr)
{
    static simdjson::dom::parser parser;
    try {
        const corvane::json::Value document = corvane::json::parse(parser, json);
        if (huge)
            *huge = holdsHugeNumber(document);
        return document.is_object();
    } catch (const corvane::DecodeError &) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QJsonObject> taken = runnerReads(body);
    if (!taken) {
        bool huge = false;
        QByteArray mended = body;
        if (clientReads(body, &huge) && !huge && corvane::json::mendLoneSurrogates(mended) == 0)
            std::abort();
        return 0;
    }
    const QByteArray written = QJsonDocument(*taken).toJson(QJsonDocument::Compact);
    // Read back and written again, the same: a number may change its kind (300.0 comes back as
    // 300), never its value.
    const std::optional<QJsonObject> readBack = runnerReads(written);
    if (!clientReads(body) || !clientReads(written) || !readBack
        || QJsonDocument(*readBack).toJson(QJsonDocument::Compact) != written)
        std::abort();
    return 0;
}
