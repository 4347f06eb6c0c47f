#include "runner/StateStore.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <map>

namespace corvane::runner {

namespace {

const QString kPut = QStringLiteral("put");
const QString kDrop = QStringLiteral("drop");
const QString kSet = QStringLiteral("set");
const QString kRecord = QStringLiteral("record");
const QString kValue = QStringLiteral("value");
const QString kId = QStringLiteral("id");

// The journal is never compacted below this size, however small the state.
constexpr qint64 minimumCompactionBytes = 256 * 1024;

// A list of records being replayed: found by id, kept in order, removed in place.
class Records {
public:
    explicit Records(const QJsonArray &list)
    {
        for (const QJsonValue &value : list)
            put(value.toObject());
    }

    void put(const QJsonObject &record)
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

    void drop(const QString &id)
    {
        // Left empty and skipped at the end, so no index has to move.
        if (const auto found = m_index.constFind(id); found != m_index.constEnd())
            m_records[*found] = QJsonObject();
        m_index.remove(id);
    }

    QJsonArray list() const
    {
        QJsonArray list;
        for (const QJsonObject &record : m_records)
            if (!record.isEmpty())
                list.append(record);
        return list;
    }

private:
    QList<QJsonObject> m_records;
    QHash<QString, qsizetype> m_index;
};

} // namespace

StateStore::StateStore(const QString &folder)
    : m_path(folder + QStringLiteral("/state.json")), m_journal(folder + QStringLiteral("/state.journal"))
{
}

QJsonObject StateStore::load()
{
    QJsonObject state;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        m_stateBytes = bytes.size();
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        if (!document.isObject()) {
            // Kept aside for whoever wants to look, out of the way of the next start;
            // the changes journaled over it cannot be replayed on another state.
            const QString aside = m_path + QStringLiteral(".unreadable");
            qWarning("corvane-runner: %s is not a JSON object; starting empty and keeping it as %s", qPrintable(m_path),
                     qPrintable(aside));
            QFile::remove(aside);
            file.rename(aside);
            m_stateBytes = 0;
            m_journal.clear();
            return {};
        }
        state = document.object();
    }

    std::map<QString, Records> lists;
    for (const QJsonObject &entry : m_journal.recover()) {
        if (const QString key = entry.value(kSet).toString(); !key.isEmpty()) {
            lists.erase(key);
            state.insert(key, entry.value(kValue));
            continue;
        }
        const bool put = entry.contains(kPut);
        const QString key = entry.value(put ? kPut : kDrop).toString();
        if (key.isEmpty())
            continue;
        auto list = lists.find(key);
        if (list == lists.end())
            list = lists.emplace(key, Records(state.value(key).toArray())).first;
        if (put)
            list->second.put(entry.value(kRecord).toObject());
        else
            list->second.drop(entry.value(kId).toString());
    }
    for (const auto &[key, records] : lists)
        state.insert(key, records.list());
    return state;
}

void StateStore::put(const QString &key, const QJsonObject &record)
{
    m_journal.append({{kPut, key}, {kRecord, record}});
}

void StateStore::drop(const QString &key, const QString &id)
{
    m_journal.append({{kDrop, key}, {kId, id}});
}

void StateStore::set(const QString &key, const QJsonValue &value)
{
    m_journal.append({{kSet, key}, {kValue, value}});
}

bool StateStore::wantsCompaction() const
{
    return m_journal.size() > std::max(minimumCompactionBytes, m_stateBytes);
}

bool StateStore::compact(const QJsonObject &state)
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("corvane-runner: cannot write %s: %s", qPrintable(m_path), qPrintable(file.errorString()));
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(state).toJson(QJsonDocument::Indented);
    file.write(bytes);
    if (!file.commit()) {
        qWarning("corvane-runner: cannot save %s: %s", qPrintable(m_path), qPrintable(file.errorString()));
        return false;
    }
    m_stateBytes = bytes.size();
    return m_journal.clear();
}

} // namespace corvane::runner
