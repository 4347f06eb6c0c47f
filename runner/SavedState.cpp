/*
 * Applies journal entries to a JSON state held in two parts: plain values in m_values, and the
 * lists a put or a drop has touched, which move to m_lists with an index by id. A key is in one
 * part at a time: records() moves it into m_lists, and a set brings it back. undoing() reads the
 * state as it stands, so it has to be called before apply() for the same entry.
 */
#include "runner/SavedState.h"

namespace corvane::runner {

namespace {

const QString kPut = QStringLiteral("put");
const QString kDrop = QStringLiteral("drop");
const QString kSet = QStringLiteral("set");
const QString kRecord = QStringLiteral("record");
const QString kValue = QStringLiteral("value");
const QString kId = QStringLiteral("id");

} // namespace

SavedState::Records::Records(const QJsonArray &list)
{
    // Through put(), so a later record with an id already seen takes the place of the earlier one.
    for (const QJsonValue &value : list)
        put(value.toObject());
}

void SavedState::Records::put(const QJsonObject &record)
{
    const QString id = record.value(kId).toString();
    const auto found = m_index.constFind(id);
    if (found != m_index.constEnd()) {
        m_records[*found] = record;
        return;
    }
    m_index.insert(id, m_records.size());
    m_records.append(record);
}

void SavedState::Records::drop(const QString &id)
{
    // Left empty and skipped by list(), so no index has to move.
    if (const auto found = m_index.constFind(id); found != m_index.constEnd())
        m_records[*found] = QJsonObject();
    // Out of the index, the id gets a new slot if it returns: [a, b] after dropping and putting a
    // lists as [b, a].
    m_index.remove(id);
}

QJsonObject SavedState::Records::find(const QString &id) const
{
    const auto found = m_index.constFind(id);
    return found == m_index.constEnd() ? QJsonObject() : m_records[*found];
}

QJsonArray SavedState::Records::list() const
{
    QJsonArray list;
    for (const QJsonObject &record : m_records)
        if (!record.isEmpty())
            list.append(record);
    return list;
}

SavedState::SavedState(QJsonObject state) : m_values(std::move(state))
{
}

QJsonObject SavedState::put(const QString &key, const QJsonObject &record)
{
    return {{kPut, key}, {kRecord, record}};
}

QJsonObject SavedState::drop(const QString &key, const QString &id)
{
    return {{kDrop, key}, {kId, id}};
}

QJsonObject SavedState::set(const QString &key, const QJsonValue &value)
{
    return {{kSet, key}, {kValue, value}};
}

void SavedState::apply(const QJsonObject &entry)
{
    if (const QString key = entry.value(kSet).toString(); !key.isEmpty()) {
        // value() and toObject() prefer m_lists, so a list left there would hide the new value.
        m_lists.erase(key);
        m_values.insert(key, entry.value(kValue));
        return;
    }
    // An entry with neither key is read as a drop, finds no key and stops below.
    const bool put = entry.contains(kPut);
    const QString key = entry.value(put ? kPut : kDrop).toString();
    if (key.isEmpty())
        return;
    if (put)
        records(key).put(entry.value(kRecord).toObject());
    else
        records(key).drop(entry.value(kId).toString());
}

QJsonObject SavedState::undoing(const QJsonObject &entry) const
{
    // For an absent key value() is undefined, which QJsonObject does not store; applying that
    // entry removes the key again.
    if (const QString key = entry.value(kSet).toString(); !key.isEmpty())
        return set(key, value(key));
    const bool put = entry.contains(kPut);
    const QString key = entry.value(put ? kPut : kDrop).toString();
    // A put carries the id inside its record, a drop beside its key.
    const QString id = (put ? entry.value(kRecord).toObject() : entry).value(kId).toString();
    const QJsonObject before = record(key, id);
    return before.isEmpty() ? drop(key, id) : SavedState::put(key, before);
}

SavedState::Records &SavedState::records(const QString &key)
{
    // take() moves the value out of m_values, so the key is never in both; one that is absent or
    // no array starts an empty list.
    auto list = m_lists.find(key);
    if (list == m_lists.end())
        list = m_lists.emplace(key, Records(m_values.take(key).toArray())).first;
    return list->second;
}

QJsonValue SavedState::value(const QString &key) const
{
    const auto list = m_lists.find(key);
    return list == m_lists.end() ? m_values.value(key) : QJsonValue(list->second.list());
}

QJsonObject SavedState::record(const QString &key, const QString &id) const
{
    if (const auto list = m_lists.find(key); list != m_lists.end())
        return list->second.find(id);
    for (const QJsonValue &value : m_values.value(key).toArray())
        if (value.toObject().value(kId).toString() == id)
            return value.toObject();
    return {};
}

QJsonObject SavedState::toObject() const
{
    QJsonObject state = m_values;
    for (const auto &[key, records] : m_lists)
        state.insert(key, records.list());
    return state;
}

} // namespace corvane::runner
