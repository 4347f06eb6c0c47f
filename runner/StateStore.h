#pragma once

#include <QJsonObject>
#include <QString>

namespace corvane::runner {

// The runner's state on disk: one JSON file replaced atomically (write a temporary
// file, flush it, rename it over the old one), so a crash or kill at any moment
// leaves either the old or the new state, never half of one.
class StateStore {
public:
    explicit StateStore(QString path) : m_path(std::move(path)) {}

    // The saved state; an empty object when there is none or it cannot be read.
    QJsonObject load() const;
    bool save(const QJsonObject &state) const;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace corvane::runner
