/*
 * Checks the sign-in sheet on two levels: the texts it derives from an optional account or an
 * endpoint, and the live widget as the store changes beneath it. The fixture joins a store to a
 * fake runner and opens the sheet with a terminal factory that logs its calls, so the tests can
 * tell when a terminal was built and for which address and session. Changes to the store's
 * accounts, endpoint or phase have to reach a sheet that is already open, and those effects are
 * waited for instead of read at once.
 */
#include "Render.h"
#include "StoreFixture.h"
#include "link/Names.h"

#include "sheets/LoginSheet.h"
#include "support/FakeRunner.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/PillButton.h"

#include <QApplication>
#include <QLabel>

using namespace corvane;
using namespace corvane::test;

namespace {

// A loggedIn of nullopt leaves auth unset, so a case can tell an account of unknown state from one
// that is signed out. Both are expected to give the "Cerrar" button.
Account account(std::optional<Account::Provider> provider, std::optional<bool> loggedIn)
{
    Account value;
    value.id = u"acc"_qs;
    value.label = u"Trabajo"_qs;
    value.provider = provider;
    if (loggedIn)
        value.auth = Account::Auth{*loggedIn, std::nullopt, std::nullopt};
    return value;
}

TEST(LoginTexts, NameTheAccountItsProviderAndWhetherItIsIn)
{
    const QString claude = u"Es el inicio de sesión oficial de Claude. Corvane no ve tu contraseña ni tu clave."_qs;
    const QString codex = u"Es el inicio de sesión oficial de Codex con tu cuenta de ChatGPT. Corvane no ve tu "
                          u"contraseña ni tu clave."_qs;
    const QString signIn = u"Iniciar sesión en "_qs + Names::inLine(u"Trabajo"_qs);
    struct Case {
        std::optional<Account> account;
        QString title, explanation, button;
    };
    // No account and an account without a provider both fall back to the Claude text. Only the
    // signed-in row turns the button to "Listo".
    const Case cases[] = {
        {std::nullopt, u"Iniciar sesión en la cuenta"_qs, claude, u"Cerrar"_qs},
        {account(std::nullopt, std::nullopt), signIn, claude, u"Cerrar"_qs},
        {account(Account::Provider::claude, false), signIn, claude, u"Cerrar"_qs},
        {account(Account::Provider::codex, true), signIn, codex, u"Listo"_qs},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoginTexts::title(c.account), c.title);
        EXPECT_EQ(LoginTexts::explanation(c.account), c.explanation);
        EXPECT_EQ(LoginTexts::button(c.account), c.button);
    }
}

TEST(LoginTexts, OnlyPlainHttpToAnotherMachineCrossesUnencrypted)
{
    const struct {
        const char *base;
        bool unencrypted;
    } cases[] = {
        {"http://127.0.0.1:4000", false}, {"http://localhost:4000", false}, {"http://[::1]:4000", false},
        {"http://127.8.0.2", false},      {"https://devbox.lan", false},    {"http://devbox.lan:4000", true},
        {"http://192.168.1.20", true},    {"HTTP://10.0.0.5", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoginTexts::crossesUnencrypted(Endpoint(QUrl(QString::fromLatin1(c.base)), u"k"_qs)), c.unencrypted)
            << c.base;
}

// Starts each test connected and ready, with one signed-out Claude account, so that a test changes
// only the part of the store it is about.
class LoginSheetTest : public StoreTest {
protected:
    LoginSheetTest()
    {
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
        signedIn(false);
    }

    // Replaces the whole snapshot. The account keeps the id "acc", the one open() puts in its
    // request, so an open sheet sees its own account change state.
    void signedIn(bool in)
    {
        Snapshot snapshot = snapshotOf({});
        snapshot.accounts = {account(Account::Provider::claude, in)};
        store->apply(snapshot);
    }

    // The sheet is built on the store as it stands, so a test that needs another starting state
    // must set it before this call. Events are processed once after show(), so that work already
    // posted is done before the caller looks.
    std::unique_ptr<LoginSheet> open()
    {
        auto sheet = std::make_unique<LoginSheet>(
            *store, LoginRequest{u"sess-1"_qs, u"acc"_qs},
            [this](const Endpoint &runner, const QString &session, QWidget *parent) -> QWidget * {
                // Adds an entry per call and removes none, so the list counts the terminals ever
                // built, not those still alive.
                made << runner.base().toString() + u' ' + session;
                auto *terminal = new QLabel(u"terminal"_qs, parent);
                terminal->setStyleSheet(u"color: #cfd6e0"_qs);
                return terminal;
            });
        sheet->show();
        QApplication::processEvents();
        return sheet;
    }

    QStringList made;
    FakeRunner runner;
};

TEST_F(LoginSheetTest, TheButtonFollowsTheAccountAndRefreshesItOnTheWayOut)
{
    auto sheet = open();
    ASSERT_EQ(made, QStringList{runner.base().toString() + u" sess-1"_qs});
    EXPECT_NE(sheet->terminal(), nullptr);
    EXPECT_EQ(sheet->doneButton()->text(), u"Cerrar"_qs);
    shot(sheet.get(), true, u"sign-in"_qs);

    signedIn(true);
    EXPECT_TRUE(waitUntil([&] { return sheet->doneButton()->text() == u"Listo"_qs; }));
    sheet->doneButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    // Waited for, since the request may still be on its way when the click returns.
    EXPECT_TRUE(waitUntil([&] { return !runner.requestsTo("POST", u"api/accounts/acc/refresh"_qs).isEmpty(); }));
}

// An account with a long name keeps the sheet's title readable.
TEST_F(LoginSheetTest, ALongAccountNameStaysInsideTheSheet)
{
    Snapshot snapshot = snapshotOf({});
    Account long_ = account(Account::Provider::claude, false);
    long_.label = u"Cuenta de la empresa para el equipo de pagos internacionales"_qs;
    snapshot.accounts = {long_};
    store->apply(snapshot);
    auto sheet = open();
    EXPECT_TRUE(waitUntilStill());
    EXPECT_TRUE(textsWhole(sheet.get()));
    shot(sheet.get(), false, u"sign-in-long-account"_qs);
}

TEST_F(LoginSheetTest, WithTheAccountGoneClosingAsksNothing)
{
    // The sheet's request still names "acc", but no account has that id now, so the title falls
    // back to the one without a name.
    store->apply(snapshotOf({}));
    auto sheet = open();
    EXPECT_EQ(sheet->title(), u"Iniciar sesión en la cuenta"_qs);
    sheet->doneButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    // A missing request proves something only after pending traffic has been answered. Checked
    // right after the click, a late POST would go unnoticed.
    ASSERT_TRUE(runner.waitForAnswers());
    EXPECT_TRUE(runner.requestsTo("POST", u"api/accounts/acc/refresh"_qs).isEmpty());
}

TEST_F(LoginSheetTest, TheTerminalGoesWithTheConnectionAndComesBackWithIt)
{
    auto sheet = open();
    // QPointer turns null when its widget is destroyed, so the waits below prove that the terminal
    // was deleted and not just hidden.
    QPointer<QWidget> first = sheet->terminal();
    store->setEndpoint(std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    // Nothing is built while there is no endpoint. The count goes from 1 to 2 when the endpoint
    // returns, and to 3 when the phase is ready again.
    EXPECT_EQ(made.size(), 1);
    store->setEndpoint(runner.endpoint());
    EXPECT_TRUE(waitUntil([&] { return made.size() == 2 && sheet->terminal(); }));
    EXPECT_EQ(made.last(), runner.base().toString() + u" sess-1"_qs);

    // A dropped connection keeps its endpoint; the terminal goes with the stream all the same,
    // the sheet says that it reconnects, and a fresh terminal comes with the runner.
    QPointer<QWidget> second = sheet->terminal();
    store->setPhase(Phase::reconnecting());
    EXPECT_TRUE(waitUntil([&] { return second.isNull(); }));
    EXPECT_TRUE(sheet->reconnectingNote()->isVisible());
    shot(sheet.get(), true, u"sign-in-reconnecting"_qs);
    store->setPhase(Phase::ready());
    EXPECT_TRUE(waitUntil([&] { return made.size() == 3 && sheet->terminal(); }));
    EXPECT_EQ(made.last(), runner.base().toString() + u" sess-1"_qs);
    EXPECT_FALSE(sheet->reconnectingNote()->isVisible());
}

TEST_F(LoginSheetTest, APlainHttpRunnerElsewhereWarnsBeforeTheTerminalOpens)
{
    const Endpoint remote(QUrl(u"http://devbox.lan:4000"_qs), u"k"_qs);
    store->setEndpoint(remote);
    auto sheet = open();
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(sheet->terminal(), nullptr);
    // isHidden() reads the notice's own flag, whatever its parents show. The assertion stops the
    // test before it looks for a button in a notice that never came up.
    ASSERT_FALSE(sheet->unencryptedNotice()->isHidden());
    shot(sheet.get(), false, u"sign-in-unencrypted"_qs);

    // Found by type, so this relies on the first PillButton in the notice being the one that goes
    // on.
    auto *goOn = sheet->unencryptedNotice()->findChild<PillButton *>();
    ASSERT_NE(goOn, nullptr);
    goOn->click();
    // Checked without a wait: the click itself has to build the terminal.
    EXPECT_EQ(made, QStringList{u"http://devbox.lan:4000 sess-1"_qs});
    EXPECT_TRUE(sheet->unencryptedNotice()->isHidden());
}

} // namespace
