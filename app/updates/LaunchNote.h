#pragma once

#include "updates/Release.h"

#include <QObject>

#include <optional>

namespace corvane {

// The release notes of each version, as shipped inside the program (Novedades.json: an array
// of {"version", "notes"}). A version without an entry, or an unreadable file, has none.
namespace Novedades {
QStringList notes(const QString &version, const QByteArray &json);
QStringList notes(const QString &version);
} // namespace Novedades

// Whether the version now running is new to this computer, and the notes it brings until
// the user acknowledges them. The last acknowledged (or noteless) version is the setting
// "seenVersion".
class LaunchNote : public QObject {
    Q_OBJECT
public:
    explicit LaunchNote(QString running, QObject *parent = nullptr);

    // At launch: true when the running version is newer than the one seen (or none was);
    // its notes, when there are any, wait in `installed`; a version without notes counts
    // as seen at once (so does an older one, after a downgrade).
    bool note(const QStringList &notes);
    bool note() { return note(Novedades::notes(m_running)); }

    const std::optional<Release> &installed() const { return m_installed; }
    // The user read the notes: they do not come back for this version.
    void acknowledge();

signals:
    void changed();

private:
    QString m_running;
    std::optional<Release> m_installed;
};

} // namespace corvane
