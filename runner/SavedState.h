#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <map>

namespace corvane::runner {

// The state as the disk holds it: the state file with the journal's entries applied over it.
//
// Entries name the top-level key they change: "put" replaces or adds one record (found by its
// "id") in a list, "drop" removes one, and "set" replaces the key's whole value. Each entry
// holds a whole record or a whole value, so applying one twice changes nothing more, and
// applying the journal over an empty state gives back every record changed since the last
// save, complete.
class SavedState {
public:
    explicit SavedState(QJsonObject state = {});

    static QJsonObject put(const QString &key, const QJsonObject &record);
    static QJsonObject drop(const QString &key, const QString &id);
    static QJsonObject set(const QString &key, const QJsonValue &value);

    // An entry of no known form changes nothing.
    void apply(const QJsonObject &entry);
    // The entry that, applied after `entry`, leaves this state as it is now.
    QJsonObject undoing(const QJsonObject &entry) const;

    QJsonValue value(const QString &key) const;
    // Record `id` of the list under `key`; empty when there is none.
    QJsonObject record(const QString &key, const QString &id) const;
    QJsonObject toObject() const;

private:
    // A list found by id, kept in order, removed from in place.
    class Records {
    public:
        explicit Records(const QJsonArray &list);
        void put(const QJsonObject &record);
        void drop(const QString &id);
        QJsonObject find(const QString &id) const;
        QJsonArray list() const;

    private:
        QList<QJsonObject> m_records;
        QHash<QString, qsizetype> m_index;
    };

    Records &records(const QString &key);

    // The keys not yet changed by a "put" or a "drop".
    QJsonObject m_values;
    std::map<QString, Records> m_lists;
};

} // namespace corvane::runner
