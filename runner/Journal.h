#pragma once

#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace corvane::runner {

// An append-only file of JSON objects, one a line. Each entry is handed to the operating
// system before append() returns, so it survives the runner being killed or crashing; it is on
// the disk itself (and survives a power cut) once a sync that began after it has ended.
//
// A sync costs 1–4 ms here, more than a whole request may take, so it runs off the event loop,
// one at a time: whoever waits for one waits for the next to begin, and everything appended
// meanwhile, from any number of requests, is synced together by it.
class Journal {
public:
    explicit Journal(QString path);

    // The entries written so far, in order. A last line cut short (a crash in the
    // middle of writing it) is no entry: it is left out and cut from the file,
    // so that the next entry starts on a line of its own. Nothing, with `error` set,
    // when the file is there but cannot be read.
    std::optional<QList<QJsonObject>> recover(QString *error);
    bool append(const QJsonObject &entry);
    // Empties the file once its entries are saved elsewhere, durably: whoever waits for a sync
    // is told they are saved.
    bool clear();
    // Cuts the entries appended since the file was `size` bytes long, not yet synced.
    bool cutTo(qint64 size);

    // Calls `done` once every entry appended so far is on the disk: with true, or with false
    // when the sync failed. Then every entry not yet synced has been cut from the file, so
    // that none of them is found later, as if it had never been appended.
    void sync(std::function<void(bool synced)> done);

    qint64 size() const { return m_size; }
    // How much of the file is known to be on the disk.
    qint64 syncedSize() const { return m_syncedSize; }
    // Whether recover() skipped a line it could not read: the file is damaged.
    bool skippedLines() const { return m_skippedLines; }
    QString path() const { return m_file.fileName(); }

private:
    bool open();
    void startSync();
    // `error` is the sync's errno, 0 when it succeeded.
    void synced(int error, quint64 round);
    // Calls every waiter in `waiters`, emptied first: a waiter may wait again.
    static void tell(QList<std::function<void(bool)>> &waiters, bool synced);

    QFile m_file;
    qint64 m_size = 0;
    // How long the file was when the last sync that succeeded began.
    qint64 m_syncedSize = 0;
    bool m_skippedLines = false;
    // Those waiting for the sync under way, and those waiting for the next.
    QList<std::function<void(bool)>> m_syncing;
    QList<std::function<void(bool)>> m_waiting;
    qint64 m_syncingSize = 0;
    bool m_inFlight = false;
    // Tells a sync's end from that of one whose entries were meanwhile saved elsewhere.
    quint64 m_round = 0;
    // The next sync begins once the event loop has served what came with this one.
    QTimer m_nextSync;
    // Where the syncs' results come back; gone with the journal, so none comes back after it.
    QObject m_context;
};

} // namespace corvane::runner
