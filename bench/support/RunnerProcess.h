#pragma once

// corvane-runner started by a timed tool as the program it is: on a fresh home and a free port,
// ready once it has written its token and takes connections.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace corvane::bench {

class RunnerProcess {
public:
    // Starts `program` with "serve --port N"; token() stays empty when it is not ready within 10 s.
    explicit RunnerProcess(const QString &program)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_HOME"), m_home.path());
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {QStringLiteral("serve"), QStringLiteral("--port"), QString::number(m_port)});

        QFile tokenFile(m_home.path() + QStringLiteral("/token"));
        QElapsedTimer waited;
        waited.start();
        while (!tokenFile.exists() && waited.elapsed() < 10000)
            QThread::msleep(20);
        if (!tokenFile.open(QIODevice::ReadOnly))
            return;
        const QByteArray token = tokenFile.readAll().trimmed();
        while (waited.elapsed() < 10000) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(1000)) {
                m_token = token;
                return;
            }
            QThread::msleep(20);
        }
    }

    ~RunnerProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    quint16 port() const { return m_port; }
    const QByteArray &token() const { return m_token; }
    QString home() const { return m_home.path(); }
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_token;
};

} // namespace corvane::bench
