#pragma once

// Reading the runner's JSON into plain values. Records declare their fields once in a
// `Schema` specialisation; the rules of the runner's documents follow from the field types:
// a `std::optional` field is optional (missing or null gives no value), any other field is
// required (present, not null, of its JSON type); keys are matched after snake_case
// conversion; unknown keys are ignored; a failure anywhere throws a `DecodeError` naming
// the field's path. `Lenient` fields swallow the failures inside them.

#include "link/DecodeError.h"
#include "link/Lenient.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <simdjson.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace corvane::json {

using Value = simdjson::dom::element;

// Equal short texts of one document share one QString: ids of projects and accounts,
// models, colours and tool names repeat across agents, and sharing them saves most of the
// allocations of a large snapshot. Lives for one decoding: it points into the parser's buffers.
class TextCache {
public:
    QString text(std::string_view utf8);

private:
    struct Entry {
        std::string_view utf8;
        QString text;
    };
    std::array<Entry, 512> m_entries;
};

// Where a value sits in the document. Built on the stack while descending and rendered
// only on failure, so success costs nothing. Carries the document's text cache along.
class Path {
public:
    explicit Path(TextCache &texts) : m_texts(texts) {}
    Path(const Path &parent, std::string_view key) : m_parent(&parent), m_texts(parent.m_texts), m_key(key) {}
    Path(const Path &parent, qsizetype index) : m_parent(&parent), m_texts(parent.m_texts), m_index(index) {}

    TextCache &texts() const { return m_texts; }
    std::string text() const;

private:
    const Path *m_parent = nullptr;
    TextCache &m_texts;
    std::string_view m_key; // a field name; empty for a list element
    qsizetype m_index = -1;
};

[[noreturn]] void fail(const Path &path, const std::string &reason);
[[noreturn]] void failType(const Path &path, const char *expected, Value found);

// The field name a wire key matches: a key with underscores is split at them, the first
// word lower-cased and every later word capitalised ("project_id" → "projectId"); any
// other key is used unchanged. Converted keys are written into `buffer`; a key too long
// for it matches nothing and gives the empty name.
using NameBuffer = std::array<char, 64>;
std::string_view fieldName(std::string_view key, NameBuffer &buffer);

// Finds a record's field by wire key. The snake_case and camelCase spellings of every field
// are looked up directly, so the common keys need no conversion; any other key with
// underscores is converted and looked up again.
class FieldIndex {
public:
    template <std::size_t N>
    explicit FieldIndex(const std::array<std::string_view, N> &names) : FieldIndex(names.data(), N)
    {
    }

    // Its keys point into its own storage.
    FieldIndex(const FieldIndex &) = delete;
    FieldIndex &operator=(const FieldIndex &) = delete;

    // The field's position, or the number of fields when no field matches.
    std::size_t find(std::string_view key) const;

private:
    FieldIndex(const std::string_view *names, std::size_t count);
    void insert(std::string_view key, std::size_t field);
    std::size_t lookup(std::string_view key) const;

    static constexpr std::size_t slotCount = 256; // at most two keys for each of 64 fields: half full
    std::size_t m_count;
    std::array<std::string, 64> m_snakeNames;
    std::array<std::string_view, slotCount> m_keys;
    std::array<std::uint8_t, slotCount> m_fields{}; // field + 1; 0 marks a free slot
};

// Parses a document; a syntax error throws a `DecodeError` with an empty path. A lone UTF-16
// surrogate escape in a text ("\udc00", no character at all) reads as U+FFFD: one such name
// must not cost the whole document.
Value parse(simdjson::dom::parser &parser, QByteArrayView json);

// Writes "fffd" over the four digits of each escape in `json`'s texts that is a lone UTF-16
// surrogate; how many it mended.
qsizetype mendLoneSurrogates(QByteArray &json);

template <class T>
struct Codec; // static void read(Value, const Path &, T &out)

template <>
struct Codec<QString> {
    static void read(Value value, const Path &path, QString &out);
};

template <>
struct Codec<bool> {
    static void read(Value value, const Path &path, bool &out);
};

// Numbers are doubles and take JSON integers as well.
template <>
struct Codec<double> {
    static void read(Value value, const Path &path, double &out);
};

// Integers take a whole number that fits 64 bits; a fraction fails.
template <>
struct Codec<qint64> {
    static void read(Value value, const Path &path, qint64 &out);
};

// Engages `out` with a fresh value to decode into. Not `emplace()`: clang checks that a
// nested struct with default member initializers is default-constructible while its
// enclosing record is still being defined, caches the negative answer and then rejects
// `emplace()` with no arguments; constructing the value outright has no such check.
template <class T>
T &engage(std::optional<T> &out)
{
    out = T{};
    return *out;
}

template <class T>
struct Codec<std::optional<T>> {
    static void read(Value value, const Path &path, std::optional<T> &out)
    {
        if (value.is_null()) {
            out.reset();
            return;
        }
        Codec<T>::read(value, path, engage(out));
    }
};

// A list decodes only when every element does.
template <class T>
struct Codec<QList<T>> {
    static void read(Value value, const Path &path, QList<T> &out)
    {
        simdjson::dom::array array;
        if (value.get_array().get(array) != simdjson::SUCCESS)
            failType(path, "a list", value);
        out.clear();
        out.reserve(qsizetype(array.size()));
        qsizetype index = 0;
        for (const Value element : array) {
            const Path elementPath(path, index++);
            Codec<T>::read(element, elementPath, out.emplace_back());
        }
    }
};

template <class T>
struct Codec<Lenient<T>> {
    static void read(Value value, const Path &path, Lenient<T> &out)
    {
        try {
            Codec<T>::read(value, path, engage(out.value));
        } catch (const DecodeError &) {
            out.value.reset();
        }
    }
};

// One field of a record: its camelCase name and the member it fills.
template <class T, class M>
struct Field {
    std::string_view name;
    M T::*member;
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member)
{
    return {name, member};
}

// Specialise with `static constexpr std::tuple fields{field("id", &T::id), …};`.
template <class T>
struct Schema;

template <class M>
inline constexpr bool isOptional = false;
template <class M>
inline constexpr bool isOptional<std::optional<M>> = true;

// clang-format off
template <class T>
    requires requires
    {
        Schema<T>::fields;
    }
struct Codec<T> {
    // clang-format on
    static void read(Value value, const Path &path, T &out)
    {
        simdjson::dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS)
            failType(path, "an object", value);

        static const FieldIndex index(names);
        std::uint64_t seen = 0;
        for (const auto member : object) {
            const std::size_t i = index.find(member.key);
            if (i == count)
                continue;
            const Path fieldPath(path, names[i]);
            readers[i](out, member.value, fieldPath);
            seen |= std::uint64_t(1) << i;
        }
        if (const std::uint64_t missing = required & ~seen)
            fail(Path(path, names[std::countr_zero(missing)]), "missing");
    }

private:
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Schema<T>::fields)>>;
    static_assert(count <= 64, "one bit per field");

    template <std::size_t I>
    static void readField(T &out, Value value, const Path &path)
    {
        constexpr auto member = std::get<I>(Schema<T>::fields).member;
        using M = std::remove_cvref_t<decltype(out.*member)>;
        Codec<M>::read(value, path, out.*member);
    }

    template <std::size_t I>
    static constexpr std::uint64_t requiredBit()
    {
        using M = std::remove_cvref_t<decltype(std::declval<T &>().*(std::get<I>(Schema<T>::fields).member))>;
        return isOptional<M> ? 0 : std::uint64_t(1) << I;
    }

    template <std::size_t... I>
    static constexpr auto tables(std::index_sequence<I...>)
    {
        return std::tuple{std::array<std::string_view, count>{std::get<I>(Schema<T>::fields).name...},
                          std::array<void (*)(T &, Value, const Path &), count>{&readField<I>...},
                          (requiredBit<I>() | ... | std::uint64_t(0))};
    }

    static constexpr auto tableSet = tables(std::make_index_sequence<count>());
    static constexpr auto names = std::get<0>(tableSet);
    static constexpr auto readers = std::get<1>(tableSet);
    static constexpr std::uint64_t required = std::get<2>(tableSet);
};

// Decodes a whole document as a T.
template <class T>
T decode(simdjson::dom::parser &parser, QByteArrayView json)
{
    T out;
    TextCache texts;
    Codec<T>::read(parse(parser, json), Path(texts), out);
    return out;
}

} // namespace corvane::json
