#include "runner/StateStore.h"

#include "runner/DurableFile.h"
#include "runner/WireKeys.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace corvane::runner {

namespace {

// The journal is never compacted below this size, however small the state.
constexpr qint64 minimumCompactionBytes = 256 * 1024;

// What every state file the runner writes holds. One without any of these, or with one of
// another type, was not written by it whole: read as it stands, the records it lost track of
// would be dropped at the next save.
const std::pair<QString, QJsonValue::Type> shape[] = {{key::projects, QJsonValue::Array},
                                                      {key::agents, QJsonValue::Array},
                                                      {key::routines, QJsonValue::Array},
                                                      {key::accounts, QJsonValue::Array},
                                                      {key::settings, QJsonValue::Object}};

// Why `document` is no state the runner wrote; empty when it is one.
QString damage(const QJsonDocument &document)
{
    if (!document.isObject())
        return QStringLiteral("it is no JSON object");
    const QJsonObject state = document.object();
    for (const auto &[key, type] : shape) {
        if (!state.contains(key))
            return QStringLiteral("it has no \"%1\"").arg(key);
        if (state.value(key).type() != type)
            return QStringLiteral("its \"%1\" is of another type").arg(key);
    }
    return {};
}

} // namespace

StateStore::StateStore(const QString &folder)
    : m_path(folder + QStringLiteral("/state.json")), m_journal(folder + QStringLiteral("/state.journal"))
{
}

std::optional<QJsonObject> StateStore::load(QString *error)
{
    QJsonObject state;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            *error = QStringLiteral("no puedo leer %1: %2").arg(m_path, file.errorString());
            return std::nullopt;
        }
        m_stateBytes = bytes.size();
        QJsonParseError parsing;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsing);
        const QString damaged = parsing.error != QJsonParseError::NoError ? parsing.errorString() : damage(document);
        if (damaged.isEmpty()) {
            state = document.object();
        } else {
            file.close();
            qWarning("corvane-runner: %s cannot be read as the runner's state: %s", qPrintable(m_path),
                     qPrintable(damaged));
            if (!keepAside(m_path, &QFile::rename)) {
                // Written over at the next save, it would be lost.
                *error = QStringLiteral("%1 está dañado y no puedo apartarlo").arg(m_path);
                return std::nullopt;
            }
            qWarning("corvane-runner: starting from the changes journalled since %s was last saved",
                     qPrintable(m_path));
            m_stateBytes = 0;
        }
    } else if (QFileInfo::exists(m_path)) {
        *error = QStringLiteral("no puedo leer %1: %2").arg(m_path, file.errorString());
        return std::nullopt;
    }

    const std::optional<QList<QJsonObject>> entries = m_journal.recover(error);
    if (!entries)
        return std::nullopt;
    // What could not be read goes at the next save; a copy stays for whoever can mend it.
    if (m_journal.skippedLines() && !keepAside(m_journal.path(), &QFile::copy))
        qWarning("corvane-runner: cannot keep a copy of the damaged %s", qPrintable(m_journal.path()));
    m_saved = SavedState(state);
    for (const QJsonObject &entry : *entries)
        m_saved.apply(entry);
    m_loaded = true;
    return m_saved.toObject();
}

bool StateStore::keepAside(const QString &path, bool (*keep)(const QString &from, const QString &to))
{
    // Under a name of its own, so that an earlier kept copy is never replaced.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString aside = path + QStringLiteral(".unreadable-") + stamp
            + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (QFileInfo::exists(aside))
            continue;
        if (!keep(path, aside))
            return false;
        qWarning("corvane-runner: %s is damaged; kept as %s", qPrintable(path), qPrintable(aside));
        return true;
    }
    return false;
}

bool StateStore::append(const QJsonObject &entry)
{
    if (!m_loaded)
        return false;
    QJsonObject undo = m_saved.undoing(entry);
    if (!m_journal.append(entry))
        return false;
    m_saved.apply(entry);
    m_unsynced.append({m_journal.size(), std::move(undo)});
    // Synced soon whoever waits, so that the runner's own changes reach the disk as well.
    m_journal.sync([this](bool synced) { settle(synced); });
    return true;
}

void StateStore::whenSaved(std::function<void(bool saved)> done)
{
    // After the store's own waiter for the same sync, so saved() is settled when `done` runs.
    m_journal.sync(std::move(done));
}

void StateStore::settle(bool synced)
{
    if (!synced)
        return undoAfter(m_journal.syncedSize());
    const qint64 kept = m_journal.syncedSize();
    m_unsynced.removeIf([kept](const auto &change) { return change.first <= kept; });
}

void StateStore::rollback(qint64 mark)
{
    m_journal.cutTo(mark);
    undoAfter(mark);
}

void StateStore::undoAfter(qint64 mark)
{
    while (!m_unsynced.isEmpty() && m_unsynced.constLast().first > mark)
        m_saved.apply(m_unsynced.takeLast().second);
}

bool StateStore::put(const QString &key, const QJsonObject &record)
{
    return append(SavedState::put(key, record));
}

bool StateStore::drop(const QString &key, const QString &id)
{
    return append(SavedState::drop(key, id));
}

bool StateStore::set(const QString &key, const QJsonValue &value)
{
    return append(SavedState::set(key, value));
}

bool StateStore::wantsCompaction() const
{
    return m_journal.size() > std::max(minimumCompactionBytes, m_stateBytes);
}

bool StateStore::compact(const QJsonObject &state)
{
    if (!m_loaded)
        return false;
    const QByteArray bytes = QJsonDocument(state).toJson(QJsonDocument::Indented);
    QString error;
    if (!writeDurably(m_path, bytes, &error)) {
        qWarning("corvane-runner: cannot save %s (%s); it and its journal stay as they were", qPrintable(m_path),
                 qPrintable(error));
        return false;
    }
    m_stateBytes = bytes.size();
    m_saved = SavedState(state);
    m_unsynced.clear();
    // Should this fail, the journal is replayed over the new state: its entries change nothing more.
    return m_journal.clear();
}

} // namespace corvane::runner
