#pragma once

#include <QString>

namespace corvane::runner {

// The runner's home: `CORVANE_HOME`, else ~/.corvane. Created private (0700).
class Home {
public:
    explicit Home(QString path = defaultPath());

    static QString defaultPath();

    const QString &path() const { return m_path; }
    QString file(const QString &name) const;
    // A sub-folder of the home, created when missing.
    QString folder(const QString &name) const;

private:
    QString m_path;
};

} // namespace corvane::runner
