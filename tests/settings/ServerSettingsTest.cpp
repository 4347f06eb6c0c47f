/*
 * Checks how servers are added, given a new key and removed in the servers pane, down to the
 * address rules beneath it. The fixture shows a pane over the shared Store and runs a fake remote
 * runner that accepts one key. Saving tries the address and key against that runner first; only if
 * that works does the server go into the Store and its key into the keyring. Tests therefore work
 * the form, wait for the answer, and then compare the Store, the stored keys, the pane's message
 * and the requests the runner saw.
 */
#include "StoreFixture.h"
#include "link/Names.h"

#include "platform/Defaults.h"

#include "settings/ServerAddress.h"
#include "settings/ServerSettings.h"
#include "support/FakeRunner.h"
#include "support/Wait.h"
#include "ui/PillButton.h"
#include "ui/ToneLabel.h"

#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

TEST(ServerAddressTest, OnlyWebAddressesWithAHostAreKeptAndPlainHttpElsewhereWarns)
{
    struct Case {
        const char *text;
        bool parses;
        bool warns;
    };
    const Case cases[] = {
        {"https://mi-servidor.lan:7777", true, false},
        {"https://mi-servidor.lan/corvane", true, false},
        {"http://192.168.1.20:7777", true, true},
        {"HTTP://192.168.1.20:7777", true, true}, // the scheme in any letter case
        {"Http://servidor", true, true},
        {"http://127.0.0.1:7777", true, false},
        {"http://127.0.0.2", true, false},
        {"http://localhost", true, false},
        {"http://LOCALHOST:80", true, false},
        {"http://[::1]:7777", true, false},
        {"http://localhost.example.com", true, true},
        {"http://", false, true},
        {"ftp://servidor", false, false},
        {"file:///etc/passwd", false, false},
        {"servidor:7777", false, false},
        {"mi servidor", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ServerAddress::parse(text).has_value(), c.parses) << c.text;
        EXPECT_EQ(ServerAddress::sendsKeyInClear(text), c.warns) << c.text;
    }
}

class ServerSettingsTest : public StoreTest {
protected:
    // The pane is shown from the start because many checks ask whether its widgets are visible,
    // and a child of a hidden window never is.
    ServerSettingsTest() : pane(std::make_unique<ServerSettings>(*store)) { pane->show(); }

    void fill(const QString &name, const QString &address, const QString &key)
    {
        pane->nameField()->setText(name);
        pane->addressField()->setText(address);
        pane->keyField()->setText(key);
    }

    // Presses the button and waits for the test to end.
    void save()
    {
        pane->saveButton()->click();
        // There are two ways to finish: a failure enables the button again and leaves the form
        // filled, a success empties the form. Which of them happened is left to the test to check.
        waitUntil([&] { return pane->saveButton()->isEnabled() || pane->nameField()->text().isEmpty(); }, 5s);
    }

    FakeRunner remote{QStringLiteral("clave-remota")};
    std::unique_ptr<ServerSettings> pane; // goes before a restart replaces the Store
};

TEST_F(ServerSettingsTest, ARightKeyKeepsTheServerAndItsKeyButNotTheKeyInTheSettingsFile)
{
    // An empty form cannot be saved; the button comes on once the name, address and key are all
    // there.
    EXPECT_FALSE(pane->saveButton()->isEnabled());
    const QString address = remote.endpoint().base().toString();
    fill(QStringLiteral("Taller"), address, QStringLiteral("clave-remota"));
    EXPECT_TRUE(pane->saveButton()->isEnabled());
    save();

    ASSERT_EQ(store->servers.peek().size(), 1);
    // A copy, because the Store it comes from is replaced by the restart further down.
    const Server saved = store->servers.peek().first();
    EXPECT_EQ(saved.name, QStringLiteral("Taller"));
    EXPECT_EQ(saved.url, address);
    EXPECT_EQ(secrets->keys.value(saved.id), QStringLiteral("clave-remota"));
    // Saving a server does not switch to it; that stays a separate choice.
    EXPECT_EQ(store->serverID.peek(), std::nullopt); // the board stays where it was
    EXPECT_EQ(pane->status()->text(), QStringLiteral("Listo. Elígelo arriba de la barra lateral."));
    EXPECT_TRUE(pane->keyField()->text().isEmpty());
    // The settings have to be on disk before the file is searched, or a key still waiting to be
    // written would be missed.
    defaults.sync();
    QFile file(defaults.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("clave-remota"));

    // It survives a restart.
    pane.reset();
    restart();
    ASSERT_EQ(store->servers.peek().size(), 1);
    EXPECT_EQ(store->servers.peek().first().id, saved.id);
}

// The form is filled and sent from the keyboard: Return in any of its fields tests and saves, as
// the button would, once everything is typed; before that it does nothing.
TEST_F(ServerSettingsTest, ReturnInAnyFieldTestsAndSavesOnceItCan)
{
    const auto press = [](QLineEdit *field) {
        // The event goes straight to the field, so it arrives whether or not the window has the
        // focus.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(field, &event);
    };
    const QString address = remote.endpoint().base().toString();
    for (QLineEdit *field : {pane->nameField(), pane->addressField(), pane->keyField()}) {
        // Each round saves one more server with the same name and address, so the count is
        // compared with the one from before the round.
        const qsizetype before = store->servers.peek().size();
        // The empty key undoes whatever the last round left in the form, so the first press always
        // meets an incomplete one.
        fill(QStringLiteral("Taller"), address, QString());
        press(field);
        EXPECT_FALSE(pane->saveButton()->isEnabled()) << "nothing is tested without the key";
        pane->keyField()->setText(QStringLiteral("clave-remota"));
        press(field);
        ASSERT_TRUE(waitUntil([&] { return store->servers.peek().size() == before + 1; }))
            << field->accessibleName().toStdString();
        // Runs on for a moment after the server appears, so that a second save set off by the same
        // Return would show in the count.
        runPast(std::chrono::milliseconds(100));
        EXPECT_EQ(store->servers.peek().size(), before + 1);
    }
}

TEST_F(ServerSettingsTest, FailuresSayWhyAndKeepNothing)
{
    // A wrong key: the runner's own words.
    fill(QStringLiteral("Taller"), remote.endpoint().base().toString(), QStringLiteral("otra"));
    save();
    // Only the beginning is fixed; what follows comes from the runner.
    EXPECT_TRUE(pane->status()->text().startsWith(QStringLiteral("No se pudo conectar: ")))
        << pane->status()->text().toStdString();
    EXPECT_TRUE(store->servers.peek().isEmpty());
    // The typed key stays in the field, so it can be corrected without filling in the form again.
    EXPECT_EQ(pane->keyField()->text(), QStringLiteral("otra"));

    // An address that is no web address is refused before anything is sent.
    remote.clearRequests();
    fill(QStringLiteral("Taller"), QStringLiteral("ftp://taller"), QStringLiteral("clave-remota"));
    save();
    EXPECT_EQ(pane->status()->text(), QStringLiteral("Esa dirección no es válida."));
    // Testing a server asks it for api/state, so no such request means that the address was turned
    // down before anything went out.
    EXPECT_TRUE(remote.requestsTo("GET", QStringLiteral("api/state")).isEmpty());

    // A keyring that will not write is a failure, never "Listo".
    secrets->saveFailure = QStringLiteral("el llavero está bloqueado");
    // The address and key are right this time, so the test of the server succeeds and only storing
    // the key fails. Neither half may stay behind: no server without its key, no key without its
    // server.
    fill(QStringLiteral("Taller"), remote.endpoint().base().toString(), QStringLiteral("clave-remota"));
    save();
    EXPECT_EQ(pane->status()->text(),
              QStringLiteral("No se pudo guardar la clave en el llavero: el llavero está bloqueado."));
    EXPECT_TRUE(store->servers.peek().isEmpty());
    EXPECT_TRUE(secrets->keys.isEmpty());
}

// Without a saved server the pane says where to start, with the way to the install guide.
TEST_F(ServerSettingsTest, WithoutServersItLinksToHowToInstallOne)
{
    QPushButton *guide = pane->installGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->text(), QStringLiteral("Cómo instalarlo"));
    EXPECT_TRUE(guide->isVisible());
    // At the pane's width in the window the text takes the line and the link follows it, no wider
    // than its words.
    pane->resize(586, pane->height());
    // The new width reaches the button only when the layout events run.
    QCoreApplication::processEvents();
    EXPECT_LE(guide->width(), guide->sizeHint().width());
    guide->click();
    // The link is handed to the fixture's desktop, which records it, so the test can read what
    // would have been opened.
    ASSERT_EQ(desktop->opened.size(), 1);
    EXPECT_EQ(desktop->opened[0].scheme(), QStringLiteral("https"));

    addServer(QStringLiteral("https://taller.lan"), QStringLiteral("k1"), QStringLiteral("Taller"));
    // The same button is asked again, so the pane has to hide it and not delete it once there is a
    // server.
    EXPECT_TRUE(waitUntil([&] { return !guide->isVisible(); }));
}

TEST_F(ServerSettingsTest, TheWarningShowsForPlainHttpToAnotherComputerOnly)
{
    fill(QStringLiteral("Taller"), QStringLiteral("HTTP://192.168.1.20:7777"), QStringLiteral("k"));
    // isHidden() tells whether the label itself was hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(pane->warning()->isHidden());
    EXPECT_EQ(
        pane->warning()->text(),
        QStringLiteral("Sin https la clave viaja sin cifrar. Usa Tailscale con https o un túnel SSH a 127.0.0.1."));
    // Changing the address alone is enough for the warning to follow; nothing is saved in between.
    pane->addressField()->setText(QStringLiteral("http://localhost:7777"));
    EXPECT_TRUE(pane->warning()->isHidden());
}

TEST_F(ServerSettingsTest, RemovingTheServerInUseGoesBackToThisComputerAndDeletesItsKey)
{
    // Two servers are needed to show that removing one leaves the other and its key alone.
    const QUuid used = addServer(QStringLiteral("https://taller.lan"), QStringLiteral("k1"), QStringLiteral("Taller"));
    const QUuid other = addServer(QStringLiteral("https://otro.lan"), QStringLiteral("k2"), QStringLiteral("Otro"));
    // The server and the phase are set directly, as this test needs no connection.
    store->setServerID(used);
    store->setPhase(Phase::ready()); // the question comes as a sheet

    // The first server is the one in use, since it was added first. Nothing is removed yet: the
    // pane only asks.
    pane->remove(store->servers.peek().first());
    ASSERT_TRUE(store->confirming.peek().has_value());
    // A copy, so that the request outlives its place in the Store if answering clears it.
    const ConfirmRequest asked = *store->confirming.peek();
    EXPECT_EQ(asked.title, "¿Quitar «" + Names::inLine("Taller") + "»?");
    ASSERT_FALSE(asked.facts.empty());
    EXPECT_TRUE(asked.facts.front().warns);
    asked.answer(true);
    waitUntil([&] { return store->servers.peek().size() == 1; }, 2s);

    // No server id means this computer: the Store must not go on pointing at a server that is
    // gone.
    EXPECT_EQ(store->serverID.peek(), std::nullopt);
    EXPECT_FALSE(secrets->keys.contains(used));
    EXPECT_TRUE(secrets->keys.contains(other));
    EXPECT_EQ(store->servers.peek().first().id, other);
}

// The server in use changed its key: the pane offers to give it a new one, tests it against the
// server as it tests a new server, keeps it in the keyring (never in the settings file) and
// connects again with it. A key the server refuses keeps nothing and says why.
TEST_F(ServerSettingsTest, TheServerInUseTakesANewKeyAndConnectsAgainWithIt)
{
    const QUuid used = addServer(remote.base().toString(), QStringLiteral("clave-remota"), QStringLiteral("Taller"));
    store->use(used);
    // A snapshot pushed before anyone listens would reach nobody, so the event connection has to
    // be there first. The Store is ready only once that snapshot arrives.
    ASSERT_TRUE(waitUntil([&] { return remote.eventClientCount() == 1; }));
    remote.pushSnapshot(QJsonObject{{"projects", QJsonArray{}}, {"accounts", QJsonArray{}}, {"agents", QJsonArray{}}});
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
    // The change does not touch the open connection. Dropping the sockets makes the Store connect
    // again with its old key, which is now refused, so it stays in reconnecting.
    remote.setToken(QStringLiteral("clave-nueva"));
    remote.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek().kind() == Phase::Kind::reconnecting; }));

    // Finds a button by its text among those on screen. The save button of the form for new
    // servers is passed over, as it belongs to another form in the same pane.
    const auto visible = [&](const QString &text) -> QPushButton * {
        for (QPushButton *each : pane->findChildren<QPushButton *>())
            if (each->text() == text && each->isVisible() && each != pane->saveButton())
                return each;
        return nullptr;
    };
    QPushButton *change = nullptr;
    // The offer appears some time after the phase changes. The assignment inside the condition
    // keeps the button that was found, ready for the click below.
    ASSERT_TRUE(waitUntil([&] { return (change = visible(QStringLiteral("Cambiar clave…"))) != nullptr; }));
    change->click();
    // The form goes once the key is kept: the test must see it go, not read it after.
    QPointer<QLineEdit> key;
    ASSERT_TRUE(waitUntil([&] {
        for (QLineEdit *each : pane->findChildren<QLineEdit *>())
            if (each->accessibleName() == QStringLiteral("Clave nueva") && each->isVisible())
                key = each;
        return key != nullptr;
    }));
    // The new key is hidden while typed, like any password.
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    QPushButton *save = visible(QStringLiteral("Guardar y conectar"));
    ASSERT_TRUE(save);
    // With an empty key there is nothing to test yet.
    EXPECT_FALSE(save->isEnabled());

    key->setText(QStringLiteral("otra"));
    save->click();
    ASSERT_TRUE(waitUntil([&] {
        for (QLabel *each : pane->findChildren<QLabel *>())
            if (each->isVisible() && each->text() == QStringLiteral("No se pudo conectar: Corvane respondió 401."))
                return true;
        return false;
    }));
    // The refused key was tested before it was stored, so the keyring still holds the old one.
    EXPECT_EQ(secrets->keys.value(used), QStringLiteral("clave-remota"));

    // Earlier handshakes carry the old key; clearing them leaves only requests from here on.
    remote.clearRequests();
    key->setText(QStringLiteral("clave-nueva"));
    save->click();
    // The runner now accepts only the new key, so a connected client already shows that the Store
    // used it.
    ASSERT_TRUE(waitUntil([&] { return remote.eventClientCount() == 1; }));
    EXPECT_EQ(secrets->keys.value(used), QStringLiteral("clave-nueva"));
    const auto handshakes = remote.requestsTo("GET", QStringLiteral("ws/events"));
    ASSERT_FALSE(handshakes.isEmpty());
    // The last handshake is the one looked at, because a retry with the old key may still have
    // come in before it.
    EXPECT_EQ(handshakes.last().header("Authorization"), QByteArray("Bearer clave-nueva"));
    // This is a new connection, so it needs a snapshot of its own before the Store is ready again.
    remote.pushSnapshot(QJsonObject{{"projects", QJsonArray{}}, {"accounts", QJsonArray{}}, {"agents", QJsonArray{}}});
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
    EXPECT_EQ(store->serverID.peek(), used);
    // Both endings count: the pointer is null if the field was deleted, and otherwise the field
    // must at least be out of sight.
    EXPECT_TRUE(!key || !key->isVisible()) << "the form closes once the key is kept";
    defaults.sync();
    QFile file(defaults.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("clave-nueva"));
}

} // namespace
