/*
 * Checks the welcome sheet at three levels: decoding the runner's import offer, the rules that
 * word and choose things, and the sheet itself driven by clicks and keys. In the sheet tests a
 * Snapshot put into the store sets what the sheet knows, the fake runner answers its requests, and
 * a picked folder travels out as a POST to api/import. The folder comes back as a project only
 * when a later Snapshot is applied, and that is what lets an order be launched. Much of this
 * arrives through the event loop, so the tests wait for a text or a request before they go on.
 */
#include "../store/StoreFixture.h"
#include "WidgetFinds.h"
#include "link/Names.h"
#include "support/FakeRunner.h"
#include "support/LightLeftovers.h"
#include "support/Wait.h"
#include "ui/Labels.h"
#include "ui/RecheckButton.h"
#include "ui/Theme.h"
#include "updates/ImportCandidate.h"
#include "updates/WelcomeRules.h"
#include "updates/WelcomeSheet.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane {

using test::button;
using test::texts;
using test::ticks;

namespace {

// `extra` is pasted in after the last field, so it has to bring its own leading comma, as in `,
// "remote": null`. `providers` is raw JSON array text, which lets a test pass a provider the
// decoder does not know.
QByteArray candidateJson(const QByteArray &extra = {}, const QByteArray &providers = R"(["claude", "codex"])")
{
    return R"({"path": "/home/ana/web", "name": "web", "is_git": true, "sessions": 12, "last_active": 1700000000,
               "providers": )"
        + providers + R"(, "suggested": true)" + extra + "}";
}

// The name is the last part of the path, and the 3 sessions are what the detail tests read back as
// "3 conversaciones". With no remote set, the detail line falls back to the path.
ImportCandidate candidate(const QString &path, double lastActive, bool suggested = false)
{
    return {path, QDir(path).dirName(), std::nullopt, true, 3, lastActive, {Account::Provider::claude}, suggested};
}

// The id doubles as the label. A signed-out account has no `auth` at all, so an `email` passed
// together with `signedIn` false is dropped.
Account account(const QString &id, std::optional<Account::Provider> provider, bool signedIn,
                std::optional<QString> email = {})
{
    Account account;
    account.id = id;
    account.label = id;
    account.provider = provider;
    if (signedIn)
        account.auth = Account::Auth{true, email, {}};
    return account;
}

// The id doubles as the name, so a test can foresee both the question "¿Qué hago en api?" and the
// recorded launch "… @ api" from one string.
Project project(const QString &id, const QString &path)
{
    Project project;
    project.id = id;
    project.name = id;
    project.path = path;
    return project;
}

} // namespace

TEST(ImportCandidateTest, DecodesTheRunnersOfferWholeOrNotAtAll)
{
    // Three entries that differ in one respect each: no remote field, a null remote, and a text
    // remote with an empty provider list. All three are valid.
    const auto list = ImportCandidate::decodeList("[" + candidateJson() + "," + candidateJson(R"(, "remote": null)")
                                                  + "," + candidateJson(R"(, "remote": "git@x:web")", "[]") + "]");
    ASSERT_TRUE(list);
    // Stops the test here on a wrong size, because the lines below index into the list.
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ((*list)[0].path, u"/home/ana/web");
    EXPECT_EQ((*list)[0].sessions, 12);
    EXPECT_EQ((*list)[0].providers, (QList{Account::Provider::claude, Account::Provider::codex}));
    EXPECT_FALSE((*list)[1].remote);
    EXPECT_EQ((*list)[2].remote, u"git@x:web");
    // A null remote and an absent one decode to the same value, so the two entries compare equal.
    EXPECT_EQ((*list)[0], (*list)[1]);

    // One bad entry discards the whole list: in the first case a sound entry is followed by one
    // with an unknown provider, and nothing is returned. The others are a remote of the wrong
    // type, an entry lacking fields, an object where an array belongs, and text that is not JSON.
    const QByteArray broken[] = {
        "[" + candidateJson() + "," + candidateJson({}, R"(["claude", "gemini"])") + "]",
        "[" + candidateJson(R"(, "remote": 3)") + "]",
        R"([{"path": "/a", "name": "a"}])",
        "{}",
        "no",
    };
    for (const QByteArray &json : broken)
        EXPECT_FALSE(ImportCandidate::decodeList(json)) << json.constData();
    // An empty array is a valid offer of nothing, which differs from the empty optional that
    // broken input gives.
    EXPECT_EQ(ImportCandidate::decodeList("[]")->size(), 0);
}

TEST(WelcomeRulesTest, ReadinessAndDetailTexts)
{
    const Account in = account(u"a"_qs, Account::Provider::claude, true);
    const Account out = account(u"b"_qs, Account::Provider::claude, false);
    // A missing tool outranks the account: even a signed-in one reads as not installed.
    EXPECT_EQ(WelcomeRules::readiness(std::nullopt, in), u"No está instalado");
    // Only the number is kept from the version text: "2.1.3 (Claude Code)" becomes "2.1.3".
    EXPECT_EQ(WelcomeRules::readiness(u"2.1.3 (Claude Code)"_qs, in), u"Listo · 2.1.3");
    EXPECT_EQ(WelcomeRules::readiness(u"2.1.3"_qs, out), u"Sin sesión · 2.1.3");
    // Having no account reads the same as having one that is signed out.
    EXPECT_EQ(WelcomeRules::readiness(u"0.9"_qs, std::nullopt), u"Sin sesión · 0.9");

    // Last active at second 1000. Adding 3 * 86400 seconds to that as the present gives "hace 3
    // días", and adding 7200 gives "hace 2 horas".
    ImportCandidate web = candidate(u"/home/ana/web"_qs, 1000);
    // The place is a name of its own inside the line: a folder named in Arabic keeps the count after it.
    EXPECT_EQ(WelcomeRules::candidateDetail(web, u"/home/ana"_qs, 1000 + 3 * 86400),
              Names::inLine(u"~/web"_qs) + u" · 3 conversaciones · hace 3 días"_qs);
    // "/home/an" is a prefix of "/home/ana/web" as text but not a parent folder, so the path must
    // stay whole and not be cut to "~".
    EXPECT_EQ(WelcomeRules::candidateDetail(web, u"/home/an"_qs, 1000 + 7200),
              Names::inLine(u"/home/ana/web"_qs) + u" · 3 conversaciones · hace 2 horas"_qs);
    // Once there is a remote it takes the place of the path in the line, also for a folder under
    // home.
    web.remote = u"git@x:web"_qs;
    EXPECT_TRUE(WelcomeRules::candidateDetail(web, u"/home/ana"_qs, 1000)
                    .startsWith(Names::inLine(u"git@x:web"_qs) + u" · "_qs));

    // Only 1 takes the singular; 0 goes with the plural.
    const std::pair<qint64, const char *> counts[] = {
        {0, " · 0 conversaciones · hace 2 horas"},
        {1, " · 1 conversación · hace 2 horas"},
        {2, " · 2 conversaciones · hace 2 horas"},
    };
    for (const auto &[sessions, text] : counts) {
        web.sessions = sessions;
        EXPECT_EQ(WelcomeRules::candidateDetail(web, u"/home/ana"_qs, 1000 + 7200),
                  Names::inLine(u"git@x:web"_qs) + QString::fromUtf8(text));
    }
}

TEST(WelcomeRulesTest, ChoosesAccountsAndTheFirstAgentsProject)
{
    // The order matters: the signed-out Claude account stands before the signed-in one without a
    // provider, so taking the first match would give the wrong answer below.
    const QList<Account> accounts{account(u"codex"_qs, Account::Provider::codex, true),
                                  account(u"out"_qs, Account::Provider::claude, false),
                                  account(u"plain"_qs, std::nullopt, true)};
    EXPECT_EQ(WelcomeRules::accountFor(accounts, Account::Provider::claude)->id, u"plain"); // no provider is Claude
    EXPECT_EQ(WelcomeRules::accountFor(accounts, Account::Provider::codex)->id, u"codex");
    // With just the signed-out account left it is still returned, so a caller gets an account to
    // show as "Sin sesión" and must not take a result to mean signed in.
    EXPECT_EQ(WelcomeRules::accountFor(accounts.mid(1, 1), Account::Provider::claude)->id, u"out");
    // An account without a provider counts as Claude but never stands in for Codex, so nothing is
    // found once "codex" is cut off.
    EXPECT_FALSE(WelcomeRules::accountFor(accounts.mid(1), Account::Provider::codex));
    EXPECT_TRUE(WelcomeRules::claudeSignedIn(accounts));
    // The first two accounts are a signed-in Codex and a signed-out Claude; neither makes Claude
    // signed in.
    EXPECT_FALSE(WelcomeRules::claudeSignedIn(accounts.mid(0, 2)));

    // /a and /c tie at 5 so that the order of equals is tested too, and /d is never picked.
    const QList<ImportCandidate> candidates{candidate(u"/a"_qs, 5), candidate(u"/b"_qs, 9), candidate(u"/c"_qs, 5),
                                            candidate(u"/d"_qs, 1)};
    const WelcomeRules::Picked picked = WelcomeRules::picked(candidates, {u"/c"_qs, u"/a"_qs, u"/b"_qs});
    // The paths to send follow the order of the offer, not the order c, a, b in which they were
    // picked.
    EXPECT_EQ(picked.sent, (QStringList{u"/a"_qs, u"/b"_qs, u"/c"_qs}));
    // Newest first: /b with 9, then /a and /c, which both have 5 and keep the order of the offer.
    EXPECT_EQ(picked.byRecency, (QStringList{u"/b"_qs, u"/a"_qs, u"/c"_qs}));

    const QList<Project> projects{project(u"p1"_qs, u"/x"_qs), project(u"p2"_qs, u"/a"_qs),
                                  project(u"p3"_qs, u"/c"_qs)};
    using WelcomeRules::startProject;
    // A project id given outright wins over the picked paths: p3 is chosen although /a would lead
    // to p2.
    EXPECT_EQ(startProject(projects, u"p3"_qs, {u"/a"_qs}, u"p1"_qs)->id, u"p3");
    // The paths are tried in their own order. /b has no project yet, so /c decides and gives p3,
    // even though p2 at /a comes earlier among the projects.
    EXPECT_EQ(startProject(projects, {}, {u"/b"_qs, u"/c"_qs, u"/a"_qs}, u"p1"_qs)->id, u"p3");
    // When none of the paths has a project, the id passed last decides; without that either, the
    // first project is taken, and with no projects there is no answer.
    EXPECT_EQ(startProject(projects, {}, {u"/b"_qs}, u"p2"_qs)->id, u"p2");
    EXPECT_EQ(startProject(projects, {}, {}, std::nullopt)->id, u"p1");
    EXPECT_FALSE(startProject({}, {}, {u"/a"_qs}, u"p1"_qs));
}

// Sets up a sheet on the store of the base fixture, with a fake runner behind it. The replies are
// registered in the constructor, but nothing reaches the runner until a test calls `connect()`, so
// a test can also study the sheet offline.
class WelcomeSheetTest : public test::StoreTest {
protected:
    WelcomeSheetTest()
    {
        // The offer holds one folder, marked as suggested, so a connected sheet comes up with it
        // ticked and the button reading "Agregar 1 proyecto".
        runner.reply("GET", u"api/import"_qs,
                     test::FakeReply::json(QJsonDocument::fromJson("[" + candidateJson() + "]").array()));
        runner.reply("POST", u"api/import"_qs, test::FakeReply::json(QJsonObject{}));
    }
    // Builds a new sheet at each call and destroys the one before, so references and widget
    // pointers taken from an earlier sheet are dead after it. The callback stands in for launching
    // an agent: it only notes the order and the project id, as in "revisa el README @ api".
    WelcomeSheet &sheet()
    {
        m_sheet = std::make_unique<WelcomeSheet>(*store, [this](const QString &order, const Project &project) {
            launched << order + QStringLiteral(" @ ") + project.id;
        });
        m_sheet->resize(560, 640);
        return *m_sheet;
    }
    void connect() { store->setEndpoint(runner.endpoint()); }
    // Reads the paths of the latest import request. An empty list also means that no request has
    // arrived yet, which is why the tests wait on it before comparing.
    QStringList sentPaths() const
    {
        const QList<test::RecordedRequest> sent = runner.requestsTo("POST", u"api/import"_qs);
        return sent.isEmpty() ? QStringList() : sent.last().json().value(u"paths").toVariant().toStringList();
    }

    test::FakeRunner runner;
    QStringList launched;

private:
    // Declared after `launched`, so it is destroyed first and its callback can't write into a list
    // that is already gone.
    std::unique_ptr<WelcomeSheet> m_sheet;
};

TEST_F(WelcomeSheetTest, ANewUserImportsFoldersAndGivesAFirstOrder)
{
    // Kept for the whole test: the projects are added to this same snapshot later, so the version
    // and the accounts are still there when it is applied again.
    Snapshot snapshot;
    snapshot.claudeVersion = u"2.1.3 (Claude Code)"_qs;
    snapshot.accounts = {account(u"Trabajo"_qs, Account::Provider::claude, true, u"ana@example.com"_qs),
                         account(u"Codex"_qs, Account::Provider::codex, false)};
    store->apply(snapshot);
    connect();
    WelcomeSheet &welcome = sheet();
    // The runner's offer arrives with its suggested folder ticked.
    EXPECT_TRUE(test::waitUntil([&] { return button(welcome, u"Agregar 1 proyecto"_qs) != nullptr; }));
    EXPECT_TRUE(texts(welcome).contains(u"Bienvenido a Corvane"));
    EXPECT_TRUE(texts(welcome).contains(u"Listo · 2.1.3"));
    EXPECT_TRUE(texts(welcome).contains(u"ana@example.com"));
    EXPECT_TRUE(texts(welcome).contains(u"No está instalado")); // Codex
    EXPECT_TRUE(button(welcome, u"Ahora no"_qs));

    // Replaces the runner's offer with a known list. Two of the three are suggested, hence
    // "Agregar 2 proyectos"; the times 100, 300 and 200 make /srv/api the most recent.
    welcome.showCandidates({candidate(QDir::homePath() + u"/web"_qs, 100, true), candidate(u"/srv/api"_qs, 300),
                            candidate(u"/srv/docs"_qs, 200, true)});
    QPushButton *add = button(welcome, u"Agregar 2 proyectos"_qs);
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isEnabled());
    test::keep(welcome, u"first-run"_qs, u"start"_qs);
    button(welcome, u"Todos"_qs)->click();
    EXPECT_EQ(welcome.chosen().size(), 3);
    button(welcome, u"Ninguno"_qs)->click();
    EXPECT_TRUE(welcome.chosen().isEmpty());
    // With nothing ticked the label loses its number and the button can't be pressed, so an empty
    // import can't be sent.
    EXPECT_FALSE(button(welcome, u"Agregar proyectos"_qs)->isEnabled());
    // Ticks /srv/docs before /srv/api, the reverse of the list, so the order checked in the
    // request can't come from the order of ticking.
    ticks(welcome)[2]->setChecked(true);
    ticks(welcome)[1]->setChecked(true);
    button(welcome, u"Agregar 2 proyectos"_qs)->click();

    // On at once, before the runner answers; the folders become projects through snapshots.
    ASSERT_TRUE(welcome.finishing());
    EXPECT_TRUE(texts(welcome).contains(u"Agregando tus proyectos…"));
    EXPECT_TRUE(test::waitUntil([&] { return !sentPaths().isEmpty(); }));
    EXPECT_EQ(sentPaths(), (QStringList{u"/srv/api"_qs, u"/srv/docs"_qs})); // the runner's order
    // The blanks and the line break around the order are there to be trimmed: what is launched
    // below is "revisa el README".
    welcome.findChild<QPlainTextEdit *>()->setPlainText(u"  revisa el README  \n"_qs);
    // The order is already written, but there is no project to run it in until a snapshot brings
    // one.
    EXPECT_FALSE(button(welcome, u"Lanzar agente"_qs)->isEnabled());
    test::keep(welcome, u"first-run"_qs, u"finish-waiting"_qs);

    // Puts docs ahead of api, so that settling on api shows the choice was made by last activity,
    // 300 against 200, and not by position.
    snapshot.projects = {project(u"docs"_qs, u"/srv/docs"_qs), project(u"api"_qs, u"/srv/api"_qs)};
    store->apply(snapshot);
    EXPECT_TRUE(test::waitUntil([&] { return texts(welcome).contains("¿Qué hago en api?"); })); // most recent
    test::keep(welcome, u"first-run"_qs, u"finish"_qs);
    QPushButton *launch = button(welcome, u"Lanzar agente"_qs);
    ASSERT_TRUE(launch && launch->isEnabled());
    launch->click();
    EXPECT_EQ(launched, QStringList{u"revisa el README @ api"_qs});
}

// A folder deep in the tree keeps its line: the middle of the place gives way, so the count and
// the time since it was active still show, and nothing runs past the sheet's edge.
TEST_F(WelcomeSheetTest, ALongPlaceIsShortenedInTheMiddle)
{
    store->apply(Snapshot{});
    WelcomeSheet &welcome = sheet();
    const QString deep = u"/srv/clientes/una-empresa-con-nombre-largo/repositorios/plataforma-de-pagos/servicios/"
                         "facturacion-internacional"_qs;
    welcome.showCandidates({candidate(deep, 1'700'000'000, true)});
    welcome.show();
    // The text is shortened to the width the label really gets, so the window has to be up before
    // anything is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome));
    const QString whole = WelcomeRules::candidateDetail(candidate(deep, 1'700'000'000), QDir::homePath(),
                                                        double(QDateTime::currentSecsSinceEpoch()));
    // The count and the age, from the first separator on. The sheet's label is found by this
    // ending, since its beginning is the part that may differ from the full line.
    const QString end = whole.mid(whole.indexOf(u" · "_qs));
    QLabel *detail = nullptr;
    for (QLabel *label : welcome.findChildren<QLabel *>())
        if (label->text().endsWith(end))
            detail = label;
    ASSERT_TRUE(detail) << texts(welcome).join(u" | ").toStdString();
    EXPECT_NE(detail->text(), whole);
    // `chopped(1)` drops the closing character that `Names::inLine` puts after the name; in the
    // label that one comes after the whole place, so only the opening and "/srv/" can be compared.
    EXPECT_TRUE(detail->text().startsWith(Names::inLine(u"/srv/"_qs).chopped(1))) << detail->text().toStdString();
    EXPECT_TRUE(detail->text().contains(u'…'));
    // The label's rectangle is moved into the sheet's coordinates, so that its right edge can be
    // held against the sheet's width.
    const QRect shown(detail->mapTo(&welcome, QPoint(0, 0)), detail->size());
    EXPECT_LE(shown.right(), welcome.width() - 22);
    // The tooltip keeps the full line, so what was cut from the middle can still be read.
    EXPECT_EQ(detail->toolTip(), Labels::plainTip(whole));
}

// The first order's field starts three lines high and grows with what is typed, up to eight.
TEST_F(WelcomeSheetTest, TheOrderFieldGrowsFromThreeToEightLines)
{
    Snapshot snapshot;
    snapshot.claudeVersion = u"2.1.3"_qs;
    snapshot.accounts = {account(u"Trabajo"_qs, Account::Provider::claude, true)};
    // The folder is a project from the start, so the order field appears right after the import
    // without waiting for another snapshot.
    snapshot.projects = {project(u"web"_qs, u"/srv/web"_qs)};
    store->apply(snapshot);
    connect();
    WelcomeSheet &welcome = sheet();
    welcome.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome));
    welcome.showCandidates({candidate(u"/srv/web"_qs, 1, true)});
    button(welcome, u"Agregar 1 proyecto"_qs)->click();
    auto *order = welcome.findChild<QPlainTextEdit *>();
    ASSERT_TRUE(test::waitUntil([&] { return order->isVisible(); }));
    // `lines(2)` gives "línea 1" and "línea 2" joined by a line break, with none at the end that
    // would count as a further line.
    const auto lines = [](int count) {
        QStringList text;
        for (int i = 1; i <= count; ++i)
            text << u"línea %1"_qs.arg(i);
        return text.join(u'\n');
    };
    order->setPlainText(u"revisa el README"_qs);
    // The height is given time to settle before it is read; the pauses below serve the same end.
    test::runPast(std::chrono::milliseconds(50));
    // Measured with a single line of text, so it is the starting height that the two-line text
    // must not change.
    const int three = order->height();
    order->setPlainText(lines(2));
    test::runPast(std::chrono::milliseconds(50));
    EXPECT_EQ(order->height(), three) << "a second line fits the first three";
    order->setPlainText(lines(5));
    ASSERT_TRUE(test::waitUntil([&] { return order->height() > three; })) << three;
    test::runPast(std::chrono::milliseconds(50));
    // A scroll bar whose maximum is 0 has nowhere to go, which means that no line is hidden.
    EXPECT_EQ(order->verticalScrollBar()->maximum(), 0) << "five lines show whole";
    order->setPlainText(lines(8));
    test::runPast(std::chrono::milliseconds(50));
    EXPECT_EQ(order->verticalScrollBar()->maximum(), 0) << "eight lines show whole";
    const int eight = order->height();
    order->setPlainText(lines(20));
    test::runPast(std::chrono::milliseconds(50));
    // Twenty lines get the same height as eight; the rest is reached by scrolling.
    EXPECT_EQ(order->height(), eight);
    EXPECT_GT(order->verticalScrollBar()->maximum(), 0) << "past eight lines the field scrolls";
}

TEST_F(WelcomeSheetTest, TheWindowIsNamedAsItsHeaderAndTheButtonCountsTheFolders)
{
    store->apply(Snapshot{});
    WelcomeSheet &welcome = sheet();
    EXPECT_EQ(welcome.windowTitle(), u"Bienvenido a Corvane");
    welcome.showCandidates({candidate(u"/srv/a"_qs, 1, true), candidate(u"/srv/b"_qs, 2), candidate(u"/srv/c"_qs, 3)});
    const QList<QCheckBox *> shown = ticks(welcome);
    ASSERT_EQ(shown.size(), 3);
    const std::pair<int, const char *> counts[] = {
        {0, "Agregar proyectos"}, {1, "Agregar 1 proyecto"}, {2, "Agregar 2 proyectos"}};
    for (const auto &[count, text] : counts) {
        // Ticks the first `count` boxes and clears the others, so 2 leaves /srv/a and /srv/b
        // ticked. Clearing matters because the first folder starts out ticked.
        for (int i = 0; i < shown.size(); ++i)
            shown[i]->setChecked(i < count);
        EXPECT_TRUE(button(welcome, QString::fromUtf8(text))) << text;
    }

    // Having a project turns the welcome into a plain import, and the sheet that is already open
    // must take on the new title.
    Snapshot withProjects;
    withProjects.projects = {project(u"web"_qs, u"/srv/web"_qs)};
    store->apply(withProjects);
    EXPECT_TRUE(test::waitUntil([&] { return welcome.windowTitle() == u"Importar proyectos"; }))
        << welcome.windowTitle().toStdString();
    EXPECT_TRUE(texts(welcome).contains(u"Importar proyectos"));
}

// As tall as the screen lets it be, whatever the list holds: a long list scrolls inside.
TEST_F(WelcomeSheetTest, TheSheetIsAsTallAsTheScreenAllows)
{
    store->apply(Snapshot{});
    WelcomeSheet &welcome = sheet();
    welcome.show();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The available height less 120, held between 460 and 640: 1080 gives 640, 700 gives 580, and
    // 500 gives 460.
    const int tallest = std::clamp(screen->availableGeometry().height() - 120, 460, 640);
    welcome.showCandidates({candidate(u"/srv/api"_qs, 300, true), candidate(u"/srv/docs"_qs, 200)});
    QCoreApplication::processEvents();
    EXPECT_EQ(welcome.height(), tallest);
    test::keep(welcome, u"first-run"_qs, u"start-short"_qs);

    // Thirty folders are too many for the sheet, so the list must overflow inside its scroll area
    // while the sheet's height stays as it was.
    QList<ImportCandidate> many;
    for (int i = 0; i < 30; ++i)
        many << candidate(u"/srv/p"_qs + QString::number(i), i);
    welcome.showCandidates(many);
    auto *list = welcome.findChild<QScrollArea *>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(test::waitUntil([&] { return list->verticalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(welcome.height(), tallest);
}

// Return runs the step's main button whichever button has the focus ("Copiar" of a missing
// tool, "Ahora no"); the order field shows once there is a project to give the order in.
TEST_F(WelcomeSheetTest, ReturnRunsTheStepsMainButton)
{
    Snapshot snapshot;
    snapshot.claudeVersion = u"2.1.3"_qs; // Codex missing: its row offers "Copiar"
    snapshot.accounts = {account(u"Trabajo"_qs, Account::Provider::claude, true)};
    store->apply(snapshot);
    connect();
    WelcomeSheet &welcome = sheet();
    welcome.show();
    welcome.showCandidates({candidate(u"/srv/api"_qs, 300, true)});
    // A guarded pointer becomes null if the sheet deletes the button, so the check after the key
    // press can tell a vanished button from one that is still there.
    QPointer<QPushButton> copy = button(welcome, u"Copiar"_qs);
    ASSERT_TRUE(copy);
    QTest::keyClick(copy, Qt::Key_Return);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), u"Copiar") << "the focused button was pressed";
    ASSERT_TRUE(welcome.finishing()) << "Return ran \"Agregar 1 proyecto\"";
    EXPECT_TRUE(test::waitUntil([&] { return sentPaths() == QStringList{u"/srv/api"_qs}; }));

    auto *field = welcome.findChild<QPlainTextEdit *>();
    EXPECT_TRUE(texts(welcome).contains(u"Agregando tus proyectos…"));
    // Asks about the field relative to the sheet, so the answer depends on the step shown and not
    // on the window being on screen.
    EXPECT_FALSE(field->isVisibleTo(&welcome)) << "no order field before there is a project";
    snapshot.projects = {project(u"api"_qs, u"/srv/api"_qs)};
    store->apply(snapshot);
    EXPECT_TRUE(test::waitUntil([&] { return field->isVisibleTo(&welcome); }));
    EXPECT_FALSE(texts(welcome).contains(u"Agregando tus proyectos…"));
    field->setPlainText(u"revisa el README"_qs);
    // The key goes to the button that would put the order off, yet the order must be launched.
    QPushButton *later = button(welcome, u"Ahora no"_qs);
    ASSERT_TRUE(later);
    QTest::keyClick(later, Qt::Key_Return);
    EXPECT_EQ(launched, QStringList{u"revisa el README @ api"_qs});
}

// The order is one field of a form: Return in it launches, as the main button would, and
// Shift+Return starts a new line of the order.
TEST_F(WelcomeSheetTest, ReturnInTheOrderLaunchesAndShiftReturnAddsALine)
{
    Snapshot snapshot;
    snapshot.claudeVersion = u"2.1.3"_qs;
    snapshot.accounts = {account(u"Trabajo"_qs, Account::Provider::claude, true)};
    store->apply(snapshot);
    connect();
    WelcomeSheet &welcome = sheet();
    welcome.show();
    welcome.showCandidates({candidate(u"/srv/api"_qs, 300, true)});
    // Sent to the sheet itself: Return confirms the ticked folder and leads to the last step.
    QTest::keyClick(&welcome, Qt::Key_Return);
    ASSERT_TRUE(welcome.finishing());
    snapshot.projects = {project(u"api"_qs, u"/srv/api"_qs)};
    store->apply(snapshot);
    auto *field = welcome.findChild<QPlainTextEdit *>();
    ASSERT_TRUE(test::waitUntil([&] { return field->isVisibleTo(&welcome); }));
    QTest::keyClicks(field, u"revisa"_qs);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, u"todo"_qs);
    // Shift+Return must not have launched anything so far; the recorded order then holds the line
    // break between its two words.
    EXPECT_TRUE(launched.isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(launched, QStringList{u"revisa\ntodo @ api"_qs});
}

TEST_F(WelcomeSheetTest, OffersToLookAgainWhileAToolIsMissing)
{
    // Only Claude Code has a version, so Codex counts as missing until `codexVersion` is filled in
    // below.
    Snapshot snapshot;
    snapshot.claudeVersion = u"2.1.3"_qs;
    store->apply(snapshot);
    WelcomeSheet &welcome = sheet();
    EXPECT_TRUE(texts(welcome).contains(u"¿Ya lo instalaste?"));
    auto *recheck = welcome.findChild<RecheckButton *>();
    // The sheet is never shown in this test; `isVisibleTo` still tells whether the button would
    // appear along with it.
    ASSERT_TRUE(recheck && recheck->isVisibleTo(&welcome));
    snapshot.codexVersion = u"0.5.0"_qs;
    store->apply(snapshot);
    EXPECT_TRUE(test::waitUntil([&] { return !texts(welcome).contains(u"¿Ya lo instalaste?"); }));
    EXPECT_FALSE(recheck->isVisibleTo(&welcome));
}

// In either look the tools and the folders stand on a ground of their own, apart from the sheet's.
TEST_F(WelcomeSheetTest, TheSectionsStandOnAGroundOfTheirOwn)
{
    store->apply(Snapshot{});
    for (const bool dark : {false, true}) {
        // Each look gets a fresh sheet, so no colour can be left over from the round before.
        WelcomeSheet &welcome = sheet();
        welcome.setPalette(dark ? darkPalette() : lightPalette());
        welcome.showCandidates({candidate(u"/srv/api"_qs, 300, true)});
        welcome.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome));
        const QImage picture = welcome.grab().toImage();
        // A point near the corner, taken as the colour of the sheet's own ground.
        const QColor sheetGround = picture.pixelColor(2, 2);
        // Reads the picture 4 pixels to the left of a widget at half its height, so that the
        // ground behind the section is sampled and not the text or the tick box.
        const auto besideOf = [&](const QWidget *widget) {
            return picture.pixelColor(widget->mapTo(&welcome, QPoint(-4, widget->height() / 2)));
        };
        QLabel *tool = nullptr;
        for (QLabel *label : welcome.findChildren<QLabel *>())
            if (label->text() == u"Claude Code")
                tool = label;
        ASSERT_TRUE(tool);
        ASSERT_FALSE(ticks(welcome).isEmpty());
        EXPECT_NE(besideOf(tool).rgba(), sheetGround.rgba()) << (dark ? "dark" : "light");
        EXPECT_NE(besideOf(ticks(welcome).constFirst()).rgba(), sheetGround.rgba()) << (dark ? "dark" : "light");
        test::keep(welcome, u"first-run"_qs, dark ? u"sections-dark"_qs : u"sections"_qs);
    }
}

// A look chosen while the sheet is open reaches its greys and its amber warnings.
TEST_F(WelcomeSheetTest, TheTextsFollowALookChange)
{
    Snapshot snapshot;
    snapshot.accounts = {account(u"Trabajo"_qs, Account::Provider::claude, false)};
    store->apply(snapshot);
    WelcomeSheet &welcome = sheet();
    // The light look is set first and the sheet is shown in it, so its texts have taken light
    // colours before the dark look replaces them.
    welcome.setPalette(lightPalette());
    welcome.showCandidates({candidate(u"/srv/api"_qs, 300, true)});
    welcome.show();
    welcome.setPalette(darkPalette());
    // Lets the effects of the palette change run their course before the colours are read.
    QCoreApplication::processEvents();
    QStringList left = test::lightLeftovers(welcome);
    // Collects the labels that still use the amber of the light look, so a failure lists the very
    // texts that did not follow.
    for (const QLabel *label : welcome.findChildren<QLabel *>())
        if (label->palette().color(QPalette::WindowText) == Theme::amber.resolve(false))
            left << label->text();
    EXPECT_TRUE(left.isEmpty()) << left.join(u" | ").toStdString();
}

TEST_F(WelcomeSheetTest, EscapeLeavesTheLastStepWithOrWithoutAnOrder)
{
    Snapshot snapshot;
    // Claude Code has to be installed, or the sheet would have no last step to leave.
    snapshot.claudeVersion = u"2.1.3"_qs;
    store->apply(snapshot);
    connect();
    // An order already typed must not be launched by Escape, nor keep the sheet open.
    for (const QString &order : {QString(), u"revisa el README"_qs}) {
        WelcomeSheet &welcome = sheet();
        welcome.show();
        welcome.showCandidates({candidate(u"/srv/api"_qs, 300, true)});
        button(welcome, u"Agregar 1 proyecto"_qs)->click();
        ASSERT_TRUE(welcome.finishing());
        auto *field = welcome.findChild<QPlainTextEdit *>();
        field->setPlainText(order);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(welcome.isVisible()) << order.toStdString();
        EXPECT_EQ(welcome.result(), QDialog::Rejected);
        EXPECT_TRUE(launched.isEmpty());
    }
}

// An agent can't be given an order without Claude Code, so the sheet skips the last step. The
// import request must still reach the runner.
TEST_F(WelcomeSheetTest, WithoutClaudeCodeTheImportIsTheWholeTask)
{
    store->apply(Snapshot{});
    connect();
    WelcomeSheet &welcome = sheet();
    welcome.showCandidates({candidate(u"/srv/api"_qs, 300, true)});
    button(welcome, u"Agregar 1 proyecto"_qs)->click();
    EXPECT_FALSE(welcome.finishing());
    EXPECT_EQ(welcome.result(), QDialog::Rejected);
    EXPECT_TRUE(test::waitUntil([&] { return !sentPaths().isEmpty(); }));
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(WelcomeSheetTest, AnImportThatCannotBeSentSaysSo)
{
    Snapshot snapshot;
    snapshot.claudeVersion = u"2.1.3"_qs;
    store->apply(snapshot);
    WelcomeSheet &welcome = sheet();
    // No connection: nothing to offer, and a pick made by hand is not pretended sent.
    EXPECT_TRUE(test::waitUntil([&] { return texts(welcome).join(u' ').contains(u"No encontré"); }));
    welcome.showCandidates({candidate(u"/srv/api"_qs, 300, true)});
    button(welcome, u"Agregar 1 proyecto"_qs)->click();
    // The sheet stays on the first step with the pick intact and the button enabled, so the same
    // click can be repeated once there is a connection.
    EXPECT_FALSE(welcome.finishing());
    EXPECT_TRUE(texts(welcome).join(u' ').contains(u"Sin conexión"));
    EXPECT_TRUE(button(welcome, u"Agregar 1 proyecto"_qs)->isEnabled());

    // The runner refuses the import: the wait for the folders ends with a plain word.
    runner.reply("POST", u"api/import"_qs, test::FakeReply::error(500, u"Sin espacio"_qs));
    connect();
    button(welcome, u"Agregar 1 proyecto"_qs)->click();
    // The last step comes up as soon as the request is on its way; the refusal arrives later and
    // must replace the waiting text there.
    ASSERT_TRUE(welcome.finishing());
    EXPECT_TRUE(test::waitUntil([&] { return texts(welcome).contains(u"No se pudieron agregar tus proyectos."); }));
    EXPECT_FALSE(texts(welcome).contains(u"Agregando tus proyectos…"));
}

} // namespace corvane
