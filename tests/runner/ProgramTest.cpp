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

// The program as the application starts it: on its own home and a free port, with a token file.
class RunnerProgram : public testing::Test {
protected:
    // Starts serving with `arguments` after the port's, and waits for the address and the token.
    void serve(const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_HOME"), home.path());
        runner.setProcessEnvironment(environment);
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(QStringLiteral(CORVANE_RUNNER_BINARY),
                     QStringList{QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0")} + arguments);
        ASSERT_TRUE(runner.waitForStarted());
        static const QRegularExpression listening(QStringLiteral(R"(127\.0\.0\.1:(\d+))"));
        ASSERT_TRUE(waitUntil([&] {
            log += QString::fromUtf8(runner.readAll());
            return listening.match(log).hasMatch();
        })) << qPrintable(log);
        port = listening.match(log).captured(1);
        QFile tokenFile(tokenPath());
        ASSERT_TRUE(tokenFile.open(QIODevice::ReadOnly));
        token = tokenFile.readAll().trimmed();
    }

    QString tokenPath() const { return home.path() + QStringLiteral("/token"); }

    // A request to the program, with its token.
    QNetworkRequest request(const QString &path) const
    {
        QNetworkRequest made{QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port, path))};
        made.setRawHeader("Authorization", "Bearer " + token);
        return made;
    }

    QTemporaryDir home;
    QProcess runner;
    QString log;
    QString port;
    QByteArray token;
    QNetworkAccessManager network;
};

// It ends when the application's pipe on its standard input closes.
TEST_F(RunnerProgram, ServesWithAPrivateTokenAndEndsWithItsInput)
{
    ASSERT_NO_FATAL_FAILURE(serve({QStringLiteral("--exit-with-stdin")}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(tokenPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);

    QNetworkReply *reply = network.get(request(QStringLiteral("api/state")));
    ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();

    runner.closeWriteChannel();
    EXPECT_TRUE(runner.waitForFinished(20000));
    log += QString::fromUtf8(runner.readAll());
    EXPECT_FALSE(log.contains(QString::fromUtf8(token))) << "the token is never logged";
}

TEST_F(RunnerProgram, RefusesABadCommandLine)
{
    runner.start(QStringLiteral(CORVANE_RUNNER_BINARY),
                 {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("x")});
    ASSERT_TRUE(runner.waitForFinished(20000));
    EXPECT_NE(runner.exitCode(), 0);
}

// What the program acknowledged is on disk when it is killed outright.
TEST_F(RunnerProgram, AcknowledgedChangesSurviveKill9)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    const auto call = [&](const QByteArray &method, const QString &path, const QJsonObject &body) {
        QNetworkRequest json = request(path);
        json.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = network.sendCustomRequest(json, method, QJsonDocument(body).toJson());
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
