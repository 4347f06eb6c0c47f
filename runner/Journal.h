#pragma once

#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QTimer>

#include <optional>

namespace corvane::runner {

// An append-only file of JSON objects, one a line. Each entry is handed to the
// operating system before append() returns, so it survives the runner being
// killed or crashing. Syncing to the disk itself (against power loss) costs
// 1–4 ms a time here, more than a whole request may take, so it runs off the
// event loop within a second of the first entry not yet synced.
class Journal {
public:
    explicit Journal(QString path);

    // The entries written so far, in order. A last line cut short (a crash in the
    // middle of writing it) is no entry: it is left out and cut from the file,
    // so that the next entry starts on a line of its own. Nothing, with `error` set,
    // when the file is there but cannot be read.
    std::optional<QList<QJsonObject>> recover(QString *error);
    bool append(const QJsonObject &entry);
    // Empties the file once its entries are saved elsewhere.
    bool clear();

    qint64 size() const { return m_size; }
    // Whether recover() skipped a line it could not read: the file is damaged.
    bool skippedLines() const { return m_skippedLines; }
    QString path() const { return m_file.fileName(); }

private:
    bool open();
    void syncSoon();

    QFile m_file;
    qint64 m_size = 0;
    bool m_skippedLines = false;
    QTimer m_sync;
};

} // namespace corvane::runner
