// A remote server added through the servers pane, end to end: a second real
// runner, the desktop's keyring, and a restart.
#include "StoreFixture.h"

#include "platform/Defaults.h"
#include "platform/Keychain.h"
#include "settings/ServerSettings.h"
#include "support/TestKeyring.h"
#include "support/Wait.h"
#include "ui/PillButton.h"
#include "ui/ToneLabel.h"

#include <QCoroTask>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The stand-in runner started on its own, as on another computer: its own home,
// a free port and the token it makes up.
class SecondRunner {
public:
    bool start()
    {
        // Listening without a port number lets the system pick a free one. The probe must close
        // before the runner starts, or the runner could not bind that port.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        m_port = probe.serverPort();
        probe.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is inherited; only the home differs, so this runner writes
        // its own token file.
        environment.insert(QStringLiteral("CORVANE_HOME"), m_home.path());
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(CORVANE_LOCAL_RUNNER),
                        {QStringLiteral("serve"), QStringLiteral("--port"), QString::number(m_port),
                         QStringLiteral("--exit-with-stdin")});
        // The token file is written once requests can be answered.
        return waitUntil([this] { return !token().isEmpty(); }, 20s);
    }
    ~SecondRunner()
    {
        // The runner was started with --exit-with-stdin, so closing its input asks it to leave; it
        // is killed only if it is still there after three seconds.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    QString token() const
    {
        // A file that is not there yet gives an empty string, which start() takes as not ready and
        // asks again.
        QFile file(m_home.filePath(QStringLiteral("token")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    quint16 m_port = 0;
};

class RemoteServerTest : public StoreTest {
protected:
    // Uses the server and waits until its board is ready.
    bool reach(const QUuid &server)
    {
        store->use(server);
        return waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s);
    }
};

TEST_F(RemoteServerTest, AServerAddedInThePaneIsReachableAndAfterARestartItsKeyIsOnlyInTheKeyring)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "No session bus: run the tests under dbus-run-session.";
    if (TestKeyring::secretsRunning())
        GTEST_SKIP() << "A secret service already runs on this bus; the test leaves it alone.";
    TestKeyring daemon;
    if (!daemon.start())
        GTEST_SKIP() << "No secret service to test with (gnome-keyring-daemon is not installed or did not start).";
    // The keychain is set before restart(), so that the Store built there works with the desktop's
    // keyring.
    keyring = std::make_shared<platform::Keychain>();
    restart();
    SecondRunner remote;
    ASSERT_TRUE(remote.start()) << "the stand-in runner did not start";
    const QString key = remote.token();

    auto pane = std::make_unique<ServerSettings>(*store);
    pane->show();
    pane->nameField()->setText(QStringLiteral("Taller"));
    pane->addressField()->setText(remote.address());
    pane->keyField()->setText(key);
    pane->saveButton()->click();
    // Saving goes on after the click returns, so the server shows up in the list some time later;
    // if it never does, the pane's status says why.
    ASSERT_TRUE(waitUntil([&] { return !store->servers.peek().isEmpty(); }, 20s))
        << pane->status()->text().toStdString();
    EXPECT_EQ(pane->status()->text(), QStringLiteral("Listo. Elígelo arriba de la barra lateral."));
    const QUuid saved = store->servers.peek().first().id;
    // A new Keychain object reads the key, so it must have reached the keyring and not just the
    // memory of the one that saved it.
    EXPECT_EQ(QCoro::waitFor(platform::Keychain().token(saved)), key);
    ASSERT_TRUE(reach(saved)) << store->phase.peek().message().toStdString();
    EXPECT_EQ(store->endpoint.peek()->base().port(), remote.port());

    // The pane holds a reference to the Store, which restart() replaces, so the pane has to go
    // first.
    pane.reset();
    store->use(std::nullopt);
    restart();
    ASSERT_EQ(store->servers.peek().size(), 1);
    EXPECT_EQ(store->servers.peek().first().id, saved);
    EXPECT_EQ(store->servers.peek().first().url, remote.address());
    // Connecting again after the restart needs the key, and this test gives it to nobody a second
    // time: it has to come from the keyring.
    ASSERT_TRUE(reach(saved)) << store->phase.peek().message().toStdString();
    EXPECT_EQ(store->connectionName(), QStringLiteral("Taller"));

    // Pending settings are written out first; otherwise the file could lack the key just because
    // it was out of date.
    defaults.sync();
    QFile file(defaults.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(key.toUtf8()));
}

} // namespace
