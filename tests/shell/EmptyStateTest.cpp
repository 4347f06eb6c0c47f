/*
 * Checks the empty board from its rules up to its widgets. The rule tests call static functions of
 * EmptyState and FirstSteps with plain phases, snapshots and JSON, with no widget involved. The
 * widget tests build a view on the fixture's store, change the store's phase or snapshot, and wait
 * for the view to follow, since it may update after the change returns. Clicks are then judged by
 * what they leave in the store or by the requests the fake runner received. Canned replies and the
 * endpoint have to be set before the view is built, because the first steps ask for the import
 * count on their own.
 */
#include "shell/EmptyState.h"
#include "shell/FirstSteps.h"
#include "support/Unmarked.h"

#include "../store/StoreFixture.h"
#include "../ui/Render.h"
#include "support/FakeRunner.h"
#include "support/TextCheck.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Builds a snapshot without agents in which the tool is present by default. Pass std::nullopt for
// a runner without the tool; an empty QString still counts as a version.
Snapshot withTool(QList<Project> projects, std::optional<QString> version = QStringLiteral("2.1.0"))
{
    Snapshot snapshot = snapshotOf({}, std::move(projects));
    snapshot.claudeVersion = std::move(version);
    return snapshot;
}

// One table covers the three static functions, since all of them read the same phase and snapshot
// and have to agree on the state.
TEST(EmptyStateRulesTest, ChoosesItsStateMoodAndMascotSize)
{
    using S = EmptyState::Shows;
    using M = EmptyState::Mood;
    struct Case {
        const char *name;
        Phase phase;
        Snapshot snapshot;
        S shows;
        M mood;
        qreal size;
    };
    // The phase decides first: a connecting or failed board shows that whatever the snapshot
    // holds. Once ready, a missing version wins over the projects, and the projects then choose
    // between launch and first run. The mascot shrinks from 168 to 120 just for the first run.
    const std::vector<Case> cases = {
        {"connecting", Phase::connecting(), withTool({}), S::connecting, M::working, 168},
        {"reconnecting", Phase::reconnecting(), withTool({project("p")}), S::reconnecting, M::working, 168},
        {"failed", Phase::failed(QStringLiteral("x")), withTool({}), S::failed, M::stopped, 168},
        {"no tool, with projects", Phase::ready(), withTool({project("p")}, std::nullopt), S::missingTool, M::needs,
         168},
        {"no tool, no projects", Phase::ready(), withTool({}, std::nullopt), S::missingTool, M::needs, 168},
        {"empty version counts", Phase::ready(), withTool({project("p")}, QString()), S::launch, M::ready, 168},
        {"projects", Phase::ready(), withTool({project("p")}), S::launch, M::ready, 168},
        {"first run", Phase::ready(), withTool({}), S::firstRun, M::ready, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EmptyState::choose(c.phase, c.snapshot), c.shows);
        EXPECT_EQ(EmptyState::mood(c.phase, c.snapshot), c.mood);
        EXPECT_EQ(EmptyState::mascotSize(c.phase, c.snapshot), c.size);
    }
}

// The line of a lost connection, on the board's banner and its empty state, says what the runner
// answers when it refuses the channel: a key it no longer takes is no longer a silent retry.
TEST(EmptyStateRulesTest, TheLostConnectionsLineSaysWhatTheRunnerAnswers)
{
    EXPECT_EQ(EmptyState::lostText(Phase::reconnecting()), QStringLiteral("Se perdió la conexión. Reintentando…"));
    EXPECT_EQ(EmptyState::lostText(Phase::reconnecting(QStringLiteral("Falta la clave de acceso o no es válida."))),
              QStringLiteral("Se perdió la conexión. El servidor responde: Falta la clave de acceso o no es válida. "
                             "Reintentando…"));
}

// Pins which project buttons are offered, in what order, and which one is primary.
TEST(FirstStepsRulesTest, ProjectButtonsFollowTheRunnerAndTheCount)
{
    using A = FirstSteps::ProjectButton::Action;
    using K = PillButton::Kind;
    struct Case {
        bool local;
        std::optional<int> known;
        QList<std::tuple<A, QString, K, QString>> buttons;
    };
    // Only the import of a known count shows its symbol beside its title.
    const QString download = QStringLiteral("square.and.arrow.down");
    // On a local runner, a known count above zero puts the import first as the primary button,
    // with "proyecto" in the singular for 1. A count of 0 drops the import. An unknown count keeps
    // it, but in second place and with a generic title. On a remote runner the count changes
    // nothing: 4 and unknown both give the folder button alone.
    const std::vector<Case> cases = {
        {true,
         3,
         {{A::import, "Importar 3 proyectos", K::primary, download},
          {A::chooseFolder, "Elegir carpeta…", K::outline, {}}}},
        {true,
         1,
         {{A::import, "Importar 1 proyecto", K::primary, download},
          {A::chooseFolder, "Elegir carpeta…", K::outline, {}}}},
        {true, 0, {{A::chooseFolder, "Elegir carpeta…", K::primary, {}}}},
        {true,
         std::nullopt,
         {{A::chooseFolder, "Elegir carpeta…", K::primary, {}},
          {A::import, "Importar de Claude Code y Codex…", K::outline, {}}}},
        {false, std::nullopt, {{A::chooseFolder, "Elegir carpeta…", K::primary, {}}}},
        {false, 4, {{A::chooseFolder, "Elegir carpeta…", K::primary, {}}}},
    };
    for (const Case &c : cases) {
        // In the trace, -1 stands for an unknown count, which sets it apart from a known 0.
        SCOPED_TRACE(testing::Message() << c.local << " " << c.known.value_or(-1));
        // Each button becomes a tuple, so a single comparison covers the number of buttons, their
        // order and their four fields.
        QList<std::tuple<A, QString, K, QString>> got;
        for (const auto &button : FirstSteps::projectButtons(c.local, c.known))
            got.append({button.action, button.text, button.kind, button.symbol});
        EXPECT_EQ(got, c.buttons);
    }
}

// Covers the two readings the first steps depend on: whether an account is signed in, and how many
// folders the runner's import answer lists.
TEST(FirstStepsRulesTest, SignedInAndImportCandidates)
{
    Account out;
    // An Auth by itself does not mean signed in: loggedIn must be set too. The account "none"
    // covers the other refusal, with no Auth at all.
    out.auth = Account::Auth{};
    Account none;
    Account in;
    in.auth = Account::Auth{};
    in.auth->loggedIn = true;
    EXPECT_FALSE(FirstSteps::signedIn({out, none}));
    // One signed-in account is enough, even after one that is not.
    EXPECT_TRUE(FirstSteps::signedIn({out, in}));

    const QByteArray one = R"([{"path":"/p","name":"p","is_git":true,"sessions":3,"last_active":1.5,)"
                           R"("providers":["claude","codex"],"suggested":false}])";
    EXPECT_EQ(FirstSteps::candidates(one), 1);
    EXPECT_EQ(FirstSteps::candidates("[]"), 0);
    // An entry without one of its expected keys makes the whole answer unknown. That is not the
    // same as 0: unknown still offers the generic import, while 0 removes the button.
    QByteArray missing = one;
    missing.replace(R"("suggested":false)", R"("x":1)");
    EXPECT_EQ(FirstSteps::candidates(missing), std::nullopt);
    QByteArray stranger = one;
    // A provider the app does not know also makes the answer unknown, even though "claude" stands
    // beside it.
    stranger.replace("codex", "gemini");
    EXPECT_EQ(FirstSteps::candidates(stranger), std::nullopt);
    // Valid JSON of the wrong shape, an object instead of a list, is unknown as well.
    EXPECT_EQ(FirstSteps::candidates("{}"), std::nullopt);
}

// Finds the first widget of type T under root with this text, or nullptr. The text is compared
// after unmarked(), so the expected words are written plainly. isVisibleTo() asks whether the
// widget would show if root did, which lets tests search a view they have not shown and still skip
// hidden widgets.
template <typename T>
T *findText(QWidget &root, const QString &text)
{
    for (T *widget : root.findChildren<T *>()) {
        if (unmarked(widget->text()) == text && widget->isVisibleTo(&root))
            return widget;
    }
    return nullptr;
}

class EmptyStateTest : public StoreTest {
protected:
    // The pause is static, so it is shortened before a view exists. It keeps the wait for the
    // recheck button brief.
    void SetUp() override { RecheckButton::pause = std::chrono::milliseconds(50); }

    // One entry of the import answer, with the same seven keys as the JSON in the rules test.
    // Leaving one out would turn the count into unknown.
    QJsonObject candidate(const QString &path)
    {
        return {{"path", path},     {"name", path},     {"is_git", true},
                {"sessions", 1},    {"last_active", 0}, {"providers", QJsonArray{"claude"}},
                {"suggested", true}};
    }

    FakeRunner runner;
};

// Walks one view through a failure with a saved server, a failure without one, a retry and the
// launch state. The same view is kept throughout, so this also shows that its texts follow the
// store.
TEST_F(EmptyStateTest, RetryAndNewAgentActOnTheStore)
{
    // A saved server that answers, so connecting again does not fail at once.
    const QUuid office = addServer(runner.base().toString(), runner.token(), QStringLiteral("Oficina"));
    store->setServerID(office);
    // A failure that is being tried again says so on a line of its own.
    store->setPhase(Phase::failed(QStringLiteral("No responde.\nSe vuelve a intentar solo en unos segundos.")));
    EmptyState view(*store);
    EXPECT_EQ(view.shows(), EmptyState::Shows::failed);
    ASSERT_TRUE(findText<QLabel>(view, QStringLiteral("No se pudo conectar con Oficina")));
    ASSERT_TRUE(findText<QLabel>(view, QStringLiteral("No responde.\nSe vuelve a intentar solo en unos segundos.")));
    shot(&view, false, QStringLiteral("empty-failed"));
    // Without a chosen server the title names this computer instead of "Oficina".
    store->setServerID(std::nullopt);
    store->setPhase(Phase::failed(QStringLiteral("No responde.")));
    ASSERT_TRUE(
        waitUntil([&] { return findText<QLabel>(view, QStringLiteral("No se pudo conectar con este equipo")); }));
    // Choosing the server again before the retry makes the new attempt go to the fake runner.
    store->setServerID(office);
    store->setPhase(Phase::failed(QStringLiteral("No contesta.")));
    ASSERT_TRUE(waitUntil([&] { return findText<QLabel>(view, QStringLiteral("No se pudo conectar con Oficina")); }));
    findText<QAbstractButton>(view, QStringLiteral("Reintentar"))->click();
    // Read straight after the click, without waiting: the button puts the store into connecting
    // before click() returns.
    EXPECT_EQ(store->phase.peek().kind(), Phase::Kind::connecting);
    ASSERT_TRUE(waitUntil([&] { return findText<QLabel>(view, QStringLiteral("Conectando con Oficina…")); }));

    store->setPhase(Phase::ready());
    store->apply(withTool({project("p")}));
    store->setPhase(Phase::ready());
    ASSERT_TRUE(waitUntil([&] { return view.shows() == EmptyState::Shows::launch; }));
    findText<QAbstractButton>(view, QStringLiteral("Nuevo agente…"))->click();
    ASSERT_TRUE(store->newAgent.peek());
    // The request comes with an agent kind but no project, so the project is still open when the
    // request is made.
    EXPECT_EQ(store->newAgent.peek()->kind, Agent::Kind::claude);
    EXPECT_FALSE(store->newAgent.peek()->projectID);
}

TEST_F(EmptyStateTest, AShortTextStaysOnOneLine)
{
    // Wider than the mascot above it, so only the label's own width keeps it whole.
    store->setPhase(Phase::connecting());
    EmptyState view(*store);
    // This computer's name reads lower-case inside a sentence.
    auto *connecting = findText<QLabel>(view, QStringLiteral("Conectando con este equipo…"));
    ASSERT_TRUE(connecting);
    view.show();
    // The width the text needs on a single line in the label's own font. A narrower label would
    // have to wrap or cut it.
    const int oneLine = connecting->fontMetrics().horizontalAdvance(connecting->text());
    // The layout gives the label its width some time after show(), so the check waits for it.
    EXPECT_TRUE(waitUntil([&] { return connecting->width() >= oneLine; })) << connecting->width() << " < " << oneLine;
    shot(&view, false, QStringLiteral("empty-connecting"));
}

// Follows a runner without the tool through a recheck to the moment the tool is reported.
TEST_F(EmptyStateTest, MissingToolRechecksAndMovesOnWhenTheToolAppears)
{
    // The recheck is a request to the runner, so the store needs an endpoint that answers.
    store->setEndpoint(runner.endpoint());
    store->apply(withTool({}, std::nullopt));
    store->setPhase(Phase::ready());
    EmptyState view(*store);
    EXPECT_EQ(view.shows(), EmptyState::Shows::missingTool);
    ASSERT_TRUE(findText<QLabel>(view, QString::fromLatin1(EmptyState::installCommand)));
    shot(&view, false, QStringLiteral("empty-missing-tool"));

    auto *recheck = view.findChild<RecheckButton *>();
    ASSERT_TRUE(recheck);
    recheck->click();
    // The button turns itself off at the click, which keeps a second click from sending another
    // request while the first is under way. The count of 1 below confirms that a single POST went
    // out.
    EXPECT_TRUE(recheck->checking());
    EXPECT_FALSE(recheck->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !recheck->checking(); }));
    EXPECT_EQ(runner.requestsTo("POST", QStringLiteral("api/recheck")).size(), 1);
    // After the check, the button has its usual title back and can be found by it again.
    EXPECT_EQ(recheck->text(), QStringLiteral("Volver a revisar"));

    // The test applies the snapshot with the tool itself. It has no projects, so the view goes on
    // to the first run rather than to launch.
    store->apply(withTool({}));
    ASSERT_TRUE(waitUntil([&] { return view.shows() == EmptyState::Shows::firstRun; }));
}

TEST_F(EmptyStateTest, FirstStepsCountTheFoldersToImport)
{
    // The reply is in place before the view is built, as the view asks for the count without a
    // click. Three complete entries make the title "Importar 3 proyectos".
    runner.reply("GET", QStringLiteral("api/import"),
                 FakeReply::json(QJsonArray{candidate("/a"), candidate("/b"), candidate("/c")}));
    store->setEndpoint(runner.endpoint());
    Snapshot snapshot = withTool({});
    Account codex;
    codex.id = QStringLiteral("acc");
    codex.label = QStringLiteral("Trabajo");
    codex.provider = Account::Provider::codex;
    codex.auth = Account::Auth{};
    codex.auth->loggedIn = true;
    // One signed-in account is what brings up the list of accounts found, with the account's label
    // in it. Without accounts the first steps ask the user to sign in, as the next test shows.
    snapshot.accounts = {codex};
    store->apply(snapshot);
    store->setPhase(Phase::ready());

    EmptyState view(*store);
    ASSERT_EQ(view.shows(), EmptyState::Shows::firstRun);
    ASSERT_TRUE(waitUntil([&] { return findText<QAbstractButton>(view, QStringLiteral("Importar 3 proyectos")); }));
    ASSERT_TRUE(findText<QLabel>(view, QStringLiteral("Cuentas encontradas")));
    ASSERT_TRUE(findText<QLabel>(view, QStringLiteral("Trabajo")));
    view.resize(520, 760);
    shot(&view, false, QStringLiteral("empty-first-run"));
    shot(&view, true, QStringLiteral("empty-first-run"));
    findText<QAbstractButton>(view, QStringLiteral("Importar 3 proyectos"))->click();
    // The import button imports nothing by itself here: it opens the welcome through the store.
    EXPECT_TRUE(store->welcome.peek());
}

TEST_F(EmptyStateTest, AFailedCountOffersTheGenericImport)
{
    // An error answer leaves the count unknown, which is the local case without a count in the
    // button table: the folder first, the generic import second.
    runner.reply("GET", QStringLiteral("api/import"), FakeReply::error(500, QStringLiteral("no")));
    store->setEndpoint(runner.endpoint());
    store->apply(withTool({}));
    store->setPhase(Phase::ready());
    FirstSteps steps(*store);
    // The request is waited for first. The generic button may already stand there before an
    // answer, so finding it alone would not show that the runner was asked.
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("GET", QStringLiteral("api/import")).isEmpty(); }));
    ASSERT_TRUE(waitUntil(
        [&] { return findText<QAbstractButton>(steps, QStringLiteral("Importar de Claude Code y Codex…")); }));
    EXPECT_EQ(steps.known(), std::nullopt);
    ASSERT_TRUE(findText<QLabel>(steps, QStringLiteral("Inicia sesión en Claude Code o Codex")));

    // Both buttons show whole inside their card, on the empty board of the smallest window.
    EmptyState view(*store);
    view.resize(700, 600);
    view.show();
    ASSERT_TRUE(
        waitUntil([&] { return findText<QAbstractButton>(view, QStringLiteral("Importar de Claude Code y Codex…")); }));
    // Sizes and positions are read below, so the layout has to come to rest first.
    ASSERT_TRUE(waitUntilStill());
    for (const char *text : {"Elegir carpeta…", "Importar de Claude Code y Codex…"}) {
        auto *button = findText<QAbstractButton>(view, QString::fromUtf8(text));
        ASSERT_TRUE(button) << text;
        // A button narrower than its size hint has less room than its title asks for.
        EXPECT_GE(button->width(), button->sizeHint().width()) << text << " is squeezed";
        QWidget *card = button->parentWidget();
        // Climbs from the button to the nearest ancestor with an accessible name, which is taken
        // as the card. If none has one, the climb ends at the topmost widget.
        while (card->parentWidget() && card->accessibleName().isEmpty())
            card = card->parentWidget();
        const QRect area(button->mapTo(card, QPoint()), button->size());
        // The card is narrowed by 12 on the left and right, and not in height. In a card 300 wide,
        // the button has to lie within x 12 to 287.
        EXPECT_TRUE(card->rect().adjusted(12, 0, -12, 0).contains(area)) << text << " leaves its card";
    }
    EXPECT_TRUE(textsWhole(&view));
    shot(&view, false, QStringLiteral("first-steps-generic-import"));
    shot(&view, true, QStringLiteral("first-steps-generic-import"));
}

} // namespace
} // namespace corvane::test
