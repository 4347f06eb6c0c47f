#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <memory>

class QSettings;

namespace corvane::platform {

// The user's preferences: one INI file under the XDG config directory
// ("Corvane/Corvane.ini"), keys in lowerCamelCase. Every read names its own
// fallback, used when the key is missing or holds something of another type,
// so a hand-edited or older file never breaks a reader. A damaged file is kept
// aside as it was, under a dated name beside it, before anything is written, and
// the preferences start from what of it still reads. Main thread only.
class Defaults : public QObject {
    Q_OBJECT
public:
    // The one instance of the application.
    static Defaults &shared();

    // Points the storage at another file (tests use a temporary one).
    void useFile(const QString &path);
    QString fileName() const;

    bool contains(const QString &key) const;

    QString string(const QString &key, const QString &fallback = {}) const;
    bool boolean(const QString &key, bool fallback) const;
    int integer(const QString &key, int fallback) const;
    double number(const QString &key, double fallback) const;
    QStringList stringList(const QString &key, const QStringList &fallback = {}) const;
    QByteArray bytes(const QString &key, const QByteArray &fallback = {}) const;
    // A JSON object or array stored as its compact text.
    QJsonValue json(const QString &key, const QJsonValue &fallback = {}) const;

    void setString(const QString &key, const QString &value);
    void setBoolean(const QString &key, bool value);
    void setInteger(const QString &key, int value);
    void setNumber(const QString &key, double value);
    void setStringList(const QString &key, const QStringList &value);
    void setBytes(const QString &key, const QByteArray &value);
    void setJson(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    // For a record rewritten as often as agents finish turns: readers have the value at once,
    // but the file, which every write replaces and flushes to disk, gets it at most about once
    // a second. Whoever writes one calls sync() before going away, or the last value is lost.
    void setStringListSoon(const QString &key, const QStringList &value);

    // Writes pending changes to the file now (they are also written on exit).
    void sync();

    static QString defaultFileName();

signals:
    // After every write or removal, also when the value did not change.
    void changed(const QString &key);

private:
    explicit Defaults(const QString &path);
    ~Defaults() override;

    void open(const QString &path);

    QVariant raw(const QString &key) const;
    void write(const QString &key, const QVariant &value);
    // Hands the records kept back so far to the settings, which write them at the next turn.
    void writeSoonValues();

    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QVariant> m_soon; // records not handed to the settings yet
    QTimer m_soonTimer;
};

} // namespace corvane::platform
