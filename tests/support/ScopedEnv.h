#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace corvane::test {

// Sets an environment variable (or unsets it, given nothing) for one scope and
// puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<QString> &value)
        : m_name(name), m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// For one scope, the local runner is `runner` and the login shell runs its command
// at once, so starting a real runner takes no login-shell time.
class QuickLocalRunner {
public:
    explicit QuickLocalRunner(const QString &runner)
        : m_shell("SHELL", writeShell(m_dir)), m_runner("CORVANE_RUNNER", runner)
    {
    }

private:
    static QString writeShell(const QTemporaryDir &dir)
    {
        const QString path = dir.filePath(QStringLiteral("shell"));
        QFile script(path);
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\nexec /bin/sh -c \"$2\"\n");
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        return path;
    }

    QTemporaryDir m_dir;
    ScopedEnv m_shell;
    ScopedEnv m_runner;
};

} // namespace corvane::test
