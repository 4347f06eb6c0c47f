// The canvas host on a remote stand-in runner: the card sync, focus, layouts
// and their frame requests, far mode, the keyboard monitor and edge markers.
// Pictures land in the build's screens/board folder.
#include "../store/StoreFixture.h"
#include "link/Names.h"

#include "Render.h"
#include "board/BoardCanvas.h"
#include "board/BoardDocument.h"
#include "board/BoardView.h"
#include "board/EdgeMarkers.h"
#include "board/HiddenNotice.h"
#include "board/ProjectTabs.h"
#include "card/CardActions.h"
#include "card/CardGeometry.h"
#include "card/CardHalo.h"
#include "card/CardLook.h"
#include "card/CardNode.h"
#include "card/CardRing.h"
#include "card/CardWidget.h"
#include "card/CorvaneTerminal.h"
#include "card/NodeModel.h"
#include "card/PeekingMascot.h"
#include "card/RestingShell.h"
#include "card/ShellDrawer.h"
#include "overview/BoardOverlays.h"
#include "overview/CommandPalette.h"
#include "overview/OverviewView.h"
#include "overview/PeekPanel.h"
#include "platform/Defaults.h"
#include "store/BoardLayout.h"
#include "support/FakeRunner.h"
#include "ui/Arrival.h"
#include "ui/CountingDevice.h"
#include "ui/KeyboardFollowsView.h"
#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/ZozevClock.h"

#include <QAbstractButton>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

QJsonObject agentJson(const QString &id, const QString &project, const QString &kind, const QString &status, double x,
                      double y, double w = 720, double h = 456)
{
    return QJsonObject{
        {"id", id}, {"name", id}, {"kind", kind}, {"project_id", project}, {"cwd", "/w"}, {"status", status}, {"x", x},
        {"y", y},   {"w", w},     {"h", h}};
}

QJsonObject projectJson(const QString &id, const QString &name)
{
    return QJsonObject{{"id", id}, {"name", name}, {"path", "/src/" + name.toLower()}, {"is_git", false}};
}

QJsonObject stateOf(const QJsonArray &agents)
{
    return QJsonObject{{"projects", QJsonArray{projectJson("p1", "Tienda"), projectJson("p2", "Api")}},
                       {"accounts", QJsonArray{}},
                       {"agents", agents}};
}

QJsonArray threeAgents()
{
    return QJsonArray{agentJson("a1", "p1", "claude", "working", 0, 0),
                      agentJson("a2", "p1", "shell", "running", 800, 0),
                      agentJson("a3", "p2", "codex", "ready", 0, 600)};
}

// Notes the type of every receiver of a timer event but Qt's font cache, which trims its glyphs
// on a timer of its own for a while after text was drawn at new sizes.
class TimerWatch : public QObject {
public:
    QStringList fired;
    const QObject *own = nullptr; // the watching test's own timer
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QString type = QString::fromLatin1(typeid(*watched).name());
        if (event->type() == QEvent::Timer && watched != own && !type.endsWith(u"QFontCache"))
            fired << type;
        return false;
    }
};

// Every paint the application delivers, by receiver.
class PaintWatch : public QObject {
public:
    QHash<const QObject *, int> painted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++painted[watched];
        return false;
    }
};

class BoardCanvasTest : public StoreTest {
protected:
    BoardCanvasTest()
    {
        // Camera moves and card moves jump, so every step is over when a call returns.
        defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
        store->use(addServer(runner.base().toString(), runner.token()));
        EXPECT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
        board = std::make_unique<BoardCanvas>(*store);
        board->resize(1200, 800);
        board->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(board.get()));
        KeyboardFollowsView::install(*store);
    }

    void push(const QJsonArray &agents)
    {
        runner.pushSnapshot(stateOf(agents));
        const int count = int(agents.size());
        ASSERT_TRUE(waitUntil(
            [&] { return store->snapshot.peek().agents.size() == count && board->cardNodes().size() == count; }));
        ASSERT_TRUE(waitUntil([&] { return board->pendingWidgets() == 0; }));
        settle();
    }

    // Runs the queued steps of the sync (arrangements, fits, redraws) and waits for the runner to
    // answer what they sent.
    void settle() const { EXPECT_TRUE(runner.waitForAnswers()); }

    int patches(const QString &id) const { return int(runner.requestsTo("PATCH", "api/agents/" + id).size()); }

    void screen(const QString &name)
    {
        QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
        EXPECT_TRUE(board->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name + QStringLiteral(".png")));
    }

    // Prints a first line on the terminal of `id` (it may change what the card shows around the
    // terminal), then `lines` more, each painted before the next: `watch` counts these only.
    // They are printed once no `counted` part paints any more: a loaded display may still expose
    // the window late and repaint it whole.
    void printLines(const QString &id, int lines, PaintWatch &watch,
                    const std::function<bool(const QObject *)> &counted)
    {
        const QWidget *terminal = board->widget(id)->terminal();
        qApp->installEventFilter(&watch);
        runner.sendTerminalOutput(id, "primera\r\n");
        ASSERT_TRUE(waitUntil([&] { return watch.painted.value(terminal) > 0; }));
        runQueued();
        const auto quiet = [&] {
            const QList<const QObject *> painted = watch.painted.keys();
            return std::none_of(painted.begin(), painted.end(), counted);
        };
        for (int tries = 0; tries < 20; ++tries) {
            watch.painted.clear();
            runPast(300ms);
            if (quiet())
                break;
        }
        ASSERT_TRUE(quiet()) << "the board never came to rest";
        watch.painted.clear();
        for (int line = 0; line < lines; ++line) {
            runner.sendTerminalOutput(id, QByteArray::number(line) + " compilando\r\n");
            ASSERT_TRUE(waitUntil([&] { return watch.painted.value(terminal) > line; }));
        }
        qApp->removeEventFilter(&watch);
    }

    FakeRunner runner;
    std::unique_ptr<BoardCanvas> board;
};

TEST_F(BoardCanvasTest, KeepsOneCardPerAgentAtItsFrameAndFitsThemAtOnce)
{
    push(threeAgents());
    ASSERT_EQ(store->canvas(), board.get());
    EXPECT_EQ(board->cardNode("a2")->frame(), QRectF(30800, 30000, 720, 456));
    EXPECT_TRUE(board->fitted());
    EXPECT_TRUE(board->showingAll());
    for (const QString &id : QStringList{"a1", "a2", "a3"})
        EXPECT_TRUE(board->isOnScreen(id)) << id.toStdString();

    // A filter hides cards without removing them.
    store->setSidebarSelection(SidebarItem::project("p2"));
    settle();
    EXPECT_FALSE(board->widget("a1") && !board->widget("a1")->isHidden()) << "no widget shows it";
    EXPECT_FALSE(board->shows("a1"));
    EXPECT_TRUE(board->shows("a3"));
    store->setSidebarSelection(SidebarItem::all());
    settle();

    // An agent that leaves takes its card with it.
    push(QJsonArray{threeAgents()[0], threeAgents()[2]});
    EXPECT_FALSE(board->cardNode("a2"));
    screen(QStringLiteral("board-free"));
}

// A board built over cards the store already holds, as in a main window opened again, is laid
// out only when its window shows: it fits the cards to the size it shows at, not to the size
// it had while being built.
TEST_F(BoardCanvasTest, ABoardBuiltOverKnownCardsFitsThemOnceShown)
{
    push(threeAgents());
    board.reset();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    board = std::make_unique<BoardCanvas>(*store, &window);
    layout->addWidget(board.get());
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitUntil([&] { return board->fitted() && board->pendingWidgets() == 0; }));
    settle();
    for (const QString &id : QStringList{"a1", "a2", "a3"})
        EXPECT_TRUE(board->isOnScreen(id)) << id.toStdString();
    EXPECT_GE(board->magnification(), 0.5);
    board.reset();
}

TEST_F(BoardCanvasTest, AFrameFromTheRunnerIsKeptOnTheBoard)
{
    QJsonArray agents = threeAgents();
    agents.append(agentJson("wild", "p1", "claude", "ready", 1e12, -1e12, -300, 1e15));
    push(agents);
    const QRectF frame = board->cardNode("wild")->frame();
    EXPECT_EQ(frame, QRectF(59280, 0, 720, 60000)) << "inside the document, at sizes it can show";
    EXPECT_TRUE(board->card("wild")) << "its commands are reachable";
    board->fit(false);
    EXPECT_GE(board->magnification(), 0.2);
}

TEST_F(BoardCanvasTest, ArrangingSendsAFrameOnlyForCardsThatMove)
{
    push(threeAgents());
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("status"));
    ASSERT_TRUE(waitUntil([&] { return patches("a1") + patches("a2") + patches("a3") > 0; }));
    settle();
    // The runner now reports where the cards went.
    QJsonArray moved;
    for (const QString &id : QStringList{"a1", "a2", "a3"}) {
        const QJsonObject sent = runner.requestsTo("PATCH", "api/agents/" + id).value(0).json();
        QJsonObject agent = threeAgents()[id.back().digitValue() - 1].toObject();
        if (!sent.isEmpty())
            for (const QString &key : QStringList{"x", "y", "w", "h"})
                agent.insert(key, sent.value(key));
        moved.append(agent);
    }
    runPast(std::chrono::milliseconds(CardNode::kGrabHoldMs)); // the cards' hold after settling ends
    push(moved);
    runner.clearRequests();

    board->arrange();
    settle();
    EXPECT_EQ(patches("a1") + patches("a2") + patches("a3"), 0) << "nothing moved, nothing is sent";
    EXPECT_EQ(board->layoutShown(), BoardLayout::status);
}

TEST_F(BoardCanvasTest, ZonesSurroundEachProjectsCardsInTheZonesLayout)
{
    push(threeAgents());
    EXPECT_TRUE(qobject_cast<BoardDocument *>(board->document())->zones().zones().isEmpty());
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("zones"));
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<BoardDocument *>(board->document())->zones().zones().size() == 2; }));
    const ProjectZone zone = qobject_cast<BoardDocument *>(board->document())->zones().zones().first();
    EXPECT_EQ(zone.project.name, QStringLiteral("Tienda"));
    EXPECT_EQ(zone.agents, 1); // the shell does not count
    settle();
    board->fit(false);
    screen(QStringLiteral("board-zones"));
}

// A card stays where it is let go, on the board's grid, in a layout that arranges the board too;
// the card it was dropped over stays in its place.
TEST_F(BoardCanvasTest, ACardDroppedInAnArrangedLayoutStaysWhereItIsDropped)
{
    push(threeAgents());
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("zones"));
    const auto zones = [&] { return qobject_cast<BoardDocument *>(board->document())->zones().zones(); };
    ASSERT_TRUE(waitUntil([&] { return zones().size() == 2; }));
    settle();
    runPast(std::chrono::milliseconds(CardNode::kGrabHoldMs));
    CardWidget *dropped = board->widget("a1");
    const CardWidget *other = board->widget("a2");
    const QRectF otherPlace = other->frame();
    const QPointF by = (other->frame().topLeft() - dropped->frame().topLeft()) * board->magnification();
    dropped->actions()->dragged(QSizeF(by.x(), by.y()));
    const QRectF letGo = dropped->frame();
    ASSERT_TRUE(letGo.intersects(other->frame()));
    dropped->actions()->commit();
    settle();
    const QPointF moved = dropped->frame().topLeft() - letGo.topLeft();
    EXPECT_LE(std::abs(moved.x()), 12) << "the grid is 24 points";
    EXPECT_LE(std::abs(moved.y()), 12) << "the grid is 24 points";
    EXPECT_EQ(other->frame(), otherPlace);
}

TEST_F(BoardCanvasTest, ATidyUpWhileACardIsDraggedLeavesItWithThePointer)
{
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("zones"));
    QJsonArray agents = threeAgents();
    agents.append(agentJson("a4", "p2", "shell", "running", 800, 600));
    push(agents);
    settle();
    runPast(std::chrono::milliseconds(CardNode::kGrabHoldMs));
    CardWidget *dragged = board->widget("a1");
    dragged->actions()->dragged(QSizeF(90, 60));
    const QRectF held = dragged->frame();
    // An agent leaves mid-drag and the board tidies up the cards that stay.
    push(QJsonArray{agents[0], agents[1], agents[2]});
    settle();
    EXPECT_EQ(dragged->frame(), held);
    dragged->actions()->commit();
    settle();
}

TEST_F(BoardCanvasTest, ZoomingOutTurnsCardsFarAndBack)
{
    push(threeAgents());
    board->zoom(0.3);
    EXPECT_DOUBLE_EQ(board->magnification(), 0.3);
    EXPECT_TRUE(board->farShown());
    EXPECT_TRUE(board->widget("a1")->isZoomedOut());
    EXPECT_DOUBLE_EQ(store->zoom.peek(), 0.3);
    screen(QStringLiteral("board-far"));
    board->zoom(0.62);
    EXPECT_TRUE(board->farShown()) << "between 0.6 and 0.64 the mode stays";
    board->zoom(3);
    EXPECT_DOUBLE_EQ(board->magnification(), 1.5);
    EXPECT_FALSE(board->farShown());
    EXPECT_FALSE(board->widget("a1")->isZoomedOut());
}

TEST_F(BoardCanvasTest, AStillBoardStopsTheFrameClockWhenMotionIsReduced)
{
    // Working agents' mascots peek over their cards and ask for frames while motion is on,
    // also those out of the view, which never repaint to notice the setting.
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("calm"));
    QJsonArray agents;
    for (int i = 0; i < 6; ++i)
        agents.append(agentJson(QStringLiteral("w%1").arg(i), "p1", "claude", "working", i * 2400, 0));
    push(agents);
    // Near enough for faces, with most cards out of the view.
    board->setCamera(board->cardNode("w0")->frame().topLeft() - QPointF(40, 80), 1);
    settle();
    runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs));
    ASSERT_TRUE(waitUntil([&] { return board->pendingWidgets() == 0 && !board->widgets().isEmpty(); }));
    ASSERT_FALSE(board->farShown());
    ASSERT_TRUE(ZozevClock::shared().hasTimer());

    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    settle();
    EXPECT_FALSE(ZozevClock::shared().hasTimer());
}

TEST_F(BoardCanvasTest, WhileTheCameraMovesCardsOnViewStandStillAndPaintLiveOnceItRests)
{
    // Past the camera's last move, so that the next one is a single jump.
    auto rest = [] { runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs)); };
    auto reddish = [](const QImage &image, const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                if (const QColor c = image.pixelColor(x, y); c.red() > 180 && c.red() - c.green() > 80)
                    return true;
        return false;
    };
    push(QJsonArray{agentJson("s1", "p1", "shell", "running", 0, 0),
                    agentJson("s2", "p1", "shell", "running", 4000, 0)});
    QApplication::setActiveWindow(board.get());
    store->setSelectedAgentID(QStringLiteral("s1"));
    rest();
    CardWidget *card = board->widget("s1");
    ASSERT_TRUE(card) << "the selected card has its widget";
    const QPointF origin = card->frame().topLeft() - QPointF(40, 80);
    ASSERT_LT(board->magnification(), 0.5);
    board->setCamera(origin, 1);
    EXPECT_FALSE(card->isFrozen()) << "a single jump takes no picture: one far too small for the new zoom "
                                      "does not stand in, and the card paints live at once";
    rest();
    ASSERT_TRUE(card->terminal()->isVisible());
    QWidget *typedInto = QApplication::focusWidget();

    board->setCamera(origin + QPointF(4, 0), 0.9);
    board->setCamera(origin + QPointF(8, 0), 0.8);
    EXPECT_TRUE(card->isFrozen());
    EXPECT_FALSE(board->widget("s2") && board->widget("s2")->isFrozen()) << "out of the view";
    EXPECT_TRUE(card->terminal()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), typedInto) << "the keyboard stays where it was";
    card->terminal()->feed("\x1b[41m" + QByteArray(600, ' ') + "\x1b[0m");
    card->terminal()->flush();
    const QRect terminal = card->terminal()->geometry();
    EXPECT_FALSE(reddish(card->grab().toImage(), terminal)) << "nothing is drawn while the camera moves";

    ASSERT_TRUE(waitUntil([&] { return !card->isFrozen(); }));
    EXPECT_TRUE(reddish(card->grab().toImage(), terminal)) << "what came meanwhile shows once it rests";

    // Moving into far mode, the picture is taken again with the far presentation.
    rest();
    board->setCamera(origin, 0.7);
    board->setCamera(origin, 0.5);
    ASSERT_TRUE(card->isFrozen());
    EXPECT_TRUE(card->isZoomedOut());
    screen(QStringLiteral("board-moving-far"));
    const QImage far = card->grab().toImage();
    EXPECT_FALSE(reddish(far, QRect(QPoint(0, 0), far.size()))) << "no terminal in the far picture";
}

// Whether a card paints red anywhere in `area` (terminal output on a red background).
bool reddish(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (const QColor c = image.pixelColor(x, y); c.red() > 180 && c.red() - c.green() > 80)
                return true;
    return false;
}

TEST_F(BoardCanvasTest, ACardsPictureIsKeptWhileItsFaceDidNotChangeAndTakenAgainOnceItDid)
{
    push(QJsonArray{agentJson("s1", "p1", "shell", "running", 0, 0)});
    CardWidget *card = board->widget("s1");
    const QPointF origin = card->frame().topLeft() - QPointF(40, 80);
    board->setCamera(origin, 1);
    ASSERT_TRUE(waitUntil([&] { return !card->isFrozen() && card->hasFreshPicture(); }))
        << "taken once the camera rested";

    const qint64 age = card->pictureAgeMs();
    board->setCamera(origin + QPointF(4, 0), 0.95);
    EXPECT_TRUE(card->isFrozen()) << "a fresh picture stands in from the first step";
    board->setCamera(origin + QPointF(8, 0), 0.9);
    EXPECT_GE(card->pictureAgeMs(), age) << "and is not taken again";

    // Output at rest changes the face: the kept picture is stale and is not shown as it is.
    ASSERT_TRUE(waitUntil([&] { return !card->isFrozen() && card->hasFreshPicture(); }));
    card->terminal()->feed("\x1b[41m" + QByteArray(600, ' ') + "\x1b[0m");
    card->terminal()->flush();
    ASSERT_TRUE(waitUntil([&] { return card->pictureStale(); }));
    board->setCamera(origin, 0.85);
    board->setCamera(origin + QPointF(4, 0), 0.8);
    ASSERT_TRUE(card->isFrozen());
    EXPECT_FALSE(card->pictureStale()) << "taken again within the first steps of the move";
    EXPECT_TRUE(reddish(card->grab().toImage(), card->terminal()->geometry()));
}

TEST_F(BoardCanvasTest, AtRestABusyCardIsNotTakenAgainButAMoveTakesItFirst)
{
    push(QJsonArray{agentJson("s1", "p1", "shell", "running", 0, 0)});
    CardWidget *card = board->widget("s1");
    const QPointF origin = card->frame().topLeft() - QPointF(40, 80);
    board->setCamera(origin, 1);
    ASSERT_TRUE(waitUntil([&] { return !card->isFrozen() && card->hasFreshPicture(); }));

    // Output keeps coming while the camera rests: the picture goes stale and stays so.
    QTimer output;
    int line = 0;
    QObject::connect(&output, &QTimer::timeout, [&] {
        card->terminal()->feed(QByteArray::number(++line) + " compilando\r\n");
        card->terminal()->flush();
    });
    output.start(40);
    ASSERT_TRUE(waitUntil([&] { return card->pictureStale(); }));
    qint64 oldest = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            oldest = std::max(oldest, card->pictureAgeMs());
            return card->pictureAgeMs() > 1600 || card->pictureAgeMs() < oldest;
        },
        5s));
    EXPECT_GE(card->pictureAgeMs(), oldest) << "a busy card on view is not taken on a clock";

    board->setCamera(origin + QPointF(4, 0), 0.95);
    board->setCamera(origin + QPointF(8, 0), 0.9);
    ASSERT_TRUE(card->isFrozen());
    EXPECT_LT(card->pictureAgeMs(), 1000) << "the move's first steps take it again";
}

// The selected card's ring lies over everything else of the board: neighbours reaching over the
// band around the card never cut it, nor do they once dimmed around the focused card, and its
// top-left corner shows whole.
TEST_F(BoardCanvasTest, TheSelectedCardsRingLiesOverItsNeighbours)
{
    // One neighbour ends 2 points above the card and one 2 points left of it: both cover the
    // line the ring is drawn on, 4 points out, and both are made after it, so they stack above it.
    push(QJsonArray{agentJson("s1", "p1", "shell", "running", 0, 0), agentJson("n0", "p1", "shell", "running", 0, -458),
                    agentJson("n2", "p1", "shell", "running", -722, 0)});
    const auto ringShows = [&](const QString &name) {
        const QRectF card = board->onScreen(board->cardNode("s1")->frame());
        const double zoom = board->onScreen(QRectF(0, 0, 100, 100)).width() / 100;
        const QImage shown = board->grab().toImage();
        screen(name);
        const QColor want = Theme::ring();
        const auto near = [&](QPointF at) {
            const QColor got = shown.pixelColor(at.toPoint());
            return std::abs(got.red() - want.red()) + std::abs(got.green() - want.green())
                + std::abs(got.blue() - want.blue())
                < 60;
        };
        const double out = 4 * zoom;
        QStringList cut;
        if (!near(QPointF(card.center().x(), card.top() - out)))
            cut << QStringLiteral("top");
        if (!near(QPointF(card.left() - out, card.center().y())))
            cut << QStringLiteral("left");
        // The corner's arc, 24 points round, at 45 degrees.
        const double arc = 24 * zoom * (1 - std::sqrt(0.5));
        if (!near(QPointF(card.left() - out + arc, card.top() - out + arc)))
            cut << QStringLiteral("top-left corner");
        return cut;
    };

    board->setCamera(board->cardNode("s1")->frame().topLeft() - QPointF(200, 200), 1);
    store->setSelectedAgentID(QStringLiteral("s1"));
    ASSERT_TRUE(waitUntil([&] { return board->widget("s1")->ring() && board->widget("s1")->ring()->ringShown(); }));
    runPast(std::chrono::milliseconds(400));
    EXPECT_EQ(ringShows(QStringLiteral("board-selected-ring")), QStringList());

    store->focus(QStringLiteral("s1"));
    ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek() == std::optional<QString>("s1"); }));
    runPast(std::chrono::milliseconds(600));
    ASSERT_TRUE(board->widget("s1")->ring()->ringShown());
    EXPECT_EQ(ringShows(QStringLiteral("board-focused-ring")), QStringList());
}

TEST_F(BoardCanvasTest, OutputRepaintsTheTerminalAndNothingElse)
{
    // A card that is not selected (its shield over it), with neighbours close above and below
    // whose light and mascot reach over its edges.
    push(QJsonArray{agentJson("s0", "p1", "shell", "running", 0, -470), agentJson("s1", "p1", "shell", "running", 0, 0),
                    agentJson("s2", "p1", "shell", "running", 0, 470)});
    CardWidget *card = board->widget("s1");
    board->setCamera(card->frame().topLeft() - QPointF(40, 80), 1);
    ASSERT_TRUE(waitUntil([&] { return !card->isFrozen() && card->hasFreshPicture(); }));
    ASSERT_TRUE(card->halo()->isVisible());
    ASSERT_TRUE(card->shield()->isVisible());
    for (const QString &id : {QStringLiteral("s0"), QStringLiteral("s2")}) {
        const QRect neighbour = board->widget(id)->halo()->geometry();
        ASSERT_TRUE(neighbour.intersects(card->terminal()->geometry().translated(card->pos()))) << id.toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount("s1") == 1; }));

    // The neighbours' own parts repaint on their own clocks (the time in their headers).
    const auto others = [&](const QObject *part) {
        if (part == card->terminal() || part->parent() == card->terminal())
            return false;
        for (const QObject *up = part; up; up = up->parent())
            if (up == board->widget("s0") || up == board->widget("s2"))
                return false;
        return true;
    };
    // The first output may change what the card shows around its terminal; the lines after it do not.
    PaintWatch watch;
    ASSERT_NO_FATAL_FAILURE(printLines(QStringLiteral("s1"), 8, watch, others));
    QStringList painted;
    for (auto it = watch.painted.begin(); it != watch.painted.end(); ++it)
        if (others(it.key()))
            painted << QStringLiteral("%1×%2").arg(QString::fromLatin1(it.key()->metaObject()->className())).arg(*it);
    EXPECT_TRUE(painted.isEmpty()) << painted.join(u' ').toStdString();
}

// Busy agents in the rows of a fitted board, as many agents at work show them: the mascot of the
// card below stands over the bottom edge of the card above, seen through while its card is
// selected (or while it rises and sinks). Lines of the upper card's terminal repaint that terminal
// alone: not its light, nor the cards or the light around it.
TEST_F(BoardCanvasTest, OutputUnderANeighboursMascotRepaintsTheTerminalAndNothingElse)
{
    push(QJsonArray{agentJson("c1", "p1", "cli", "working", 0, 0, 480, 320),
                    agentJson("c2", "p1", "cli", "working", 0, 344, 480, 320),
                    agentJson("c3", "p1", "cli", "working", 504, 0, 480, 320)});
    board->setCamera(board->cardNode("c1")->frame().topLeft() - QPointF(40, 80), 0.68);
    ASSERT_TRUE(waitUntil([&] {
        return board->widget("c1") && !board->widget("c1")->isFrozen() && board->widget("c2") && board->widget("c3");
    }));
    CardWidget *card = board->widget("c1");
    PeekingMascot *below = board->widget("c2")->peek();
    store->setSelectedAgentID(QStringLiteral("c2"));
    ASSERT_TRUE(waitUntil([&] { return below && below->isVisible() && qFuzzyCompare(below->opacity(), 0.35); }));
    ASSERT_TRUE(below->geometry().intersects(card->terminal()->geometry().translated(card->pos())));
    ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount("c1") == 1; }));

    // The mascots may move and the headers tell the time on their own clocks: only what lies under
    // the terminal counts.
    const QList<const QObject *> beneath{card, card->halo(), board->widget("c2")->halo(), board->widget("c3")->halo()};
    // More lines than the terminal has rows, so it scrolls.
    PaintWatch watch;
    ASSERT_NO_FATAL_FAILURE(
        printLines(QStringLiteral("c1"), 30, watch, [&](const QObject *part) { return beneath.contains(part); }));
    QStringList under;
    for (const QObject *part : beneath)
        if (watch.painted.value(part))
            under << QStringLiteral("%1×%2")
                         .arg(QString::fromLatin1(part->metaObject()->className()))
                         .arg(watch.painted.value(part));
    EXPECT_TRUE(under.isEmpty()) << under.join(u' ').toStdString();
}

// The light of a card reaches under the card itself and under its neighbours close by, which hide
// all of it but their rounded corners: a change of it repaints no card but at its corners, and
// none of a card's parts.
TEST_F(BoardCanvasTest, AChangeOfACardsLightRepaintsNoCardButAtItsCorners)
{
    push(QJsonArray{agentJson("s0", "p1", "shell", "running", 0, -344, 480, 320),
                    agentJson("s1", "p1", "shell", "running", 0, 0, 480, 320),
                    agentJson("s2", "p1", "shell", "running", 504, 0, 480, 320)});
    CardWidget *card = board->widget("s1");
    board->setCamera(card->frame().topLeft() - QPointF(40, 400), 1);
    ASSERT_TRUE(waitUntil([&] { return !card->isFrozen() && !board->widget("s0")->isFrozen(); }));
    runPast(200ms);

    // What the cards and their parts painted, in board coordinates.
    class CardPaints : public QObject {
    public:
        explicit CardPaints(BoardCanvas &board) : m_board(board) {}
        QRegion painted;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (event->type() != QEvent::Paint || !widget)
                return false;
            for (const CardWidget *card : m_board.widgets()) {
                if (widget != card && !card->isAncestorOf(widget))
                    continue;
                painted += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(&m_board, QPoint()));
                if (widget != card)
                    parts << QString::fromLatin1(widget->metaObject()->className());
            }
            return false;
        }

        // The cards' parts that painted.
        QStringList parts;

    private:
        BoardCanvas &m_board;
    } paints(*board);
    qApp->installEventFilter(&paints);
    // A loaded display may still expose the window late and repaint it whole: measure from a
    // board at rest.
    for (int tries = 0; tries < 20; ++tries) {
        paints.painted = {};
        paints.parts.clear();
        runPast(300ms);
        if (paints.painted.isEmpty())
            break;
    }
    ASSERT_TRUE(paints.painted.isEmpty()) << "the board never came to rest";
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    card->halo()->light(Theme::haloFresh.resolve(false), CardLight::of(Status::running, true, false), false);
    const bool lit = waitUntil([&] { return watch.painted.value(card->halo()) > 0; });
    runPast(100ms);
    qApp->removeEventFilter(&watch);
    qApp->removeEventFilter(&paints);
    ASSERT_TRUE(lit);
    const int corner = Radius::card + 4;
    for (const QString &id : {QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s2")}) {
        const QRect frame = board->widget(id)->geometry();
        const QRegion inside = QRegion(frame.adjusted(corner, 0, -corner, 0)) + frame.adjusted(0, corner, 0, -corner);
        EXPECT_TRUE(paints.painted.intersected(inside).isEmpty())
            << id.toStdString() << " painted inside at "
            << QStringLiteral("%1,%2 %3×%4")
                   .arg(paints.painted.intersected(inside).boundingRect().x())
                   .arg(paints.painted.intersected(inside).boundingRect().y())
                   .arg(paints.painted.intersected(inside).boundingRect().width())
                   .arg(paints.painted.intersected(inside).boundingRect().height())
                   .toStdString();
    }
    // At a corner the card draws its own rounded edge: the parts there (a header button, the
    // strip, the grip) are not repainted.
    EXPECT_TRUE(paints.parts.isEmpty()) << paints.parts.join(u' ').toStdString();
}

// Every paint of the board and its widgets, in board coordinates.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget *board) : m_board(board) { qApp->installEventFilter(this); }
    ~PaintedArea() override { qApp->removeEventFilter(this); }

    QRegion area;

    // The paints that reach out of `allowed`, named.
    QStringList outside(const QRect &allowed) const
    {
        QStringList names;
        for (const auto &[widget, painted] : m_paints)
            if (!allowed.contains(painted))
                names << QStringLiteral("%1 at %2,%3 %4×%5")
                             .arg(widget, QString::number(painted.x()), QString::number(painted.y()),
                                  QString::number(painted.width()), QString::number(painted.height()));
        return names;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Paint || !widget || (widget != m_board && !m_board->isAncestorOf(widget)))
            return false;
        const QRect painted = static_cast<QPaintEvent *>(event)->rect().translated(widget->mapTo(m_board, QPoint()));
        area += painted;
        m_paints.append({QString::fromLatin1(widget->metaObject()->className()), painted});
        return false;
    }

private:
    QWidget *m_board;
    QList<std::pair<QString, QRect>> m_paints;
};

// A change of a card's light repaints what the light reached before and reaches now, not as far
// as the widest light could reach: the plain shadow, 22 points wide, leaves alone the neighbour's
// light and corners 60 points away.
TEST_F(BoardCanvasTest, AChangeOfACardsLightRepaintsNoFartherThanTheLightReaches)
{
    push(QJsonArray{agentJson("s1", "p1", "shell", "running", 0, 0, 480, 320),
                    agentJson("s2", "p1", "shell", "running", 540, 0, 480, 320)});
    CardWidget *card = board->widget("s1");
    board->setCamera(card->frame().topLeft() - QPointF(100, 100), 1);
    ASSERT_TRUE(waitUntil([&] { return !card->isFrozen() && !board->widget("s2")->isFrozen(); }));
    const CardLight shadow = CardLight::of(Status::running, false, false);
    card->halo()->light(Theme::haloFresh.resolve(false), shadow, false);
    runPast(200ms);

    // The first paint of the card's light after the change, in board coordinates.
    class FirstPaint : public QObject {
    public:
        std::optional<QRegion> region;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !region)
                region = static_cast<QPaintEvent *>(event)->region().translated(static_cast<QWidget *>(watched)->pos());
            return false;
        }
    } first;
    card->halo()->installEventFilter(&first);
    card->halo()->light(Theme::haloNeedsYou.resolve(false), shadow, false);
    ASSERT_TRUE(waitUntil([&] { return first.region.has_value(); }));
    card->halo()->removeEventFilter(&first);
    const int reach = int(std::ceil(shadow.radius));
    const QRect lit = card->geometry().translated(0, qRound(shadow.offset)).adjusted(-reach, -reach, reach, reach);
    // Whatever the neighbour repaints of itself meanwhile lies inside it.
    const QRect beyond = (*first.region - lit - board->widget("s2")->geometry()).boundingRect();
    EXPECT_TRUE(beyond.isEmpty()) << beyond.x() << "," << beyond.y() << " " << beyond.width() << "×" << beyond.height();
}

// A light that dims and narrows clears what the wider one lit: beside the card, the window shows
// what painting the board afresh gives.
TEST_F(BoardCanvasTest, ANarrowerLightLeavesNothingOfTheWiderOneOnScreen)
{
    push(QJsonArray{agentJson("s1", "p1", "shell", "running", 0, 0, 480, 320)});
    CardWidget *card = board->widget("s1");
    board->setCamera(card->frame().topLeft() - QPointF(100, 100), 1);
    ASSERT_TRUE(waitUntil([&] { return !card->isFrozen(); }));
    card->halo()->light(Theme::haloFresh.resolve(false), CardLight::of(Status::running, true, false), false);
    runPast(200ms);
    card->halo()->light(Theme::haloFresh.resolve(false), CardLight::of(Status::running, false, false), true);

    const QRect beside(card->x() - 50, card->y() + 40, 50, card->height() - 80);
    QWidget *window = board->window();
    const auto shown = [&] {
        return window->screen()
            ->grabWindow(window->winId(), board->mapTo(window, beside.topLeft()).x(),
                         board->mapTo(window, beside.topLeft()).y(), beside.width(), beside.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto afresh = [&] { return board->grab(beside).toImage().convertToFormat(QImage::Format_RGB32); };
    runPast(std::chrono::milliseconds(4 * Motion::leaveMs));
    EXPECT_TRUE(waitUntil([&] { return shown() == afresh(); }));
}

// A snapshot that changes one agent (its name, its status and step) repaints that card and
// nothing else of the board: neither the other cards nor the board under them, whether the
// cards have widgets or the board draws them itself.
TEST_F(BoardCanvasTest, OneAgentsChangeRepaintsItsCardAndNothingElse)
{
    QJsonArray agents;
    for (int i = 0; i < 6; ++i)
        agents.append(agentJson(QStringLiteral("c%1").arg(i), "p1", "cli", "ready", (i % 3) * 760, (i / 3) * 500));
    push(agents);
    struct Case {
        const char *name;
        double zoom; // 0 for the fitted camera
        std::function<void(QJsonObject &)> change;
    };
    const QList<Case> cases{
        {"renamed, cards with widgets", 0, [](QJsonObject &a) { a["name"] = a["name"].toString() + "!"; }},
        {"status and step, cards with widgets", 0,
         [](QJsonObject &a) {
             a["status"] = a["status"].toString() == "working" ? "ready" : "working";
             a["step"] = QJsonObject{{"kind", "edit"}, {"subject", "src/" + a["name"].toString()}};
         }},
        {"renamed, cards drawn by the board", 0.12, [](QJsonObject &a) { a["name"] = a["name"].toString() + "!"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.zoom > 0)
            board->setCamera(board->cardNode("c0")->frame().topLeft() - QPointF(100, 100), c.zoom);
        runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs + BoardCanvas::kPictureQuietMs));
        ASSERT_TRUE(waitUntil([&] { return board->pendingWidgets() == 0; }));
        runPast(200ms);
        EXPECT_EQ(board->widgets().isEmpty(), c.zoom > 0);
        const QRect card = board->onScreen(board->cardNode("c4")->frame()).toAlignedRect();
        for (int turn = 0; turn < 3; ++turn) {
            PaintedArea watch(board.get());
            QJsonObject changed = agents[4].toObject();
            c.change(changed);
            agents[4] = changed;
            runner.pushSnapshot(stateOf(agents));
            ASSERT_TRUE(waitUntil([&] { return watch.area.intersects(card); }));
            runPast(100ms);
            // The card's light and mascot reach past its frame.
            const int reach = int(std::ceil(2 * CardHalo::kReach * board->magnification())) + 2;
            EXPECT_EQ(watch.outside(card.adjusted(-reach, -reach, reach, reach)).join(u',').toStdString(), "");
        }
    }
}

// A card's "…" menu stays open, in place and usable while its agent changes ten times a second.
TEST_F(BoardCanvasTest, TheCardsMenuStaysOpenWhileItsAgentIsRenamed)
{
    QJsonArray agents{agentJson("m1", "p1", "cli", "ready", 0, 0), agentJson("m2", "p1", "cli", "ready", 800, 0)};
    push(agents);
    QAbstractButton *more = nullptr;
    for (QAbstractButton *button : board->widget("m1")->findChildren<QAbstractButton *>())
        if (button->accessibleName() == QStringLiteral("Más acciones"))
            more = button;
    ASSERT_TRUE(more);
    QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    const QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    const QPoint place = menu->pos();
    for (int turn = 1; turn <= 10; ++turn) {
        QJsonObject renamed = agents[0].toObject();
        renamed["name"] = QStringLiteral("m1 · %1").arg(turn);
        agents[0] = renamed;
        runner.pushSnapshot(stateOf(agents));
        runPast(100ms);
        ASSERT_TRUE(menu && menu->isVisible()) << "closed at change " << turn;
    }
    EXPECT_EQ(menu->pos(), place);
    EXPECT_EQ(QApplication::activePopupWidget(), menu.data());
    QAction *fill = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Llenar la ventana"))
            fill = action;
    ASSERT_TRUE(fill);
    fill->trigger();
    EXPECT_TRUE(waitUntil([&] { return board->expandedID() == std::optional<QString>("m1"); }));
}

TEST_F(BoardCanvasTest, DuringAZoomEveryCardOnViewShowsAPictureOfItself)
{
    QJsonArray agents;
    for (int i = 0; i < 8; ++i)
        agents.append(agentJson(QStringLiteral("c%1").arg(i), "p1", i % 2 ? "shell" : "claude", "running",
                                (i % 4) * 760, (i / 4) * 500));
    push(agents);
    const QPointF first = board->cardNode("c0")->frame().topLeft() - QPointF(20, 20);
    board->setCamera(first, 1.2);
    ASSERT_TRUE(waitUntil([&] { return !board->widget("c0")->isFrozen(); }));

    // Zooming out brings cards into the view step by step, some with pictures kept and some without.
    for (double zoom = 1.1; zoom > 0.3; zoom -= 0.1) {
        board->setCamera(first, zoom);
        for (CardWidget *card : board->widgets()) {
            if (!board->onScreen(card->frame()).intersects(board->rect()))
                continue;
            const QImage picture = card->grab().toImage();
            // The first step is a single jump: a card without a fresh picture paints live.
            if (zoom < 1.05) {
                EXPECT_TRUE(card->isFrozen()) << card->id().toStdString() << " at " << zoom;
            }
            EXPECT_GT(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 0)
                << card->id().toStdString() << " is blank at " << zoom;
        }
    }
    screen(QStringLiteral("board-zooming-out"));
}

TEST_F(BoardCanvasTest, AMoveAcrossTheFarLineTakesTheFarPicturesOverTheNextFrames)
{
    QJsonArray agents;
    for (int i = 0; i < 6; ++i)
        agents.append(agentJson(QStringLiteral("c%1").arg(i), "p1", "claude", "running", (i % 3) * 760, (i / 3) * 500));
    push(agents);
    const QPointF origin = board->cardNode("c0")->frame().topLeft() - QPointF(20, 20);
    board->setCamera(origin, 0.7);
    ASSERT_TRUE(waitUntil([&] {
        const auto cards = board->widgets();
        return std::all_of(cards.begin(), cards.end(), [](CardWidget *card) { return card->hasFreshPicture(); });
    }));
    const auto onView = [&] {
        QList<CardWidget *> shown;
        for (CardWidget *card : board->widgets())
            if (board->onScreen(card->frame()).intersects(board->rect()))
                shown.append(card);
        return shown;
    };
    ASSERT_GE(onView().size(), 4);

    board->setCamera(origin, 0.66);
    board->setCamera(origin, 0.55);
    for (CardWidget *card : onView()) {
        EXPECT_TRUE(card->isZoomedOut()) << card->id().toStdString();
        EXPECT_TRUE(card->isFrozen()) << card->id().toStdString();
    }
    // Steps that keep the camera moving, while the far pictures are taken.
    double step = 0;
    EXPECT_TRUE(waitUntil([&] {
        board->setCamera(origin + QPointF(++step, 0), 0.55);
        const QList<CardWidget *> cards = onView();
        return std::all_of(cards.begin(), cards.end(),
                           [](CardWidget *card) { return card->isFrozen() && card->pictureFits(); });
    }));
}

TEST_F(BoardCanvasTest, OnceTheCameraRestsAStillBoardFiresNoTimer)
{
    push(threeAgents());
    for (int step = 1; step <= 6; ++step)
        board->zoomAt(QPointF(600, 400), 1 - step * 0.1);
    ASSERT_TRUE(board->widget("a1")->isFrozen());
    ASSERT_TRUE(waitUntil([&] { return !board->widget("a1")->isFrozen(); }));
    settle();
    // The cards' pictures are taken again once they painted at the new zoom.
    ASSERT_TRUE(waitUntil([&] {
        return std::none_of(board->widgets().begin(), board->widgets().end(),
                            [](const CardWidget *card) { return card->pictureStale(); });
    }));
    settle();

    // Every timer event but the test's own is noted. Nothing should come, so the watch lasts a
    // fixed time: longer than the longest of the board's own timers, the links' 600 ms draw-in.
    TimerWatch watch;
    QEventLoop still;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &still, &QEventLoop::quit);
    watch.own = &end;
    qApp->installEventFilter(&watch);
    end.start(700);
    still.exec();
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.fired.isEmpty()) << watch.fired.join(u", ").toStdString();
}

// The process's resident anonymous memory (its heap and pictures), in kilobytes.
qint64 residentHeapKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toLongLong();
    return -1;
}

TEST_F(BoardCanvasTest, OnceTheCameraRestsTheMemoryFreedMeanwhileGoesBackToTheSystem)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "The sanitizer's allocator holds freed memory back on purpose.";
#endif
#endif
    push(threeAgents());
    // 64 MB freed as a move's pictures are, in pieces the allocator keeps; the last piece stays,
    // so the freed ones are not at the top of the heap, which a free gives back by itself.
    constexpr qsizetype kPiece = 4000;
    std::vector<std::unique_ptr<char[]>> pieces(16000);
    for (auto &piece : pieces) {
        piece = std::make_unique<char[]>(kPiece);
        std::fill_n(piece.get(), kPiece, char(1));
    }
    for (size_t at = 0; at + 1 < pieces.size(); ++at)
        pieces[at].reset();
    const qint64 kept = residentHeapKB();
    ASSERT_GT(kept, 64 * 1024);

    for (int step = 1; step <= 3; ++step)
        board->zoomAt(QPointF(600, 400), 1 - step * 0.1);
    ASSERT_TRUE(board->widget("a1")->isFrozen());
    EXPECT_TRUE(waitUntil([&] { return residentHeapKB() < kept - 32 * 1024; }))
        << "resident " << residentHeapKB() << " kB, " << kept << " kB before the move";
}

TEST_F(BoardCanvasTest, FocusExpandsOneCardAndDimsTheOthersUntilEscape)
{
    push(threeAgents());
    const QRectF home = board->cardNode("a1")->frame();
    store->focus("a1");
    EXPECT_EQ(store->focusedAgentID.peek(), std::optional<QString>("a1"));
    EXPECT_EQ(board->expandedID(), std::optional<QString>("a1"));
    EXPECT_EQ(board->cardNode("a1")->home(), home);
    EXPECT_TRUE(board->widget("a2")->isDimmed());
    EXPECT_TRUE(board->returnCamera());
    EXPECT_DOUBLE_EQ(board->magnification(), 1);
    screen(QStringLiteral("board-focus"));

    // Escape leaves from the board (in the focused card's terminal it is the program's).
    board->document()->setFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(board->document(), &escape);
    EXPECT_FALSE(store->focusedAgentID.peek());
    EXPECT_FALSE(board->cardNode("a1")->home());
    EXPECT_FALSE(board->widget("a2")->isDimmed());
}

// The mascot that peeks over a focused card's top edge is not cut by the board's top edge.
TEST_F(BoardCanvasTest, AFocusedCardLeavesRoomForItsMascotAboveIt)
{
    push(threeAgents());
    store->focus("a1");
    const PeekingMascot *peek = board->widget("a1")->peek();
    ASSERT_TRUE(peek && peek->shownNow());
    EXPECT_GE(peek->geometry().top(), 0) << "the board's top edge cuts the mascot";
    EXPECT_TRUE(board->rect().contains(peek->geometry()));
}

// At 70 % the mascot of the lower of two stacked cards shows whole, over the bottom edge of the
// card above it, unless that card is the one on top of the board, which nothing lies over.
TEST_F(BoardCanvasTest, TheMascotOfTheLowerOfTwoStackedCardsStandsOverTheCardAbove)
{
    push(QJsonArray{agentJson("low", "p1", "claude", "working", 0, 0),
                    agentJson("up", "p1", "claude", "working", 0, -480)});
    board->setCamera(board->cardNode("up")->frame().topLeft() - QPointF(60, 60), 0.7);
    runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs));
    CardWidget *low = board->widget("low");
    CardWidget *up = board->widget("up");
    ASSERT_TRUE(low && up);
    const PeekingMascot *peek = low->peek();
    ASSERT_TRUE(waitUntil([&] { return peek->isVisible() && peek->below() == 0; }));
    ASSERT_TRUE(peek->geometry().intersects(up->geometry())) << "the card above covers the mascot's place";
    const auto stackedAt = [&](const QWidget *widget) { return board->document()->children().indexOf(widget); };
    EXPECT_GT(stackedAt(peek), stackedAt(up));
    EXPECT_LT(stackedAt(up->peek()), stackedAt(up)) << "a mascot with nothing over its place stays under the cards";
    screen(QStringLiteral("board-stacked-mascot"));

    store->setSelectedAgentID(QStringLiteral("up"));
    ASSERT_TRUE(waitUntil([&] { return board->cardNode("up")->onTop(); }));
    EXPECT_LT(stackedAt(peek), stackedAt(up));
}

// Leaving the focus goes back to the camera from before it; when that camera showed all the
// cards, it shows all of them as they stand now, though they moved meanwhile.
TEST_F(BoardCanvasTest, LeavingTheFocusShowsAllCardsAgainWhereTheyStandNow)
{
    push(threeAgents());
    board->fit(false);
    store->focus("a1");
    QJsonArray moved = threeAgents();
    moved[2] = agentJson("a3", "p2", "codex", "ready", 2400, 1800);
    push(moved);
    ASSERT_EQ(board->cardNode("a3")->frame().topLeft(), QPointF(32400, 31800));
    store->leaveFocus();
    settle();
    for (const QString &id : QStringList{"a1", "a2", "a3"})
        EXPECT_TRUE(QRectF(board->rect()).contains(board->onScreen(board->cardNode(id)->frame()))) << id.toStdString();
}

// Nothing of another card shows in the strip between the board's top edge and a focused card,
// where its mascot peeks: a card standing above the focused one is cut there, dimmed elsewhere.
TEST_F(BoardCanvasTest, NoOtherCardShowsAboveAFocusedCard)
{
    QJsonArray agents = threeAgents();
    agents.append(agentJson("above", "p1", "shell", "running", 0, -500));
    push(agents);
    store->focus("a1");
    settle();
    const int top = board->widget("a1")->geometry().top();
    ASSERT_GE(top, 40);
    ASSERT_TRUE(board->widget("above")->geometry().intersects(QRect(0, 0, 600, top)));
    // The focused card's own ring reaches a few points above it.
    const QImage picture = board->grab(QRect(0, 0, 600, top - 10)).toImage();
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += picture.pixelColor(x, y).lightness() < 160;
    EXPECT_EQ(dark, 0);

    store->escape();
    settle();
    EXPECT_TRUE(board->widget("above")->mask().isEmpty()) << "whole again once the focus ends";
}

// The focus moving straight to the card that was cut above the focused one shows it whole over
// its expanded frame, not as much of it as showed before, with the board through the rest.
TEST_F(BoardCanvasTest, TheFocusMovedToACardCutAboveTheFocusedOneShowsItWhole)
{
    QJsonArray agents = threeAgents();
    agents.append(agentJson("above", "p1", "shell", "running", 0, -500));
    push(agents);
    store->focus("a1");
    settle();
    ASSERT_FALSE(board->widget("above")->mask().isEmpty()) << "cut while another card has the focus";
    store->focus("above");
    settle();
    CardWidget *focused = board->widget("above");
    ASSERT_EQ(board->expandedID(), std::optional<QString>("above"));
    EXPECT_TRUE(focused->mask().isEmpty());
    EXPECT_TRUE(focused->halo()->mask().isEmpty());
    // Below its header and its prompt a terminal card is dark all over: nothing of the light board
    // shows there.
    const QRect card = focused->geometry();
    const QImage picture = board->grab(card.adjusted(24, card.height() / 4, -24, -24)).toImage();
    int light = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            light += picture.pixelColor(x, y).lightness() >= 160;
    EXPECT_EQ(light, 0);
    screen(QStringLiteral("board-focus-moved-up"));
}

// An agent deleted while its card had the focus, or while the board showed all cards, leaves a
// board whose remaining cards, tidied up, are all in view again.
TEST_F(BoardCanvasTest, AfterAnAgentLeavesTheCameraShowsTheCardsTheTidyUpMoved)
{
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("zones"));
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "showing all");
        QJsonArray agents = threeAgents();
        agents.append(agentJson("a4", "p2", "shell", "running", 800, 600));
        push(agents);
        runPast(std::chrono::milliseconds(CardNode::kGrabHoldMs));
        board->fit(false);
        if (focused)
            store->focus("a3");
        push(QJsonArray{agents[0], agents[1], agents[3]});
        // The tidy-up waits a moment for further removals, then the camera shows the board.
        const auto allInView = [&] {
            for (const QString &id : QStringList{"a1", "a2", "a4"})
                if (!QRectF(board->rect()).contains(board->onScreen(board->cardNode(id)->layoutFrame())))
                    return false;
            return board->showingAll();
        };
        waitUntil(allInView);
        EXPECT_FALSE(store->focusedAgentID.peek());
        EXPECT_TRUE(board->showingAll());
        for (const QString &id : QStringList{"a1", "a2", "a4"}) {
            const QRectF shown = board->onScreen(board->cardNode(id)->layoutFrame());
            EXPECT_TRUE(QRectF(board->rect()).contains(shown)) << id.toStdString() << " at " << shown.y();
        }
    }
}

TEST_F(BoardCanvasTest, AFocusedCardFillsTheViewAgainOnceTheWindowStopsResizing)
{
    push(threeAgents());
    store->focus("a1");
    EXPECT_EQ(board->cardNode("a1")->frame().size(), QSizeF(1160, 684));
    board->resize(1000, 700);
    board->resize(900, 640);
    EXPECT_EQ(board->cardNode("a1")->frame().size(), QSizeF(1160, 684)) << "not while the size still changes";
    ASSERT_TRUE(waitUntil([&] { return board->cardNode("a1")->frame().size() == QSizeF(860, 524); }));
    EXPECT_EQ(board->expandedID(), std::optional<QString>("a1"));
}

TEST_F(BoardCanvasTest, SpaceOpensThePeekOnTheSelectedAgent)
{
    push(threeAgents());
    const auto space = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(board->document(), &press);
    };
    store->setSelectedAgentID("a1");
    // The selected card's terminal takes the keyboard, where the space is the program's: the
    // board has it back.
    board->document()->setFocus();
    space();
    EXPECT_EQ(store->peekID(), std::optional<QString>("a1"));
    space();
    EXPECT_FALSE(store->peekID()) << "space closes it again";

    QKeyEvent withCtrl(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
    QApplication::sendEvent(board->document(), &withCtrl);
    EXPECT_FALSE(store->peekID()) << "a modifier leaves the space alone";
    store->setOverview(true);
    space();
    EXPECT_FALSE(store->peekID()) << "not while the overview is open";
    store->setOverview(false);

    // A button that holds the keyboard takes the space as its press.
    QPushButton button(QStringLiteral("Agregar cuenta"), board.get());
    int pressed = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++pressed; });
    button.show();
    button.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button.hasFocus());
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(store->peekID()) << "the button's space";
}

// A shell has its peek too: a zoomed-out one opens it even while its terminal has the keyboard;
// at full size a space typed into its terminal stays the shell's.
TEST_F(BoardCanvasTest, SpaceOpensThePeekOnAZoomedOutShell)
{
    push(threeAgents());
    store->setSelectedAgentID("a2");
    settle();
    CardWidget *shell = board->widget("a2");
    ASSERT_TRUE(shell);
    shell->terminal()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), shell->terminal());
    const auto space = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    };
    board->zoom(1);
    settle();
    ASSERT_FALSE(shell->isZoomedOut());
    space();
    EXPECT_FALSE(store->peekID()) << "typed into the shell";

    board->zoom(0.3);
    settle();
    ASSERT_TRUE(shell->isZoomedOut());
    space();
    EXPECT_EQ(store->peekID(), std::optional<QString>("a2"));
}

// The peek over the real board: its reply field types and sends as any field does, and the
// board's own keys stay out of the way.
TEST_F(BoardCanvasTest, ThePeeksReplyFieldKeepsItsSpacesAndReturnOnlySends)
{
    push(threeAgents());
    BoardOverlays overlays(*store, {}, board.get(), board.get(), board.get());
    store->setSelectedAgentID("a3");
    board->zoom(0.3);
    settle();
    ASSERT_TRUE(board->widget("a3")->isZoomedOut()) << "the case where space opens the peek even while typing";
    QTest::keyClick(board->document(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return overlays.peek() != nullptr; }));
    PeekPanel *peek = overlays.peek();
    peek->reply()->setFocus();
    QTest::keyClicks(peek->reply(), QStringLiteral("sigue con la revision"));
    EXPECT_EQ(peek->reply()->text(), QStringLiteral("sigue con la revision"));
    EXPECT_EQ(store->peekID(), std::optional<QString>("a3"));

    QTest::keyClick(peek->reply(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("POST", "api/agents/a3/order").isEmpty(); }));
    EXPECT_EQ(runner.requestsTo("POST", "api/agents/a3/order").first().json().value("text").toString(),
              QStringLiteral("sigue con la revision"));
    EXPECT_FALSE(store->peekID());
    settle();
    EXPECT_FALSE(store->focusedAgentID.peek()) << "a sent order leaves the agent where it is";
    EXPECT_FALSE(board->expandedID());
}

// "Ver en el tablero" from the overview only moves the view: the board keeps the keyboard, so the
// next space opens the peek on the card shown instead of reaching its terminal.
TEST_F(BoardCanvasTest, AfterSeeingAnAgentOnTheBoardFromTheOverviewTheBoardHoldsTheKeyboard)
{
    defaults.setString(QStringLiteral("defaultFace"), QStringLiteral("terminal"));
    push(threeAgents());
    BoardOverlays overlays(*store, {}, board.get(), board.get(), board.get());
    QApplication::setActiveWindow(board.get());
    store->setSelectedAgentID("a3");
    store->setSelectedAgentID(std::nullopt);
    store->setOverview(true);
    ASSERT_TRUE(waitUntil([&] { return overlays.overview() && overlays.overview()->hasFocus(); }));
    // The first tile is marked with the arrows, then space shows it on the board.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_TRUE(overlays.overview()->marked());
    const QString shown = *overlays.overview()->marked();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !overlays.overview() && board->widget(shown); }));
    settle();
    runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs + 400));
    EXPECT_EQ(store->selectedAgentID(), std::optional(shown));
    EXPECT_EQ(QApplication::focusWidget(), board->document());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(store->peekID(), std::optional(shown)) << "space opens the peek";
}

// Pictures of the command palette over a board of a dozen cards, light and dark, for a person
// to look at: the cards' titles and chips must not read through its rows.
TEST_F(BoardCanvasTest, ThePaletteOverABusyBoard)
{
    QJsonArray agents;
    const char *kinds[] = {"claude", "codex", "shell"};
    const char *statuses[] = {"working", "ready", "needs_you", "running"};
    for (int i = 0; i < 12; ++i)
        agents.append(agentJson(QStringLiteral("b%1").arg(i), i % 2 ? "p1" : "p2", kinds[i % 3],
                                kinds[i % 3] == QStringLiteral("shell") ? "running" : statuses[i % 3], (i % 4) * 760,
                                (i / 4) * 500));
    push(agents);
    BoardOverlays overlays(*store, {}, board.get(), board.get(), board.get());
    overlays.showPalette();
    if (Arrival *entrance = overlays.palette()->entrance())
        entrance->motion()->setCurrentTime(entrance->motion()->duration());
    ASSERT_TRUE(waitUntil([&] { return !overlays.palette()->entrance(); }));
    for (const bool dark : {false, true})
        shot(board.get(), dark, QStringLiteral("palette-busy-board"));
}

TEST_F(BoardCanvasTest, AWaitingAgentOutOfSightGetsAnEdgeMarker)
{
    QJsonArray agents = threeAgents();
    agents.append(agentJson("far", "p2", "claude", "needs_you", 20000, 0));
    push(agents);
    store->focus("a1");
    store->leaveFocus();
    board->fly("a1", 1.0, false);
    settle();
    ASSERT_FALSE(board->isOnScreen("far"));
    const auto &marks = board->markers().shown();
    ASSERT_TRUE(marks.contains("far"));
    EXPECT_EQ(marks.value("far")->toolTip(), Names::inLine("far") + " te espera");
    EXPECT_NEAR(marks.value("far")->angle(), 0, 0.01) << "it points right, towards the card";
    screen(QStringLiteral("board-marker"));
}

TEST_F(BoardCanvasTest, ANewCardGoesToAFreeSpotInTheView)
{
    push(threeAgents());
    const QRectF frame = board->newCardFrame(std::nullopt);
    const QRectF document = frame.translated(30000, 30000);
    for (const CardWidget *card : board->widgets())
        EXPECT_FALSE(document.intersects(card->frame())) << card->id().toStdString();
    EXPECT_EQ(std::fmod(frame.width(), 24.0), 0);
}

TEST_F(BoardCanvasTest, TheEmptyBoardPansWhenDraggedAndDeselectsWhenClicked)
{
    push(threeAgents());
    QWidget *document = board->document();
    const QPoint empty(5, board->height() - 5);
    ASSERT_EQ(document->childAt(empty), nullptr);

    store->setSelectedAgentID("a1");
    const QPointF origin = board->cameraOrigin();
    QTest::mousePress(document, Qt::LeftButton, {}, empty);
    QMouseEvent drag(QEvent::MouseMove, QPointF(empty) + QPointF(-50, -20),
                     document->mapToGlobal(QPointF(empty) + QPointF(-50, -20)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(document, &drag);
    QTest::mouseRelease(document, Qt::LeftButton, {}, empty + QPoint(-50, -20));
    EXPECT_EQ(board->cameraOrigin(), origin + QPointF(50, 20) / board->magnification())
        << "the board follows the pointer";
    EXPECT_EQ(store->selectedAgentID(), std::optional<QString>("a1")) << "a drag keeps the selection";
    EXPECT_FALSE(board->showingAll());

    QTest::mouseClick(document, Qt::LeftButton, {}, empty);
    EXPECT_FALSE(store->selectedAgentID()) << "a click clears it";

    // Ctrl and the wheel zoom about the pointer: ten points of scrolling make 10 % more.
    const double zoom = board->magnification();
    const QPointF under = board->documentPoint(QPointF(empty));
    QWheelEvent wheel(QPointF(empty), document->mapToGlobal(QPointF(empty)), QPoint(0, 10), QPoint(0, 0), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(document, &wheel);
    EXPECT_NEAR(board->magnification(), std::min(zoom * 1.1, 1.5), 1e-9);
    EXPECT_NEAR(board->documentPoint(QPointF(empty)).x(), under.x(), 1e-6);
}

// A press on a resting shell wakes it: it grows to a normal card under the pointer, is selected,
// and a moment later its terminal has the keyboard. The click's release neither clears the
// selection nor reaches the board as a click of its own.
TEST_F(BoardCanvasTest, APressOnARestingShellWakesItSelectedAndTyping)
{
    push(QJsonArray{agentJson("idle", "p1", "shell", "running", 0, 0, 360, 80),
                    agentJson("chosen", "p1", "shell", "running", 600, 0, 360, 80)});
    board->setCamera(QPointF(29960, 29960), 1);
    runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs));
    QApplication::setActiveWindow(board.get());
    // The card grows as a person sees it, over a few frames.
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("calm"));
    for (const QString &id : {QStringLiteral("idle"), QStringLiteral("chosen")}) {
        SCOPED_TRACE(id.toStdString());
        const bool selectedBefore = id == QStringLiteral("chosen");
        store->setSelectedAgentID(selectedBefore ? std::optional(id) : std::nullopt);
        CardWidget *shell = board->widget(id);
        ASSERT_TRUE(shell && shell->node().resting());
        const auto *rest = shell->findChild<RestingShell *>();
        ASSERT_TRUE(rest && rest->isVisible());
        // Through the window, as a quick click comes: let go before the card has grown.
        const QPoint at = rest->mapTo(board.get(), rest->rect().center());
        QTest::mousePress(board->windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(board->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(waitUntil([&] { return board->cardNode(id)->frame().size() == QSizeF(720, 456); }));
        EXPECT_EQ(store->selectedAgentID(), std::optional(id));
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == shell->terminal(); }));
    }
}

// A double click on a resting shell's header focuses it as it does any card: the card fills the
// view and its terminal takes the keyboard, so typing reaches the shell.
TEST_F(BoardCanvasTest, ADoubleClickOnARestingShellFocusesItAndItsTerminalTakesTheKeyboard)
{
    push(QJsonArray{agentJson("awake", "p1", "shell", "running", 0, 200, 720, 456),
                    agentJson("low", "p1", "shell", "running", 0, 0, 360, 80)});
    board->setCamera(QPointF(29960, 29960), 1);
    runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs));
    QApplication::setActiveWindow(board.get());
    // The card grows as a person sees it, over a few frames.
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("calm"));
    for (const QString &id : {QStringLiteral("awake"), QStringLiteral("low")}) {
        SCOPED_TRACE(id.toStdString());
        store->setSelectedAgentID(std::nullopt);
        CardWidget *shell = board->widget(id);
        ASSERT_TRUE(shell);
        ASSERT_EQ(shell->node().resting(), id == QStringLiteral("low"));
        const QPoint at = shell->mapTo(board.get(), QPoint(200, 20));
        QTest::mouseDClick(board->windowHandle(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(waitUntil([&] { return board->expandedID() == std::optional(id); }));
        runPast(400ms);
        EXPECT_TRUE(shell->terminal()->isVisible());
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == shell->terminal(); }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        store->leaveFocus();
        settle();
        runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs));
    }
}

// A card that stops being looked at while a part of it holds the keyboard gives the keyboard to
// the board: the keys typed next reach no card, nor a control of another card.
TEST_F(BoardCanvasTest, ACardNoLongerLookedAtGivesTheKeyboardToTheBoard)
{
    QApplication::setActiveWindow(board.get());
    const auto shell = [](double h) { return agentJson("s1", "p1", "shell", "running", 0, 0, 720, h); };
    const QJsonObject other = agentJson("c2", "p1", "cli", "working", 800, 0);
    struct Case {
        const char *what;
        bool drawer;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"deselected", false, [&] { store->setSelectedAgentID(std::nullopt); }},
        {"laid to rest", false,
         [&] {
             push(QJsonArray{shell(80), other});
         }},
        {"laid to rest from its drawer", true,
         [&] {
             push(QJsonArray{shell(80), other});
         }},
        {"gone from the runner", false, [&] { push(QJsonArray{other}); }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        push(QJsonArray{shell(456), other});
        store->setSelectedAgentID(QStringLiteral("s1"));
        CardWidget *card = board->widget("s1");
        ASSERT_TRUE(card);
        if (each.drawer)
            card->actions()->toggleShell();
        QWidget *typing = each.drawer ? card->actions()->drawer()->terminal() : card->terminal();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == typing; }));
        each.act();
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == board->document(); }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        EXPECT_TRUE(KeyboardFollowsView::of(*store)->holds());
        store->setSelectedAgentID(std::nullopt);
    }
}

// Presses the left button at `from` (a point of the board's document) on whatever the board
// shows there, drags by `by` in four steps and lets go.
void dragOnBoard(QWidget *document, QPoint from, QPoint by)
{
    QWidget *target = document->childAt(from);
    if (!target)
        target = document;
    const QPoint local = target->mapFrom(document, from);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    // The pointer's place on screen, from the board that stays put while the card follows it.
    QPointF global;
    for (int step = 1; step <= 4; ++step) {
        global = document->mapToGlobal(QPointF(from) + QPointF(by) * step / 4.0);
        QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(global).toPoint());
}

// A card as the pointer and the keyboard reach it on the board: a press on its header selects it
// and hands the keyboard to its terminal, a drag of the header moves it and stores where it
// lands, a drag of its corner resizes it, a press on its terminal while it is not selected
// selects it, its "more" button opens its menu, and zoomed out a press anywhere on it selects it.
TEST_F(BoardCanvasTest, ACardOnTheBoardAnswersThePointerAndTheKeyboard)
{
    const auto rest = [] { runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs)); };
    push(threeAgents());
    rest();
    QApplication::setActiveWindow(board.get());
    QWidget *document = board->document();
    const QRectF before = board->cardNode("a2")->frame();
    board->setCamera(before.topLeft() - QPointF(40, 80), 1);
    rest();
    ASSERT_DOUBLE_EQ(board->magnification(), 1);
    const QPoint header = board->onScreen(before).topLeft().toPoint() + QPoint(300, 20);

    dragOnBoard(document, header, QPoint(0, 0));
    ASSERT_TRUE(waitUntil([&] { return store->selectedAgentID() == std::optional<QString>("a2"); }));
    EXPECT_TRUE(waitUntil([&] {
        return board->widget("a2") && QApplication::focusWidget() == board->widget("a2")->terminal();
    })) << "the selected card's terminal takes the keyboard";

    dragOnBoard(document, header, QPoint(98, 50));
    ASSERT_TRUE(waitUntil([&] { return patches("a2") == 1; }));
    const QPointF by = board->cardNode("a2")->frame().topLeft() - before.topLeft();
    EXPECT_NEAR(by.x(), 98, 12) << "it lands where dropped, on the grid";
    EXPECT_NEAR(by.y(), 50, 12);

    const QRectF moved = board->cardNode("a2")->frame();
    const QPoint corner = board->onScreen(moved).bottomRight().toPoint() - QPoint(6, 6);
    dragOnBoard(document, corner, QPoint(120, 120));
    ASSERT_TRUE(waitUntil([&] { return patches("a2") == 2; }));
    EXPECT_EQ(board->cardNode("a2")->frame().topLeft(), moved.topLeft());
    EXPECT_GT(board->cardNode("a2")->frame().width(), moved.width()) << "the corner resizes";

    store->setSelectedAgentID(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return board->widget("a2")->shield()->isVisible(); }));
    const QPoint body = board->onScreen(board->cardNode("a2")->frame()).center().toPoint();
    EXPECT_NE(document->childAt(body), board->widget("a2")->terminal())
        << "the terminal of a card not selected gets no press";
    dragOnBoard(document, body, QPoint(0, 0));
    EXPECT_TRUE(waitUntil([&] { return store->selectedAgentID() == std::optional<QString>("a2"); }));

    const QPoint more = board->onScreen(board->cardNode("a2")->frame()).topLeft().toPoint()
        + QPoint(int(board->cardNode("a2")->frame().width()) - 23, 23);
    QWidget *button = document->childAt(more);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->mapFrom(document, more));
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QApplication::activePopupWidget()->close();

    store->setSelectedAgentID(std::nullopt);
    board->zoom(0.3);
    rest();
    ASSERT_TRUE(board->farShown());
    const QRectF far = board->onScreen(board->cardNode("a3")->frame());
    dragOnBoard(document, far.topLeft().toPoint() + QPoint(8, 8), QPoint(0, 0));
    EXPECT_TRUE(waitUntil([&] { return store->selectedAgentID() == std::optional<QString>("a3"); }));
}

// A drag through the window as a quick hand makes it: the pointer leaves the grip or the header
// behind at every step (on a shell the grip's upper part lies over the terminal). However far
// each step goes, the card follows to the end, the runner gets one frame, the last one, and the
// card is let go with the button.
TEST_F(BoardCanvasTest, AFastDragEndsWithOneFrameForTheRunnerAndNothingHeld)
{
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("free"));
    QApplication::setActiveWindow(board.get());
    // Cards move as a person sees them, over a few frames.
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("calm"));
    QWidget *document = board->document();
    const auto onGrid = [](double value) { return std::round(value / 24) * 24; };
    struct Case {
        QString id, kind;
        bool grip;
        double height = 456;
    };
    // A resting shell (80 high) shows its terminal from the first step on. The agents are of
    // another CLI, whose cards show their terminal: a conversation's page would load the browser.
    for (const Case &drag : {Case{"s1", "shell", true}, Case{"s2", "shell", false}, Case{"s3", "shell", true, 80},
                             Case{"s4", "shell", false, 80}, Case{"c1", "cli", true}, Case{"c2", "cli", false}}) {
        SCOPED_TRACE(drag.id.toStdString() + (drag.grip ? " grip" : " header"));
        // A card of its own for every case, beside a neighbour.
        push(QJsonArray{
            agentJson(drag.id, "p1", drag.kind, drag.kind == u"shell" ? "running" : "ready", 0, 0, 720, drag.height),
            agentJson("n", "p1", "cli", "ready", 800, 0)});
        ASSERT_TRUE(waitUntil([&] { return !board->camera().moving(); }));
        const QRectF before = board->cardNode(drag.id)->frame();
        board->setCamera(before.topLeft() - QPointF(40, 80), 1);
        runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs));
        ASSERT_DOUBLE_EQ(board->magnification(), 1);
        settle();
        runner.clearRequests();
        const QRectF shown = board->onScreen(before);
        const QPoint from = drag.grip ? shown.bottomRight().toPoint() - QPoint(14, 14)
                                      : shown.topLeft().toPoint() + QPoint(160, 20);
        QWindow *window = board->windowHandle();
        const auto at = [&](QPoint point) { return document->mapTo(board.get(), point); };
        QTest::mousePress(window, Qt::LeftButton, {}, at(from));
        const QPoint step(100, 60);
        for (int jump = 1; jump <= 3; ++jump) {
            QTest::mouseMove(window, at(from + step * jump));
            // The runner reports a change of the neighbour meanwhile, as a busy board does.
            QJsonObject neighbour = agentJson("n", "p1", "codex", jump % 2 ? "working" : "ready", 800, 0);
            neighbour["name"] = QStringLiteral("n%1").arg(jump);
            runner.pushSnapshot(
                stateOf(QJsonArray{agentJson(drag.id, "p1", drag.kind, drag.kind == u"shell" ? "running" : "ready", 0,
                                             0, 720, drag.height),
                                   neighbour}));
            ASSERT_TRUE(waitUntil([&] { return store->agent("n") && store->agent("n")->name == neighbour["name"]; }));
            runQueued();
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(from + step * 3));
        settle();
        // The board makes room around a resized card once it has its size.
        runPast(500ms);
        settle();

        const QList<RecordedRequest> sent = runner.requestsTo("PATCH", "api/agents/" + drag.id);
        ASSERT_EQ(sent.size(), 1);
        const QRectF landed = board->cardNode(drag.id)->layoutFrame();
        const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
        EXPECT_EQ(QRectF(body.value("x").toDouble(), body.value("y").toDouble(), body.value("w").toDouble(),
                         body.value("h").toDouble()),
                  CardNode::runnerFrame(landed));
        EXPECT_EQ(landed.topLeft(),
                  drag.grip ? QPointF(onGrid(before.x()), onGrid(before.y()))
                            : QPointF(onGrid(before.x() + 300), onGrid(before.y() + 180)));
        if (!drag.grip)
            EXPECT_EQ(landed.size(), QSizeF(onGrid(before.width()), onGrid(before.height())));
        else if (drag.kind == u"shell")
            EXPECT_EQ(landed.size(), QSizeF(onGrid(before.width() + 300), onGrid(before.height() + 180)));
        else
            EXPECT_GT(landed.width(), before.width()) << "an agent's card takes the next larger size";
        EXPECT_FALSE(board->cardNode(drag.id)->model().grab().byPointer()) << "nothing is held after the release";
        // A move after the release drags nothing.
        QTest::mouseMove(window, at(from + step * 4));
        EXPECT_EQ(board->cardNode(drag.id)->layoutFrame(), landed);
    }
}

TEST_F(BoardCanvasTest, ABigBoardIsFittedAtOnceAndGetsItsWidgetsAFewAFrame)
{
    QJsonArray agents;
    for (int i = 0; i < 20; ++i)
        agents.append(agentJson(QStringLiteral("n%1").arg(i), "p1", "claude", "ready", (i % 5) * 744, (i / 5) * 480));
    runner.pushSnapshot(stateOf(agents));
    ASSERT_TRUE(waitUntil([&] { return !board->cardNodes().isEmpty(); }));
    EXPECT_EQ(board->cardNodes().size(), 20);
    EXPECT_TRUE(board->fitted());
    EXPECT_LE(board->widgets().size(), BoardCanvas::kWidgetsPerFrame);
    EXPECT_GT(board->pendingWidgets(), 0);
    ASSERT_TRUE(waitUntil([&] { return board->widgets().size() == 20 && board->pendingWidgets() == 0; }));
    for (const CardWidget *card : board->widgets())
        EXPECT_TRUE(board->isOnScreen(card->id())) << card->id().toStdString();
}

// Cards far from the view have no widget: the board draws them itself, hit-tests and selects
// them where it draws them, and gives them widgets a few per frame once the camera rests near.
TEST_F(BoardCanvasTest, CardsFarFromTheViewHaveNoWidgetUntilTheCameraComesNear)
{
    auto rest = [] { runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs)); };
    QJsonArray agents;
    for (int i = 0; i < 48; ++i)
        agents.append(agentJson(QStringLiteral("g%1").arg(i), "p1", "claude", "ready", (i % 8) * 1200, (i / 8) * 800));
    runner.pushSnapshot(stateOf(agents));
    ASSERT_TRUE(waitUntil([&] { return board->cardNodes().size() == 48; }));
    settle();
    const auto settled = [&] { return waitUntil([&] { return board->pendingWidgets() == 0; }); };

    // Close on the first card, the last one is far out of reach.
    board->setCamera(board->cardNode("g0")->frame().topLeft() - QPointF(40, 80), 1);
    rest();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(board->widget("g0"));
    EXPECT_FALSE(board->widget("g47")) << "far from the view";
    EXPECT_TRUE(board->shows("g47"));
    EXPECT_FALSE(board->isOnScreen("g47"));
    const int near = int(board->widgets().size());
    EXPECT_LT(near, 48);

    // Zooming out over all of them (not so far that they are drawn tiny) makes no widget while the
    // camera moves, then a few per frame.
    for (double zoom = 0.9; zoom > 0.29; zoom -= 0.1)
        board->setCamera(board->cardNode("g0")->frame().topLeft() - QPointF(40, 80), zoom);
    EXPECT_LE(int(board->widgets().size()), near) << "no widget is made while the camera moves";
    ASSERT_TRUE(waitUntil([&] { return int(board->widgets().size()) != near; }));
    EXPECT_LE(int(board->widgets().size()), near + BoardCanvas::kWidgetsPerFrame) << "at the first frame at rest";
    EXPECT_GT(board->pendingWidgets(), 0);

    // Meanwhile the board draws the cards that have none, and a press on one selects it.
    const QString bare = [&] {
        for (auto it = board->cardNodes().begin(); it != board->cardNodes().end(); ++it)
            if (!board->widget(it.key())
                && QRectF(board->rect()).contains(board->onScreen((*it)->frame()).adjusted(-12, -12, 0, 0)))
                return it.key();
        return QString();
    }();
    ASSERT_FALSE(bare.isEmpty());
    const QRectF drawn = board->onScreen(board->cardNode(bare)->frame());
    const QImage shown = board->grab().toImage();
    const QColor ground = shown.pixelColor(drawn.topLeft().toPoint() - QPoint(10, 10));
    EXPECT_NE(shown.pixelColor(drawn.center().toPoint()), ground) << bare.toStdString() << " is not drawn";
    screen(QStringLiteral("board-cards-without-widgets"));
    QTest::mouseClick(board->document(), Qt::LeftButton, {}, drawn.topLeft().toPoint() + QPoint(6, 6));
    EXPECT_EQ(store->selectedAgentID(), std::optional<QString>(bare));
    ASSERT_TRUE(settled());

    // Back close on the first card, the widgets far away are dropped; a card selected from
    // elsewhere (the sidebar, the palette) gets its widget wherever it is.
    board->setCamera(board->cardNode("g0")->frame().topLeft() - QPointF(40, 80), 1);
    rest();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(board->widget("g47"));
    store->setSelectedAgentID(QStringLiteral("g47"));
    EXPECT_TRUE(waitUntil([&] { return board->widget("g47") != nullptr; }));
    EXPECT_TRUE(board->card("g47")) << "its commands are reachable";
}

// The sidebar's and the palette's commands reach a card far from the view without making it a
// widget; only a command that needs one (the shell drawer, which lies in the widget) makes it.
TEST_F(BoardCanvasTest, ACommandSentToAFarCardMakesAWidgetOnlyWhenItNeedsOne)
{
    push(QJsonArray{agentJson("near", "p1", "claude", "ready", 0, 0),
                    agentJson("far", "p1", "claude", "ready", 12000, 0)});
    board->setCamera(board->cardNode("near")->frame().topLeft() - QPointF(40, 80), 1);
    runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs));
    ASSERT_TRUE(waitUntil([&] { return board->pendingWidgets() == 0 && board->widget("near"); }));
    ASSERT_FALSE(board->widget("far"));
    const qsizetype widgets = board->widgets().size();

    CardCommands *card = board->card(QStringLiteral("far"));
    ASSERT_TRUE(card);
    const std::unique_ptr<QMenu> menu(card->menu(nullptr));
    ASSERT_TRUE(menu);
    QAction *peek = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Vista rápida"))
            peek = action;
    ASSERT_TRUE(peek);
    peek->trigger();
    EXPECT_EQ(store->peekID(), std::optional<QString>("far")) << "the menu's command ran";
    EXPECT_FALSE(board->widget("far"));
    EXPECT_EQ(board->widgets().size(), widgets);

    card->toggleShell();
    ASSERT_TRUE(board->widget("far"));
    EXPECT_TRUE(board->widget("far")->findChild<QWidget *>(QStringLiteral("shellDrawer")));
}

// Fifty and then a thousand cards, fitted far out and zoomed in over a corner: every card on
// view is drawn at every step, by its widget or by the board, and the cards near gain their
// widgets once the camera rests. Pictures land in the build's screens/twenty folder.
TEST_F(BoardCanvasTest, BigBoardsAreDrawnAtEveryZoom)
{
    const auto rest = [] { runPast(std::chrono::milliseconds(BoardCanvas::kCameraRestMs)); };
    const auto board = [](int count, int perRow) {
        QJsonArray agents;
        for (int i = 0; i < count; ++i)
            agents.append(agentJson(QStringLiteral("m%1").arg(i), i % 2 ? "p1" : "p2", i % 3 ? "claude" : "shell",
                                    i % 7 ? "ready" : "needs_you", (i % perRow) * 744, (i / perRow) * 480));
        return agents;
    };
    const auto picture = [&](const QString &name) {
        QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR "/../twenty"));
        EXPECT_TRUE(this->board->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/../twenty/") + name + ".png"));
    };
    // A card is drawn where the board shows something other than its ground in the gap beside it.
    const auto drawn = [&](const QString &id) {
        const QImage shown = this->board->grab().toImage();
        const QRectF frame = this->board->onScreen(this->board->cardNode(id)->frame());
        const QPoint gap = (frame.topLeft() - QPointF(4, 4)).toPoint();
        const QPoint inside = (frame.topLeft() + QPointF(frame.width() * 0.5, frame.height() * 0.3)).toPoint();
        return shown.rect().contains(gap) && shown.rect().contains(inside)
            && shown.pixelColor(inside) != shown.pixelColor(gap);
    };

    // The card whose middle is nearest the view's.
    const auto middle = [&] {
        const QPointF centre = QRectF(this->board->rect()).center();
        QString nearest;
        double best = 1e300;
        for (const CardNode *card : this->board->cardNodes())
            if (const double d = QLineF(this->board->onScreen(card->frame()).center(), centre).length(); d < best) {
                best = d;
                nearest = card->id();
            }
        return nearest;
    };

    push(board(50, 10));
    rest();
    ASSERT_TRUE(waitUntil([&] { return this->board->pendingWidgets() == 0; }));
    EXPECT_TRUE(drawn(middle()));
    picture(QStringLiteral("fifty-fitted"));

    runner.pushSnapshot(stateOf(board(1000, 40)));
    ASSERT_TRUE(waitUntil([&] { return this->board->cardNodes().size() == 1000; }));
    this->board->fit(false);
    rest();
    ASSERT_TRUE(waitUntil([&] { return this->board->pendingWidgets() == 0; }));
    EXPECT_LT(this->board->widgets().size(), 50u) << "far out, the cards are drawn tiny, without widgets";
    EXPECT_TRUE(drawn(middle()));
    picture(QStringLiteral("thousand-zoomed-out"));

    const QPointF corner = this->board->cardNode("m0")->frame().topLeft() - QPointF(60, 60);
    int step = 0;
    for (double zoom = 0.2; zoom < 1.05; zoom *= 1.3, ++step) {
        this->board->setCamera(corner, zoom);
        EXPECT_TRUE(drawn("m0")) << "at " << zoom;
        EXPECT_TRUE(drawn("m41")) << "at " << zoom;
        if (step % 2 == 1)
            picture(QStringLiteral("thousand-zoom-in-%1").arg(step));
    }
    rest();
    ASSERT_TRUE(waitUntil([&] { return this->board->pendingWidgets() == 0; }));
    EXPECT_TRUE(this->board->widget("m0")) << "the card near the view has its widget";
    EXPECT_FALSE(this->board->widget("m999"));
    EXPECT_TRUE(drawn("m0"));
    picture(QStringLiteral("thousand-corner-near"));
}

// Six agents in two projects; c5 works for c0, whose name its card shows.
QJsonArray familyAgents()
{
    QJsonArray agents;
    for (int i = 0; i < 6; ++i)
        agents.append(
            agentJson(QStringLiteral("c%1").arg(i), i < 4 ? "p1" : "p2", "cli", "ready", (i % 3) * 760, (i / 3) * 500));
    QJsonObject child = agents[5].toObject();
    child["parent_id"] = "c0";
    agents[5] = child;
    return agents;
}

QJsonObject renamed(QJsonObject agent, const QString &name)
{
    agent["name"] = name;
    return agent;
}

// Whether every card shows its agent as the Store holds it: the record, its project, its
// parent's name, whether it is selected and whether the filters show it.
bool cardsFollow(const Store &store, const BoardCanvas &board)
{
    const Snapshot &snapshot = store.snapshot.peek();
    if (board.cardNodes().size() != snapshot.agents.size())
        return false;
    for (const Agent &agent : snapshot.agents) {
        const CardNode *card = board.cardNode(agent.id);
        if (!card)
            return false;
        const NodeModel &shown = card->model();
        const Project *project = snapshot.findProject(agent.projectId);
        const Agent *parent = agent.parentId ? snapshot.findAgent(*agent.parentId) : nullptr;
        if (!(shown.agent() == agent) || shown.project() != (project ? std::optional(*project) : std::nullopt)
            || shown.parentName() != (parent ? std::optional(parent->shownName()) : std::nullopt)
            || shown.selected() != (store.selectedAgentID() == agent.id)
            || board.shows(agent.id) != store.passesFilters(agent)
            || card->layoutFrame() != CardNode::documentFrame(agent))
            return false;
    }
    return true;
}

// Whether the Store holds the agents and projects of `state` (by their ids, names, projects and places).
bool holds(const Store &store, const QJsonObject &state)
{
    const Snapshot &snapshot = store.snapshot.peek();
    const QJsonArray agents = state["agents"].toArray();
    const QJsonArray projects = state["projects"].toArray();
    if (snapshot.agents.size() != agents.size() || snapshot.projects.size() != projects.size())
        return false;
    for (qsizetype i = 0; i < agents.size(); ++i) {
        const QJsonObject sent = agents[i].toObject();
        const Agent &agent = snapshot.agents[i];
        if (agent.id != sent["id"].toString() || agent.name != sent["name"].toString()
            || agent.projectId != sent["project_id"].toString() || agent.x != sent["x"].toDouble())
            return false;
    }
    for (qsizetype i = 0; i < projects.size(); ++i)
        if (snapshot.projects[i].name != projects[i].toObject()["name"].toString())
            return false;
    return true;
}

// The board redoes only the cards of the agents a snapshot changed: each change must still reach
// every card that shows it, also when several snapshots come before the board's turn.
TEST_F(BoardCanvasTest, EveryCardFollowsWhatSnapshotsChangeOfItsAgentItsParentAndItsProject)
{
    QJsonArray agents = familyAgents();
    QJsonArray projects{projectJson("p1", "Tienda"), projectJson("p2", "Api")};
    const auto state = [&] {
        return QJsonObject{{"projects", projects}, {"accounts", QJsonArray{}}, {"agents", agents}};
    };
    const auto setField = [&](qsizetype i, const char *key, const QJsonValue &value) {
        QJsonObject agent = agents[i].toObject();
        agent[key] = value;
        agents[i] = agent;
    };
    push(agents);
    ASSERT_TRUE(cardsFollow(*store, *board));
    struct Case {
        const char *name;
        std::function<void()> change; // pushes what it changed
    };
    const QList<Case> cases{
        {"one agent renamed",
         [&] {
             agents[4] = renamed(agents[4].toObject(), "c4 nuevo");
             runner.pushSnapshot(state());
         }},
        {"a parent renamed",
         [&] {
             agents[0] = renamed(agents[0].toObject(), "jefe");
             runner.pushSnapshot(state());
         }},
        {"a project renamed",
         [&] {
             projects[0] = projectJson("p1", "Almacén");
             runner.pushSnapshot(state());
         }},
        {"an agent moved and another one waiting",
         [&] {
             setField(2, "x", 5000);
             setField(3, "status", "needs_you");
             runner.pushSnapshot(state());
         }},
        {"three snapshots at once",
         [&] {
             for (const int i : {1, 3, 1}) {
                 agents[i] = renamed(agents[i].toObject(), agents[i].toObject()["name"].toString() + "+");
                 runner.pushSnapshot(state());
             }
         }},
        {"an agent moved to the other project",
         [&] {
             store->setSidebarSelection(SidebarItem::project("p1"));
             setField(1, "project_id", "p2");
             runner.pushSnapshot(state());
         }},
        {"the parent gone, another agent come",
         [&] {
             agents.removeAt(0);
             agents.append(agentJson("c6", "p1", "cli", "ready", 3000, 0));
             runner.pushSnapshot(state());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        ASSERT_TRUE(waitUntil([&] { return holds(*store, state()); }));
        EXPECT_TRUE(waitUntil([&] { return cardsFollow(*store, *board); }));
    }
}

// What every card shows besides its agent reaches every card it concerns, also when a snapshot
// comes in the same turn; after a reconnect the cards show the runner's state exactly.
TEST_F(BoardCanvasTest, ASelectionAFilterAndAReconnectReachEveryCardTheyConcern)
{
    QJsonArray agents = familyAgents();
    push(agents);
    store->setSelectedAgentID(QStringLiteral("c2"));
    agents[4] = renamed(agents[4].toObject(), "c4 nuevo");
    runner.pushSnapshot(stateOf(agents));
    ASSERT_TRUE(waitUntil([&] { return holds(*store, stateOf(agents)); }));
    EXPECT_TRUE(waitUntil([&] { return board->cardNode("c2")->model().selected() && cardsFollow(*store, *board); }));

    store->setSidebarSelection(SidebarItem::project("p2"));
    EXPECT_TRUE(waitUntil([&] { return !board->shows("c2") && cardsFollow(*store, *board); }));
    store->setSidebarSelection(SidebarItem::all());
    EXPECT_TRUE(waitUntil([&] { return board->shows("c2") && cardsFollow(*store, *board); }));

    // While the board is away every agent is renamed and one is gone.
    agents.removeAt(3);
    for (qsizetype i = 0; i < agents.size(); ++i)
        agents[i] = renamed(agents[i].toObject(), QStringLiteral("otra vez %1").arg(i));
    runner.setState(stateOf(agents));
    runner.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return runner.eventClientCount() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
    runner.pushSnapshot(stateOf(agents));
    ASSERT_TRUE(waitUntil([&] { return holds(*store, stateOf(agents)); }));
    EXPECT_TRUE(waitUntil([&] { return cardsFollow(*store, *board); }));

    // Connecting again lets every card go until the runner's state comes, though nothing else
    // the board follows changes.
    store->setSelectedAgentID(std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return cardsFollow(*store, *board); }));
    int connected = 0;
    QObject::connect(&runner, &FakeRunner::socketConnected, board.get(), [&] { ++connected; });
    store->connectRunner();
    EXPECT_TRUE(waitUntil([&] { return board->cardNodes().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return connected == 1 && runner.eventClientCount() == 1; }));
    runner.pushSnapshot(stateOf(agents));
    ASSERT_TRUE(waitUntil([&] { return holds(*store, stateOf(agents)); }));
    EXPECT_TRUE(waitUntil([&] { return cardsFollow(*store, *board); }));
}

TEST_F(BoardCanvasTest, AnotherRunnerReplacesEveryCardAtOnce)
{
    push(threeAgents());
    FakeRunner other;
    store->use(addServer(other.base().toString(), other.token(), QStringLiteral("Otro")));
    ASSERT_TRUE(waitUntil([&] { return other.eventClientCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return board->widgets().isEmpty(); }));
    other.pushSnapshot(stateOf(QJsonArray{agentJson("z1", "p1", "claude", "ready", 5000, 5000)}));
    ASSERT_TRUE(waitUntil([&] { return board->widgets().size() == 1; }));
    EXPECT_TRUE(board->fitted());
    EXPECT_TRUE(board->isOnScreen("z1")) << "the new runner's cards are fitted at once";
}

// The board as the main window holds it: the canvas with the project tabs or the notice of a
// narrowed board over it.
class BoardViewTest : public StoreTest {
protected:
    BoardViewTest()
    {
        defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
        store->use(addServer(runner.base().toString(), runner.token()));
        EXPECT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
        view = std::make_unique<BoardView>(*store);
        view->resize(1200, 800);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    BoardCanvas &board() const { return *view->canvas(); }
    bool allOnScreen() const
    {
        for (CardNode *card : board().cardNodes())
            if (!QRectF(board().rect()).contains(board().onScreen(card->frame())))
                return false;
        return true;
    }

    // Lets the queued steps after a filter change (the sync, a deferred fit) run and the camera arrive.
    void settleCamera() const
    {
        QTest::qWait(400);
        EXPECT_TRUE(runner.waitForAnswers());
    }

    FakeRunner runner;
    std::unique_ptr<BoardView> view;
};

// A project chosen on a tab stays chosen when the layout changes; "Mostrar todos" then shows
// every card, the notice goes, and the camera takes in the whole board.
TEST_F(BoardViewTest, ShowingAllAfterTheTabsLayoutDropsTheNoticeAndFitsEveryCard)
{
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("tabs"));
    runner.pushSnapshot(stateOf(threeAgents()));
    ASSERT_TRUE(waitUntil([&] { return board().cardNodes().size() == 3 && view->tabs()->isVisible(); }));
    view->tabs()->tabs()[2]->click();
    ASSERT_TRUE(waitUntil([&] { return store->projectFilter.peek() == std::optional<QString>("p2"); }));
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("status"));
    ASSERT_TRUE(waitUntil([&] { return view->notice()->isVisible() && !view->tabs()->isVisible(); }));
    settleCamera();

    view->notice()->showAllButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !view->notice()->isVisible(); })) << view->notice()->text().toStdString();
    // The camera that shows every card, not the one project's that were shown when it was asked.
    ASSERT_TRUE(waitUntil([&] { return board().showingAll() && allOnScreen(); }));
    settleCamera();
    const QPointF origin = board().cameraOrigin();
    const double zoom = board().magnification();
    board().fit(false);
    EXPECT_NEAR(board().magnification(), zoom, 1e-6);
    EXPECT_LT(QLineF(board().cameraOrigin(), origin).length(), 1);
}

// In the tabs layout the strip lies over the board's top: a focused card, its ring and the mascot
// peeking over it stand below the strip, and a fit keeps every card clear of it.
TEST_F(BoardViewTest, TheTabStripLeavesTheFocusedCardAndItsMascotClear)
{
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("tabs"));
    runner.pushSnapshot(stateOf(threeAgents()));
    ASSERT_TRUE(waitUntil([&] { return board().cardNodes().size() == 3 && view->tabs()->isVisible(); }));
    settleCamera();
    const int stripBottom = view->tabs()->geometry().bottom() + 1;
    for (CardNode *card : board().cardNodes())
        EXPECT_GE(board().onScreen(card->frame()).top(), stripBottom) << card->id().toStdString();

    store->focus(QStringLiteral("a1"));
    ASSERT_TRUE(waitUntil([&] { return board().expandedID() == std::optional<QString>("a1"); }));
    settleCamera();
    const QRectF focused = board().onScreen(board().cardNode(QStringLiteral("a1"))->frame());
    EXPECT_GE(focused.top(), stripBottom + CardGeometry::kPeekAbove - 1);
    EXPECT_LE(focused.bottom(), board().height());
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    view->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/tabs-focused-card.png"));

    // Without the strip the card in focus takes the room it left.
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("free"));
    EXPECT_TRUE(waitUntil(
        [&] { return board().onScreen(board().cardNode(QStringLiteral("a1"))->frame()).top() < focused.top() - 40; }));
    EXPECT_EQ(board().expandedID(), std::optional<QString>("a1"));
}

// In the tabs layout the strip stays on top of the board: whatever lies under its band, many
// cards at the farthest zoom or one card close up, no card's title or shape shows among the
// tabs, and a press there reaches no card.
TEST_F(BoardViewTest, NoCardShowsUnderTheTabStrip)
{
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("tabs"));
    QJsonArray many;
    for (int i = 0; i < 120; ++i)
        many.append(agentJson(QStringLiteral("m%1").arg(i), i % 2 ? "p1" : "p2", "claude", i % 3 ? "working" : "ready",
                              (i % 12) * 760, (i / 12) * 500));
    runner.pushSnapshot(stateOf(many));
    ASSERT_TRUE(waitUntil([&] { return board().cardNodes().size() == 120 && view->tabs()->isVisible(); }));
    settleCamera();
    // The points of the strip's band, beside the tabs too, that reach the board.
    const auto underTheStrip = [&](double zoom, const char *name) {
        const QRectF card = board().cardNode(QStringLiteral("m13"))->frame();
        board().setCamera(card.topLeft() - QPointF(40, 10) / zoom, zoom);
        QApplication::processEvents();
        view->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".png"));
        int reached = 0;
        for (int y = 0; y < ProjectTabs::kCovers; y += 3)
            for (int x = 0; x < view->width(); x += 7) {
                const QWidget *at = view->childAt(x, y);
                reached += at && (at == &board() || board().isAncestorOf(at));
            }
        return reached;
    };
    EXPECT_EQ(underTheStrip(0.2, "tabs-over-many"), 0);
    EXPECT_EQ(underTheStrip(0.64, "tabs-over-one"), 0) << "one card close up, its header under the strip";
    // Another layout has no strip, and the board reaches its top edge.
    store->defaults().setString(QStringLiteral("boardLayout"), QStringLiteral("free"));
    ASSERT_TRUE(waitUntil([&] { return !view->tabs()->isVisible(); }));
    EXPECT_GT(underTheStrip(0.64, "no-tabs"), 0);
}

// A glow's frame, a hover or a light repaints a little of the board while the camera rests: the
// dots under it come from the row drawn before, not from a whole row of dots drawn again.
TEST(DotGridTest, PaintedAgainWithTheCameraStillItCopiesTheRowItDrewBefore)
{
    CountingDevice device(QSize(600, 400));
    std::set<qint64> rows;
    for (const QRect area : {QRect(0, 0, 600, 400), QRect(420, 40, 90, 60), QRect(10, 300, 40, 40)}) {
        device.reset();
        QPainter painter(&device);
        DotGrid::paint(painter, area, QPointF(13, 7), 1.0, Qt::white);
        painter.end();
        ASSERT_GT(device.counts().pictures, 0);
        rows.insert(device.counts().imageKeys.begin(), device.counts().imageKeys.end());
    }
    EXPECT_EQ(rows.size(), 1u);

    // A camera that moved draws its row again.
    device.reset();
    QPainter painter(&device);
    DotGrid::paint(painter, QRect(0, 0, 600, 400), QPointF(20, 7), 1.0, Qt::white);
    painter.end();
    EXPECT_FALSE(rows.contains(*device.counts().imageKeys.begin()));
}

} // namespace
} // namespace corvane::test
