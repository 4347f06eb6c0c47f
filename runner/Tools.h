#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

namespace corvane::runner {

// The agent tools installed on this machine: where they are and their versions,
// and the registered command-line tools that cli agents may run. Detection runs
// in the background at start and on request.
class Tools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void detect();

    // The program of a tool ("claude", "codex", a registered cli id), or empty.
    QString path(const QString &tool) const;
    // The registered command-line tool with this id, or an empty object.
    QJsonObject cli(const QString &id) const;

    // "claude_version", "codex_version", "clis" and "browser_available".
    void addTo(QJsonObject &snapshot) const;

signals:
    void changed();

private:
    void readVersion(const QString &tool);

    QHash<QString, QString> m_versions;
    QJsonArray m_clis;
    bool m_browserAvailable = false;
};

} // namespace corvane::runner
