// Drags and resizes of cards in the real window, driven by mouse and key events that go through
// the window as the user's do, against the state runner with its request log: however a gesture
// ends (the button let go over the toolbar, the sidebar or outside the window, Escape, another
// window taking the pointer, a sheet opening, the runner archiving or removing the card), it ends
// with one request carrying the frame shown, or with the card back on the frame the runner
// stores, and nothing stays grabbed.
#include "board/BoardCanvas.h"
#include "card/CardActions.h"
#include "card/CardNode.h"
#include "card/CardWidget.h"
#include "card/DragStrip.h"
#include "platform/Defaults.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "shell/MainToolbar.h"
#include "shell/RootView.h"
#include "shell/ShellViews.h"
#include "sidebar/Sidebar.h"
#include "store/BoardLayout.h"
#include "store/NewAgentRequest.h"
#include "store/StoreFixture.h"
#include "support/FakeRunner.h"
#include "support/Wait.h"
#include "support/state/StateRunner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// An "Otro CLI" agent and a terminal side by side, at the size a new terminal card has, and a
// conversation card under them.
QJsonObject boardState()
{
    const auto agent = [](const char *id, const char *name, const char *kind, int x, int y) {
        QJsonObject value{{"id", id},          {"name", name}, {"kind", kind}, {"project_id", "p1"}, {"cwd", "/w"},
                          {"status", "ready"}, {"x", x},       {"y", y},       {"w", 720},           {"h", 456}};
        if (QByteArray(kind) == "cli")
            value.insert("cli", QJsonObject{{"id", "custom"}, {"command", "reloj"}, {"ran", true}});
        return value;
    };
    return {{"snapshot",
             QJsonObject{{"projects",
                          QJsonArray{QJsonObject{{"id", "p1"}, {"name", "tienda"}, {"path", "/w"}, {"is_git", false}}}},
                         {"accounts", QJsonArray{}},
                         {"agents",
                          QJsonArray{agent("c1", "Reloj", "cli", 0, 0), agent("s1", "Terminal", "shell", 768, 0),
                                     agent("v1", "Pagos", "claude", 0, 504)}},
                         {"routines", QJsonArray{}}}}};
}

// A frame as a request body carries it.
QRectF frameOf(const QJsonObject &body)
{
    return {body.value("x").toDouble(), body.value("y").toDouble(), body.value("w").toDouble(),
            body.value("h").toDouble()};
}

std::string text(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// How a gesture ends.
enum class Ending {
    releaseOverToolbar,
    releaseOverSidebar,
    releaseOutsideWindow,
    escape,
    otherWindowTakesThePointer,
    sheetOpens,
    runnerArchivesTheCard,
    runnerRemovesTheCard,
};

enum class Part { header, grip };

struct Gesture {
    const char *name;
    const char *card;
    Part part;
    Ending ending;
    double zoom;
    // The runner gets the frame shown; otherwise the card goes back to what it stores.
    bool stored;
    // The runner refuses the frame it gets: the card goes back to what it stores.
    bool refused = false;
    BoardLayout layout = BoardLayout::free;
};

void PrintTo(const Gesture &gesture, std::ostream *out)
{
    *out << gesture.name;
}

class BoardGesturesTest : public StoreTest, public ::testing::WithParamInterface<Gesture> {
protected:
    BoardGesturesTest()
    {
        BoardLayouts::store(defaults, GetParam().layout);
        for (const char *key : {"welcomeShown", "layoutGuideShown", "accessIntroShown"})
            defaults.setBoolean(QString::fromLatin1(key), true);
        QFile file(m_folder.filePath(QStringLiteral("state.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(boardState()).toJson());
        file.close();
        served = std::make_unique<StateRunner>(runner, file.fileName(),
                                               m_folder.filePath(QStringLiteral("requests.log")));
        store->setServerID(addServer(runner.base().toString(), runner.token()));
    }

    void SetUp() override
    {
        app = std::make_unique<CorvaneApp>(*store, ShellViews::built(), noUpdates(), noKeepAwake());
        app->delegate().setAsk([](const QuitQuestion &) { return true; });
        app->delegate().setQuit([] {});
        app->start();
        window = app->mainWindow();
        window->resize(1400, 900);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(waitUntil(
            [&] { return board() && board()->widget(QStringLiteral("c1")) && board()->widget(QStringLiteral("s1")); },
            20s));
        ASSERT_TRUE(waitUntil([&] { return !board()->camera().moving(); }));
        // The board has laid the cards out, and stored where, before the gesture starts.
        expectAtRest();
    }

    void TearDown() override { app->delegate().terminate(); }

    BoardCanvas *board() const { return dynamic_cast<BoardCanvas *>(store->canvas()); }
    QWindow *handle() const { return window->windowHandle(); }

    // The middle of the card's header strip or of its resize grip, in the window.
    QPoint partAt(const QString &id, Part part) const
    {
        const CardWidget *card = board()->widget(id);
        const QWidget *shown = nullptr;
        for (const DragStrip *strip : card->findChildren<DragStrip *>(Qt::FindDirectChildrenOnly))
            if ((qobject_cast<const ResizeGrip *>(strip) != nullptr) == (part == Part::grip))
                shown = strip;
        // The header is pressed near its left end, on the name, clear of the card's buttons.
        const QPoint inside = part == Part::grip ? shown->rect().center()
                                                 : QPoint(shown->width() / 4, shown->height() / 2);
        return shown->mapTo(window, inside);
    }

    // The card whole on view, near the board's top-left corner and clear of the toolbar, which
    // lies over the board's top.
    void showCard(const QString &id, double zoom) const
    {
        board()->setCamera(board()->cardNode(id)->frame().topLeft() - QPointF(40, 160) / zoom, zoom);
        ASSERT_TRUE(waitUntil([&] { return !board()->camera().moving() && board()->widget(id); }));
    }

    QPoint middleOf(const QWidget *widget) const { return widget->mapTo(window, widget->rect().center()); }

    // The frames the runner was sent for the agent since the gesture started.
    QList<RecordedRequest> patches(const QString &id) const
    {
        return runner.requestsTo("PATCH", QStringLiteral("api/agents/") + id).mid(m_sentBefore);
    }

    // The frame the runner stores for the agent, on the board; none once it left.
    std::optional<QRectF> stored(const QString &id) const
    {
        const std::optional<QJsonObject> agent = served->state().item(QStringLiteral("agents"), id);
        if (!agent || agent->value("archived").toBool())
            return std::nullopt;
        return QRectF(agent->value("x").toDouble() + CardNode::kOrigin,
                      agent->value("y").toDouble() + CardNode::kOrigin, agent->value("w").toDouble(),
                      agent->value("h").toDouble());
    }

    // What must hold whenever no gesture is under way: every card shows the frame the runner
    // stores (once its move has ended), no card is held by the pointer, no widget grabs it.
    void expectAtRest() const
    {
        EXPECT_FALSE(QWidget::mouseGrabber());
        for (const CardNode *card : board()->cardNodes()) {
            EXPECT_FALSE(card->model().grab().byPointer()) << card->id().toStdString();
            const std::optional<QRectF> frame = stored(card->id());
            if (!frame)
                continue;
            EXPECT_TRUE(waitUntil([&] { return !card->settleTarget() && card->frame() == *frame; }, 5s))
                << card->id().toStdString() << " shows " << text(card->frame()) << ", the runner stores "
                << text(*frame);
        }
    }

    QTemporaryDir m_folder;
    qsizetype m_sentBefore = 0;
    FakeRunner runner;
    std::unique_ptr<StateRunner> served;
    std::unique_ptr<CorvaneApp> app;
    RootView *window = nullptr;
};

TEST_P(BoardGesturesTest, EndsWithOneRequestOfTheFrameShownOrTheStoredFrame)
{
    const Gesture gesture = GetParam();
    const QString id = QString::fromLatin1(gesture.card);
    const QRectF before = board()->cardNode(id)->frame();
    showCard(id, gesture.zoom);
    m_sentBefore = runner.requestsTo("PATCH", QStringLiteral("api/agents/") + id).size();
    if (gesture.refused)
        served->state().setExtra(
            QStringLiteral("faults"),
            QJsonArray{QJsonObject{{"method", "PATCH"}, {"path", "api/agents/" + id}, {"status", 500}}});
    // The alert that tells of a refusal is read and closed.
    const auto refusalShown = [&] {
        if (!gesture.refused)
            return true;
        const bool shown = waitUntil([&] { return store->problem.peek().has_value(); });
        store->setProblem(std::nullopt);
        return shown;
    };

    // Pressed, then moved up and to the left past the card's minimum, in steps.
    const QPoint start = partAt(id, gesture.part);
    QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle(), start + QPoint(-30 * step, -40 * step));
    ASSERT_TRUE(board()->cardNode(id)->model().grab().byPointer()) << "the card follows the pointer";
    ASSERT_NE(board()->cardNode(id)->frame(), before);

    QPoint end = start + QPoint(-120, -160);
    std::unique_ptr<QWidget> other;
    switch (gesture.ending) {
    case Ending::releaseOverToolbar: end = middleOf(window->findChild<MainToolbar *>()); break;
    case Ending::releaseOverSidebar: end = middleOf(window->findChild<Sidebar *>()); break;
    case Ending::releaseOutsideWindow: end = QPoint(-60, window->height() / 3); break;
    case Ending::escape: QTest::keyClick(handle(), Qt::Key_Escape); break;
    case Ending::otherWindowTakesThePointer:
        other = std::make_unique<QWidget>();
        other->setGeometry(window->geometry().right() - 200, window->geometry().top(), 200, 200);
        other->show();
        other->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
        break;
    case Ending::sheetOpens:
        store->setNewAgent(NewAgentRequest{});
        ASSERT_TRUE(waitUntil([&] { return window->sheet() && window->sheet()->isVisible(); }));
        break;
    case Ending::runnerArchivesTheCard:
        served->state().editItem(QStringLiteral("agents"), id, [](QJsonObject &agent) { agent["archived"] = true; });
        ASSERT_TRUE(waitUntil([&] { return !board()->cardNode(id); }));
        break;
    case Ending::runnerRemovesTheCard:
        served->state().removeItem(QStringLiteral("agents"), id);
        ASSERT_TRUE(waitUntil([&] { return !board()->cardNode(id); }));
        break;
    }
    if (other) {
        // The pointer is the other window's: the button comes up there.
        QTest::mouseMove(other->windowHandle(), QPoint(100, 100));
        QTest::mouseRelease(other->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    } else {
        QTest::mouseMove(handle(), end);
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, end);
    }
    if (window->sheet())
        window->sheet()->reject();

    const qsizetype sent = gesture.stored || gesture.refused ? 1 : 0;
    if (sent > 0) {
        ASSERT_TRUE(waitUntil([&] { return !patches(id).isEmpty(); }, 10s)) << "the frame shown reaches the runner";
    }
    ASSERT_TRUE(refusalShown());
    if (gesture.stored) {
        ASSERT_TRUE(waitUntil([&] { return !board()->cardNode(id)->settleTarget(); }));
        const QRectF shown = CardNode::runnerFrame(board()->cardNode(id)->frame());
        EXPECT_EQ(frameOf(patches(id).first().json()), shown) << text(frameOf(patches(id).first().json()));
        EXPECT_NE(board()->cardNode(id)->frame(), before);
    }
    expectAtRest();
    EXPECT_EQ(patches(id).size(), sent);
    if (!board()->cardNode(id))
        return;

    // A later move of the header starts from what the card shows and stores that size, on the
    // grid.
    const QRectF rested = board()->cardNode(id)->frame();
    showCard(id, gesture.zoom);
    const QPoint header = partAt(id, Part::header);
    QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, header);
    QTest::mouseMove(handle(), header + QPoint(20, 30));
    QTest::mouseMove(handle(), header + QPoint(48, 48));
    QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, header + QPoint(48, 48));
    ASSERT_TRUE(waitUntil([&] { return patches(id).size() == sent + 1; }, 10s));
    ASSERT_TRUE(refusalShown());
    const QSizeF size = frameOf(patches(id).last().json()).size();
    EXPECT_LE(std::abs(size.width() - rested.width()), 12) << text(rested);
    EXPECT_LE(std::abs(size.height() - rested.height()), 12) << text(rested);
    expectAtRest();
    EXPECT_EQ(patches(id).size(), sent + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BoardGesturesTest,
    ::testing::Values(
        Gesture{"GripOfACliCardLetGoOverTheToolbar", "c1", Part::grip, Ending::releaseOverToolbar, 1, true},
        Gesture{"GripOfATerminalLetGoOverTheSidebar", "s1", Part::grip, Ending::releaseOverSidebar, 1, true},
        Gesture{"HeaderLetGoOutsideTheWindow", "c1", Part::header, Ending::releaseOutsideWindow, 1, true},
        Gesture{"GripOfAConversationCardLetGoOverTheToolbar", "v1", Part::grip, Ending::releaseOverToolbar, 1, true},
        Gesture{"FarCardLetGoOverTheSidebar", "c1", Part::header, Ending::releaseOverSidebar, 0.3, true},
        Gesture{"GripZoomedOutLetGoOverTheToolbar", "s1", Part::grip, Ending::releaseOverToolbar, 0.6, true},
        Gesture{"HeaderTakenBackByEscape", "s1", Part::header, Ending::escape, 1, false},
        Gesture{"GripTakenBackByEscape", "c1", Part::grip, Ending::escape, 1, false},
        Gesture{"GripWhenAnotherWindowTakesThePointer", "c1", Part::grip, Ending::otherWindowTakesThePointer, 1, true},
        Gesture{"HeaderWhenASheetOpens", "s1", Part::header, Ending::sheetOpens, 1, true},
        Gesture{"HeaderOfACardWhoseFrameTheRunnerRefuses", "c1", Part::header, Ending::releaseOutsideWindow, 1, false,
                true},
        Gesture{"HeaderInZonesLetGoOverTheToolbar", "s1", Part::header, Ending::releaseOverToolbar, 1, true, false,
                BoardLayout::zones},
        Gesture{"HeaderOfACardTheRunnerArchives", "c1", Part::header, Ending::runnerArchivesTheCard, 1, false},
        Gesture{"GripOfACardTheRunnerRemoves", "s1", Part::grip, Ending::runnerRemovesTheCard, 1, false}),
    [](const ::testing::TestParamInfo<Gesture> &info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane::test
