#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane::test {

// A JSON state file, read again whenever it changes. Editors often write a new file and rename
// it over the old one, which ends a watch on the file itself: its folder is watched too, and the
// file watched again once it is back. A document that does not read (half written, a typo) is
// reported and the last good one stays.
class StateFile : public QObject {
    Q_OBJECT
public:
    explicit StateFile(QString path, QObject *parent = nullptr);

    const QString &path() const { return m_path; }
    // The last document that read whole; {} before the first.
    const QJsonObject &document() const { return m_document; }

    // The file's top-level object, or nothing with `error` saying why.
    static std::optional<QJsonObject> read(const QString &path, QString *error = nullptr);

signals:
    void changed(const QJsonObject &document);

private:
    void reread();

    QString m_path;
    QFileSystemWatcher m_watcher;
    QByteArray m_bytes;
    QJsonObject m_document;
};

} // namespace corvane::test
