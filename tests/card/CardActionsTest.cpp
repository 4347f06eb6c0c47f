// What a card does when the user acts on it, against a card stand-in, a Store on fakes and a
// fake runner that records the requests.

#include "../store/StoreFixture.h"
#include "../ui/Render.h"

#include "card/CardActions.h"
#include "card/CardDetail.h"
#include "card/CardSite.h"
#include "card/CorvaneTerminal.h"
#include "card/NodeModel.h"
#include "card/QuickKeys.h"
#include "card/RenameField.h"
#include "card/ShellDrawer.h"
#include "card/TerminalConnection.h"
#include "card/WidgetSite.h"
#include "platform/Defaults.h"
#include "support/FakeRunner.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>

using namespace corvane;
using namespace corvane::test;

namespace {

// A card and its widget as the actions see them: their state is set by the test, and what the
// actions ask of them is recorded.
class FakeCard final : public CardSite, public WidgetSite {
public:
    // The shield and the terminal are children of surfaceWidget, which deletes them; the raw
    // pointers must not be deleted elsewhere.
    explicit FakeCard(Endpoint runner) : runner(std::move(runner))
    {
        surfaceWidget.resize(720, 456);
        shieldWidget = new QWidget(&surfaceWidget);
        term = new CorvaneTerminal(QSize(640, 400), &surfaceWidget);
        nodeModel.setSelected(true);
        // The name covers x 60 to 160 and the title x 60 to 180. A header click at x 100 therefore
        // hits the name, and one at x 170 the chevron beyond it.
        nodeModel.setNameFrame(QRectF(60, 14, 100, 18));
        nodeModel.setTitleFrame(QRectF(60, 14, 120, 18));
    }

    // Changes the agent the card holds, as a snapshot would.
    template <typename Change>
    void changeAgent(Change change)
    {
        // Works on a copy and sets it back whole, so the model gets one change. The store isn't
        // told: it keeps the agent from the last snapshot, and a test that needs both to agree
        // uses give().
        Agent agent = nodeModel.agent();
        change(agent);
        nodeModel.setAgent(agent);
    }

    NodeModel nodeModel{test::agent(QStringLiteral("a1"), Status::working)};
    Endpoint runner;
    bool live = true;
    CardFace faceValue = CardFace::terminal;
    bool far = false;
    bool seen = true;
    bool hasPage = false;
    // Board coordinates are the runner's plus 30000 on both axes, so this card stands at the
    // runner's (0, 0).
    QRectF frameValue{30000, 30000, 720, 456};
    // Set while the card is expanded: the frame on the board it will return to. Empty means it
    // isn't expanded.
    std::optional<QRectF> homeValue;
    std::optional<QRectF> target;
    // The requests in the order they came, as short texts. Tests compare the whole list where
    // order matters and clear it between steps.
    QStringList calls;
    QWidget surfaceWidget;
    QWidget *shieldWidget;
    CorvaneTerminal *term;

    NodeModel &model() override { return nodeModel; }
    const NodeModel &model() const override { return nodeModel; }
    const Endpoint &endpoint() const override { return runner; }
    bool isLive() const override { return live; }
    CardFace face() const override { return faceValue; }
    bool isZoomedOut() const override { return far; }
    bool headerSeen() const override { return seen; }
    QRectF frame() const override { return frameValue; }
    const std::optional<QRectF> &home() const override { return homeValue; }
    void setHome(std::optional<QRectF> home) override { homeValue = home; }
    const std::optional<QRectF> &settleTarget() const override { return target; }
    void setFrame(const QRectF &frame) override { frameValue = frame; }
    // Arrives at once instead of animating, so a test can read the end frame right after a commit.
    // The flags survive only in the recorded text.
    void settle(const QRectF &frame, bool animated, bool slow) override
    {
        // Whole numbers print without decimals, so a frame reads like "settle 30096 30048 504 336
        // animated slow", with each flag present only when it was set.
        calls << QStringLiteral("settle %1 %2 %3 %4%5%6")
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(animated ? QStringLiteral(" animated") : QString())
                     .arg(slow ? QStringLiteral(" slow") : QString());
        // Hands the frame to the model's grab as well, the state that putBack drops and that the
        // drag test asks with holds().
        nodeModel.grab().settle(frame);
        frameValue = frame;
    }
    // Lets go of the grab but leaves frameValue where the drag put it; going back to the stored
    // place is recorded, not acted out.
    void putBack() override
    {
        calls << QStringLiteral("putBack");
        nodeModel.grab().drop();
    }
    void activate() override { calls << QStringLiteral("activate"); }
    void focusBody() override { calls << QStringLiteral("focusBody"); }
    void showFace(CardFace face) override
    {
        faceValue = face;
        calls << (face == CardFace::visual ? QStringLiteral("show visual") : QStringLiteral("show terminal"));
    }
    void setShieldShown(bool shown) override
    {
        calls << (shown ? QStringLiteral("shield") : QStringLiteral("no shield"));
    }
    void layoutBody() override { calls << QStringLiteral("layout"); }
    // The result says whether a conversation page took the action. With hasPage false the caller
    // has to find another way, as the new-conversation test expects.
    bool performOnPage(const QString &action) override
    {
        if (hasPage)
            calls << QStringLiteral("page ") + action;
        return hasPage;
    }
    // The interface hands out a changeable widget from a const method, while surfaceWidget is held
    // by value and is const in here.
    QWidget *surface() const override { return const_cast<QWidget *>(&surfaceWidget); }
    QWidget *shield() const override { return shieldWidget; }
    // One card point is one widget pixel, in line with zoom() giving 1, so the rename field's
    // geometry can be checked in plain numbers.
    QRect toWidget(const QRectF &cardRect) const override { return cardRect.toRect(); }
    double zoom() const override { return 1; }
    CorvaneTerminal *terminal() const override { return term; }
};

// Shows the order of one menu level, with "-" for a separator. Entries of submenus are not looked
// into.
QStringList titles(const std::vector<AgentMenuItem> &items)
{
    QStringList list;
    for (const AgentMenuItem &item : items)
        list << (item.kind == AgentMenuItem::Kind::separator ? QStringLiteral("-") : item.title);
    return list;
}

// Searches one level and gives the first match or null. The pointer reaches into the vector passed
// in: with a temporary menu it holds just until the end of that statement, so keep the vector for
// longer use.
const AgentMenuItem *find(const std::vector<AgentMenuItem> &items, const QString &title)
{
    for (const AgentMenuItem &item : items)
        if (item.title == title)
            return &item;
    return nullptr;
}

QStringList checkedTitles(const std::vector<AgentMenuItem> &items)
{
    QStringList list;
    for (const AgentMenuItem &item : items)
        if (item.checked)
            list << item.title;
    return list;
}

class CardActionsTest : public StoreTest {
protected:
    CardActionsTest()
    {
        // The store and the card talk to the same fake runner, so requests from either are
        // recorded in one place.
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
        store->setCanvas(&canvas, &canvas);
        // The default answer to a shell request: session s9, which the drawer is then expected to
        // join. A test can set another reply for the same path afterwards.
        runner.reply("POST", QStringLiteral("api/agents/a1/shell"),
                     FakeReply::json(QJsonObject{{QStringLiteral("session"), QStringLiteral("s9")}}));
        actions.attach(card);
    }

    // Puts the agent into the card and into the store. The snapshot holds this agent alone, so
    // whatever the store had before leaves the board.
    void give(const Agent &agent)
    {
        card.nodeModel.setAgent(agent);
        store->apply(snapshotOf({agent}));
    }

    // Waits for at least `count` requests and gives back what has arrived, fewer if time runs out.
    // It suits steps that must send something; for silence use answered().
    QList<RecordedRequest> waitFor(const QByteArray &method, const QString &path, int count = 1)
    {
        // The caller checks what arrived.
        static_cast<void>(waitUntil([&] { return runner.requestsTo(method, path).size() >= count; }));
        return runner.requestsTo(method, path);
    }

    // What reached the runner once every request sent so far is answered: for steps that must
    // send nothing (more).
    QList<RecordedRequest> answered(const QByteArray &method, const QString &path)
    {
        EXPECT_TRUE(runner.waitForAnswers());
        return runner.requestsTo(method, path);
    }

    // The order matters: the card's endpoint comes from the runner, and the actions hold the store
    // and the card. Destruction runs backwards, so the actions go first.
    FakeRunner runner;
    FakeCard card{runner.endpoint()};
    CardActions actions{*store, card};
};

// ---- The agent menu ----

TEST_F(CardActionsTest, ShellMenuHasOnlyTheCommandsOfAShell)
{
    give(agent(QStringLiteral("a1"), Status::running));
    // Changed on the card alone. The store still has the agent with its former kind, and the menu
    // must follow the card's.
    card.changeAgent([&](Agent &a) { a.kind = Agent::Kind::shell; });
    EXPECT_EQ(titles(actions.menuItems()),
              QStringList({"Renombrar…", "Color", "-", "Llenar la ventana", "-", "Detener agente", "Archivar", "-",
                           "Eliminar…"}));
    // A home frame turns "Llenar la ventana" into "Volver a su tamaño", and the exited status
    // below turns "Detener agente" into "Reiniciar". The other entries keep their places.
    card.homeValue = QRectF(30000, 30000, 360, 80);
    card.changeAgent([&](Agent &a) { a.status = Status::exited; });
    EXPECT_EQ(titles(actions.menuItems()),
              QStringList(
                  {"Renombrar…", "Color", "-", "Volver a su tamaño", "-", "Reiniciar", "Archivar", "-", "Eliminar…"}));
}

TEST_F(CardActionsTest, CommandLineAgentHasNoConversationBlock)
{
    Agent cli = agent(QStringLiteral("a1"), Status::working);
    cli.kind = Agent::Kind::cli;
    give(cli);
    // A working command-line agent still gets the interrupt and keep-awake entries; what it lacks
    // is the block about conversations and files at the top.
    EXPECT_EQ(titles(actions.menuItems()),
              QStringList({"Renombrar…", "Personalizar Zozev…", "Color", "-", "Llenar la ventana", "Vista rápida",
                           "Tamaño", "-", "Interrumpir", "Mantener el equipo despierto hasta que termine",
                           "Detener agente", "Archivar", "-", "Eliminar…"}));
}

TEST_F(CardActionsTest, ConversationAgentMenu)
{
    give(agent(QStringLiteral("a1"), Status::working));
    auto items = actions.menuItems();
    EXPECT_EQ(titles(items).mid(0, 5),
              QStringList({"Nueva conversación", "Conversaciones…", "Abrir archivo…", "Programar esta orden…", "-"}));
    EXPECT_TRUE(find(items, "Nueva conversación")->enabled);
    EXPECT_EQ(find(items, "Nueva conversación")->shortcut, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    EXPECT_EQ(find(items, "Interrumpir")->shortcut, QKeySequence(Qt::CTRL | Qt::Key_Period));
    EXPECT_TRUE(find(items, "Conversaciones…")->enabled);
    EXPECT_TRUE(find(items, "Programar esta orden…")->enabled);
    // What later parts bring is offered disabled.
    EXPECT_TRUE(find(items, "Mantener el equipo despierto hasta que termine")->enabled);
    EXPECT_TRUE(find(items, "Eliminar…")->destructive);
    // A terminal face has no detail levels; the conversation face has.
    EXPECT_EQ(find(items, "Detalle"), nullptr);
    card.faceValue = CardFace::visual;
    EXPECT_NE(find(actions.menuItems(), "Detalle"), nullptr);

    // The card's liveness and the agent's status are separate inputs here, so a stopped agent
    // needs both set.
    card.live = false;
    card.changeAgent([&](Agent &a) { a.status = Status::stopped; });
    // Replaces the old list, so pointers found in it before this line are no longer valid.
    items = actions.menuItems();
    EXPECT_FALSE(find(items, "Nueva conversación")->enabled);
    EXPECT_NE(find(items, "Reiniciar"), nullptr);
    EXPECT_EQ(find(items, "Interrumpir"), nullptr);
}

TEST_F(CardActionsTest, ReviewEntriesFollowTheUnseenResult)
{
    Agent ready = agent(QStringLiteral("a1"), Status::ready);
    ready.lastMessage = QStringLiteral("Hecho.");
    give(ready);
    // A ready agent with a message is to be reviewed. Once seen it offers the way back, "Marcar
    // como nuevo", and running that swaps the entry for "Marcar como revisado".
    store->markSeen(QStringLiteral("a1"));
    EXPECT_NE(find(actions.menuItems(), "Marcar como nuevo"), nullptr);
    find(actions.menuItems(), "Marcar como nuevo")->run();
    EXPECT_TRUE(store->unseen().contains(QStringLiteral("a1")));
    EXPECT_NE(find(actions.menuItems(), "Marcar como revisado"), nullptr);
    // A ready agent is not pinned, so it gets no keep-awake entry.
    EXPECT_EQ(find(actions.menuItems(), "Mantener el equipo despierto hasta que termine"), nullptr);
}

TEST_F(CardActionsTest, TheKeepAwakeEntryPinsTheAgentAndShowsThePin)
{
    // Keep-awake as far as the card sees it: a set of pins.
    class Pins final : public KeepAwake {
    public:
        QSet<QString> ids;
        void refresh() override {}
        // QSet::remove tells whether the id was there: a pinned id is taken out and nothing more
        // happens, another one is added.
        void togglePin(const QString &id) override
        {
            if (!ids.remove(id))
                ids.insert(id);
        }
        bool pinned(const QString &id) const override { return ids.contains(id); }
    } pins;
    store->setAwake(&pins);
    give(agent(QStringLiteral("a1"), Status::working));
    find(actions.menuItems(), "Mantener el equipo despierto hasta que termine")->run();
    EXPECT_TRUE(pins.ids.contains(QStringLiteral("a1")));
    EXPECT_TRUE(find(actions.menuItems(), "Mantener el equipo despierto hasta que termine")->checked);
    // The store holds a plain pointer to the local `pins` and outlives this test's body, so it has
    // to let go before `pins` is destroyed. It also sets up the last check: the entry stays in the
    // menu, disabled.
    store->setAwake(nullptr);
    EXPECT_FALSE(find(actions.menuItems(), "Mantener el equipo despierto hasta que termine")->enabled)
        << "without keep-awake nothing could hold the pin";
}

TEST_F(CardActionsTest, KeepAwakeEntryOnlyForTheLocalRunner)
{
    give(agent(QStringLiteral("a1"), Status::working));
    EXPECT_NE(find(actions.menuItems(), "Mantener el equipo despierto hasta que termine"), nullptr);
    // A server id marks the runner as another machine, and the entry must then be absent rather
    // than disabled.
    store->setServerID(QUuid::createUuid());
    EXPECT_EQ(find(actions.menuItems(), "Mantener el equipo despierto hasta que termine"), nullptr);
}

TEST_F(CardActionsTest, ColourAndSizeChecks)
{
    Agent blue = agent(QStringLiteral("a1"), Status::working);
    // Written in lower case and still expected to tick Azul, whereas the value sent for Lila
    // further down is in upper case.
    blue.color = QStringLiteral("#7ea6ff");
    give(blue);
    const auto items = actions.menuItems();
    const AgentMenuItem *colours = find(items, "Color");
    EXPECT_EQ(titles(colours->entries), QStringList({"Azul", "Menta", "Lila", "Cian", "Lima", "Rosa"}));
    EXPECT_EQ(checkedTitles(colours->entries), QStringList({"Azul"}));
    EXPECT_EQ(checkedTitles(find(items, "Tamaño")->entries), QStringList({"Normal"}));

    // 700 × 456 matches no preset; an expanded card counts its home size, a moving one its target.
    card.frameValue.setWidth(700);
    EXPECT_TRUE(checkedTitles(find(actions.menuItems(), "Tamaño")->entries).isEmpty());
    // The order of precedence is home, then target, then frame. The target's 960 × 640 now wins
    // over the frame's 700 × 456, and the home frame set next wins over both.
    card.target = QRectF(30000, 30000, 960, 640);
    EXPECT_EQ(checkedTitles(find(actions.menuItems(), "Tamaño")->entries), QStringList({"Amplia"}));
    card.homeValue = QRectF(30000, 30000, 480, 320);
    EXPECT_EQ(checkedTitles(find(actions.menuItems(), "Tamaño")->entries), QStringList({"Compacta"}));

    // `colours` points into `items`, which is still alive, so its entries can run after the card
    // has changed.
    find(colours->entries, "Lila")->run();
    const auto patches = waitFor("PATCH", QStringLiteral("api/agents/a1"));
    ASSERT_EQ(patches.size(), 1);
    EXPECT_EQ(patches[0].json().value(QStringLiteral("color")).toString(), QStringLiteral("#C79BFF"));
}

TEST_F(CardActionsTest, PullRequestEntries)
{
    Agent copy = agent(QStringLiteral("a1"), Status::ready);
    // The agent works in its own copy on a branch, which gives the publishing entry a branch to
    // push.
    copy.worktree = Agent::Worktree{QStringLiteral("/w/copy"), QStringLiteral("feature/x")};
    give(copy);
    struct Row {
        std::optional<PullRequest> request;
        bool view;
        bool publish;
    };
    // The number is the same in each row, so the title looked up is "Ver PR #12" throughout.
    const auto pr = [](const char *state, const char *url) {
        PullRequest value;
        value.number = 12;
        value.state = QString::fromLatin1(state);
        value.url = QString::fromLatin1(url);
        return std::optional(value);
    };
    // Viewing needs a web address and publishing needs no request still under way. A merged one
    // allows both. An open one with a javascript or file address allows neither: it can't be
    // opened, and a second request isn't offered beside it.
    const Row rows[] = {
        {std::nullopt, false, true},
        {pr("open", "https://example.org/pr/12"), true, false},
        {pr("draft", "https://example.org/pr/12"), true, false},
        {pr("merged", "https://example.org/pr/12"), true, true},
        {pr("closed", "no es una dirección"), false, true},
        {pr("open", "javascript:alert(1)"), false, false},
        {pr("open", "file:///etc/passwd"), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.request ? row.request->url.toStdString() : "none");
        card.changeAgent([&](Agent &a) { a.pullRequest = row.request; });
        const auto items = actions.menuItems();
        EXPECT_EQ(find(items, "Ver PR #12") != nullptr, row.view);
        EXPECT_EQ(find(items, "Subir rama y abrir PR") != nullptr, row.publish);
    }
    card.changeAgent([&](Agent &a) { a.pullRequest = pr("open", "https://example.org/pr/12"); });
    // What reaches the desktop must be the request's address unchanged, opened once.
    find(actions.menuItems(), "Ver PR #12")->run();
    EXPECT_EQ(desktop->opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/pr/12"))});
}

TEST_F(CardActionsTest, DetailLevelEqualToTheSettingIsStoredAsNone)
{
    give(agent(QStringLiteral("a1"), Status::working));
    card.faceValue = CardFace::visual;
    // Builds the menu anew at each call, so the ticks are current. The entries are returned as a
    // copy, made before the temporary menu they sit in is gone.
    const auto levels = [this] { return find(actions.menuItems(), "Detalle")->entries; };
    EXPECT_EQ(titles(levels()), QStringList({"Como en Ajustes", "-", "Resumen", "Pasos", "Todo"}));
    EXPECT_EQ(checkedTitles(levels()), QStringList({"Como en Ajustes"}));
    find(levels(), "Todo")->run();
    EXPECT_EQ(CardDetail::of(defaults, QStringLiteral("a1")), QStringLiteral("all"));
    EXPECT_EQ(checkedTitles(levels()), QStringList({"Todo"}));
    // The general setting is "steps" when absent.
    find(levels(), "Pasos")->run();
    // Choosing the level that the general setting already has removes the agent's own value, so
    // from then on the card follows the setting.
    EXPECT_EQ(CardDetail::of(defaults, QStringLiteral("a1")), std::nullopt);
}

TEST_F(CardActionsTest, CommandsRunOnTheAgentAsItIsWhenTheyRun)
{
    give(agent(QStringLiteral("a1"), Status::working));
    // The menu is built once and its entries run one after another, as the agent would be acted on
    // from a menu left open.
    const auto items = actions.menuItems();
    find(items, "Interrumpir")->run();
    EXPECT_EQ(waitFor("POST", QStringLiteral("api/agents/a1/interrupt")).size(), 1);
    // On screen, a command on the card runs at once.
    canvas.onScreen.insert(QStringLiteral("a1"));
    find(items, "Personalizar Zozev…")->run();
    EXPECT_EQ(store->profileEditor.peek().value().agentID, QStringLiteral("a1"));
    find(items, "Archivar")->run();
    const auto patches = waitFor("PATCH", QStringLiteral("api/agents/a1"));
    ASSERT_EQ(patches.size(), 1);
    EXPECT_TRUE(patches[0].json().value(QStringLiteral("archived")).toBool());
}

// The card's own menu and the app's menus open a file on one path: a card off screen or far is
// flown to first.
TEST_F(CardActionsTest, CommandOnACardOffScreenWaitsForTheFlight)
{
    // The app's menus reach the card through the CardCommands interface, hence the cast; both ways
    // must end in the same flight.
    const std::vector<std::pair<const char *, std::function<void()>>> paths = {
        {"card menu", [this] { find(actions.menuItems(), "Abrir archivo…")->run(); }},
        {"app menu", [this] { static_cast<CardCommands &>(actions).openFile(); }},
    };
    for (const auto &[name, open] : paths) {
        SCOPED_TRACE(name);
        give(agent(QStringLiteral("a1"), Status::working));
        card.faceValue = CardFace::terminal;
        // Cleared for each path, so the second one can't pass on the flight of the first.
        canvas.calls.clear();
        open();
        // Right after the command the face must be unchanged: the switch belongs to the end of the
        // flight, and the wait below sees it happen.
        EXPECT_EQ(card.faceValue, CardFace::terminal);
        EXPECT_TRUE(canvas.calls.contains(QStringLiteral("fly a1 focus")));
        EXPECT_TRUE(waitUntil([&] { return card.faceValue == CardFace::visual; }));
    }
}

TEST_F(CardActionsTest, CommandChosenAfterTheCardWentDoesNothing)
{
    give(agent(QStringLiteral("a1"), Status::working));
    // Made on the heap so that it can be destroyed while the menu built from it lives on. The
    // entries must notice that their owner is gone before touching it.
    auto *gone = new CardActions(*store, card);
    const auto items = gone->menuItems();
    delete gone;
    find(items, "Interrumpir")->run();
    // Entries of a submenu are closures of their own and need the same guard as those of the main
    // level.
    find(items, "Color")->entries.front().run();
    // Nothing sent can only be shown after giving a request the time to arrive; reading the list
    // at once would prove nothing.
    EXPECT_TRUE(runner.waitForAnswers());
    EXPECT_TRUE(runner.requests().isEmpty());
}

// The agent's menu, wherever it opens (the card, a sidebar row, an overview tile), closes once its
// agent leaves the board: archived, deleted, or of a runner left; it stays while the agent changes.
TEST_F(CardActionsTest, TheMenuClosesOnceItsAgentLeavesTheBoard)
{
    const Agent a1 = agent(QStringLiteral("a1"), Status::working);
    FakeRunner other;
    const struct {
        const char *how;
        std::function<void()> leave;
    } cases[] = {
        {"archived",
         [&] {
             Agent archived = a1;
             archived.archived = true;
             store->apply(snapshotOf({archived}));
         }},
        {"deleted", [&] { store->apply(snapshotOf({})); }},
        {"another runner",
         [&] {
             // The other runner has an agent with the same id a1. The menu must close all the
             // same, so comparing ids alone is not enough.
             store->setEndpoint(other.endpoint());
             store->apply(snapshotOf({a1}));
         }},
    };
    QWidget anchor;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.how);
        // The last case leaves the store on the other runner, so each round goes back to the first
        // one before it sets its agent.
        store->setEndpoint(runner.endpoint());
        give(a1);
        // A QPointer, as the menu may be deleted once it closes; both checks below allow for it
        // being null.
        QPointer<QMenu> menu = actions.menu(&anchor);
        menu->popup(QPoint(10, 10));
        Agent renamed = a1;
        renamed.name = QStringLiteral("Otro nombre");
        store->apply(snapshotOf({renamed}));
        // Lets pending events run, so a menu that wrongly closes on a mere rename has the time to
        // do so.
        QTest::qWait(20);
        EXPECT_TRUE(menu && menu->isVisible()) << "closed while its agent was still there";
        each.leave();
        EXPECT_TRUE(waitUntil([&] { return !menu || !menu->isVisible(); })) << "stayed open";
        // Removes a menu that closed but still exists. If it is already gone the pointer is null
        // and delete does nothing.
        delete menu;
    }
}

// Every symbol an entry names is drawn: a missing one leaves its entry without its mark.
TEST_F(CardActionsTest, EverySymbolOfTheMenuIsInTheIconSet)
{
    Agent agent = test::agent(QStringLiteral("a1"), Status::working);
    // A worktree and the conversation face bring in entries that a plain terminal card lacks, such
    // as the publishing one and the detail levels, so their symbols are checked too.
    agent.worktree = Agent::Worktree{QStringLiteral("/w/copy"), QStringLiteral("feature/x")};
    give(agent);
    card.faceValue = CardFace::visual;
    // A std::function, because the lambda calls itself for submenus and a lambda has no name to do
    // that with. The descent ends where an entry has no entries of its own.
    const std::function<void(const std::vector<AgentMenuItem> &)> check = [&](const auto &items) {
        for (const AgentMenuItem &item : items) {
            if (item.symbol) {
                EXPECT_TRUE(Icons::has(*item.symbol)) << item.title.toStdString() << ": " << item.symbol->toStdString();
            }
            check(item.entries);
        }
    };
    check(actions.menuItems());
}

TEST_F(CardActionsTest, MenuPictures)
{
    Agent agent = test::agent(QStringLiteral("a1"), Status::working);
    agent.worktree = Agent::Worktree{QStringLiteral("/w/copy"), QStringLiteral("feature/x")};
    give(agent);
    // The palette belongs to the whole application, so it is kept here and put back at the end;
    // tests that run later would otherwise draw in the dark one.
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        // Menus are windows of their own and take the application's palette.
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        QWidget anchor;
        // Declared after its anchor and so destroyed before it. The other way round, an anchor
        // that is the menu's parent would delete it first and the unique_ptr would delete it
        // again.
        std::unique_ptr<QMenu> menu(agentMenu(actions.menuItems(), &anchor));
        shot(menu.get(), dark, QStringLiteral("agent-menu"));
    }
    QApplication::setPalette(before);
}

// ---- Faces and quick keys ----

// From the card's own switch or from the palette alike: the card shows the face at once, keeps
// the choice, is selected and takes the keyboard.
TEST_F(CardActionsTest, AChosenFaceShowsAtOnceIsKeptAndTakesTheKeyboard)
{
    give(agent(QStringLiteral("a1"), Status::working));
    // The card starts on the terminal, so the visual face comes first and both rounds are real
    // changes.
    for (const CardFace face : {CardFace::visual, CardFace::terminal}) {
        card.calls.clear();
        actions.chooseFace(face);
        // The order counts: the new face has to be in place before the keyboard goes to the body,
        // or the focus would land on the face being left.
        EXPECT_EQ(card.calls, (QStringList{"show " + rawValue(face), "activate", "focusBody"}));
        EXPECT_EQ(store->face(card.nodeModel.agent()), face);
    }
}

TEST_F(CardActionsTest, QuickKeysTypeTheirBytes)
{
    give(agent(QStringLiteral("a1"), Status::working));
    QByteArray sent;
    QObject::connect(card.term, &platform::TermView::bytesToSend, [&](const QByteArray &bytes) { sent += bytes; });
    // Waits for exactly these bytes, then compares again so that a timeout prints what was really
    // sent. Clearing leaves each key with its own bytes.
    const auto expectSent = [&](const QByteArray &expected) {
        EXPECT_TRUE(waitUntil([&] { return sent == expected; }));
        EXPECT_EQ(sent, expected);
        sent.clear();
    };
    const QList<QuickKey> keys = quickKeys(false);

    actions.type(keys[0]);
    expectSent("\x1b");
    // The carriage return follows a little later.
    actions.type(keys[1]);
    // Checked before events run again: the command's text may be out by now, but the return that
    // submits it must not be.
    EXPECT_FALSE(sent.endsWith('\r'));
    expectSent("/compact\r");
    // The up arrow is the terminal's own key, in the cursor mode the program chose.
    actions.type(keys[4]);
    expectSent("\x1b[A");
    // This sequence turns on the terminal's application cursor mode. From then on the up arrow is
    // ESC O A instead of ESC [ A, so a fixed byte string for the key would be wrong in one of the
    // modes.
    card.term->feed("\x1b[?1h");
    // Has the fed bytes take effect before the next key is typed, which has to see the new mode.
    card.term->flush();
    actions.type(keys[4]);
    expectSent("\x1bOA");

    // Dropped while the agent is not running or the page is shown; the card is selected anyway.
    card.calls.clear();
    card.live = false;
    actions.type(keys[0]);
    card.live = true;
    card.faceValue = CardFace::visual;
    actions.type(keys[0]);
    // Runs what is still queued, so a send that was only put off would show up in `sent`.
    runQueued();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(card.calls, QStringList({"activate", "activate"}));
}

// ---- Moving, resizing and renaming ----

TEST_F(CardActionsTest, DragAndResizeSettleOnTheGrid)
{
    give(agent(QStringLiteral("a1"), Status::working));
    // Neither side is a multiple of 24, so the snapping of the size becomes visible in the commit
    // below.
    card.frameValue = QRectF(30000, 30000, 500, 330);
    actions.dragged({101, 50});
    actions.dragged({101, 50}); // the movement is counted from the press, not added up
    EXPECT_EQ(card.frameValue, QRectF(30101, 30050, 500, 330));
    actions.commit();
    // Position and size go to the nearest multiple of 24: 30101 to 30096, 30050 to 30048, 500 to
    // 504 and 330 to 336.
    EXPECT_EQ(card.calls.last(), QStringLiteral("settle 30096 30048 504 336 animated"));
    // Dropped, it stays there whatever the layout: the board is not laid out again.
    runPast(std::chrono::milliseconds(CardActions::kSettleMs + 40));
    EXPECT_FALSE(canvas.calls.contains(QStringLiteral("tidyUp")));

    actions.resized({80, 44});
    EXPECT_EQ(card.frameValue.size(), QSizeF(584, 380));
    actions.commit();
    // A resize ends at a size of the menu and not on the nearest grid step: 504 + 80 by 336 + 44
    // is 584 × 380, which is closer to Compacta's 480 × 320 than to Normal's 720 × 456.
    EXPECT_EQ(card.calls.last(), QStringLiteral("settle 30096 30048 480 320 animated"));
    EXPECT_FALSE(canvas.calls.contains(QStringLiteral("tidyUp"))) << "not before the card has its new size";
    EXPECT_TRUE(waitUntil([&] { return canvas.calls.contains(QStringLiteral("tidyUp")); }));

    // An expanded card stays where it is.
    card.calls.clear();
    // A home frame makes the card count as expanded. The drag must then leave no trace, and the
    // commit must not settle what was never moved.
    card.homeValue = QRectF(30000, 30000, 720, 456);
    actions.dragged({40, 40});
    actions.commit();
    EXPECT_TRUE(card.calls.isEmpty());

    // Taken back, or let go once the agent has left the board, the card returns to what the
    // runner stores and stores nothing.
    card.homeValue.reset();
    actions.resized({40, 40});
    actions.takeBack();
    EXPECT_EQ(card.calls, QStringList({"putBack"}));
    // Only the store loses a1; the card still has its agent. The commit therefore has to ask the
    // store whether the agent is there before it stores a place.
    store->apply(snapshotOf({agent(QStringLiteral("a2"), Status::working)}));
    actions.dragged({40, 40});
    actions.commit();
    EXPECT_EQ(card.calls, QStringList({"putBack", "putBack"}));
    // A grab still held would keep the card from following the frames of later snapshots.
    EXPECT_FALSE(card.nodeModel.grab().holds());
}

TEST_F(CardActionsTest, RenameInPlace)
{
    give(agent(QStringLiteral("a1"), Status::working));
    // An empty `sent` means that the row must cause no request at all.
    struct Row {
        QString typed;
        int key;
        std::optional<QJsonObject> sent;
    };
    // The typed name is trimmed first. "  a1  " is then the present name and sends nothing, Escape
    // drops the edit, and a blank name hands naming back with auto_name instead of storing an
    // empty one.
    const Row rows[] = {
        {QStringLiteral("  a1  "), Qt::Key_Return, std::nullopt},
        {QStringLiteral("Revisor"), Qt::Key_Escape, std::nullopt},
        {QStringLiteral("   "), Qt::Key_Return, QJsonObject{{QStringLiteral("auto_name"), true}}},
        {QStringLiteral(" Revisor\n"), Qt::Key_Enter, QJsonObject{{QStringLiteral("name"), QStringLiteral("Revisor")}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        // Each row counts its own requests, so those of the row before have to go.
        runner.clearRequests();
        actions.beginRename();
        QLineEdit *field = actions.nameField();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("a1"));
        // The field starts 4 left of and 2 above the name at (60, 14), and is 4 taller than its
        // 18, so that the text inside lies over the name it replaces.
        EXPECT_EQ(field->geometry(), QRect(56, 12, 200, 22));
        actions.beginRename(); // a second call keeps the open field
        EXPECT_EQ(actions.nameField(), field);
        field->setText(row.typed);
        // setText clears QLineEdit's modified flag, while real typing sets it. The flag tells an
        // edited field from one left as it opened, which the test after this one relies on.
        field->setModified(true); // as typed
        QTest::keyClick(field, Qt::Key(row.key));
        EXPECT_EQ(actions.nameField(), nullptr);
        // A row that sends waits for the request; a silent one waits until the runner has answered
        // everything, since an empty list read too early would pass by chance.
        const auto patches = row.sent ? waitFor("PATCH", QStringLiteral("api/agents/a1"))
                                      : answered("PATCH", QStringLiteral("api/agents/a1"));
        if (row.sent) {
            ASSERT_EQ(patches.size(), 1);
            EXPECT_EQ(patches[0].json(), *row.sent);
        } else {
            EXPECT_TRUE(patches.isEmpty());
        }
    }
}

// The runner renames, archives or deletes the agent while its name is being edited: a field left
// as it opened shows the runner's new name and sends nothing; a half-typed name goes with the
// agent, sent neither by Return nor by the field losing the keyboard.
TEST_F(CardActionsTest, TheRenameFieldFollowsTheRunnerAndGoesWithItsAgent)
{
    const Agent a1 = agent(QStringLiteral("a1"), Status::working);
    give(a1);
    actions.beginRename();
    QLineEdit *field = actions.nameField();
    ASSERT_TRUE(field);
    Agent renamed = a1;
    renamed.name = QStringLiteral("Nombre del runner");
    give(renamed);
    EXPECT_TRUE(waitUntil([&] { return field->text() == renamed.name; }));
    // The field was never edited, so Return has nothing to send. Sending the text it opened with
    // would undo the runner's rename.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(answered("PATCH", QStringLiteral("api/agents/a1")).isEmpty());

    Agent archived = renamed;
    archived.archived = true;
    for (const Snapshot &leaves : {snapshotOf({archived}), snapshotOf({})}) {
        // Puts the agent back on the board and into the card, as the round before has taken it
        // away.
        give(renamed);
        actions.beginRename();
        // The field may be deleted when it closes, so it is watched with a QPointer and pressed
        // afterwards only if it still exists.
        QPointer<QLineEdit> half = actions.nameField();
        ASSERT_TRUE(half);
        half->selectAll();
        // Typed key by key, which marks the field as modified; this is the half-written name that
        // could get sent by mistake.
        QTest::keyClicks(half, QStringLiteral("Medio nom"));
        store->apply(leaves);
        EXPECT_TRUE(waitUntil([&] { return !actions.nameField(); })) << "the field stayed open";
        if (half)
            QTest::keyClick(half, Qt::Key_Return);
        EXPECT_TRUE(answered("PATCH", QStringLiteral("api/agents/a1")).isEmpty());
    }
}

// ---- Making room for a file ----

TEST_F(CardActionsTest, FileSheetGrowsTheCardAndGivesItsSizeBack)
{
    give(agent(QStringLiteral("a1"), Status::working));
    actions.fileSheet(true);
    // 720 × 456 grows to 960 × 640 with the corner in place. Growing is slow, giving the size back
    // below is not.
    EXPECT_EQ(card.calls.last(), QStringLiteral("settle 30000 30000 960 640 animated slow"));
    // A repeated call must not take the grown size for the one to go back to, nor settle again.
    actions.fileSheet(true); // already grown
    actions.fileSheet(false);
    EXPECT_EQ(card.calls.last(), QStringLiteral("settle 30000 30000 720 456 animated"));
    const int settles = int(card.calls.filter(QStringLiteral("settle")).size());
    EXPECT_EQ(settles, 2);

    // A size the user chose meanwhile is kept.
    actions.fileSheet(true);
    // Different from the 960 × 640 the sheet gave, so closing has to see that the size is no
    // longer its own and leave it. The count of 3 adds just the growth.
    card.frameValue.setSize({1000, 700});
    actions.fileSheet(false);
    EXPECT_EQ(card.calls.filter(QStringLiteral("settle")).size(), 3);

    // A card already 960 wide does not change.
    card.calls.clear();
    // The card is still 1000 wide from the step above. Since opening changes nothing, closing has
    // nothing to give back.
    actions.fileSheet(true);
    actions.fileSheet(false);
    EXPECT_TRUE(card.calls.filter(QStringLiteral("settle")).isEmpty());
}

TEST_F(CardActionsTest, ClosingTheFileOfAnExpandedCardRestoresItsHomeFrame)
{
    give(agent(QStringLiteral("a1"), Status::working));
    card.frameValue = QRectF(30048, 30096, 720, 456);
    actions.fileSheet(true);
    // The user expands the card while the file shows: home is its grown board frame.
    card.homeValue = card.frameValue;
    card.frameValue = QRectF(29000, 29500, 1800, 1100);
    // The card fills the window at this moment, so it can't be settled; the size is given back to
    // its home frame instead.
    actions.fileSheet(false);
    EXPECT_EQ(card.homeValue, QRectF(30048, 30096, 720, 456));
    const auto patches = waitFor("PATCH", QStringLiteral("api/agents/a1"));
    ASSERT_EQ(patches.size(), 1);
    // Sent in the runner's coordinates: 30048 − 30000 is 48 and 30096 − 30000 is 96. A single
    // request is expected, so the growth itself was not stored.
    EXPECT_EQ(patches[0].json(),
              (QJsonObject{{QStringLiteral("x"), 48},
                           {QStringLiteral("y"), 96},
                           {QStringLiteral("w"), 720},
                           {QStringLiteral("h"), 456}}));
}

// ---- Far buttons, conversations, accounts ----

TEST_F(CardActionsTest, FarButtons)
{
    give(agent(QStringLiteral("a1"), Status::working));
    // For an agent that is working, retrying is an order to carry on.
    actions.farPressed(FarAction::retry);
    const auto orders = waitFor("POST", QStringLiteral("api/agents/a1/order"));
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].json().value(QStringLiteral("text")).toString(), QStringLiteral("Sigue donde te quedaste."));

    // In the error state the same button restarts the agent instead of sending it a text.
    card.changeAgent([&](Agent &a) { a.status = Status::error; });
    actions.farPressed(FarAction::retry);
    EXPECT_EQ(waitFor("POST", QStringLiteral("api/agents/a1/restart")).size(), 1);

    // Answering sends no text of its own: it selects the agent and opens its quick view, where the
    // user can reply.
    actions.farPressed(FarAction::answer);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("a1"));
    EXPECT_EQ(store->peekID(), QStringLiteral("a1"));
}

TEST_F(CardActionsTest, ConversationsOfATerminalFacedCard)
{
    Agent claude = agent(QStringLiteral("a1"), Status::working);
    claude.sessionId = QStringLiteral("c1");
    give(claude);
    // Without a conversation page the agent is ordered its own new-conversation command.
    actions.newConversation();
    const auto orders = waitFor("POST", QStringLiteral("api/agents/a1/order"));
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].json().value(QStringLiteral("text")).toString(), QStringLiteral("/clear"));

    // c1 is the conversation the agent is already in, so resuming it sends nothing. The one
    // request found below must carry c2.
    actions.resumeConversation(QStringLiteral("c1"));
    actions.resumeConversation(QStringLiteral("c2"));
    const auto sessions = waitFor("POST", QStringLiteral("api/agents/a1/session"));
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].json(), QJsonObject({{QStringLiteral("id"), QStringLiteral("c2")}}));

    // Opening a file switches to the conversation face; a terminal agent only beeps.
    actions.filesPressed();
    EXPECT_EQ(card.faceValue, CardFace::visual);
    // The kind is changed after the first press has turned the face, so the beep is the one new
    // effect looked for.
    card.changeAgent([&](Agent &a) { a.kind = Agent::Kind::cli; });
    actions.filesPressed();
    EXPECT_EQ(desktop->beeps, 1);
}

TEST_F(CardActionsTest, HeaderClickOnTheNameWaitsForASecondClick)
{
    give(agent(QStringLiteral("a1"), Status::working));
    QSignalSpy switcher(&actions, &CardActions::switcherWanted);
    // Inside the name, which ends at x 160. The first click can't act yet, because a second one
    // would turn it into a rename.
    actions.headerClicked({100, 20});
    EXPECT_EQ(switcher.size(), 0);
    EXPECT_TRUE(waitUntil([&] { return switcher.size() > 0; }));
    EXPECT_EQ(switcher.size(), 1);

    // A double click renames instead.
    actions.headerClicked({100, 20});
    actions.headerDouble({100, 20});
    // The switcher waits one double-click interval for a second click; the double click stopped it.
    runPast(std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
    EXPECT_EQ(switcher.size(), 1);
    EXPECT_NE(actions.nameField(), nullptr);
    actions.endRename(false);

    // The chevron opens it at once; a click just after it closed does nothing.
    actions.headerClicked({170, 20});
    EXPECT_EQ(switcher.size(), 2);
    // Opening and closing stand for a popup dismissed by a click on the chevron itself. That same
    // click arrives at the header too and would open the switcher again.
    actions.setSwitcherShown(true);
    actions.setSwitcherShown(false);
    actions.headerClicked({170, 20});
    EXPECT_EQ(switcher.size(), 2);
}

TEST_F(CardActionsTest, AccountMenuListsTheAccountsOfTheAgentsKind)
{
    const auto account = [](const char *id, std::optional<Account::Provider> provider, bool signedIn) {
        Account value;
        value.id = QString::fromLatin1(id);
        value.label = value.id.toUpper();
        value.provider = provider;
        value.auth = Account::Auth{};
        value.auth->loggedIn = signedIn;
        return value;
    };
    Agent claude = agent(QStringLiteral("a1"), Status::working);
    // c1 is in use and c2 is to take over when the turn ends; the menu has to tell the two apart.
    claude.accountId = QStringLiteral("c1");
    claude.pendingAccount = QStringLiteral("c2");
    Snapshot snapshot = snapshotOf({claude});
    // c2 names no provider and is expected among Claude's accounts but not among Codex's. c4 is
    // not signed in.
    snapshot.accounts = {
        account("c1", Account::Provider::claude, true), account("c2", std::nullopt, true),
        account("c3", Account::Provider::claude, true), account("c4", Account::Provider::claude, false),
        account("x1", Account::Provider::codex, true),  account("x2", Account::Provider::codex, true)};
    // Applied by hand, since give() builds a snapshot without accounts.
    store->apply(snapshot);
    card.nodeModel.setAgent(claude);

    auto items = actions.accountMenuItems();
    EXPECT_EQ(titles(items), QStringList({"Cuenta", "C1", "C2 · al terminar el turno", "C3", "C4"}));
    EXPECT_EQ(checkedTitles(items), QStringList({"C1"}));
    QStringList enabled;
    for (const AgentMenuItem &item : items)
        if (item.enabled)
            enabled << item.title;
    // Just C3 can be chosen: C1 is in use, C2 is already due, C4 isn't signed in and the first
    // entry is the heading.
    EXPECT_EQ(enabled, QStringList({"C3"}));

    // Codex accounts are listed but can't be switched to from here, even though both are signed
    // in.
    card.changeAgent([&](Agent &a) { a.kind = Agent::Kind::codex; });
    items = actions.accountMenuItems();
    EXPECT_EQ(titles(items), QStringList({"Cuenta", "X1", "X2"}));
    for (const AgentMenuItem &item : items)
        EXPECT_FALSE(item.enabled);

    card.changeAgent([&](Agent &a) { a.kind = Agent::Kind::shell; });
    EXPECT_EQ(titles(actions.accountMenuItems()), QStringList({"Cuenta"}));
}

// ---- The shell drawer ----

TEST_F(CardActionsTest, ShellDrawerOpensOnceAndIsThenOnlyShownAndHidden)
{
    give(agent(QStringLiteral("a1"), Status::working));
    card.surfaceWidget.show();
    actions.toggleShell();
    ShellDrawer *drawer = actions.drawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(actions.shellOpen());
    EXPECT_EQ(drawer->folder(), QStringLiteral("/work/p1"));
    // s9 comes from the reply set in the fixture, so a client there shows that the drawer joined
    // the session it was given.
    EXPECT_TRUE(waitUntil([&] { return runner.terminalClientCount(QStringLiteral("s9")) == 1; }));
    EXPECT_TRUE(drawer->isVisibleTo(&card.surfaceWidget));

    // Closing hides the drawer and keeps it. The same object comes back below, and one shell
    // request in total shows that its session was not asked for again.
    drawer->closeButton()->click();
    EXPECT_FALSE(actions.shellOpen());
    EXPECT_TRUE(drawer->isHidden());
    actions.toggleShell();
    EXPECT_EQ(actions.drawer(), drawer);
    EXPECT_FALSE(drawer->isHidden());
    EXPECT_EQ(answered("POST", QStringLiteral("api/agents/a1/shell")).size(), 1);

    // Zoomed out, the open drawer is hidden.
    card.far = true;
    // The first call closes the open drawer, the second opens it again. Being open and being
    // visible are separate: the choice is kept while the zoomed-out card hides the drawer.
    actions.toggleShell();
    actions.toggleShell();
    EXPECT_TRUE(drawer->isHidden());
}

TEST_F(CardActionsTest, ShellRequestThatFailsLeavesTheDrawerEmptyAndSaysWhy)
{
    give(agent(QStringLiteral("a1"), Status::working));
    // Takes the place of the fixture's reply for the same path, so it has to be set before the
    // shell is opened.
    runner.reply("POST", QStringLiteral("api/agents/a1/shell"), FakeReply::error(500, QStringLiteral("Sin terminal.")));
    actions.toggleShell();
    EXPECT_TRUE(waitUntil([&] { return store->problem.peek().has_value(); }));
    EXPECT_EQ(store->problem.peek(), QStringLiteral("Sin terminal."));
    ASSERT_NE(actions.drawer(), nullptr);
    // The drawer is there before the answer comes, so a refusal leaves it open without a
    // connection. Code that uses the connection has to allow for null.
    EXPECT_EQ(actions.drawer()->connection(), nullptr);
    EXPECT_TRUE(actions.shellOpen());
}

} // namespace
