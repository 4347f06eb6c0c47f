#pragma once

#include "support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>

namespace corvane::test {

// gnome-keyring's secret service, started unlocked with a test password for one
// test and ended (bounded) after it. Tests that start it take the session bus's
// lock: another test on the bus would otherwise see a keyring it did not expect.
class TestKeyring {
public:
    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (program.isEmpty())
            return false;
        m_daemon.start(
            program,
            {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        m_daemon.write("test-password");
        m_daemon.closeWriteChannel();
        return waitUntil([] { return secretsRunning(); });
    }
    ~TestKeyring()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(1000);
        }
    }

    static bool secretsRunning()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.secrets"));
    }

private:
    QProcess m_daemon;
};

} // namespace corvane::test
