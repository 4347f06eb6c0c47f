#pragma once

#include "runner/Journal.h"
#include "runner/SavedState.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::runner {

// The runner's state on disk: `state.json`, rewritten whole and durably now and then, and a
// journal of the changes since, each synced to the disk before the change is acknowledged.
// Loading replays the journal over the file. Rewriting the whole state for every change took
// 9–12 ms with 1,000 agents; a journal entry holds only what changed.
//
// Nothing on disk is dropped before what replaces it is durably there: the journal is emptied
// only once the new state file is, and a damaged state file is kept aside, never overwritten.
class StateStore {
public:
    explicit StateStore(const QString &folder);

    // The saved state; an empty object when there is none. A state file that is not a JSON
    // object holding each of the runner's lists (and its settings), of their types, is
    // damaged: it is kept aside under a name of its own, and the journal is applied over an empty
    // state: its entries are whole records, so it gives back every record changed since. A
    // journal with a line that cannot be read is applied without it, and a copy of it kept.
    // Nothing, with `error` set, when the state file or the journal is there but cannot be
    // read: the runner must not go on as if it were empty. Until a load succeeds, nothing is
    // written.
    std::optional<QJsonObject> load(QString *error);

    // Journal one change; false when it did not reach the file, which then is as it was.
    [[nodiscard]] bool put(const QString &key, const QJsonObject &record);
    [[nodiscard]] bool drop(const QString &key, const QString &id);
    [[nodiscard]] bool set(const QString &key, const QJsonValue &value);

    // Calls `done` once every change journalled so far is on the disk: with true, or with false
    // when it could not be put there. Then every change not yet synced has been taken back,
    // from the journal and from saved(), as if it had never been journalled.
    void whenSaved(std::function<void(bool saved)> done);

    // Where the journal ends now; rollback() takes back every change journalled after it,
    // none of which may have been synced yet.
    qint64 mark() const { return m_journal.size(); }
    void rollback(qint64 mark);

    // What the journal holds now, for undoing a change that could not be journalled.
    const SavedState &saved() const { return m_saved; }

    // Once the journal has grown as large as the state, rewriting the state costs
    // no more than the journal has already cost.
    bool wantsCompaction() const;
    // Writes `state` as the new file and empties the journal; false, with both left as they
    // were, when the file could not be written.
    bool compact(const QJsonObject &state);

    QString path() const { return m_path; }

private:
    bool append(const QJsonObject &entry);
    // After a sync: what it saved is no longer undone; when it failed, what it did not save is.
    void settle(bool synced);
    void undoAfter(qint64 mark);
    // Keeps the file at `path` beside it under a name of its own, moved or copied by `keep`;
    // false when it could not be kept.
    static bool keepAside(const QString &path, bool (*keep)(const QString &from, const QString &to));

    QString m_path;
    Journal m_journal;
    SavedState m_saved;
    // For each change not yet synced, where the journal ends with it and the entry undoing it.
    QList<std::pair<qint64, QJsonObject>> m_unsynced;
    qint64 m_stateBytes = 0;
    bool m_loaded = false;
};

} // namespace corvane::runner
