// The connection in the real window, after sequences: switching runners back and forth through
// the sidebar's picker, and a connection that drops and comes back while the sign-in sheet is
// open. This build's runner is this computer's; a scripted one stands for a saved server.
#include "sheets/LoginSheet.h"
#include "shell/CorvaneApp.h"
#include "shell/RootView.h"
#include "sidebar/SidebarHeaderViews.h"
#include "support/AppWindowTest.h"
#include "support/FakeRunner.h"
#include "support/Wait.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

class ConnectionWindowTest : public AppWindowTest {
protected:
    ConnectionPicker &picker() const { return *window->findChild<ConnectionPicker *>(); }

    // Opens the picker's menu with a click and clicks `entry` in it.
    void choose(const QString &entry)
    {
        QTest::mouseClick(&picker(), Qt::LeftButton);
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }));
        const QList<QAction *> entries = menu->actions();
        const auto found = std::ranges::find(entries, entry, &QAction::text);
        ASSERT_NE(found, entries.end()) << entry.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*found).center());
        EXPECT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }));
    }

    bool showsState(const QString &text) const { return picker().stateText() == text; }
};

// Whether `widget` shows a label reading `text`.
bool showsLabel(const QWidget *widget, const QString &text)
{
    const QList<QLabel *> labels = widget->findChildren<QLabel *>();
    return std::ranges::any_of(labels,
                               [&](const QLabel *label) { return label->isVisible() && label->text() == text; });
}

// A saved server without its key, chosen and left again and again: each time back on this
// computer the picker reads "Conectada", on the runner that kept running.
TEST_F(ConnectionWindowTest, ChoosingAServerWithoutAKeyAndComingBackEndsConnectedEveryTime)
{
    const auto app = startApp();
    const Endpoint local = *store->endpoint.peek();
    addServer(QStringLiteral("http://127.0.0.1:9"), std::nullopt, QStringLiteral("Oficina"));

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        choose(QStringLiteral("Oficina"));
        ASSERT_TRUE(waitUntil([&] { return showsState(QStringLiteral("Sin conexión")); }));
        choose(QStringLiteral("Este equipo"));
        ASSERT_TRUE(waitUntil([&] { return showsState(QStringLiteral("Conectada")); }))
            << picker().stateText().toStdString();
        EXPECT_EQ(store->endpoint.peek()->base(), local.base());
    }
    screen(QStringLiteral("connection-back-on-this-computer"));
}

// The sign-in terminal outlives a dropped connection: while the runner is away the sheet says
// that it reconnects, and once the runner is back a fresh terminal attaches to the same
// session and takes what the user types.
TEST_F(ConnectionWindowTest, TheSignInTerminalAttachesAgainOnceTheConnectionIsBack)
{
    const auto app = startApp();
    FakeRunner remote;
    const QJsonObject state{
        {"projects", QJsonArray{}},
        {"agents", QJsonArray{}},
        {"accounts",
         QJsonArray{QJsonObject{{"id", "acc"},
                                {"label", "Trabajo"},
                                {"color", "#10b981"},
                                {"provider", "claude"},
                                {"limits", QJsonObject()},
                                {"tokens", QJsonObject{{"h5", 0}, {"d1", 0}, {"d7", 0}, {"d30", 0}}}}}}};
    remote.reply("POST", QStringLiteral("api/accounts/acc/login"),
                 FakeReply::json(QJsonObject{{"session", "login-1"}}));
    store->use(addServer(remote.base().toString(), remote.token()));
    ASSERT_TRUE(waitUntil([&] { return remote.eventClientCount() == 1; }));
    remote.pushSnapshot(state);
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));

    store->signIn(store->snapshot.peek().accounts.value(0));
    LoginSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = qobject_cast<LoginSheet *>(window->sheet());
        return sheet && remote.terminalClientCount(QStringLiteral("login-1")) == 1;
    }));

    remote.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return showsLabel(sheet, QStringLiteral("Reconectando…")); }));
    screen(QStringLiteral("sign-in-reconnecting"), sheet);

    ASSERT_TRUE(waitUntil([&] { return remote.eventClientCount() == 1; }));
    remote.pushSnapshot(state);
    ASSERT_TRUE(waitUntil([&] { return remote.terminalClientCount(QStringLiteral("login-1")) == 1; }))
        << "the sign-in terminal is attached again";
    EXPECT_EQ(remote.requestsTo("GET", QStringLiteral("ws/term/login-1")).size(), 2);
    EXPECT_FALSE(showsLabel(sheet, QStringLiteral("Reconectando…")));
    ASSERT_TRUE(sheet->terminal());
    // The terminal's answer to a status query shows that its end of the stream is open too.
    remote.sendTerminalOutput(QStringLiteral("login-1"), QByteArrayLiteral("\x1b[5n"));
    ASSERT_TRUE(waitUntil([&] { return remote.terminalInput(QStringLiteral("login-1")).contains("\x1b[0n"); }));
    QTest::keyClicks(sheet->terminal(), QStringLiteral("abc"));
    EXPECT_TRUE(waitUntil([&] { return remote.terminalInput(QStringLiteral("login-1")).join().contains("abc"); }));
}

} // namespace
} // namespace corvane::test
