/*
 * Turns the runner's JSON reply into import candidates. decodeList() requires an array and passes
 * each element to decode(), which checks the type of every field it uses before building a value.
 * The first failure ends the whole reading with no value.
 */
#include "updates/ImportCandidate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {

namespace {

std::optional<ImportCandidate> decode(const QJsonValue &value)
{
    // For a value that is not an object this gives an empty one, so the lookups are harmless and
    // the isObject() test below refuses it.
    const QJsonObject object = value.toObject();
    const QJsonValue remote = object.value(u"remote");
    const QJsonValue sessions = object.value(u"sessions");
    // The session count must be whole: for 3.5 toInteger() falls back to 0, which differs from
    // 3.5, so the candidate is refused. The remote may be absent or null, but no other type than a
    // string.
    if (!value.isObject() || !object.value(u"path").isString() || !object.value(u"name").isString()
        || !object.value(u"is_git").isBool() || !sessions.isDouble()
        || sessions.toDouble() != double(sessions.toInteger()) || !object.value(u"last_active").isDouble()
        || !object.value(u"providers").isArray() || !object.value(u"suggested").isBool()
        || !(remote.isUndefined() || remote.isNull() || remote.isString()))
        return std::nullopt;
    // The values are matched to the struct's fields by position, so a change of their order there
    // has to be made here too.
    ImportCandidate candidate{object.value(u"path").toString(),
                              object.value(u"name").toString(),
                              remote.isString() ? std::optional(remote.toString()) : std::nullopt,
                              object.value(u"is_git").toBool(),
                              sessions.toInteger(),
                              object.value(u"last_active").toDouble(),
                              {},
                              object.value(u"suggested").toBool()};
    // An unknown provider refuses the candidate instead of being skipped; an empty array is
    // accepted.
    for (const QJsonValue &provider : object.value(u"providers").toArray()) {
        if (provider == u"claude"_qs)
            candidate.providers.append(Account::Provider::claude);
        else if (provider == u"codex"_qs)
            candidate.providers.append(Account::Provider::codex);
        else
            return std::nullopt;
    }
    return candidate;
}

} // namespace

std::optional<QList<ImportCandidate>> ImportCandidate::decodeList(QByteArrayView json)
{
    // Text that does not parse gives a null document, which is no array either. An empty array is
    // valid and returns an empty list, distinct from no value.
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray());
    if (!document.isArray())
        return std::nullopt;
    QList<ImportCandidate> list;
    for (const QJsonValue &value : document.array()) {
        std::optional<ImportCandidate> candidate = decode(value);
        if (!candidate)
            return std::nullopt;
        list.append(std::move(*candidate));
    }
    return list;
}

} // namespace corvane
