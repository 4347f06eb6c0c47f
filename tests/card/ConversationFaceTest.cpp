// A card's conversation face against the stand-in runner's agent page, in a real window: the
// login, the bridge both ways, navigation, files, dictation and the renderer's restart.
#include "../store/StoreFixture.h"

#include "card/CardActions.h"
#include "card/CardNode.h"
#include "card/CardWidget.h"
#include "card/ConversationFace.h"
#include "card/CorvaneTerminal.h"
#include "card/PageFiles.h"
#include "card/StoreCardContext.h"
#include "platform/Defaults.h"
#include "platform/Recognizer.h"

#include "RunnerHarness.h"
#include "support/FakeRunner.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <csignal>

using namespace corvane;
using namespace corvane::test;
using corvane::runner::test::RunnerHarness;

namespace {

class FakeFiles : public PageFiles {
public:
    std::optional<QString> savePath;
    QStringList opened, revealed, edited;
    bool editor = false;

    void chooseSavePath(QWidget *, const QString &suggested, std::function<void(const QString &)> chosen) override
    {
        suggestions << suggested;
        if (savePath)
            chosen(*savePath);
    }
    QStringList chooseFiles(QWidget *, bool, bool) override { return {}; }
    void open(const QString &path) override { opened << path; }
    void reveal(const QString &path) override { revealed << path; }
    bool openInEditor(const QString &path) override
    {
        if (editor)
            edited << path;
        return editor;
    }
    QStringList suggestions;
};

class FakeRecognizer : public platform::Recognizer {
public:
    QStringList *starts;
    Listener *listener;
    bool microphoneAvailable() const override { return true; }
    bool supports(const QString &) const override { return true; }
    std::optional<QString> start(const QString &locale, Listener heard) override
    {
        *starts << locale;
        *listener = std::move(heard);
        return std::nullopt;
    }
    void stop() override { (*listener)({QStringLiteral("hola"), true, std::nullopt}); }
    void cancel() override {}
};

QString terminalText(const CorvaneTerminal &view)
{
    const auto &screen = view.screenModel();
    QStringList lines;
    for (int line = 0; line < screen.buffer().lineCount(); ++line)
        lines << QString::fromStdU16String(screen.lineText(line));
    return lines.join(u'\n');
}

QVariant js(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return result;
}

// For a picture of `board` after a change to its page: waits until the page has drawn the change
// (two animation frames: the second comes once the first is drawn) and the board's picture no
// longer matches `before`, taken before the change. A picture left unchanged fails nothing here.
void waitForPicture(QWebEnginePage *page, QWidget &board, const QImage &before)
{
    js(page,
       "window.drawn = false; requestAnimationFrame(() => requestAnimationFrame(() => { window.drawn = true; }))");
    static_cast<void>(waitUntil([&] { return js(page, "window.drawn").toBool(); }));
    static_cast<void>(waitUntil([&] { return board.grab().toImage() != before; }));
}

class ConversationFaceTest : public StoreTest {
protected:
    ConversationFaceTest()
    {
        project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
        agentID = harness.addShellAgent(project);
        const QJsonObject wire = harness.agent(agentID);
        Agent shown = agent(agentID, Status::ready, project);
        shown.name = wire.value("name").toString();
        shown.kind = Agent::Kind::codex;
        shown.cwd = wire.value("cwd").toString();
        // Its folder of the project, named relative to the project as the runner names it.
        shown.folder = QStringLiteral("packages/web");
        shown.w = 720;
        shown.h = 520;
        Project known = corvane::test::project(project);
        known.path = harness.folder() + "/repo";
        store->apply(snapshotOf({shown}, {known, corvane::test::project("p2")}));
    }

    Endpoint endpoint() const
    {
        return Endpoint(QUrl(harness.url({})).adjusted(QUrl::RemovePath),
                        QString::fromLatin1(RunnerHarness::testToken));
    }

    // A face alone in a window, loaded.
    ConversationFace &face()
    {
        if (!m_face) {
            m_window = std::make_unique<QWidget>();
            m_window->resize(720, 480);
            m_face = new ConversationFace(*store, endpoint(), agentID, m_window.get(), files, [this] {
                auto recognizer = std::make_unique<FakeRecognizer>();
                recognizer->starts = &starts;
                recognizer->listener = &listener;
                return recognizer;
            });
            m_face->setGeometry(m_window->rect());
            m_face->mayListen = [this] { return mayListen; };
            m_window->show();
            EXPECT_TRUE(loaded(*m_face));
        }
        return *m_face;
    }

    // The agent's page finished loading, bridge and all.
    static bool loaded(ConversationFace &face)
    {
        return waitUntil([&] {
            return face.view()->url().query().contains("embed")
                && js(face.view()->page(), "typeof act === 'object' && typeof window.webkit === 'object'").toBool();
        });
    }

    QString calls() { return js(face().view()->page(), "document.getElementById('calls').textContent").toString(); }
    void post(const QString &script) { js(face().view()->page(), script); }

    RunnerHarness harness;
    QString project;
    QString agentID;
    std::shared_ptr<FakeFiles> files = std::make_shared<FakeFiles>();
    QStringList starts;
    platform::Recognizer::Listener listener;
    bool mayListen = true;

private:
    std::unique_ptr<QWidget> m_window;
    ConversationFace *m_face = nullptr;
};

TEST_F(ConversationFaceTest, PagePostsReachTheStoreThroughTheBridge)
{
    ConversationFace &page = face();
    // Everything the page got in its address is what the face last sent.
    EXPECT_EQ(page.sentPrefs().value("local"), "yes");

    post("act.scheduleDraft()");
    ASSERT_TRUE(waitUntil([&] { return store->routineDraft.peek().has_value(); }));
    EXPECT_EQ(store->routineDraft.peek()->agentID, agentID);
    EXPECT_FALSE(store->routineDraft.peek()->offer);

    store->setRoutineDraft(std::nullopt);
    post("order.value='revisa'; act.suggestion()");
    ASSERT_TRUE(waitUntil([&] { return store->routineDraft.peek().has_value(); }));
    ASSERT_TRUE(store->routineDraft.peek()->offer);
    EXPECT_EQ(store->routineDraft.peek()->offer->prompt, "revisa");
    EXPECT_EQ(store->routineDraft.peek()->offer->kind, Agent::Kind::shell);

    // A codex agent's page asks for a codex agent in its own project and folder.
    post("order.value='  '; act.newAgent()");
    ASSERT_TRUE(waitUntil([&] { return store->newAgent.peek().has_value(); }));
    const NewAgentRequest request = *store->newAgent.peek();
    EXPECT_EQ(request.kind, Agent::Kind::codex);
    EXPECT_EQ(request.projectID, project);
    EXPECT_EQ(request.folder, QStringLiteral("packages/web")) << "the folder, not the working folder";
    EXPECT_FALSE(request.prompt);

    bool terminal = false;
    std::optional<bool> sheet;
    page.onTerminal = [&] { terminal = true; };
    page.onFileSheet = [&](bool open) { sheet = open; };
    post("act.fileSheet()");
    post("act.terminal()");
    EXPECT_TRUE(waitUntil([&] { return terminal && sheet == true; }));
}

TEST_F(ConversationFaceTest, NewAgentResolvesTheProjectAgainstTheSnapshot)
{
    ConversationFace &page = face();
    const std::optional<QString> folder = store->agent(agentID)->folder;
    struct Case {
        const char *json;
        std::optional<QString> project, folder, prompt;
    };
    const QList<Case> cases{
        {R"({"type":"newAgent","project":"p2","prompt":" hola "})", "p2", std::nullopt, "hola"},
        {R"({"type":"newAgent","project":"nadie"})", project, folder, std::nullopt},
        {R"({"type":"newAgent"})", project, folder, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        store->setNewAgent(std::nullopt);
        page.received(c.json);
        ASSERT_TRUE(store->newAgent.peek());
        EXPECT_EQ(store->newAgent.peek()->projectID, c.project);
        EXPECT_EQ(store->newAgent.peek()->folder, c.folder);
        EXPECT_EQ(store->newAgent.peek()->prompt, c.prompt);
    }
    // Malformed messages change nothing.
    store->setNewAgent(std::nullopt);
    for (const char *json :
         {R"("newAgent")", R"({"type":1})", R"({"type":"focus"})", R"({"type":"save","name":"x","data":"%%"})"})
        page.received(json);
    EXPECT_FALSE(store->newAgent.peek());
    EXPECT_TRUE(files->suggestions.isEmpty());
}

TEST_F(ConversationFaceTest, SavesThroughTheChosenPathAndReportsFailures)
{
    QTemporaryDir dir;
    ConversationFace &page = face();
    files->savePath = dir.filePath("salida.txt");
    page.received(R"({"type":"save","name":"../../etc/salida.txt","data":"aG9sYQ=="})");
    EXPECT_EQ(files->suggestions, QStringList{"salida.txt"});
    QFile saved(*files->savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "hola");
    EXPECT_FALSE(store->problem.peek());

    files->savePath = dir.filePath("no/existe/salida.txt");
    page.received(R"({"type":"save","name":"salida.txt","data":"aG9sYQ=="})");
    // The cause is ours, in Spanish: the platform's own error text is English.
    EXPECT_EQ(store->problem.peek(), QStringLiteral("No pude guardar salida.txt: la carpeta ya no existe."));

    // Cancelled: nothing written, nothing said.
    store->setProblem(std::nullopt);
    files->savePath.reset();
    page.received(R"({"type":"save","name":"salida.txt","data":"aG9sYQ=="})");
    EXPECT_FALSE(store->problem.peek());
}

TEST_F(ConversationFaceTest, OpensOnlyTheAgentsFilesAndOnlyOnThisMachine)
{
    ConversationFace &page = face();
    const QString folder = store->agent(agentID)->cwd;
    const QString notes = folder + "/notas.md";
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# notas\n");
    file.close();
    auto open = [&](const QString &path, const QString &with = {}) {
        QJsonObject message{{"type", "openFile"}, {"path", path}};
        if (!with.isEmpty())
            message.insert("with", with);
        page.received(QJsonDocument(message).toJson());
    };

    open(notes);
    open(notes, "vscode"); // no editor installed: the default application
    open(notes, "finder");
    EXPECT_EQ(files->opened, (QStringList{notes, notes}));
    EXPECT_EQ(files->revealed, QStringList{notes});

    open("/etc/passwd");
    EXPECT_EQ(desktop->beeps, 1);
    EXPECT_EQ(files->opened.size(), 2);

    // On another machine's runner the path means nothing here.
    addServer("http://192.0.2.1:7777", "k");
    store->setServerID(store->servers.peek().first().id);
    open(notes);
    EXPECT_EQ(desktop->beeps, 2);
    EXPECT_EQ(files->opened.size(), 2);
}

// Only a link the user clicks in the page itself opens the desktop browser: the page's scripts,
// its frames and the windows it opens send nobody anywhere, however often they try.
TEST_F(ConversationFaceTest, OnlyALinkTheUserClicksOpensTheBrowser)
{
    ConversationFace &page = face();
    const QUrl before = page.view()->url();
    const auto tries = [&] { return js(page.view()->page(), "window.tries").toInt(); };
    const QString navigate =
        "window.tries = window.tries || 0;"
        "window.pace = setInterval(() => { window.tries++; location.href = 'https://example.com/' + window.tries; }, 20)";
    post(navigate);
    post("window.open('https://example.org/new')");
    post("const frame = document.createElement('iframe'); frame.src = 'https://example.net/frame';"
         "document.body.appendChild(frame)");
    post(
        "document.body.insertAdjacentHTML('beforeend', '<a id=\"scripted\" href=\"https://example.com/scripted\">x</a>');"
        "document.getElementById('scripted').click()");
    ASSERT_TRUE(waitUntil([&] { return tries() >= 5; }));
    EXPECT_TRUE(desktop->opened.isEmpty());

    // The user clicks a link, then one to a new window.
    post("clearInterval(window.pace)");
    const QString link = "document.body.insertAdjacentHTML('beforeend', '<a id=\"link\" href=\"%1\" target=\"%2\" "
                         "style=\"position:fixed;left:0;top:0;width:300px;height:200px;display:block;"
                         "z-index:2147483647\">x</a>')";
    post(link.arg("https://example.com/clicked", "_self"));
    QWidget *surface = page.view()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(waitUntil([&] { return desktop->opened.size() == 1; }));
    post("document.getElementById('link').remove();" + link.arg("https://example.org/tab", "_blank"));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(waitUntil([&] { return desktop->opened.size() == 2; }));

    // The page's own tries after them go nowhere.
    post(navigate);
    const int tried = tries();
    ASSERT_TRUE(waitUntil([&] { return tries() >= tried + 5; }));
    EXPECT_EQ(desktop->opened, (QList<QUrl>{QUrl("https://example.com/clicked"), QUrl("https://example.org/tab")}));
    EXPECT_EQ(page.view()->url().host(), before.host());
}

TEST_F(ConversationFaceTest, PreferencesAndActionsReachThePage)
{
    ConversationFace &page = face();
    // Unchanged preferences are not sent again.
    defaults.setString("visualMotion", page.sentPrefs().value("motion"));
    runQueued();
    page.pushPrefs();
    EXPECT_FALSE(calls().contains("corvanePrefs"));

    defaults.setString("visualDensity", "compact");
    ASSERT_TRUE(waitUntil([&] { return calls().contains("corvanePrefs"); }));
    EXPECT_TRUE(calls().contains("\"density\":\"compact\""));
    page.setLook("dark");
    EXPECT_TRUE(waitUntil(
        [&] { return js(page.view()->page(), "document.documentElement.classList.contains('dark')").toBool(); }));

    page.perform("files");
    EXPECT_TRUE(waitUntil([&] { return js(page.view()->page(), "document.getElementById('more').open").toBool(); }));
    page.perform("it's \"quoted\"");
    EXPECT_TRUE(waitUntil([&] { return calls().contains(R"(corvaneAction "it's \"quoted\"")"); }));
}

// The files button of a card that showed its terminal builds the face and asks at once: the
// page that is still on its way gets the action once it is there.
TEST_F(ConversationFaceTest, AnActionAskedWhileThePageLoadsReachesItOnceLoaded)
{
    QWidget window;
    window.resize(720, 480);
    auto *page = new ConversationFace(*store, endpoint(), agentID, &window, files);
    page->setGeometry(window.rect());
    window.show();
    page->perform("files");
    ASSERT_TRUE(loaded(*page));
    EXPECT_TRUE(waitUntil([&] { return js(page->view()->page(), "document.getElementById('more').open").toBool(); }));
    page->close();
}

TEST_F(ConversationFaceTest, DictatesOnlyForTheCardInUseAndTellsThePage)
{
    ConversationFace &page = face();
    mayListen = false;
    post("act.dictate()");
    ASSERT_TRUE(waitUntil([&] { return calls().contains(R"(corvaneDictation {"listening":false})"); }));
    EXPECT_TRUE(starts.isEmpty());

    mayListen = true;
    post("act.dictate()");
    ASSERT_TRUE(waitUntil([&] { return page.listening(); }));
    EXPECT_EQ(starts, QStringList{"es-MX"});
    EXPECT_TRUE(waitUntil([&] { return calls().contains(R"(corvaneDictation {"listening":true})"); }));
    // The card shows that it listens.
    const QList<QWidget *> parts = page.findChildren<QWidget *>();
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(),
                            [](QWidget *part) { return part->accessibleName() == "Escuchando" && part->isVisible(); }));

    // The card is no longer the one in use: the microphone goes off; the last text arrives.
    mayListen = false;
    page.checkListening();
    EXPECT_FALSE(page.listening());
    EXPECT_TRUE(waitUntil([&] { return js(page.view()->page(), "order.value").toString() == "hola"; }));
}

// A card on a board: switched to its visual face it logs in and shows the agent's page; an
// order typed there reaches the agent's terminal; the page's "terminal" switches the card back;
// a renderer that dies is started again.
TEST_F(ConversationFaceTest, CardShowsTheAgentsPageEndToEnd)
{
    QWidget board;
    board.resize(900, 640);
    board.setAutoFillBackground(true);
    StoreCardContext context(*store);
    CardNode node(*store->agent(agentID), context);
    node.setActions(new CardActions(*store, node, &node));
    auto *card = new CardWidget(node, *store, endpoint(), canvas, &board);
    card->setGeometry(QRect(QPoint(20, 20), card->frame().size().toSize()));
    node.update(*store->agent(agentID), std::nullopt, std::nullopt, true, false);
    card->refresh(13);
    board.show();
    card->showFace(CardFace::visual);
    ConversationFace *page = card->conversation();
    ASSERT_TRUE(page);
    ASSERT_TRUE(loaded(*page));
    // The page draws into the board's own picture: drawn through OpenGL textures, it would have
    // the whole board composed through OpenGL at every frame, even while it is hidden.
    const auto *surface = page->view()->findChild<QQuickWidget *>();
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

    const QImage beforeOrder = board.grab().toImage();
    js(page->view()->page(), "order.value='echo page-$((6*7))'; document.getElementById('order').requestSubmit()");
    ASSERT_TRUE(waitUntil([&] { return js(page->view()->page(), "out.textContent.includes('page-42')").toBool(); }));
    EXPECT_TRUE(waitUntil([&] { return terminalText(*card->terminal()).contains("page-42"); }));

    // A picture for a person to look at.
    QDir().mkpath(CORVANE_SCREENS_DIR "/face");
    waitForPicture(page->view()->page(), board, beforeOrder);
    const QImage beforeControls = board.grab().toImage();
    beforeControls.save(CORVANE_SCREENS_DIR "/face/card-visual.png");
    js(page->view()->page(), "document.getElementById('more').open=true");
    waitForPicture(page->view()->page(), board, beforeControls);
    board.grab().save(CORVANE_SCREENS_DIR "/face/card-visual-controls.png");

    js(page->view()->page(), "act.terminal()");
    ASSERT_TRUE(waitUntil([&] { return card->face() == CardFace::terminal; }));
    EXPECT_EQ(store->face(*store->agent(agentID)), CardFace::terminal);
    EXPECT_FALSE(page->isVisible());

    card->showFace(CardFace::visual);
    ASSERT_TRUE(waitUntil([&] { return page->view()->page()->renderProcessPid() > 0; }));
    const qint64 renderer = page->view()->page()->renderProcessPid();
    ::kill(pid_t(renderer), SIGKILL);
    ASSERT_TRUE(waitUntil([&] {
        const qint64 now = page->view()->page()->renderProcessPid();
        return now > 0 && now != renderer;
    }));
    EXPECT_TRUE(loaded(*page));
    card->close();
}

TEST_F(ConversationFaceTest, ShowsAStillWhileTheZoomChanges)
{
    ConversationFace &page = face();
    page.setZoom(0.8);
    EXPECT_TRUE(page.showsStill());
    EXPECT_FALSE(page.view()->isVisible());
    page.setZoom(0.7);
    // The page keeps its size while the still stands in, and takes the new one after.
    const QSize before = page.view()->size();
    page.resize(page.size() * 0.7);
    EXPECT_EQ(page.view()->size(), before);
    EXPECT_TRUE(waitUntil([&] { return !page.showsStill(); }));
    EXPECT_TRUE(page.view()->isVisible());
    EXPECT_EQ(page.view()->size(), page.size());
    EXPECT_DOUBLE_EQ(page.view()->zoomFactor(), 0.7);
}

// A page that could not load while its runner was away loads again once the connection is back.
using ConversationFaceComeback = StoreTest;

TEST_F(ConversationFaceComeback, APageThatCouldNotLoadLoadsAgainWhenTheRunnerIsBack)
{
    quint16 port = 0;
    {
        FakeRunner gone;
        port = gone.port();
    }
    const Endpoint runner(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), QStringLiteral("fake-token"));
    store->setEndpoint(runner);
    store->setPhase(Phase::reconnecting());
    QWidget window;
    window.resize(720, 480);
    auto *page = new ConversationFace(*store, runner, QStringLiteral("a1"), &window);
    page->setGeometry(window.rect());
    bool failed = false;
    QObject::connect(page->view(), &QWebEngineView::loadFinished, [&failed](bool ok) { failed = !ok; });
    window.show();
    ASSERT_TRUE(waitUntil([&] { return failed; }, std::chrono::seconds(30)));

    FakeRunner back(QStringLiteral("fake-token"), port);
    store->setPhase(Phase::ready());
    EXPECT_TRUE(waitUntil([&] { return !back.requestsTo("GET", QStringLiteral("login")).isEmpty(); }));
    page->close();
}

} // namespace
