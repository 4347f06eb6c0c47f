#pragma once

#include "runner/Journal.h"

#include <QJsonObject>
#include <QString>

namespace corvane::runner {

// The runner's state on disk: `state.json`, rewritten whole and atomically now and
// then (a temporary file, synced, renamed over the old one), and a journal of the
// changes since, each written before the change is acknowledged. Loading replays
// the journal over the file. Rewriting the whole state for every change took 9–12 ms
// with 1,000 agents; a journal entry holds only what changed.
//
// Entries name the top-level key they change: "put" replaces or adds one record
// (found by its "id") in a list, "drop" removes one, and "set" replaces the key's
// whole value. Replaying an entry twice changes nothing more, so a crash between
// rewriting the file and emptying the journal loses nothing.
class StateStore {
public:
    explicit StateStore(const QString &folder);

    // The saved state; an empty object when there is none. An unreadable file is
    // reported and renamed "state.json.unreadable", and the runner starts empty,
    // the file's journal discarded with it.
    QJsonObject load();

    void put(const QString &key, const QJsonObject &record);
    void drop(const QString &key, const QString &id);
    void set(const QString &key, const QJsonValue &value);

    // Once the journal has grown as large as the state, rewriting the state costs
    // no more than the journal has already cost.
    bool wantsCompaction() const;
    // Writes `state` as the new file and empties the journal.
    bool compact(const QJsonObject &state);

    QString path() const { return m_path; }

private:
    QString m_path;
    Journal m_journal;
    qint64 m_stateBytes = 0;
};

} // namespace corvane::runner
