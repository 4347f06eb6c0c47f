// The board in the real window against the stand-in runner, started the way
// the application starts its own: a shell and two programs that print without
// pause, in one project's zone; typing into the shell, far mode, fit, flight,
// every layout, and a moved card that survives a restart. Pictures land in the
// build's screens/board folder.
#include "board/BoardCanvas.h"
#include "board/BoardDocument.h"
#include "card/CardNode.h"
#include "card/CardWidget.h"
#include "card/CorvaneTerminal.h"
#include "card/DragStrip.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "store/BoardLayout.h"
#include "support/AppWindowTest.h"
#include "support/Wait.h"

#include <QApplication>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

QString screenText(const CorvaneTerminal &view)
{
    const auto &screen = view.screenModel();
    QStringList lines;
    for (int line = 0; line < screen.buffer().lineCount(); ++line)
        lines << QString::fromStdU16String(screen.lineText(line));
    return lines.join(u'\n');
}

std::string text(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class BoardWindowTest : public AppWindowTest {
protected:
    BoardWindowTest() { BoardLayouts::store(defaults, BoardLayout::zones); }

    BoardCanvas *board() const { return dynamic_cast<BoardCanvas *>(store->canvas()); }

    // The application with its board and one project in `folder`; gives the project's id.
    QString startWithProject(std::unique_ptr<CorvaneApp> &app, const QTemporaryDir &folder)
    {
        app = startApp();
        EXPECT_TRUE(board());
        store->addProject(folder.path());
        EXPECT_TRUE(waitUntil([&] { return store->snapshot.peek().projects.size() == 1; }, 10s));
        return store->snapshot.peek().projects.value(0).id;
    }

    // Waits until the camera has stopped.
    bool still() const
    {
        return waitUntil([&] { return !board()->camera().moving(); }, 5s);
    }

    // The first two cards that overlap, in words; empty when none do.
    std::string overlap() const
    {
        const QList<CardWidget *> cards = board()->widgets().values();
        for (int i = 0; i < cards.size(); ++i)
            for (int j = i + 1; j < cards.size(); ++j)
                if (cards[i]->frame().intersects(cards[j]->frame()))
                    return cards[i]->id().toStdString() + text(cards[i]->frame()) + " and "
                        + cards[j]->id().toStdString() + text(cards[j]->frame());
        return {};
    }
};

TEST_F(BoardWindowTest, AShellAndTwoBusyProgramsLiveAsCardsOnTheBoard)
{
    QTemporaryDir folder;
    std::unique_ptr<CorvaneApp> app;
    const QString project = startWithProject(app, folder);
    ASSERT_FALSE(project.isEmpty());

    const QString ticking = QStringLiteral("sh -c 'while true; do echo tic $$; sleep 0.2; done'");
    // One after the other, as a person creates them: each new card finds its place beside the others.
    const QList<QJsonObject> bodies{
        {{"kind", "shell"}, {"project_id", project}, {"name", "Terminal"}},
        {{"kind", "cli"}, {"project_id", project}, {"cli", "custom"}, {"command", ticking}, {"name", "Reloj"}},
        {{"kind", "cli"}, {"project_id", project}, {"cli", "custom"}, {"command", ticking}, {"name", "Metrónomo"}}};
    for (const QJsonObject &body : bodies) {
        const qsizetype before = board()->widgets().size();
        create(body);
        ASSERT_TRUE(waitUntil([&] { return board()->widgets().size() == before + 1; }, 20s));
    }
    QString shellID;
    for (const Agent &agent : store->snapshot.peek().agents)
        if (agent.kind == Agent::Kind::shell)
            shellID = agent.id;

    // A new agent's card takes the focus once it stands (cards are made over several frames);
    // leave it to see the board.
    const auto focusedName = [&] {
        const auto id = store->focusedAgentID.peek();
        const Agent *agent = id ? store->snapshot.peek().findAgent(*id) : nullptr;
        return agent ? agent->name : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return focusedName() == u"Metrónomo"; }, 10s));
    store->escape();
    ASSERT_FALSE(store->focusedAgentID.peek());

    // All three stand in their project's zone.
    const auto *document = qobject_cast<BoardDocument *>(board()->document());
    ASSERT_TRUE(waitUntil([&] { return document->zones().zones().size() == 1; }, 10s));
    ASSERT_TRUE(still());
    const auto inZone = [&] {
        const QRectF zone = document->zones().zones().first().frame;
        return std::ranges::all_of(board()->widgets(),
                                   [&](const CardWidget *card) { return zone.contains(card->frame()); });
    };
    EXPECT_TRUE(waitUntil(inZone, 10s)) << text(document->zones().zones().first().frame);
    for (const CardWidget *card : board()->widgets())
        EXPECT_FALSE(card->isHidden()) << text(card->frame());
    // The busy programs' output reaches their cards.
    for (const CardWidget *card : board()->widgets()) {
        if (card->id() == shellID)
            continue;
        EXPECT_TRUE(waitUntil([&] { return screenText(*card->terminal()).contains(u"tic"); }, 10s));
    }
    screen(QStringLiteral("window-zones"));

    // Typing into the focused shell card reaches the shell, whose echo shows.
    store->focus(shellID);
    ASSERT_TRUE(still());
    CardWidget *shellCard = board()->widget(shellID);
    ASSERT_TRUE(waitUntil([&] { return !screenText(*shellCard->terminal()).trimmed().isEmpty(); }, 10s));
    QTest::keyClicks(shellCard->terminal(), QStringLiteral("echo hola-$((6*7))"));
    QTest::keyClick(shellCard->terminal(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return screenText(*shellCard->terminal()).contains(u"hola-42"); }, 10s))
        << screenText(*shellCard->terminal()).toStdString();
    screen(QStringLiteral("window-focus"));
    store->escape();
    EXPECT_FALSE(store->focusedAgentID.peek());

    // Far mode and back.
    board()->zoom(0.3);
    ASSERT_TRUE(still());
    EXPECT_TRUE(board()->farShown());
    for (const CardWidget *card : board()->widgets())
        EXPECT_TRUE(card->isZoomedOut());
    screen(QStringLiteral("window-far"));
    board()->zoom(1);
    ASSERT_TRUE(still());
    EXPECT_FALSE(board()->farShown());

    // Fit and flight.
    board()->fit(true);
    ASSERT_TRUE(still());
    EXPECT_TRUE(board()->showingAll());
    for (const CardWidget *card : board()->widgets())
        EXPECT_TRUE(board()->isOnScreen(card->id()));
    board()->fly(shellID, std::nullopt, false);
    ASSERT_TRUE(still());
    EXPECT_TRUE(board()->isOnScreen(shellID));
    EXPECT_FALSE(board()->showingAll());

    // Every layout lays the three cards out without overlap once they have moved there.
    for (const BoardLayout layout :
         {BoardLayout::columns, BoardLayout::status, BoardLayout::tabs, BoardLayout::zones}) {
        BoardLayouts::store(defaults, layout);
        EXPECT_TRUE(waitUntil([&] { return board()->layoutShown() == layout && overlap().empty(); }, 10s))
            << BoardLayouts::rawValue(layout).toStdString() << ": " << overlap();
        ASSERT_TRUE(still());
        screen(QStringLiteral("window-") + BoardLayouts::rawValue(layout));
        // The picture was taken once every card had arrived, not at its first step there.
        for (const CardWidget *card : board()->widgets())
            EXPECT_FALSE(card->settleTarget()) << BoardLayouts::rawValue(layout).toStdString();
    }

    // A moved card tells the runner, and the runner keeps it for the next start.
    BoardLayouts::store(defaults, BoardLayout::free);
    ASSERT_TRUE(waitUntil(
        [&] { return board()->layoutShown() == BoardLayout::free && !board()->widget(shellID)->settleTarget(); }));
    const QRectF moved = board()->widget(shellID)->frame().translated(240, 96);
    board()->widget(shellID)->settle(moved, false, false);
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<Agent> &agent = store->agent(shellID);
            return agent && agent->x + 30000 == moved.x() && agent->y + 30000 == moved.y();
        },
        10s));

    app->delegate().terminate();
    app.reset();
    restart();
    app = startApp();
    ASSERT_TRUE(waitUntil([&] { return board() && board()->widget(shellID); }, 20s));
    EXPECT_EQ(board()->widget(shellID)->frame(), moved);
    screen(QStringLiteral("window-restarted"));
    app->delegate().terminate();
}

// A card dragged by its header while a busy agent beside it makes the runner send snapshot after
// snapshot: the card stays with the pointer through every one of them, also after the pointer
// rests longer than a settle's hold, and the runner stores where it was let go.
TEST_F(BoardWindowTest, ADraggedCardStaysWithThePointerWhileSnapshotsArrive)
{
    BoardLayouts::store(defaults, BoardLayout::free);
    QTemporaryDir folder;
    std::unique_ptr<CorvaneApp> app;
    const QString project = startWithProject(app, folder);
    ASSERT_FALSE(project.isEmpty());
    // Prints, falls quiet past the runner's quiet spell, prints again: working, ready, working…
    const QString busy = QStringLiteral("sh -c 'while true; do echo tic; sleep 3.5; done'");
    QString noteID, busyID;
    for (const QJsonObject &body :
         {QJsonObject{
              {"kind", "cli"}, {"project_id", project}, {"cli", "custom"}, {"command", busy}, {"name", "Reloj"}},
          QJsonObject{{"kind", "shell"}, {"project_id", project}, {"name", "Nota"}}}) {
        create(body);
        QString &id = body.value("kind").toString() == u"shell" ? noteID : busyID;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const Agent &agent : store->snapshot.peek().agents)
                    if (agent.name == body.value("name").toString())
                        id = agent.id;
                return !id.isEmpty() && board()->widget(id);
            },
            20s));
    }
    ASSERT_TRUE(waitUntil([&] { return store->focusedAgentID.peek() == noteID; }, 10s));
    store->escape();
    ASSERT_TRUE(still());

    CardWidget *card = board()->widget(noteID);
    DragStrip *strip = nullptr;
    for (DragStrip *found : card->findChildren<DragStrip *>())
        if (!qobject_cast<ResizeGrip *>(found))
            strip = found;
    ASSERT_TRUE(strip);
    // The pointer moves on the screen; the strip under it moves with the card.
    const QPoint pressed = strip->mapToGlobal(QPoint(strip->width() / 3, strip->height() / 2));
    const auto mouse = [&](QEvent::Type type, QPoint offset, Qt::MouseButtons held) {
        const QPointF global = pressed + offset;
        QMouseEvent event(type, strip->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    };
    // A snapshot has come: the busy agent's name, changed now, is in it.
    int renames = 0;
    const auto snapshotArrives = [&] {
        const QString name = QStringLiteral("Reloj %1").arg(++renames);
        store->rename(*store->agent(busyID), name);
        return waitUntil([&] { return store->agent(busyID) && store->agent(busyID)->name == name; }, 10s);
    };

    const QRectF start = card->frame();
    const double zoom = board()->magnification();
    mouse(QEvent::MouseButtonPress, {}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {60, 20}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {130, 60}, Qt::LeftButton);
    const QRectF dragged = start.translated(130 / zoom, 60 / zoom);
    ASSERT_EQ(card->frame(), dragged);
    ASSERT_TRUE(snapshotArrives());
    EXPECT_EQ(card->frame(), dragged) << "mid-drag, " << text(card->frame());
    screen(QStringLiteral("window-drag-during-snapshot"));
    runPast(std::chrono::milliseconds(CardNode::kGrabHoldMs));
    ASSERT_TRUE(snapshotArrives());
    EXPECT_EQ(card->frame(), dragged) << "resting mid-drag, " << text(card->frame());
    mouse(QEvent::MouseButtonRelease, {130, 60}, Qt::NoButton);

    const auto onGrid = [](double value) { return std::round(value / 24) * 24; };
    const QPointF dropped(onGrid(dragged.x()), onGrid(dragged.y()));
    EXPECT_EQ(card->node().layoutFrame().topLeft(), dropped);
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<Agent> &agent = store->agent(noteID);
            return agent && agent->x + 30000 == dropped.x() && agent->y + 30000 == dropped.y();
        },
        10s))
        << text(QRectF(store->agent(noteID)->x, store->agent(noteID)->y, 0, 0));
    ASSERT_TRUE(snapshotArrives());
    EXPECT_TRUE(waitUntil([&] { return card->frame().topLeft() == dropped; })) << text(card->frame());
    app->delegate().terminate();
}

} // namespace
} // namespace corvane::test
