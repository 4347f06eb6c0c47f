#include "RunnerHarness.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace corvane::runner::test;

// The program as the application starts it: a free port, a token file, and an end
// when the application's pipe on its standard input closes.
TEST(RunnerProgram, ServesWithAPrivateTokenAndEndsWithItsInput)
{
    QTemporaryDir home;
    QProcess runner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_HOME"), home.path());
    runner.setProcessEnvironment(environment);
    runner.setProcessChannelMode(QProcess::MergedChannels);
    runner.start(
        QStringLiteral(CORVANE_RUNNER_BINARY),
        {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-with-stdin")});
    ASSERT_TRUE(runner.waitForStarted());

    QString log;
    static const QRegularExpression listening(QStringLiteral(R"(127\.0\.0\.1:(\d+))"));
    ASSERT_TRUE(waitUntil([&] {
        log += QString::fromUtf8(runner.readAll());
        return listening.match(log).hasMatch();
    })) << qPrintable(log);
    const QString port = listening.match(log).captured(1);

    QFile tokenFile(home.path() + QStringLiteral("/token"));
    ASSERT_TRUE(tokenFile.open(QIODevice::ReadOnly));
    const QByteArray token = tokenFile.readAll().trimmed();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(tokenFile.fileName()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);

    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(QStringLiteral("http://127.0.0.1:%1/api/state").arg(port))};
    request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *reply = network.get(request);
    ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();

    runner.closeWriteChannel();
    EXPECT_TRUE(runner.waitForFinished(20000));
    log += QString::fromUtf8(runner.readAll());
    EXPECT_FALSE(log.contains(QString::fromUtf8(token))) << "the token is never logged";
}

TEST(RunnerProgram, RefusesABadCommandLine)
{
    QProcess runner;
    runner.start(QStringLiteral(CORVANE_RUNNER_BINARY),
                 {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("x")});
    ASSERT_TRUE(runner.waitForFinished(20000));
    EXPECT_NE(runner.exitCode(), 0);
}

// What the program acknowledged is on disk when it is killed outright.
TEST(RunnerProgram, AcknowledgedChangesSurviveKill9)
{
    QTemporaryDir home;
    QProcess runner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_HOME"), home.path());
    runner.setProcessEnvironment(environment);
    runner.setProcessChannelMode(QProcess::MergedChannels);
    runner.start(QStringLiteral(CORVANE_RUNNER_BINARY),
                 {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(runner.waitForStarted());
    QString log;
    static const QRegularExpression listening(QStringLiteral(R"(127\.0\.0\.1:(\d+))"));
    ASSERT_TRUE(waitUntil([&] {
        log += QString::fromUtf8(runner.readAll());
        return listening.match(log).hasMatch();
    })) << qPrintable(log);
    const QString port = listening.match(log).captured(1);
    QFile tokenFile(home.path() + QStringLiteral("/token"));
    ASSERT_TRUE(tokenFile.open(QIODevice::ReadOnly));
    const QByteArray token = tokenFile.readAll().trimmed();

    QNetworkAccessManager network;
    const auto call = [&](const QByteArray &method, const QString &path, const QJsonObject &body) {
        QNetworkRequest request{QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port, path))};
        request.setRawHeader("Authorization", "Bearer " + token);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = network.sendCustomRequest(request, method, QJsonDocument(body).toJson());
        waitUntil([reply] { return reply->isFinished(); });
        reply->deleteLater();
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << qPrintable(path);
        return QJsonDocument::fromJson(reply->readAll()).object();
    };
    const QString project = call("POST", QStringLiteral("api/projects"), {{QStringLiteral("path"), home.path()}})
                                .value(QLatin1String("id"))
                                .toString();
    QStringList agents;
    for (int i = 0; i < 20; ++i) {
        agents << call("POST", QStringLiteral("api/agents"),
                       {{QStringLiteral("kind"), QStringLiteral("cli")},
                        {QStringLiteral("cli"), QStringLiteral("custom")},
                        {QStringLiteral("command"), QStringLiteral("sleep 60")},
                        {QStringLiteral("project_id"), project}})
                      .value(QLatin1String("id"))
                      .toString();
    }
    for (int i = 0; i < agents.size(); ++i)
        call("PATCH", QStringLiteral("api/agents/") + agents[i], {{QStringLiteral("x"), i * 10}});
    ::kill(pid_t(runner.processId()), SIGKILL);
    ASSERT_TRUE(runner.waitForFinished(20000));

    RunnerHarness after(home.path());
    EXPECT_EQ(after.state()[QLatin1String("agents")].toArray().size(), agents.size());
    for (int i = 0; i < agents.size(); ++i)
        EXPECT_EQ(after.agent(agents[i])[QLatin1String("x")].toDouble(), i * 10) << i;
}
