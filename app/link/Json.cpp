/*
 * Turns JSON text into plain values with simdjson and names the place where that fails. parse()
 * yields the root element, the Codec readers convert the leaves, and FieldIndex leads from a key
 * to its field through one open-addressed hash table holding both spellings. Path objects point to
 * their parents on the stack, so a path is valid only while its parents are. Text leaves go
 * through the TextCache that the path carries, whose entries view the parser's memory.
 */
#include "link/Json.h"

#include <cmath>

namespace corvane::json {

namespace {

const char *typeName(Value value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::ARRAY: return "a list";
    case simdjson::dom::element_type::OBJECT: return "an object";
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE: return "a number";
    case simdjson::dom::element_type::STRING: return "text";
    case simdjson::dom::element_type::BOOL: return "true/false";
    case simdjson::dom::element_type::NULL_VALUE: return "null";
    }
    return "something else";
}

char lower(char c)
{
    // ASCII only and independent of the locale; other bytes, such as those of UTF-8 sequences,
    // pass unchanged.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

} // namespace

QString TextCache::text(std::string_view utf8)
{
    // Long texts (messages, paths) rarely repeat; hashing them would only cost.
    if (utf8.empty() || utf8.size() > 32)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    Entry &entry = m_entries[std::hash<std::string_view>()(utf8) % m_entries.size()];
    // Texts that share a slot simply replace each other, which costs a conversion but never gives
    // a wrong text. An unused entry has an empty view and cannot match, as empty texts returned
    // above.
    if (entry.utf8 != utf8) {
        entry.utf8 = utf8;
        entry.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    return entry.text;
}

std::string Path::text() const
{
    // Builds from the root down: key "agents", index 2 and key "name" give "agents[2].name". The
    // root has neither key nor index and adds nothing.
    std::string head = m_parent ? m_parent->text() : std::string();
    if (!m_key.empty())
        return head.empty() ? std::string(m_key) : head + '.' + std::string(m_key);
    if (m_index >= 0)
        return head + '[' + std::to_string(m_index) + ']';
    return head;
}

void fail(const Path &path, const std::string &reason)
{
    throw DecodeError(path.text(), reason);
}

void failType(const Path &path, const char *expected, Value found)
{
    fail(path, std::string("expected ") + expected + ", found " + typeName(found));
}

// The result views either `key` or `buffer`, so both must outlive it. Case inside a word is lost:
// "PROJECT_ID" gives "projectId". Repeated underscores count as one, while a leading one ends the
// empty first word: "_id" gives "Id".
std::string_view fieldName(std::string_view key, NameBuffer &buffer)
{
    if (key.find('_') == std::string_view::npos)
        return key;
    std::size_t length = 0;
    bool firstWord = true;
    bool wordStart = true;
    for (const char c : key) {
        if (c == '_') {
            firstWord = false;
            wordStart = true;
            continue;
        }
        // 64 characters still fit; the next one gives the empty name, which lookup() answers with
        // "no field".
        if (length == buffer.size())
            return {};
        buffer[length++] = wordStart && !firstWord ? upper(c) : lower(c);
        wordStart = false;
    }
    return {buffer.data(), length};
}

FieldIndex::FieldIndex(const std::string_view *names, std::size_t count) : m_count(count)
{
    for (std::size_t field = 0; field < count; ++field) {
        // The table keeps views, so the snake_case spelling needs a lasting home and must be
        // complete before it is inserted.
        std::string &snake = m_snakeNames[field];
        for (const char c : names[field]) {
            if (c >= 'A' && c <= 'Z')
                snake += '_';
            snake += lower(c);
        }
        insert(names[field], field);
        // "projectId" also goes in as "project_id"; a name without capitals, such as "id", goes in
        // once.
        if (snake != names[field])
            insert(snake, field);
    }
}

namespace {

std::size_t slotOf(std::string_view key)
{
    // The key must not be empty. For "id" this is 2 * 131 + 105 * 31 + 100 * 7 + 100 = 4317, which
    // modulo 256 is slot 221.
    return key.size() * 131 + std::size_t(key.front()) * 31 + std::size_t(key.back()) * 7
        + std::size_t(key[key.size() / 2]);
}

} // namespace

void FieldIndex::insert(std::string_view key, std::size_t field)
{
    std::size_t slot = slotOf(key) % slotCount;
    // Linear probing; it ends because the table is never more than half full.
    while (m_fields[slot] != 0)
        slot = (slot + 1) % slotCount;
    m_keys[slot] = key;
    m_fields[slot] = std::uint8_t(field + 1);
}

std::size_t FieldIndex::lookup(std::string_view key) const
{
    if (key.empty())
        return m_count;
    // Nothing is ever removed, so the first free slot proves that the key is absent.
    for (std::size_t slot = slotOf(key) % slotCount; m_fields[slot] != 0; slot = (slot + 1) % slotCount) {
        if (m_keys[slot] == key)
            return m_fields[slot] - 1u;
    }
    return m_count;
}

std::size_t FieldIndex::find(std::string_view key) const
{
    const std::size_t field = lookup(key);
    if (field != m_count || key.find('_') == std::string_view::npos)
        return field;
    NameBuffer buffer;
    return lookup(fieldName(key, buffer));
}

namespace {

// The value of the four hex digits at `at`, or -1.
int hexAt(const QByteArray &json, qsizetype at)
{
    // Too few digits or a wrong one give -1, which lies in neither surrogate range, so a malformed
    // escape is left for the parser to reject.
    if (at + 4 > json.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + 4; ++i) {
        const char c = json[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                               : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isHighSurrogate(int unit)
{
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool isLowSurrogate(int unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

} // namespace

qsizetype mendLoneSurrogates(QByteArray &json)
{
    qsizetype mended = 0;
    bool inText = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        if (json[i] == '"') {
            inText = !inText;
            continue;
        }
        if (!inText || json[i] != '\\' || i + 1 >= json.size())
            continue;
        // This keeps an escaped quote from ending the text, and an escaped backslash from starting
        // another escape.
        ++i; // the escaped character, skipped with the backslash
        if (json[i] != 'u')
            continue;
        const int unit = hexAt(json, i + 1);
        // From the "u" at `i`, the digits take i + 1 to i + 4, a second escape starts at i + 5 and
        // its digits at i + 7.
        if (isHighSurrogate(unit) && i + 6 < json.size() && json[i + 5] == '\\' && json[i + 6] == 'u'
            && isLowSurrogate(hexAt(json, i + 7))) {
            i += 10; // a whole pair
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // Four characters replace four, so the positions after them stay valid. Only this
            // escape is passed over: after a high surrogate, a following one is judged anew and
            // may start a whole pair.
            json.replace(i + 1, 4, "fffd");
            ++mended;
            i += 4;
        }
    }
    return mended;
}

Value parse(simdjson::dom::parser &parser, QByteArrayView json)
{
    Value root;
    auto error = parser.parse(json.data(), std::size_t(json.size())).get(root);
    // Mending needs a copy and a second pass, so only documents with a text error pay for it. If
    // nothing was mended, the first error stands.
    if (error == simdjson::STRING_ERROR) {
        // The elements point into the parser's own copy, not into `mended`.
        QByteArray mended = json.toByteArray();
        if (mendLoneSurrogates(mended) > 0)
            error = parser.parse(mended.constData(), std::size_t(mended.size())).get(root);
    }
    if (error)
        throw DecodeError({}, std::string("not a JSON document: ") + simdjson::error_message(error));
    return root;
}

void Codec<QString>::read(Value value, const Path &path, QString &out)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        failType(path, "text", value);
    out = path.texts().text(text);
}

void Codec<bool>::read(Value value, const Path &path, bool &out)
{
    if (value.get_bool().get(out) != simdjson::SUCCESS)
        failType(path, "true/false", value);
}

void Codec<double>::read(Value value, const Path &path, double &out)
{
    switch (value.type()) {
    case simdjson::dom::element_type::DOUBLE: out = double(value); return;
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    case simdjson::dom::element_type::INT64: out = double(std::int64_t(value)); return;
    case simdjson::dom::element_type::UINT64: out = double(std::uint64_t(value)); return;
    default: failType(path, "a number", value);
    }
}

void Codec<qint64>::read(Value value, const Path &path, qint64 &out)
{
    switch (value.type()) {
    case simdjson::dom::element_type::INT64: out = std::int64_t(value); return;
    case simdjson::dom::element_type::DOUBLE: {
        // 12.0 and 1e3 are whole numbers; 2^63 itself no longer fits.
        const double number = double(value);
        if (std::trunc(number) != number)
            fail(path, "expected a whole number");
        // Checked before the cast, because converting a double outside the range is undefined
        // behaviour.
        if (!(number >= -0x1p63 && number < 0x1p63))
            fail(path, "number does not fit a 64-bit integer");
        out = qint64(number);
        return;
    }
    // simdjson reports UINT64 only for integers above the signed maximum, so none of them can fit.
    case simdjson::dom::element_type::UINT64: fail(path, "number does not fit a 64-bit integer");
    default: failType(path, "a whole number", value);
    }
}

} // namespace corvane::json
