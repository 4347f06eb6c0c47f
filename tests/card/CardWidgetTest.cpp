// The card widget on a small stand-in board: what it shows for each face, zoom and agent,
// how snapshots move it, and pictures of it for a person to look at.

#include "../store/StoreFixture.h"
#include "ui/CountingDevice.h"

#include "card/CardActions.h"
#include "card/CardGeometry.h"
#include "card/CardHalo.h"
#include "card/CardNode.h"
#include "card/CardRing.h"
#include "card/CardStill.h"
#include "card/CardWidget.h"
#include "card/ConversationFace.h"
#include "card/CorvaneTerminal.h"
#include "card/DragStrip.h"
#include "card/NodeHeader.h"
#include "card/NodeModel.h"
#include "card/NodeSummary.h"
#include "card/PeekMotion.h"
#include "card/PeekingMascot.h"
#include "card/QuickChip.h"
#include "card/RenameField.h"
#include "card/RestingShell.h"
#include "card/ResumeOverlay.h"
#include "card/ShellDrawer.h"
#include "card/StoreCardContext.h"
#include "card/TerminalConnection.h"
#include "mascot/ZozevView.h"
#include "platform/Defaults.h"
#include "support/AnimationClock.h"
#include "support/FakeRunner.h"
#include "support/PaintedTexts.h"
#include "support/Wait.h"
#include "term/TermClock.h"
#include "ui/GhostButton.h"
#include "ui/KeyboardFollowsView.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PillSwitch.h"
#include "ui/ProviderLogo.h"
#include "ui/Theme.h"
#include "ui/ZozevClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// The board the cards sit on: a plain widget in the board's colour, placing each card at its
// frame around a document point and zoom, as the canvas does.
class Board : public QWidget {
public:
    explicit Board(bool dark)
    {
        setPalette(dark ? darkPalette() : lightPalette());
        setAutoFillBackground(true);
        QPalette ground = palette();
        ground.setColor(QPalette::Window, Theme::board.resolve(dark));
        setPalette(ground);
    }

    void place(CardWidget *card, QPointF origin, double zoom)
    {
        card->setZoom(zoom);
        const QRectF frame = card->frame();
        card->setGeometry(QRectF((frame.topLeft() - origin) * zoom, frame.size() * zoom).toAlignedRect());
    }
};

Agent cardAgent(const QString &id, Agent::Kind kind, Status status, QSizeF size = {720, 456})
{
    Agent made = test::agent(id, status);
    made.name = id;
    made.kind = kind;
    made.w = size.width();
    made.h = size.height();
    return made;
}

class CardWidgetTest : public StoreTest {
protected:
    CardWidgetTest()
    {
        defaults.setString(QStringLiteral("defaultFace"), QStringLiteral("terminal"));
        // The runner takes the frames the cards settle on.
        store->setEndpoint(runner.endpoint());
    }

    FakeRunner runner;
    StoreCardContext cardContext{*store};

    CardWidget *card(const Agent &shown, QWidget *parent = nullptr)
    {
        auto &node = m_widgets.emplace_back(std::make_unique<CardNode>(shown, cardContext));
        node->setActions(new CardActions(*store, *node, node.get()));
        auto *made = new CardWidget(
            *node, *store, Endpoint(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("t")), canvas, parent);
        m_cards.emplace_back(made);
        return made;
    }

    // `shown`'s card in the middle of a shown 900 × 700 stand-in board, at `zoom`.
    CardWidget *placedCard(const Agent &shown, Board &board, double zoom = 1)
    {
        board.resize(900, 700);
        CardWidget *made = card(shown, &board);
        board.place(made, QPointF(29900, 29900), zoom);
        board.show();
        return made;
    }

    void update(CardWidget *view, const Agent &shown, bool selected = false, bool fresh = false)
    {
        view->node().update(shown, std::nullopt, project(QStringLiteral("p1")), selected, fresh);
        view->refresh(13);
    }

    ~CardWidgetTest() override
    {
        for (const QPointer<CardWidget> &made : m_cards)
            delete made.data();
    }

private:
    std::vector<std::unique_ptr<CardNode>> m_widgets;
    std::vector<QPointer<CardWidget>> m_cards;
};

TEST_F(CardWidgetTest, AShellCardIsATerminalWithoutConversationControls)
{
    CardWidget *shell = card(cardAgent(QStringLiteral("s1"), Agent::Kind::shell, Status::running));
    EXPECT_EQ(shell->frame(), QRectF(30000, 30000, 720, 456));
    EXPECT_EQ(shell->face(), CardFace::terminal);
    EXPECT_FALSE(shell->findChildren<PillSwitch *>().first()->isVisibleTo(shell));
    const QList<GhostButton *> buttons = shell->findChildren<GhostButton *>();
    const auto shown = std::count_if(buttons.begin(), buttons.end(),
                                     [&](GhostButton *b) { return b->isVisibleTo(shell); });
    EXPECT_EQ(shown, 2);
    // The header keeps 73 points for the buttons of other kinds.
    EXPECT_EQ(shell->model().reserved(), 73);
    EXPECT_TRUE(shell->connection().isLooping());

    CardWidget *stopped = card(cardAgent(QStringLiteral("s2"), Agent::Kind::shell, Status::stopped));
    EXPECT_FALSE(stopped->connection().isLooping());
}

// The board makes and drops a card's widget as the card comes into view and leaves it: a card
// with no face of its own keeps the one it shows when the default face changes meanwhile.
TEST_F(CardWidgetTest, ACardWithoutAStoredFaceKeepsItsFaceWhenTheDefaultChanges)
{
    CardNode node(cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::ready), cardContext);
    node.setActions(new CardActions(*store, node, &node));
    const Endpoint endpoint(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("t"));
    auto first = std::make_unique<CardWidget>(node, *store, endpoint, canvas);
    ASSERT_EQ(first->face(), CardFace::terminal);
    first.reset();

    defaults.setString(QStringLiteral("defaultFace"), QStringLiteral("visual"));
    CardWidget again(node, *store, endpoint, canvas);
    EXPECT_EQ(again.face(), CardFace::terminal) << "the widget made again shows the card's face";
    EXPECT_EQ(node.model().face(), CardFace::terminal);

    CardNode newcomer(cardAgent(QStringLiteral("c2"), Agent::Kind::claude, Status::ready), cardContext);
    EXPECT_EQ(newcomer.model().face(), CardFace::visual) << "a new card takes the new default";
}

TEST_F(CardWidgetTest, ARunnerFrameIsKeptOnTheBoard)
{
    Agent broken = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working);
    broken.x = std::numeric_limits<double>::quiet_NaN();
    broken.w = -5;
    broken.h = 1e12;
    const QRectF frame = card(broken)->frame();
    EXPECT_TRUE(QRectF(0, 0, 60000, 60000).contains(frame))
        << frame.x() << " " << frame.width() << " " << frame.height();
    EXPECT_GT(frame.width(), 0);
}

TEST_F(CardWidgetTest, ARestingShellKeepsANormalTerminalSizeAndHidesIt)
{
    CardWidget *shell = card(cardAgent(QStringLiteral("s1"), Agent::Kind::shell, Status::running, {360, 80}));
    EXPECT_EQ(shell->terminal()->geometry(), QRect(10, 50, 708, 400));
    EXPECT_TRUE(shell->model().resting());
    EXPECT_FALSE(shell->terminal()->isVisibleTo(shell));
}

// A resting shell names the folder its shell is in now: a snapshot with a new working folder
// changes the name, though nothing else of the card changes.
TEST_F(CardWidgetTest, ARestingShellFollowsItsShellsFolder)
{
    Agent shown = cardAgent(QStringLiteral("s1"), Agent::Kind::shell, Status::running, {360, 80});
    shown.cwd = QStringLiteral("/srv/tienda");
    CardWidget *shell = card(shown);
    auto *rest = shell->findChild<RestingShell *>();
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->shownFolder(), QStringLiteral("/srv/tienda"));
    shown.cwd = QStringLiteral("/srv/tienda/api");
    update(shell, shown);
    EXPECT_EQ(rest->shownFolder(), QStringLiteral("/srv/tienda/api"));
}

TEST_F(CardWidgetTest, TheFaceSwitchNeedsAWideCard)
{
    for (const auto &[width, narrow] : {std::pair{559.0, true}, std::pair{560.0, false}}) {
        CardWidget *deep = card(cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::ready, {width, 456}));
        PillSwitch *faces = deep->findChildren<PillSwitch *>().first();
        EXPECT_EQ(deep->model().narrow(), narrow) << width;
        EXPECT_EQ(faces->isVisibleTo(deep), !narrow) << width;
        const double reserved = narrow ? 103 : 111 + faces->sizeHint().width();
        EXPECT_EQ(deep->model().reserved(), reserved) << width;
    }
}

TEST_F(CardWidgetTest, SnapshotsMoveTheCardOnlyBeyondHalfAPointAndNotWhileItSettles)
{
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working);
    CardWidget *view = card(shown);
    shown.x = 0.4;
    update(view, shown);
    EXPECT_EQ(view->frame().x(), 30000);
    shown.x = 0.6;
    update(view, shown);
    EXPECT_EQ(view->frame().x(), 30000.6);

    view->settle(QRectF(30048, 30024, 720, 456), false, false);
    update(view, shown);
    EXPECT_EQ(view->frame().topLeft(), QPointF(30048, 30024));
    // Once the hold is over, snapshots move it again.
    EXPECT_TRUE(waitUntil([&] {
        update(view, shown);
        return view->frame().x() == 30000.6;
    }));
}

// Snapshots that still report the old frame come while the pointer holds the card: during a
// drag, during a resize, and after the pointer rested longer than a settle's hold.
TEST_F(CardWidgetTest, SnapshotsLeaveACardThePointerDragsOrResizesWhereThePointerHasIt)
{
    const Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working);
    store->apply(snapshotOf({shown}));
    CardWidget *view = card(shown);
    CardActions &actions = *view->actions();

    actions.dragged({120, 48});
    update(view, shown);
    EXPECT_EQ(view->frame(), QRectF(30120, 30048, 720, 456)) << "mid-drag";
    runPast(std::chrono::milliseconds(CardNode::kGrabHoldMs));
    actions.dragged({240, 96});
    update(view, shown);
    EXPECT_EQ(view->frame(), QRectF(30240, 30096, 720, 456)) << "dragged on after a rest";
    runPast(std::chrono::milliseconds(CardNode::kGrabHoldMs));
    update(view, shown);
    actions.commit();
    EXPECT_EQ(view->node().layoutFrame(), QRectF(30240, 30096, 720, 456)) << "released after a rest";
    update(view, shown);
    EXPECT_EQ(view->node().layoutFrame(), QRectF(30240, 30096, 720, 456)) << "while it settles";

    // The runner now reports where it settled; a resize starts from there.
    Agent moved = shown;
    moved.x = 240;
    moved.y = 96;
    runPast(std::chrono::milliseconds(CardNode::kGrabHoldMs));
    update(view, moved);
    actions.resized({100, 60});
    update(view, moved);
    EXPECT_EQ(view->frame(), QRectF(30240, 30096, 820, 516)) << "mid-resize";
}

TEST_F(CardWidgetTest, AnExpandedCardTakesNewFramesAsItsHome)
{
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working);
    CardWidget *view = card(shown);
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    view->node().expand(QRectF(29000, 29000, 1600, 1000), std::nullopt);
    EXPECT_EQ(view->frame(), QRectF(29000, 29000, 1600, 1000));
    shown.y = 300;
    update(view, shown);
    EXPECT_EQ(view->frame(), QRectF(29000, 29000, 1600, 1000));
    EXPECT_EQ(view->home(), QRectF(30000, 30300, 720, 456));
    EXPECT_EQ(view->node().layoutFrame(), QRectF(30000, 30300, 720, 456));
}

TEST_F(CardWidgetTest, TheLatestMoveWins)
{
    CardWidget *view = card(cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working));
    int ended = 0;
    QObject::connect(&view->node(), &CardNode::moveEnded, [&] { ++ended; });
    view->node().move(QRectF(30100, 30000, 720, 456), 200, QEasingCurve::Linear);
    view->node().move(QRectF(30200, 30000, 720, 456), 60, QEasingCurve::Linear);
    EXPECT_EQ(view->settleTarget(), QRectF(30200, 30000, 720, 456));
    // The card has one move animation, which the second move took over: nothing runs once it ends.
    ASSERT_TRUE(waitUntil([&] { return ended > 0; }));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(view->frame(), QRectF(30200, 30000, 720, 456));
    EXPECT_FALSE(view->settleTarget().has_value());
}

TEST_F(CardWidgetTest, FarPresentationHidesTheTerminalAndItsPainting)
{
    CardWidget *view = card(cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::needsYou));
    view->setZoomedOut(true, false);
    EXPECT_TRUE(view->model().far());
    EXPECT_FALSE(view->terminal()->isVisibleTo(view));
    EXPECT_FALSE(view->terminal()->isShown());
    EXPECT_FALSE(view->connection().acceptsInput());
    view->setZoomedOut(false, false);
    EXPECT_TRUE(view->terminal()->isShown());
    EXPECT_TRUE(view->connection().acceptsInput());
}

// While the camera moves, a card's picture stands in through a change of presentation or a
// zoom that blows it up further, as long as it is not blown up into a blur: the board takes
// it again, a few cards a frame, rather than every card at the step that crosses the line.
TEST_F(CardWidgetTest, AFrozenCardKeepsItsPictureUntilTheBoardTakesItAgain)
{
    Board board(false);
    CardWidget *view = placedCard(cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working), board, 0.3);
    QApplication::processEvents();
    view->freeze();
    ASSERT_TRUE(view->isFrozen());
    ASSERT_TRUE(view->pictureFits());
    // A picture taken again is younger than the wait before the step.
    const auto aged = [&] { runPast(std::chrono::milliseconds(20)); };
    const auto kept = [&] { return view->pictureAgeMs() >= 20; };

    aged();
    view->setZoomedOut(true, false);
    EXPECT_TRUE(view->isFrozen());
    EXPECT_TRUE(view->model().far());
    EXPECT_FALSE(view->pictureFits()) << "the near picture stands in for the far card";
    EXPECT_TRUE(kept()) << "and is not taken again by the card";
    view->retakePicture();
    EXPECT_TRUE(view->isFrozen());
    EXPECT_TRUE(view->pictureFits()) << "the board takes it again";

    aged();
    board.place(view, QPointF(29900, 29900), 0.3 * (CardStill::kCoarse + 0.5));
    view->freeze();
    EXPECT_FALSE(view->pictureFits());
    EXPECT_TRUE(kept()) << "blown up a little too far, it still stands in";
    board.place(view, QPointF(29900, 29900), 0.3 * (CardStill::kBlurred + 0.5));
    view->freeze();
    EXPECT_TRUE(view->isFrozen());
    EXPECT_TRUE(view->pictureFits()) << "blown up into a blur, it is taken again at once";
}

TEST_F(CardWidgetTest, ZoomingKeepsTheTerminalsGrid)
{
    Board board(true);
    board.resize(1600, 1000);
    CardWidget *view = card(cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working), &board);
    board.place(view, QPointF(30000, 30000), 1);
    board.show();
    QApplication::processEvents();
    const int cols = view->terminal()->columns();
    const int rows = view->terminal()->rows();
    ASSERT_GT(cols, 40);
    for (const double zoom : {0.6, 0.73, 1.0, 1.37, 1.5, 0.61}) {
        board.place(view, QPointF(30000, 30000), zoom);
        QApplication::processEvents();
        view->terminal()->flush();
        EXPECT_EQ(view->terminal()->columns(), cols) << zoom;
        EXPECT_EQ(view->terminal()->rows(), rows) << zoom;
        EXPECT_NEAR(view->terminal()->width(), (720 - 12) * zoom, 2) << zoom;
    }
}

// Gives `visit` the grey of each pixel of the square the card's bottom-left corner rounds off,
// with that of its mirror image in the bottom-right one.
void eachBottomCornerPair(const QImage &shot, const QRect &card, double zoom,
                          const std::function<void(int left, int right)> &visit)
{
    const int side = int(std::ceil(Radius::card * zoom)) + 2;
    for (int up = 0; up < side; ++up)
        for (int in = 0; in < side; ++in)
            visit(qGray(shot.pixel(card.left() + in, card.bottom() - up)),
                  qGray(shot.pixel(card.right() - in, card.bottom() - up)));
}

// The terminal reaches into the card's bottom-right corner, where it is cut to the card's
// rounded shape: that corner is as smooth as the bottom-left one, which no part reaches.
TEST_F(CardWidgetTest, TheBottomCornersAreAlikeWhereTheTerminalReachesOne)
{
    Board board(false);
    board.resize(1100, 700);
    CardWidget *view = card(cardAgent(QStringLiteral("c1"), Agent::Kind::shell, Status::running), &board);
    board.show();
    for (const double zoom : {0.71, 1.0, 1.37}) {
        board.place(view, QPointF(29990, 29990), zoom);
        QApplication::processEvents();
        const QImage shot = board.grab().toImage();
        int worst = 0;
        eachBottomCornerPair(shot, view->geometry(), zoom,
                             [&](int left, int right) { worst = std::max(worst, std::abs(left - right)); });
        // The terminal's ground is a shade darker than the card's: a staircase differs by far more.
        EXPECT_LE(worst, 48) << "zoom " << zoom;
    }
}

// A stopped conversation card in the light look veils its page to its very edge: the card's
// light ground shows nowhere in its bottom corners, as no light arc left between veil and edge.
TEST_F(CardWidgetTest, TheRestartVeilReachesTheCardsRoundedEdge)
{
    defaults.setString(QStringLiteral("tileLook"), QStringLiteral("light"));
    Board board(false);
    board.resize(1100, 700);
    Agent stopped = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::error);
    store->setFace(CardFace::visual, stopped.id);
    CardWidget *view = card(stopped, &board);
    update(view, stopped);
    board.show();
    for (const double zoom : {0.6, 1.0, 1.37}) {
        board.place(view, QPointF(29990, 29990), zoom);
        QApplication::processEvents();
        const QImage shot = board.grab().toImage();
        const QRect card = view->geometry();
        const int veil = qGray(shot.pixel(card.center().x(), card.bottom() - 4));
        const int ground = qGray(shot.pixel(card.right() + 2, card.top() - 2));
        int lightest = 0;
        eachBottomCornerPair(shot, card, zoom, [&](int left, int right) {
            lightest = std::max({lightest, left, right});
        });
        // Between the veil and the board a smooth edge only blends the two.
        EXPECT_LE(lightest, std::max(veil, ground) + 6) << "zoom " << zoom;
    }
}

// A program that shows its screen in reverse lights the whole body of the card: the padding
// around the terminal takes the terminal's ground, so no dark frame rings the light screen.
TEST_F(CardWidgetTest, AScreenShownInReverseLightsTheBodyAroundTheTerminal)
{
    Board board(true);
    board.resize(800, 520);
    CardWidget *view = card(cardAgent(QStringLiteral("c1"), Agent::Kind::shell, Status::running), &board);
    board.place(view, QPointF(29990, 29990), 1);
    board.show();
    // The body beside the terminal on the left and under it: dark with the screen, light with
    // the screen in reverse.
    const QRect terminal = view->terminal()->geometry();
    const QPoint padding[] = {{5, terminal.center().y()}, {terminal.center().x(), terminal.bottom() + 3}};
    const auto expectOneGround = [&](bool light) {
        QApplication::processEvents();
        const QImage picture = board.grab().toImage();
        const QPoint at = view->geometry().topLeft();
        for (const QPoint point : padding) {
            const double lightness = picture.pixelColor(at + point).lightnessF();
            EXPECT_TRUE(light ? lightness > 0.8 : lightness < 0.2)
                << point.x() << ',' << point.y() << ": " << lightness;
        }
        return picture;
    };
    expectOneGround(false);
    view->terminal()->feed("\x1b[?5h");
    view->terminal()->flush();
    const QImage reversed = expectOneGround(true);
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR "/card"));
    reversed.save(QStringLiteral(CORVANE_SCREENS_DIR "/card/reverse-screen.png"));
    view->terminal()->feed("\x1b[?5l");
    view->terminal()->flush();
    expectOneGround(false);
}

// The bounds of the ink (text, symbols) in a picture of a control on a dark card: the pixels
// lighter than `share` of the way from the picture's darkest to its lightest. Dim small text
// (a detail line at 60 %) needs a share below half to count at every zoom.
QRectF inkBounds(const QImage &picture, float share = 0.5f)
{
    float darkest = 1;
    float lightest = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const float lightness = picture.pixelColor(x, y).lightnessF();
            darkest = std::min(darkest, lightness);
            lightest = std::max(lightest, lightness);
        }
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y).lightnessF() > darkest + (lightest - darkest) * share)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The card places its controls at their measures times the zoom; their labels and symbols must
// scale with them, as the header's painted title does, or a label is cut short in its box (the
// face switch's "Terminal" at 0.8) or a symbol shrinks in it.
TEST_F(CardWidgetTest, ControlsDrawAtTheCardsZoomWhereverItShowsThem)
{
    Board board(true);
    board.resize(1200, 800);
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::working);
    CardWidget *view = card(shown, &board);
    update(view, shown);
    board.show();
    QList<QWidget *> controls{view->findChildren<PillSwitch *>().first()};
    for (GhostButton *button : view->findChildren<GhostButton *>())
        controls.append(button);
    for (QuickChip *chip : view->findChildren<QuickChip *>())
        controls.append(chip);
    const auto inks = [&](double zoom) {
        board.place(view, QPointF(30000, 30000), zoom);
        QApplication::processEvents();
        QList<QRectF> found;
        for (QWidget *control : controls) {
            EXPECT_TRUE(control->isVisible()) << control->accessibleName().toStdString() << " at " << zoom;
            found.append(inkBounds(view->grab(control->geometry()).toImage()));
        }
        return found;
    };
    const QList<QRectF> atOne = inks(1);
    // From the furthest zoom that still shows the card's face live to the closest; a pixel or two
    // of give for how small text and symbols fall on the pixel grid.
    constexpr double give = 2.5;
    for (const double zoom : {0.6, 0.64, 0.8, 0.9, 1.25, 1.5}) {
        const QList<QRectF> found = inks(zoom);
        for (int i = 0; i < controls.size(); ++i) {
            const QRectF want(atOne[i].topLeft() * zoom, atOne[i].size() * zoom);
            const std::string what = controls[i]->accessibleName().toStdString();
            EXPECT_NEAR(found[i].width(), want.width(), give) << what << " at " << zoom;
            EXPECT_NEAR(found[i].height(), want.height(), give) << what << " at " << zoom;
            EXPECT_NEAR(found[i].center().x(), want.center().x(), give) << what << " at " << zoom;
            EXPECT_NEAR(found[i].center().y(), want.center().y(), give) << what << " at " << zoom;
        }
    }
}

// The rename field lies over the name as the header drew it, at any zoom the card shows its
// header at: its text as large as the name, where the name was, from the name's first letter.
TEST_F(CardWidgetTest, TheRenameFieldLiesOverTheNameAtEveryZoom)
{
    for (const double zoom : {0.64, 1.0, 1.5}) {
        SCOPED_TRACE(zoom);
        Board board(true);
        Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working);
        shown.name = QStringLiteral("Revisar pagos y facturas del mes");
        store->apply(snapshotOf({shown})); // a name is edited while the runner holds its agent
        CardWidget *view = placedCard(shown, board, zoom);
        update(view, shown, true);
        QApplication::processEvents();
        // Around the name, a little beyond its ends.
        const QRect around = CardGeometry::zoomed(view->model().nameFrame().adjusted(-3, -4, 3, 4), zoom);
        const QRectF name = inkBounds(view->grab(around).toImage());

        view->actions()->beginRename();
        QLineEdit *field = view->actions()->nameField();
        ASSERT_NE(field, nullptr);
        // The text alone: no selection and no cursor.
        field->deselect();
        field->setReadOnly(true);
        QApplication::processEvents();
        const QRectF typed = inkBounds(view->grab(around).toImage());
        EXPECT_NEAR(typed.left(), name.left(), 1.5);
        EXPECT_NEAR(typed.height(), name.height(), 1.5);
        EXPECT_NEAR(typed.center().y(), name.center().y(), 1.5);
        EXPECT_NEAR(typed.width(), name.width(), 2 + name.width() * 0.03);
        view->actions()->endRename(false);
    }
}

// A stopped agent offers its restart over whichever face it shows, above the face, so the
// button takes the click; not while it runs, nor on a far card.
TEST_F(CardWidgetTest, TheRestartPanelCoversEitherFaceOfAnAgentThatIsNotLive)
{
    for (const CardFace face : {CardFace::terminal, CardFace::visual}) {
        const bool visual = face == CardFace::visual;
        SCOPED_TRACE(visual ? "visual" : "terminal");
        Board board(true);
        Agent shown = cardAgent(visual ? QStringLiteral("v1") : QStringLiteral("t1"), Agent::Kind::claude,
                                Status::stopped);
        store->setFace(face, shown.id);
        CardWidget *view = placedCard(shown, board);
        update(view, shown, true);
        QApplication::processEvents();
        ASSERT_EQ(view->face(), face);
        auto *overlay = view->findChild<ResumeOverlay *>();
        EXPECT_TRUE(overlay->isVisible());
        auto *restart = overlay->findChild<PillButton *>();
        EXPECT_EQ(view->childAt(restart->mapTo(view, restart->rect().center())), restart);

        shown.status = Status::working;
        update(view, shown, true);
        EXPECT_FALSE(overlay->isVisible());
        shown.status = Status::stopped;
        update(view, shown, true);
        EXPECT_TRUE(overlay->isVisible());
        view->setZoomedOut(true, false);
        EXPECT_FALSE(overlay->isVisible());
    }
}

// A press anywhere on the header that is not one of its controls takes the card: every point of
// the header's strip lies on the drag strip or on a control, the gaps beside the face switch and
// between the buttons too, at every zoom.
TEST_F(CardWidgetTest, EveryPointOfTheHeaderTakesTheCardOrIsAControl)
{
    for (const double zoom : {1.0, 0.75, 1.5}) {
        SCOPED_TRACE(zoom);
        Board board(true);
        Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::ready);
        CardWidget *view = placedCard(shown, board, zoom);
        update(view, shown);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
        const auto control = [](const QWidget *widget) {
            return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const PillSwitch *>(widget)
                || widget->inherits("corvane::ClickTarget");
        };
        const int header = int(46 * zoom);
        for (const int y : {2, header / 2, header - 3}) {
            for (int x = 1; x < view->width() - 1; ++x) {
                const QWidget *pressed = view->childAt(x, y);
                while (pressed && pressed->parentWidget() != view && !control(pressed))
                    pressed = pressed->parentWidget();
                ASSERT_TRUE(pressed && (qobject_cast<const DragStrip *>(pressed) || control(pressed)))
                    << x << "," << y << " reaches " << (pressed ? pressed->metaObject()->className() : "the card");
            }
        }
    }
}

// A command of several lines reads line by line on a far card: its lines are not glued
// together, which would draw it as if written on one line.
TEST_F(CardWidgetTest, AFarCardKeepsTheLinesOfACommandApart)
{
    const auto picture = [&](const QString &command) {
        Board board(true);
        Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::needsYou);
        Question asked;
        asked.id = QStringLiteral("q");
        asked.toolName = QStringLiteral("Bash");
        asked.toolInput = Question::Input{};
        asked.toolInput->command = command;
        shown.permissions = QList<Question>{asked};
        CardWidget *view = placedCard(shown, board, 0.5);
        view->setZoomedOut(true, false);
        update(view, shown);
        QApplication::processEvents();
        return view->grab().toImage();
    };
    EXPECT_NE(picture(QStringLiteral("npm test\nl2\nl3")), picture(QStringLiteral("npm testl2l3")));
}

// Three cards whose body shows an overlay: a stopped agent's restart panel, a resting shell's
// folder, and a working agent's open shell drawer.
class NodeOverlayTest : public CardWidgetTest {
protected:
    CardWidget *stopped = nullptr;
    CardWidget *resting = nullptr;
    CardWidget *drawn = nullptr;

    static constexpr QPointF kOrigin{29960, 29960};

    void build(Board &board)
    {
        Agent halted = cardAgent(QStringLiteral("detenido"), Agent::Kind::cli, Status::stopped);
        halted.detail = QStringLiteral("El proceso terminó con código 1 después de compilar el proyecto entero.");
        stopped = card(halted, &board);
        update(stopped, halted, true);

        Agent shell = cardAgent(QStringLiteral("terminal"), Agent::Kind::shell, Status::running, {360, 80});
        shell.x = 760;
        shell.cwd = QDir::homePath() + QStringLiteral("/src/pagos/servicio-de-facturas");
        resting = card(shell, &board);
        update(resting, shell, true);

        Agent working = cardAgent(QStringLiteral("con-terminal"), Agent::Kind::cli, Status::working);
        working.y = 500;
        working.cwd = QDir::homePath() + QStringLiteral("/src/pagos");
        drawn = card(working, &board);
        update(drawn, working, true);
        drawn->actions()->toggleShell();
        drawn->actions()->drawer()->terminal()->feed("$ git status\r\nEn la rama main\r\n$ ");
        board.show();
    }

    void placeAll(Board &board, double zoom)
    {
        for (CardWidget *view : {stopped, resting, drawn})
            board.place(view, kOrigin, zoom);
        // A terminal that holds the keyboard blinks its cursor, which shows through the overlay:
        // the parts are measured still.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QApplication::processEvents();
        drawn->actions()->drawer()->terminal()->flush();
    }

    ResumeOverlay *overlay() const { return stopped->findChild<ResumeOverlay *>(); }
    RestingShell *rest() const { return resting->findChild<RestingShell *>(); }
    ShellDrawer *drawer() const { return drawn->actions()->drawer(); }
    // The drawer's title bar, in its card's pixels.
    QRect titleBar() const
    {
        const QRect frame = drawer()->geometry();
        return {frame.topLeft(), QSize(frame.width(), qRound(ShellDrawer::kTitleHeight * drawn->zoom()))};
    }
};

// Like the header, the body's overlays measure in card points: their texts, symbols and buttons
// scale with the card, so none is cut short in its place below zoom 1 nor left small above it.
TEST_F(NodeOverlayTest, OverlaysDrawAtTheCardsZoom)
{
    Board board(true);
    board.resize(1800, 1500);
    build(board);
    struct Part {
        const char *name;
        CardWidget *view;
        std::function<QRect()> area;
    };
    const Part parts[] = {
        {"resume overlay", stopped, [&] { return overlay()->geometry(); }},
        // Inside the card's border, which runs along the resting shell's sides and bottom.
        {"resting shell", resting,
         [&] {
             const int inset = qRound(8 * resting->zoom());
             return rest()->geometry().adjusted(inset, inset, -inset, -inset);
         }},
        {"shell drawer's title bar", drawn, [&] { return titleBar(); }},
    };
    const auto inks = [&](double zoom) {
        placeAll(board, zoom);
        QList<QRectF> found;
        for (const Part &part : parts) {
            const QRect area = part.area();
            EXPECT_FALSE(area.isEmpty()) << part.name << " at " << zoom;
            found.append(inkBounds(part.view->grab(area).toImage(), 0.25f));
        }
        return found;
    };
    const QList<QRectF> atOne = inks(1);
    // The drawer's shell keeps its grid as the card's own terminal does (to a row or column that
    // whole pixels may add), and never passes through another size on the way: each would reach
    // the shell as a resize.
    CorvaneTerminal *shell = drawer()->terminal();
    const QSize grid(shell->columns(), shell->rows());
    int resizes = 0;
    QObject::connect(shell, &CorvaneTerminal::sizeChanged, [&] { ++resizes; });
    constexpr double give = 2.5;
    for (const double zoom : {0.6, 1.5}) {
        const QList<QRectF> found = inks(zoom);
        for (std::size_t i = 0; i < std::size(parts); ++i) {
            const QRectF want(atOne[i].topLeft() * zoom, atOne[i].size() * zoom);
            EXPECT_NEAR(found[i].width(), want.width(), give) << parts[i].name << " at " << zoom;
            EXPECT_NEAR(found[i].height(), want.height(), give) << parts[i].name << " at " << zoom;
            EXPECT_NEAR(found[i].center().x(), want.center().x(), give) << parts[i].name << " at " << zoom;
            EXPECT_NEAR(found[i].center().y(), want.center().y(), give) << parts[i].name << " at " << zoom;
        }
        EXPECT_LE(resizes, 1) << zoom;
        EXPECT_LE(std::abs(shell->columns() - grid.width()), 1) << zoom;
        EXPECT_LE(std::abs(shell->rows() - grid.height()), 1) << zoom;
        resizes = 0;
    }
}

// At a small zoom each overlay's control takes the press where it is drawn.
TEST_F(NodeOverlayTest, OverlayControlsAnswerWhereTheyAreDrawnAtASmallZoom)
{
    constexpr double zoom = 0.6;
    Board board(true);
    board.resize(1200, 1000);
    build(board);
    placeAll(board, zoom);
    // The middle of the pixels of a part's picture that `inked` picks, in the card's pixels.
    const auto middleOf = [](CardWidget *view, const QRect &area, const std::function<bool(QColor)> &inked) {
        const QImage picture = view->grab(area).toImage();
        QRect found;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (inked(picture.pixelColor(x, y)))
                    found |= QRect(x, y, 1, 1);
        return area.topLeft() + found.center();
    };
    const auto press = [](CardWidget *view, QPoint at) {
        QWidget *hit = view->childAt(at);
        EXPECT_NE(hit, nullptr);
        if (hit)
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(view, at));
        return hit;
    };

    // The restart pill is the overlay's only coloured ink.
    int resumed = 0;
    overlay()->onResume = [&] { ++resumed; };
    const QPoint pill = middleOf(stopped, overlay()->geometry(), [](QColor c) { return c.hsvSaturationF() > 0.4; });
    EXPECT_EQ(press(stopped, pill), stopped->findChild<PillButton *>());
    EXPECT_EQ(resumed, 1);

    int woken = 0;
    rest()->onPress = [&] { ++woken; };
    const QPoint folder = middleOf(resting, rest()->geometry(), [](QColor c) { return c.lightnessF() > 0.3; });
    EXPECT_EQ(press(resting, folder), rest());
    EXPECT_EQ(woken, 1);

    // The close mark at the right end of the drawer's title bar.
    const QRect bar = titleBar();
    const QRect end(bar.right() - qRound(40 * zoom), bar.top(), qRound(40 * zoom), bar.height());
    const QPoint mark = middleOf(drawn, end, [](QColor c) { return c.lightnessF() > 0.3; });
    EXPECT_EQ(press(drawn, mark), drawer()->closeButton());
    EXPECT_FALSE(drawn->actions()->shellOpen());
    EXPECT_TRUE(drawer()->isHidden());
}

// Pictures of the three overlays from far to the board's closest (1.5), in both appearances, for
// a person to check.
TEST_F(NodeOverlayTest, Pictures)
{
    const QString folder = QStringLiteral(CORVANE_SCREENS_DIR "/card-zoom");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        defaults.setString(QStringLiteral("tileLook"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
        for (const double zoom : {0.5, 1.0, 1.5}) {
            Board board(dark);
            board.resize(int(1200 * zoom), int(1040 * zoom));
            build(board);
            placeAll(board, zoom);
            const QString name = QStringLiteral("%1/overlays-%2-%3.png")
                                     .arg(folder, QString::number(zoom),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(board.grab().save(name)) << name.toStdString();
        }
    }
}

TEST_F(CardWidgetTest, TheLightFollowsTheCardOnItsBoard)
{
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    Board board(true);
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::ready);
    CardWidget *view = placedCard(shown, board);
    CardHalo *halo = view->halo();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->geometry(), view->geometry().adjusted(-80, -80, 80, 80));
    CardRing *ring = view->ring();
    ASSERT_NE(ring, nullptr);
    update(view, shown, false);
    EXPECT_FALSE(ring->ringShown());
    EXPECT_FALSE(ring->isVisible());
    EXPECT_DOUBLE_EQ(halo->glowOpacity(), 0.14);
    update(view, shown, true);
    EXPECT_TRUE(ring->ringShown());
    EXPECT_TRUE(ring->isVisible());
    shown.status = Status::needsYou;
    update(view, shown, false);
    EXPECT_EQ(halo->glowColor(), Theme::haloNeedsYou.resolve(true));
    view->setZoomedOut(true, false);
    EXPECT_FALSE(ring->ringShown());
}

// A glow lights each point of its band once: where its sides meet its top and bottom under the
// card's corners it is as strong as along the middle, also once its offset moves that part out
// from under the card.
TEST_F(CardWidgetTest, AGlowIsAsStrongByTheCornersAsAlongTheEdge)
{
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    Board board(true);
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::ready);
    CardWidget *view = placedCard(shown, board);
    update(view, shown, false, true);
    CardHalo *halo = view->halo();
    ASSERT_GT(halo->glowOpacity(), 0.3) << "the fresh glow, moved down under the card";
    QImage light(halo->size(), QImage::Format_ARGB32_Premultiplied);
    light.fill(Qt::transparent);
    halo->render(&light, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRect card = view->geometry().translated(-halo->pos());
    const int middle = card.center().x();
    // Rows under the card's bottom corners, and just below the card.
    for (const int y : {card.bottom() - 20, card.bottom() - 5, card.bottom() + 3}) {
        for (const int x : {card.left() + 20, card.left() + 30, card.right() - 30}) {
            EXPECT_NEAR(qAlpha(light.pixel(x, y)), qAlpha(light.pixel(middle, y)), 2) << x << "," << y;
        }
    }
}

// Every frame of a change of light, of a flare and of a ring that appears is copied from kept
// pictures, rectangle by rectangle of what is repainted: nothing is rasterised while the light
// moves, and nothing goes through the raster engine's slow path for clips of many rectangles.
TEST_F(CardWidgetTest, TheMovingLightIsCopiedFromKeptPictures)
{
    Board board(true);
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::ready);
    CardWidget *view = placedCard(shown, board);
    update(view, shown, false);
    update(view, shown, true);
    view->halo()->flash();
    for (QWidget *light : {static_cast<QWidget *>(view->halo()), static_cast<QWidget *>(view->ring())}) {
        const QRect all = light->rect();
        test::CountingDevice device(all.size());
        light->render(&device, QPoint(), QRegion(all) - QRegion(all.adjusted(60, 60, -60, -60)));
        EXPECT_GT(device.counts().pictures, 0) << light->metaObject()->className();
        EXPECT_EQ(device.counts().shapes, 0) << light->metaObject()->className();
        EXPECT_EQ(device.counts().picturesThroughManyRects, 0) << light->metaObject()->className();
    }
}

// A far card that shows how long its agent has been in its status redraws by itself while it
// is on screen: every second while the time runs as a clock, every 30 seconds while it reads
// "ahora" or "hace …". Cards that show no time, or are not painted, run no timer.
TEST_F(CardWidgetTest, AFarCardOnScreenKeepsItsTimeFreshAndOnlyThen)
{
    struct Case {
        const char *name;
        Status status;
        bool timeKnown;
        bool far;
        bool tiny;
        bool onScreen;
        int refreshMs;
    };
    const Case cases[] = {
        {"working", Status::working, true, true, false, true, 1000},
        {"ready", Status::ready, true, true, false, true, 30000},
        {"waiting", Status::needsYou, true, true, false, true, 30000},
        {"with no time known", Status::ready, false, true, false, true, 0},
        {"near", Status::ready, true, false, false, true, 0},
        {"tiny", Status::ready, true, true, true, true, 0},
        {"out of sight", Status::ready, true, true, false, false, 0},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Board board(true);
        board.resize(900, 700);
        const QString id = QStringLiteral("c%1").arg(++made);
        Agent shown = cardAgent(id, Agent::Kind::cli, Status::starting);
        store->apply(snapshotOf({shown}));
        if (c.timeKnown) {
            shown.status = c.status;
            store->apply(snapshotOf({shown}));
        }
        shown.status = c.status;
        CardWidget *view = card(shown, &board);
        update(view, shown);
        view->setZoomedOut(c.far, c.tiny);
        board.place(view, c.onScreen ? QPointF(29900, 29900) : QPointF(20000, 20000), 0.5);
        board.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
        view->repaint();
        EXPECT_EQ(view->node().refreshMs(), c.refreshMs);
        delete view;
    }
}

// The chip of an agent running another command-line program carries that program's own mark;
// a program the application does not know gets the generic one.
TEST(NodeHeaderChip, ACommandLineProgramShowsItsOwnMark)
{
    const QColor tint = CliLogo::mark(QStringLiteral("gemini"))->tint;
    for (const QString &program : {QStringLiteral("gemini"), QStringLiteral("custom")}) {
        SCOPED_TRACE(program.toStdString());
        Agent tool = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working);
        tool.cli = Agent::CliRun{program, std::nullopt, std::nullopt};
        NodeModel model(tool);
        QImage image(720, 46, QImage::Format_ARGB32_Premultiplied);
        const QColor ground = Theme::terminal.resolve(true);
        image.fill(ground);
        NodeHeader::Look look;
        look.cliName = QStringLiteral("Gemini CLI");
        QList<NodeHeader::Tip> tips;
        {
            QPainter painter(&image);
            tips = NodeHeader::paint(painter, model, 720, look);
        }
        const auto chip = std::find_if(tips.begin(), tips.end(),
                                       [](const NodeHeader::Tip &tip) { return tip.text.startsWith(u"Corre en su"); });
        ASSERT_NE(chip, tips.end());
        const QRect mark = QRectF(chip->area.left() + 7, chip->area.center().y() - 6, 12, 12).toAlignedRect();
        int tinted = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                tinted += std::abs(pixel.red() - tint.red()) + std::abs(pixel.green() - tint.green())
                        + std::abs(pixel.blue() - tint.blue())
                    < 24;
            }
        if (program == u"gemini")
            EXPECT_GT(tinted, 40);
        else
            EXPECT_EQ(tinted, 0);
    }
}

// A short branch keeps 64 points while there is room; it gives the empty part of them to the
// name before the name is cut, with or without a role chip between them.
TEST(NodeHeaderRow, AShortBranchGivesItsEmptyRoomBeforeTheNameIsCut)
{
    for (const bool role : {false, true}) {
        SCOPED_TRACE(role ? "with a role" : "without a role");
        Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::ready, {560, 400});
        shown.name = QStringLiteral("Conversación nueva sobre los reembolsos parciales");
        if (role)
            shown.role = QStringLiteral("Revisora");
        Project project;
        project.id = QStringLiteral("p1");
        project.name = QStringLiteral("tienda");
        project.repo = RepoStatus{};
        project.repo->branch = QStringLiteral("main");
        NodeModel model(shown);
        model.setProject(project);
        const CardGeometry::HeaderRoom room = CardGeometry::headerRoom(560, true,
                                                                       PillSwitch::widthFor(CardNode::faceLabels()));
        model.setReserved(room.reserved);
        QImage image(560, 46, QImage::Format_ARGB32_Premultiplied);
        QList<NodeHeader::Tip> tips;
        {
            QPainter painter(&image);
            tips = NodeHeader::paint(painter, model, 560, NodeHeader::Look{});
        }
        const QFont nameFont = Painting::font(14, QFont::DemiBold);
        ASSERT_LT(model.nameFrame().width(), QFontMetricsF(nameFont).horizontalAdvance(shown.name));
        const auto branch = std::find_if(tips.begin(), tips.end(),
                                         [](const NodeHeader::Tip &tip) { return tip.text == u"Rama actual: main"; });
        ASSERT_NE(branch, tips.end());
        const double content = 10 + 4
            + std::ceil(QFontMetricsF(Painting::font(12)).horizontalAdvance(QStringLiteral("main")));
        EXPECT_LE(branch->area.width(), content);
    }
}

// A name of two directions cut in the header: the "…" stands where the reader of the cut run
// meets the cut, at the left of a right-to-left run, not at its far end.
TEST(NodeHeaderRow, AMixedNameIsCutWhereItsReaderMeetsTheCut)
{
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::ready, {560, 400});
    shown.name = QStringLiteral("Deploy שרת הבדיקות");
    NodeModel model(shown);
    model.setNarrow(true);
    const auto hebrew = [](const QString &text) {
        return std::ranges::any_of(text, [](QChar c) { return c.direction() == QChar::DirR; });
    };
    int cut = 0;
    for (qreal reserved = 300; reserved < 500; reserved += 7) {
        model.setReserved(reserved);
        PaintedTexts drawn(QSize(560, 46));
        {
            QPainter painter(&drawn);
            NodeHeader::paint(painter, model, 560, NodeHeader::Look{});
        }
        // Where the "…" stands: at the left of the right-to-left run it ends, or where it is
        // drawn alone; and the left edge of the Hebrew drawn.
        std::optional<qreal> dots;
        std::optional<qreal> letters;
        for (const PaintedTexts::Run &run : drawn.runs()) {
            if (!model.nameFrame().intersects(run.box))
                continue;
            if (run.text.contains(QChar(0x2026)))
                dots = hebrew(run.text) ? run.box.left() : run.box.center().x();
            if (hebrew(run.text))
                letters = std::min(letters.value_or(run.box.left()), run.box.left());
        }
        if (!dots || !letters)
            continue;
        ++cut;
        EXPECT_LE(*dots, *letters + 1) << reserved;
    }
    EXPECT_GT(cut, 3);
}

// A far card wraps a name of two directions line by line as the interface lays out its lines,
// left to right: a line that starts with Hebrew keeps the Latin words after it, and its "…"
// beside the words it cut.
TEST(NodeSummaryLines, AMixedNameWrapsLeftToRight)
{
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::ready);
    shown.name = QStringLiteral("Build and test עם בדיקות עם בדיקות and release it everywhere");
    for (const bool tiny : {false, true}) {
        SCOPED_TRACE(tiny ? "tiny" : "full");
        NodeModel model(shown);
        model.setFar(true);
        model.setTiny(tiny);
        PaintedTexts drawn(QSize(720, 456));
        {
            QPainter painter(&drawn);
            NodeSummary::Context context;
            context.now = QDateTime::currentDateTime();
            NodeSummary::paint(painter, model, QSizeF(720, 456), context);
        }
        // The cut line reads, left to right, as a piece of the name: a line laid out right to
        // left would read its Latin words before its Hebrew ones.
        int ellipses = 0;
        for (const QString &line : drawn.lines()) {
            if (!line.contains(QChar(0x2026)))
                continue;
            ++ellipses;
            EXPECT_TRUE(shown.name.contains(QString(line).remove(QChar(0x2026)).simplified())) << line.toStdString();
        }
        EXPECT_EQ(ellipses, 1);
    }
}

// The runner keeps a cleared role as an empty text: the header shows a chip only for a role
// with words in it.
TEST(NodeHeaderRow, OnlyARoleWithWordsHasAChip)
{
    const std::pair<std::optional<QString>, bool> cases[] = {
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("  \n"), false},
        {QStringLiteral("Revisora"), true},
    };
    for (const auto &[role, chip] : cases) {
        SCOPED_TRACE(role.value_or(QStringLiteral("(none)")).toStdString());
        Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::ready, {560, 400});
        shown.role = role;
        NodeModel model(shown);
        model.setReserved(CardGeometry::headerRoom(560, true, PillSwitch::widthFor(CardNode::faceLabels())).reserved);
        QImage image(560, 46, QImage::Format_ARGB32_Premultiplied);
        QList<NodeHeader::Tip> tips;
        {
            QPainter painter(&image);
            tips = NodeHeader::paint(painter, model, 560, NodeHeader::Look{});
        }
        const bool hasChip = std::any_of(tips.begin(), tips.end(),
                                         [](const NodeHeader::Tip &tip) { return tip.text == u"Su rol"; });
        EXPECT_EQ(hasChip, chip);
    }
}

// However little room a card leaves, its header's items end before the state pill: a fixed chip
// that no longer fits is cut there, never drawn under the pill.
TEST(NodeHeaderRow, ItemsEndBeforeTheStatePill)
{
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::ready, {560, 400});
    shown.name = QStringLiteral("Cuarta");
    shown.role = QStringLiteral("Revisora de pagos");
    Project project;
    project.id = QStringLiteral("p1");
    project.name = QStringLiteral("tienda");
    project.repo = RepoStatus{};
    project.repo->branch = QStringLiteral("main");
    NodeModel model(shown);
    model.setProject(project);
    model.setFresh(true);
    model.setReserved(CardGeometry::headerRoom(560, true, PillSwitch::widthFor(CardNode::faceLabels())).reserved);
    QImage image(560, 46, QImage::Format_ARGB32_Premultiplied);
    QList<NodeHeader::Tip> tips;
    {
        QPainter painter(&image);
        tips = NodeHeader::paint(painter, model, 560, NodeHeader::Look{});
    }
    const auto pill = std::find_if(tips.begin(), tips.end(), [](const NodeHeader::Tip &tip) {
        return tip.text == u"Terminó mientras veías otra cosa";
    });
    ASSERT_NE(pill, tips.end());
    for (const NodeHeader::Tip &tip : tips) {
        if (&tip == &*pill)
            continue;
        SCOPED_TRACE(tip.text.toStdString());
        EXPECT_LT(tip.area.right(), pill->area.left());
    }
    EXPECT_LT(model.nameFrame().right(), pill->area.left());
}

// The header's state pill in each of its looks, light and dark, drawn in its tone: gold for an
// agent that waits for the user, red after an error, the fresh green for a result not seen. The
// pictures are for a person to check.
TEST(NodeHeaderPill, EachStateIsDrawnInItsTone)
{
    struct Case {
        const char *name;
        Status status;
        bool fresh;
        bool atLimit;
        std::optional<AdaptiveColor> tone;
    };
    const Case cases[] = {
        {"waiting", Status::needsYou, false, false, Theme::lucero},
        {"error", Status::error, false, false, Theme::danger},
        {"fresh", Status::ready, true, false, Theme::freshDot},
        {"limit", Status::ready, false, true, std::nullopt},
        {"working", Status::working, false, false, std::nullopt},
    };
    const QString folder = QStringLiteral(CORVANE_SCREENS_DIR "/card");
    QDir().mkpath(folder);
    for (const Case &c : cases) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, c.status);
            shown.atLimit = c.atLimit;
            NodeModel model(shown);
            model.setFresh(c.fresh);
            QImage image(720, 46, QImage::Format_ARGB32_Premultiplied);
            image.fill(Theme::tile.resolve(dark));
            NodeHeader::Look look;
            look.dark = dark;
            {
                QPainter painter(&image);
                NodeHeader::paint(painter, model, 720, look);
            }
            EXPECT_TRUE(image.save(
                QStringLiteral("%1/header-%2-%3.png")
                    .arg(folder, QString::fromUtf8(c.name), dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            if (!c.tone)
                continue;
            // The pill stands at the header's right end.
            const QColor tone = c.tone->resolve(dark);
            int toned = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 480; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    toned += std::abs(pixel.red() - tone.red()) + std::abs(pixel.green() - tone.green())
                            + std::abs(pixel.blue() - tone.blue())
                        < 24;
                }
            EXPECT_GT(toned, 12);
        }
    }
}

TEST_F(CardWidgetTest, TheMascotPeeksWhileBusyAndCheersAFinishedTurn)
{
    AnimationClock clock;
    Board board(false);
    board.resize(900, 700);
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::working);
    CardWidget *view = card(shown, &board);
    Agent shellAgent = cardAgent(QStringLiteral("s1"), Agent::Kind::shell, Status::working);
    CardWidget *shell = card(shellAgent, &board);
    board.place(view, QPointF(29900, 29900), 1);
    board.show();
    update(view, shown);
    update(shell, shellAgent);
    PeekingMascot *peek = view->peek();
    ASSERT_NE(peek, nullptr);
    EXPECT_TRUE(peek->isVisible());
    // Its place is 76 × 72 points; the card's top edge covers the lowest 20, where its widget stops.
    EXPECT_EQ(peek->geometry(), QRect(view->geometry().right() + 1 - 150, view->geometry().top() - 52, 76, 52));
    EXPECT_FALSE(shell->peek()->isVisible());
    clock.step(1000);

    update(view, shown, true);
    clock.step(Motion::arriveMs);
    EXPECT_DOUBLE_EQ(peek->opacity(), 0.35);
    view->setZoomedOut(true, false);
    clock.step(Motion::arriveMs);
    EXPECT_DOUBLE_EQ(peek->opacity(), 0);
    view->setZoomedOut(false, false);
    clock.step(Motion::arriveMs);

    store->setPage(Page::inbox);
    runQueued();
    clock.step(Motion::leaveMs);
    EXPECT_FALSE(peek->isVisible());
    store->setPage(Page::board);
    runQueued();
    EXPECT_TRUE(peek->isVisible());

    shown.status = Status::ready;
    update(view, shown);
    EXPECT_TRUE(peek->cheering());
    EXPECT_TRUE(peek->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !peek->cheering(); }));
    // It sinks away with the face it cheered with, not the busy one.
    EXPECT_TRUE(peek->isVisible());
    EXPECT_EQ(peek->findChild<ZozevView *>()->mood(), ZozevMood::ready);
    clock.step(Motion::leaveMs);
    EXPECT_FALSE(peek->isVisible());

    shown.status = Status::needsYou;
    update(view, shown);
    EXPECT_TRUE(peek->isVisible());
    clock.step(1000);
    shown.status = Status::ready;
    update(view, shown);
    EXPECT_FALSE(peek->cheering());
    clock.step(Motion::leaveMs);
    EXPECT_FALSE(peek->isVisible());
}

// The mascot rises from behind its card while it fades in, and sinks back while it fades out;
// a change of selection fades it to 35 % over a quarter second; with reduced motion it only
// fades, in 0.15 s. The animations run on a clock the test steps.
TEST_F(CardWidgetTest, TheMascotRisesInSinksOutAndFadesOnTheClock)
{
    AnimationClock clock;
    Board board(false);
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::claude, Status::ready);
    CardWidget *view = placedCard(shown, board);
    update(view, shown);
    PeekingMascot *peek = view->peek();
    ASSERT_TRUE(peek);
    EXPECT_FALSE(peek->isVisible());

    shown.status = Status::working;
    update(view, shown);
    EXPECT_TRUE(peek->isVisible());
    EXPECT_DOUBLE_EQ(peek->below(), 42);
    EXPECT_DOUBLE_EQ(peek->opacity(), 0);
    clock.step(96);
    EXPECT_GT(peek->below(), 2);
    EXPECT_LT(peek->below(), 40);
    EXPECT_GT(peek->opacity(), 0.05);
    EXPECT_LT(peek->opacity(), 0.95);
    clock.step(600);
    EXPECT_DOUBLE_EQ(peek->below(), 0);
    EXPECT_DOUBLE_EQ(peek->opacity(), 1);

    update(view, shown, true);
    EXPECT_DOUBLE_EQ(peek->opacity(), 1) << "a fade, not a jump";
    clock.step(32);
    EXPECT_GT(peek->opacity(), 0.4);
    EXPECT_LT(peek->opacity(), 0.95);
    clock.step(Motion::arriveMs);
    EXPECT_DOUBLE_EQ(peek->opacity(), 0.35);

    shown.status = Status::needsYou;
    update(view, shown, true);
    shown.status = Status::ready; // no turn ended here: no cheer, it leaves at once
    update(view, shown, true);
    clock.step(96);
    EXPECT_TRUE(peek->isVisible());
    EXPECT_GT(peek->below(), 0);
    EXPECT_LT(peek->below(), 28);
    EXPECT_LT(peek->opacity(), 0.35);
    clock.step(Motion::leaveMs);
    EXPECT_FALSE(peek->isVisible());

    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    shown.status = Status::working;
    update(view, shown, false);
    EXPECT_DOUBLE_EQ(peek->below(), 0);
    clock.step(64);
    EXPECT_DOUBLE_EQ(peek->below(), 0);
    EXPECT_GT(peek->opacity(), 0);
    EXPECT_LT(peek->opacity(), 1);
    clock.step(Motion::quickMs);
    EXPECT_DOUBLE_EQ(peek->opacity(), 1);
}

// Every paint the application delivers, by receiver, with what it repainted in `board`'s
// coordinates.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *board) : m_board(board) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    QHash<const QWidget *, int> painted;
    QRegion area;

    int of(const QWidget *widget) const { return painted.value(widget); }
    // The widgets of `card` (itself and its parts) that painted.
    QStringList partsOf(const QWidget *card) const
    {
        QStringList parts;
        for (auto it = painted.begin(); it != painted.end(); ++it)
            if (it.key() == card || card->isAncestorOf(it.key()))
                parts << QString::fromLatin1(it.key()->metaObject()->className());
        return parts;
    }
    void clear()
    {
        painted.clear();
        area = {};
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        ++painted[widget];
        if (widget == m_board || m_board->isAncestorOf(widget))
            area += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_board, QPoint()));
        return false;
    }

private:
    QWidget *m_board;
};

// The light moves on the frames of the shared clock, but a frame that would draw what the last one
// drew repaints nothing: the slow tail of a flare and of a change of light (its opacities closer
// than the painter shows) costs no paint of the glow, nor of the board and cards around it.
TEST_F(CardWidgetTest, TheLightRepaintsOnlyFramesThatDrawSomethingNew)
{
    AnimationClock clock;
    Board board(true);
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::ready);
    CardWidget *view = placedCard(shown, board);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    update(view, shown, false);
    update(view, shown, false, true);
    view->halo()->flash();
    PaintWatch watch(&board);
    ZozevClock &frames = ZozevClock::shared();
    // Counted by the frames that painted the light: the window's late exposes on a loaded
    // machine add paints to the first frames, which paint anyway.
    int ticks = 0;
    int painted = 0;
    for (int ms = 0; ms < 1000; ms += 33, ++ticks) {
        const int before = watch.of(view->halo());
        clock.step(33);
        frames.tick();
        runQueued();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        painted += watch.of(view->halo()) > before;
    }
    EXPECT_GT(painted, ticks / 3) << "the flare shows";
    EXPECT_LT(painted, ticks - 3) << "every frame of the clock repainted the light";
}

// A busy card's mascot animates on the shared frame clock while the card beside it stays as it
// is: each of its frames repaints the mascot's own place above the card's top edge (and the
// board and light under it), never the card, whose top edge hides the mascot's feet anyway.
TEST_F(CardWidgetTest, TheMascotsFramesRepaintItsPlaceAboveTheCardAndNothingOfTheCard)
{
    AnimationClock clock;
    Board board(true);
    board.resize(900, 700);
    Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working, {480, 320});
    CardWidget *view = card(shown, &board);
    board.place(view, QPointF(29900, 29900), 0.7);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    update(view, shown);
    PeekingMascot *peek = view->peek();
    ASSERT_TRUE(peek->isVisible());
    clock.step(PeekMotion::enterMs(false));
    runQueued();
    ASSERT_DOUBLE_EQ(peek->below(), 0);
    // A focused terminal's cursor blinks on a clock of its own, which a loaded machine's slow
    // frames reach within the watch: the terminal is left unfocused and drawn still before it.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    ASSERT_TRUE(waitUntil([] { return !platform::TermClock::shared().isRunning(); }));
    runQueued();
    const QRect card = view->geometry();
    // Where the mascot shows: its place down to the card's top edge.
    const QRect place = QRectF(card.right() + 1 - 150 * 0.7, card.top() - 52 * 0.7, 76 * 0.7, 52 * 0.7).toAlignedRect();

    PaintWatch watch(&board);
    ZozevClock &frames = ZozevClock::shared();
    ASSERT_TRUE(frames.running());
    const auto mascot = peek->findChild<ZozevView *>();
    ASSERT_TRUE(waitUntil([&] {
        frames.tick();
        return watch.of(mascot) >= 4;
    }));
    EXPECT_TRUE(watch.partsOf(view).isEmpty()) << watch.partsOf(view).join(u' ').toStdString();
    EXPECT_TRUE(place.contains(watch.area.boundingRect()))
        << "repainted " << watch.area.boundingRect().x() << "," << watch.area.boundingRect().y() << " "
        << watch.area.boundingRect().width() << "×" << watch.area.boundingRect().height();
}

// A mascot out of sight is stacked once it shows: stacking a widget repaints the board under
// its place even while it is hidden, so a neighbour moving off a card's mascot's place made the
// board repaint that place with nothing to show. Shown, it stands over the card that covers its
// place, or it would not be seen.
TEST_F(CardWidgetTest, AMascotOutOfSightIsStackedOnceItShows)
{
    AnimationClock clock;
    Board board(true);
    board.resize(900, 700);
    Agent peeking = cardAgent(QStringLiteral("m1"), Agent::Kind::cli, Status::ready, {480, 320});
    peeking.x = 0;
    peeking.y = 400;
    // Its bottom edge lies across the mascot's place, 52 points above the card.
    Agent covering = cardAgent(QStringLiteral("m2"), Agent::Kind::cli, Status::ready, {480, 320});
    covering.x = 200;
    covering.y = 60;
    CardWidget *view = card(peeking, &board);
    CardWidget *cover = card(covering, &board);
    update(view, peeking);
    update(cover, covering);
    const auto placeBoth = [&] {
        board.place(cover, QPointF(29950, 29950), 0.7);
        board.place(view, QPointF(29950, 29950), 0.7);
        // As the board does once its cards moved.
        view->followMascotCover();
    };
    placeBoth();
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    placeBoth();
    PeekingMascot *peek = view->peek();
    ASSERT_FALSE(peek->isVisible());
    ASSERT_TRUE(peek->geometry().intersects(cover->geometry()));

    covering.x = 700;
    update(cover, covering);
    board.place(cover, QPointF(29950, 29950), 0.7);
    ASSERT_TRUE(waitUntilStill());
    {
        // The cards' own parts may repaint meanwhile (their terminals find no runner): only the
        // mascot's place counts.
        PaintWatch watch(&board);
        view->followMascotCover();
        runQueued();
        QTest::qWait(50);
        const QRegion place = watch.area & peek->geometry();
        EXPECT_TRUE(place.isEmpty()) << "repainted " << place.boundingRect().x() << "," << place.boundingRect().y()
                                     << " " << place.boundingRect().width() << "×" << place.boundingRect().height();
    }

    covering.x = 200;
    update(cover, covering);
    placeBoth();
    peeking.status = Status::working;
    update(view, peeking);
    ASSERT_TRUE(peek->isVisible());
    EXPECT_GT(board.children().indexOf(peek), board.children().indexOf(cover));
}

// A conversation card looks the same whether the board draws it from its node (far from the
// view, without a widget) or its widget shows it: its ground follows the card-look setting,
// else the board, under its page as around it.
TEST_F(CardWidgetTest, AConversationCardHasOneGroundWithOrWithoutItsWidget)
{
    struct Case {
        const char *look;
        bool boardDark;
        bool dark;
    };
    const Case cases[] = {{"light", true, false}, {"dark", false, true}, {"", true, true}, {"", false, false}};
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.look) + (c.boardDark ? " on a dark board" : " on a light board"));
        defaults.setString(QStringLiteral("tileLook"), QString::fromLatin1(c.look));
        Board board(c.boardDark);
        board.resize(900, 700);
        Agent shown = cardAgent(QStringLiteral("v%1").arg(++made), Agent::Kind::claude, Status::ready);
        store->setFace(CardFace::visual, shown.id);
        CardWidget *view = card(shown, &board);
        update(view, shown);
        board.place(view, QPointF(29900, 29900), 1);
        board.show();

        CardNode &node = view->node();
        node.redraw();
        QImage bare(view->size(), QImage::Format_ARGB32_Premultiplied);
        bare.fill(Qt::transparent);
        {
            QPainter painter(&bare);
            node.draw(painter, view->size(), 1, bare.rect(), 1, node.paintsDark(&board));
        }
        const QColor ground = Theme::tile.resolve(c.dark);
        EXPECT_EQ(bare.pixelColor(360, 300), ground);
        ASSERT_TRUE(view->conversation());
        EXPECT_EQ(view->conversation()->view()->page()->backgroundColor(), ground);
        delete view;
    }
}

// A conversation card follows the window's look: switched to dark, its switch and buttons take the
// dark colours of the card they sit on, and back.
TEST_F(CardWidgetTest, ACardsControlsFollowTheWindowsNewLook)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(lightPalette());
    QWidget board;
    board.resize(900, 700);
    Agent shown = cardAgent(QStringLiteral("v1"), Agent::Kind::claude, Status::ready);
    store->setFace(CardFace::visual, shown.id);
    CardWidget *view = card(shown, &board);
    update(view, shown);
    board.show();
    auto *faces = view->findChild<PillSwitch *>();
    ASSERT_NE(faces, nullptr);
    for (const bool dark : {true, false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        EXPECT_TRUE(waitUntil([&] { return isDark(faces) == dark; })) << dark;
        EXPECT_EQ(view->node().paintsDark(&board), dark);
    }
    delete view;
    QApplication::setPalette(before);
}

// The board keeps a card's drawing while the card has no widget: a change of the card-look
// setting draws it again, as it does a card with one.
TEST_F(CardWidgetTest, ACardWithoutItsWidgetTakesANewCardLook)
{
    defaults.setString(QStringLiteral("tileLook"), QStringLiteral("light"));
    Board board(true);
    Agent shown = cardAgent(QStringLiteral("v1"), Agent::Kind::claude, Status::ready);
    store->setFace(CardFace::visual, shown.id);
    CardNode node(shown, cardContext);
    const QSize size = node.frame().size().toSize();
    const auto ground = [&] {
        QImage bare(size, QImage::Format_ARGB32_Premultiplied);
        bare.fill(Qt::transparent);
        QPainter painter(&bare);
        node.draw(painter, size, 1, bare.rect(), 1, node.paintsDark(&board));
        return bare.pixelColor(360, 300);
    };
    EXPECT_EQ(ground(), Theme::tile.resolve(false));
    int redrawn = 0;
    QObject::connect(&node, &CardNode::drawingChanged, [&] { ++redrawn; });
    defaults.setString(QStringLiteral("tileLook"), QStringLiteral("dark"));
    EXPECT_GT(redrawn, 0) << "the board is asked to draw it again";
    EXPECT_EQ(ground(), Theme::tile.resolve(true));
}

// The window's keyboard rule over a stand-in board of `board`, with `shown` selected and its
// terminal holding the keyboard, as a click on the card leaves it.
class CardKeyboardTest : public CardWidgetTest {
protected:
    CardWidget *selectedWithTheKeyboard(Board &board, const Agent &shown, const QList<Agent> &others = {})
    {
        canvas.board = &board;
        store->setCanvas(&canvas, &canvas);
        KeyboardFollowsView::install(*store);
        store->apply(snapshotOf(QList<Agent>{shown} + others));
        CardWidget *view = card(shown, &board);
        board.place(view, QPointF(30000, 30000), 1);
        board.show();
        QApplication::setActiveWindow(&board);
        update(view, shown, true);
        canvas.partOf = [view = QPointer(view), id = shown.id](const QString &asked) {
            return asked == id && view ? view->keyboardPart() : nullptr;
        };
        store->setSelectedAgentID(std::nullopt);
        store->setSelectedAgentID(shown.id);
        EXPECT_TRUE(waitUntil([&] { return view->terminal()->hasFocus(); }));
        return view;
    }

    ~CardKeyboardTest() override
    {
        store->setCanvas(nullptr, nullptr);
        canvas.board = nullptr;
        canvas.partOf = nullptr;
    }
};

TEST_F(CardKeyboardTest, DeselectingHandsTheKeyboardToTheBoardOnlyFromTheBody)
{
    Board board(true);
    const Agent shown = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working);
    CardWidget *view = selectedWithTheKeyboard(board, shown);
    update(view, shown, false);
    store->setSelectedAgentID(std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return board.hasFocus(); }));
}

// A selected shell card that a snapshot shrinks to its resting strip hides its terminal: the
// board takes the keyboard, so that keys typed afterwards do not reach a terminal nobody sees.
TEST_F(CardKeyboardTest, AShellGoingToRestGivesTheKeyboardToTheBoard)
{
    // From its own terminal, and from the shell drawer's, which the strip leaves no room.
    for (const bool drawer : {false, true}) {
        SCOPED_TRACE(drawer ? "drawer" : "terminal");
        Board board(true);
        Agent shown = cardAgent(QStringLiteral("s1"), Agent::Kind::shell, Status::running);
        CardWidget *view = selectedWithTheKeyboard(board, shown);
        if (drawer)
            view->actions()->toggleShell();
        ASSERT_TRUE(drawer ? view->actions()->drawer()->terminal()->hasFocus() : view->terminal()->hasFocus());
        shown.w = 360;
        shown.h = 80;
        update(view, shown, true);
        EXPECT_TRUE(waitUntil([&] { return board.hasFocus(); }));
    }
}

// A card that leaves the board while it holds the keyboard, faded out or closed at once, gives
// the keyboard to the board, not to the next card's header buttons.
TEST_F(CardKeyboardTest, ACardLeavingWithTheKeyboardGivesItToTheBoard)
{
    for (const bool fades : {true, false}) {
        SCOPED_TRACE(fades ? "leave" : "close");
        Board board(true);
        const Agent leaving = cardAgent(QStringLiteral("c1"), Agent::Kind::cli, Status::working);
        const Agent staying = cardAgent(QStringLiteral("c2"), Agent::Kind::cli, Status::working);
        CardWidget *gone = selectedWithTheKeyboard(board, leaving, {staying});
        CardWidget *other = card(staying, &board);
        board.place(other, QPointF(29000, 30000), 1);
        update(other, staying);
        ASSERT_TRUE(gone->terminal()->hasFocus());
        if (fades)
            gone->leave();
        else
            gone->close();
        EXPECT_TRUE(waitUntil([&] { return board.hasFocus(); }));
    }
}

// Pictures of cards from far (0.5) to closest, in both appearances and every status, for a person
// to check.
TEST_F(CardWidgetTest, Pictures)
{
    const QString folder = QStringLiteral(CORVANE_SCREENS_DIR "/card");
    QDir().mkpath(folder);
    const Status statuses[] = {Status::working, Status::needsYou, Status::ready, Status::error, Status::stopped};
    for (const bool dark : {false, true}) {
        defaults.setString(QStringLiteral("tileLook"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
        for (const double zoom : {1.5, 1.0, 0.8, 0.6, 0.5}) {
            Board board(dark);
            board.resize(int(1640 * zoom), int(1600 * zoom));
            int index = 0;
            for (const Status status : statuses) {
                const Agent::Kind kind = index % 2 ? Agent::Kind::claude : Agent::Kind::cli;
                Agent shown = cardAgent(QStringLiteral("agente-%1").arg(index), kind, status);
                shown.name = QStringLiteral("Revisar pagos %1").arg(index + 1);
                shown.x = (index % 2) * 760;
                shown.y = (index / 2) * 500;
                shown.lastMessage = QStringLiteral(
                    "Cambié el cálculo de impuestos y agregué pruebas para los casos límite.");
                shown.contextPct = 20.0 * index + 5;
                shown.modelLabel = QStringLiteral("Opus");
                if (status == Status::needsYou) {
                    Question asked;
                    asked.id = QStringLiteral("q");
                    asked.toolName = QStringLiteral("Bash");
                    shown.permissions = QList<Question>{asked};
                }
                // One conversation card shows its (plain) visual face, which follows the card look.
                if (index == 3)
                    store->setFace(CardFace::visual, shown.id);
                CardWidget *view = card(shown, &board);
                view->setZoomedOut(zoom < 0.6, false);
                update(view, shown, index == 0, status == Status::ready);
                board.place(view, QPointF(29960, 29960), zoom);
                view->show();
                ++index;
            }
            Agent shell = cardAgent(QStringLiteral("terminal"), Agent::Kind::shell, Status::running, {360, 80});
            shell.x = 760;
            shell.y = 1000;
            shell.cwd = QDir::homePath() + QStringLiteral("/src/web");
            CardWidget *resting = card(shell, &board);
            resting->setZoomedOut(zoom < 0.6, false);
            update(resting, shell);
            board.place(resting, QPointF(29960, 29960), zoom);
            resting->show();
            board.show();
            QApplication::processEvents();
            const QImage picture = board.grab().toImage();
            const QString name = QStringLiteral("%1/cards-%2-%3.png")
                                     .arg(folder, QString::number(zoom),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(picture.save(name)) << name.toStdString();
        }
    }
}

} // namespace
