// The board's pure rules: far mode, the camera's targets, a new card's place,
// edge markers, zones, links and status lanes.
#include "board/BoardCards.h"
#include "board/BoardLinks.h"
#include "board/CameraRules.h"
#include "board/CameraSpring.h"
#include "board/CardPlacement.h"
#include "board/EdgeMarkers.h"
#include "board/LinkLayer.h"
#include "board/ProjectZones.h"
#include "board/ZoneLayer.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane {

void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

using CameraRules::Spot;

// The defaults give a ready claude agent in project p1, so a test spells out just the fields its
// result depends on.
Agent agent(const QString &id, const QString &project = QStringLiteral("p1"), Status status = Status::ready,
            Agent::Kind kind = Agent::Kind::claude)
{
    Agent a;
    a.id = id;
    a.projectId = project;
    a.status = status;
    a.kind = kind;
    return a;
}

// ---- Far mode ----

struct FarCase {
    // The previous answer is an input, because between the two thresholds the zoom alone does not
    // decide: 0.62 stays near when it was near and far when it was far.
    bool wasFar;
    double zoom;
    bool far;
};

class FarMode : public testing::TestWithParam<FarCase> {};

TEST_P(FarMode, TurnsOnBelowPointSixAndOffFromPointSixtyFour)
{
    const FarCase &c = GetParam();
    EXPECT_EQ(CameraRules::farShown(c.wasFar, c.zoom), c.far) << c.wasFar << " at " << c.zoom;
}

// Both thresholds are tried exactly: 0.6 coming from near is still near, and 0.64 coming from far
// is already near. The 0.62 rows differ in the previous state and give opposite results.
INSTANTIATE_TEST_SUITE_P(Thresholds, FarMode,
                         testing::Values(FarCase{false, 0.61, false}, FarCase{false, 0.6, false},
                                         FarCase{false, 0.59, true}, FarCase{true, 0.62, true},
                                         FarCase{true, 0.639, true}, FarCase{true, 0.64, false},
                                         FarCase{false, 0.62, false}, FarCase{true, 1.0, false}),
                         [](const auto &info) {
                             // The name needs the previous state as well as the zoom: 0.62 appears
                             // twice, and GoogleTest requires distinct names within one
                             // instantiation.
                             return test::caseName(info.param.wasFar ? "far" : "near", " at ", info.param.zoom);
                         });

TEST(FarMode, ACardNarrowerThanTwoHundredScreenPointsIsTiny)
{
    // The width that counts is the one on screen: 399 × 0.5 is 199.5 and tiny, while 400 × 0.5 is
    // exactly 200 and is not.
    EXPECT_TRUE(CameraRules::tiny(399, 0.5));
    EXPECT_FALSE(CameraRules::tiny(400, 0.5));
}

// ---- Camera targets ----

TEST(CameraTargets, AFitNeverZoomsPastOneNorOutPastTheMinimum)
{
    const QSizeF view(1200, 800);
    // A 400 × 300 card would fit this view at a zoom well above 1, so the result shows the cap.
    // The origin is the board point at the view's top-left corner, which is why half the view is
    // added below to reach the centre.
    const Spot small = CameraRules::fitting(QRectF(30000, 30000, 400, 300), view, 0);
    EXPECT_DOUBLE_EQ(small.zoom, 1);
    // The union's centre lands at the centre of the view.
    EXPECT_DOUBLE_EQ(small.origin.x() + 600, 30200);
    EXPECT_DOUBLE_EQ(small.origin.y() + 400, 30150);

    // Fitting 60000 points into 1200 would take a zoom of 0.02, so the minimum applies and the fit
    // no longer shows everything.
    EXPECT_DOUBLE_EQ(CameraRules::fitting(QRectF(0, 30000, 60000, 300), view, 0).zoom, CameraRules::minZoom);
    // 1200 / 2240 alone would give about 0.54. The expected 0.5 leaves a margin: the card takes
    // 1120 of the 1200 points across.
    const Spot wide = CameraRules::fitting(QRectF(30000, 30000, 2240, 300), view, 0);
    EXPECT_DOUBLE_EQ(wide.zoom, 0.5);
}

TEST(CameraTargets, AFlightCentresTheCardWithAPadAboveIt)
{
    const QSizeF view(1400, 900);
    const QRectF card(30000, 30000, 720, 456);
    const Spot withZones = CameraRules::flying(card, view, 0, true, std::nullopt);
    EXPECT_DOUBLE_EQ(withZones.zoom, 1);
    // At zoom 1 half the view is 700 × 450 board points. The card's centre is at x 30360, so the
    // origin is 29660; the padded card runs from 29920 to 30456, its middle is 30188, and the
    // origin's y is 29738.
    EXPECT_DOUBLE_EQ(withZones.origin.x(), card.center().x() - 700);
    // The card and its 80-point pad are centred vertically.
    EXPECT_DOUBLE_EQ(withZones.origin.y(), (card.top() - 80 + card.bottom()) / 2 - 450);
    // The last argument asks for a zoom, and here it is kept as given; without one the same card
    // is shown at 1.
    const Spot plain = CameraRules::flying(card, view, 0, false, 0.5);
    EXPECT_DOUBLE_EQ(plain.zoom, 0.5);
}

TEST(CameraTargets, ACardTallerThanTheRoomHasItsTopFortyEightPointsDown)
{
    const QSizeF view(1400, 700);
    const QRectF card(30000, 30000, 720, 1200);
    // Fitting 1200 points into a height of 700 would need a zoom below 0.6, but the flight stays
    // at 0.75, where the card is 900 points tall on screen. It cannot be centred without losing
    // its top, so the top is what gets placed.
    const Spot spot = CameraRules::flying(card, view, 0, false, std::nullopt);
    EXPECT_DOUBLE_EQ(spot.zoom, 0.75);
    // The 48 points are screen points, so they are divided by the zoom to become 64 board points,
    // while the 30-point pad is already in board points: 30000 − 30 − 64 = 29906.
    EXPECT_DOUBLE_EQ(spot.origin.y(), card.top() - 30 - 48 / 0.75);
}

TEST(CameraTargets, ZoomingKeepsTheCentreAndStaysInRange)
{
    // The asked zoom of 3 is held to 1.5 before the origin is worked out. The half view is then
    // 300 / 1.5 = 200 by 200 / 1.5, about 133.3, board points; using the unclamped 3 would move
    // the centre.
    const Spot spot = CameraRules::zoomingAbout(QPointF(1000, 1000), QSizeF(600, 400), 3);
    EXPECT_DOUBLE_EQ(spot.zoom, 1.5);
    EXPECT_DOUBLE_EQ(spot.origin.x(), 1000 - 200);
    EXPECT_DOUBLE_EQ(spot.origin.y(), 1000 - 400 / 3.0);
    EXPECT_DOUBLE_EQ(CameraRules::zoomingAbout({}, QSizeF(600, 400), 0.01).zoom, 0.2);
}

TEST(CameraTargets, AFocusedCardFillsTheAreaAboutItsOwnCentre)
{
    const QRectF area = CameraRules::focusArea(QSizeF(2000, 1000), 0);
    EXPECT_EQ(area, QRectF(320, 52, 1360, 884)) << "52 points above for the peeking mascot";
    const QRectF frame(30000, 30000, 720, 456);
    const CameraRules::Focus focus = CameraRules::focusing(frame, area);
    EXPECT_EQ(focus.expanded.center(), frame.center());
    EXPECT_EQ(focus.expanded.size(), area.size());
    // The area's centre in the view is (1000, 494), not the view's middle, since the space above
    // and below differs. Subtracting it from the card's centre (30360, 30228) puts the card there
    // at zoom 1.
    EXPECT_EQ(focus.origin, QPointF(30360 - 1000, 30228 - 494));
    // A view too small for its margins gets an area of 320 × 240 that runs past the view, instead
    // of an empty or negative one.
    EXPECT_EQ(CameraRules::focusArea(QSizeF(100, 100), 0), QRectF(20, 52, 320, 240));
}

TEST(CameraSpring, SettlesOnItsTargetWhateverTheFrameLength)
{
    // One ordinary frame length and one long stall: a spring stepped too coarsely could overshoot
    // further each time and never come to rest.
    for (const double dt : {1 / 60.0, 0.1}) {
        // The third number the spring moves is the logarithm of the zoom, so it starts at log 1 =
        // 0. Note that step takes the target as a logarithm while settled takes the plain zoom.
        CameraSpring spring{QPointF(0, 0), std::log(1.0), {}, 0};
        const QPointF target(500, -300);
        int steps = 0;
        // The cap keeps a spring that never settles from hanging the run; it would leave the loop
        // at 1000 steps and fail the check for fewer than 200.
        while (!spring.settled(target, 0.5) && steps < 1000) {
            spring.step(target, std::log(0.5), dt);
            ++steps;
        }
        EXPECT_LT(steps, 200) << dt;
        EXPECT_NEAR(spring.centre.x(), 500, 1);
        EXPECT_NEAR(std::exp(spring.scale), 0.5, 0.002);
    }
}

// ---- A new card's place ----

struct SizeCase {
    QSizeF view;
    QSizeF card;
};

class NewCardSize : public testing::TestWithParam<SizeCase> {};

TEST_P(NewCardSize, IsThePresetNearestTheWantedSize)
{
    EXPECT_EQ(CardPlacement::newCardSize(GetParam().view), GetParam().card);
}

// The last view is smaller than the card it gets: the size does not shrink below 720 × 456 to fit
// a 200 × 100 view.
INSTANTIATE_TEST_SUITE_P(Views, NewCardSize,
                         testing::Values(SizeCase{QSizeF(1440, 900), QSizeF(960, 640)},
                                         SizeCase{QSizeF(900, 600), QSizeF(720, 456)},
                                         SizeCase{QSizeF(200, 100), QSizeF(720, 456)}),
                         [](const auto &info) {
                             return test::caseName("view ", info.param.view.width(), " ", info.param.view.height());
                         });

TEST(NewCardFrame, OnAnEmptyBoardIsCentredOnTheTwentyFourPointGrid)
{
    // In order: the view's size, the part of the board on view, the frames of all cards, and the
    // frames of the new card's project when it is to sit beside them.
    const CardPlacement::Board board{QSizeF(900, 600), QRectF(30000, 30000, 900, 600), {}, {}};
    const QRectF frame = CardPlacement::newCardFrame(board);
    EXPECT_EQ(frame.size(), QSizeF(720, 456));
    // 30090 is 1253.75 grid steps and rounds up to 1254, giving 30096; 30072 is already 1253 whole
    // steps.
    EXPECT_EQ(frame.topLeft(), QPointF(30096, 30072)); // (30450 − 360) and (30300 − 228), snapped to 24
}

TEST(NewCardFrame, AvoidsCardsAndTakesTheNearestFreeSpot)
{
    const QRectF middle(30096, 30072, 720, 456);
    // The one card stands exactly where the empty board would have put the new one, so the search
    // has to move on.
    const CardPlacement::Board board{QSizeF(900, 600), QRectF(30000, 30000, 900, 600), {middle}, {}};
    const QRectF frame = CardPlacement::newCardFrame(board);
    EXPECT_FALSE(frame.intersects(middle.adjusted(-8, -8, 8, 8)));
    EXPECT_EQ(frame.size(), QSizeF(720, 456));
}

TEST(NewCardFrame, InZonesSitsBesideItsProjectsCards)
{
    const QRectF mine(31000, 30000, 720, 456);
    const QRectF other(29000, 30000, 720, 456);
    const CardPlacement::Board board{QSizeF(900, 600), QRectF(30000, 30000, 900, 600), {mine, other}, {mine}};
    const QRectF frame = CardPlacement::newCardFrame(board);
    // Below it is nearer the project's centre than right of it.
    EXPECT_EQ(frame.topLeft(), QPointF(mine.left(), mine.bottom() + 24));
}

// The project's cards decide, not the view: seen from a view far to their right, the spot
// right of them would be nearest the view's centre, but the one below the first card is as near
// the cards' own centre as the one below the second and comes first.
TEST(NewCardFrame, BesideItsProjectsCardsTheSpotNearestThemWinsNotTheOneNearestTheView)
{
    const QRectF first(30000, 30000, 720, 456);
    const QRectF second(30744, 30000, 720, 456);
    const CardPlacement::Board board{
        QSizeF(900, 600), QRectF(31500, 29000, 900, 600), {first, second}, {first, second}};
    // The two cards' common centre is (30732, 30228). The spot below the first has its centre at
    // (30360, 30708), about 607 points away, as has the one below the second; the one to the right
    // is 1116 away.
    EXPECT_EQ(CardPlacement::newCardFrame(board), QRectF(30000, 30480, 720, 456));
}

// On an empty 900 × 600 view the new card stands at (30096, 30072, 720, 456); a card beside that
// spot keeps it taken while it comes within 8 points of it, touching included.
TEST(NewCardFrame, KeepsEightPointsClearOfEveryCard)
{
    const QRectF centred(30096, 30072, 720, 456);
    struct Case {
        const char *name;
        QRectF card;
        bool spotTaken;
    };
    // The rows at 8 and 9 points fix the boundary on either side of it, across and down.
    const Case cases[] = {
        {"4 points to its right", QRectF(centred.right() + 4, 30072, 720, 456), true},
        {"8 points to its right", QRectF(centred.right() + 8, 30072, 720, 456), true},
        {"9 points to its right", QRectF(centred.right() + 9, 30072, 720, 456), false},
        {"8 points above it", QRectF(30096, centred.top() - 8 - 100, 720, 100), true},
        {"9 points below it", QRectF(30096, centred.bottom() + 9, 720, 456), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CardPlacement::Board board{QSizeF(900, 600), QRectF(30000, 30000, 900, 600), {c.card}, {}};
        const QRectF frame = CardPlacement::newCardFrame(board);
        EXPECT_EQ(frame == centred, !c.spotTaken) << testing::PrintToString(frame);
        // QRectF::intersects does not count edges that merely touch, so this check would let a gap
        // of exactly 8 through; the comparison above is what settles that case.
        EXPECT_FALSE(frame.intersects(c.card.adjusted(-8, -8, 8, 8))) << testing::PrintToString(frame);
    }
}

// Without a visible area the new card takes the first free slot of a grid of rows of three,
// 24 points apart, from the board's origin; a slot within 8 points of a card is taken.
TEST(NewCardFrame, WithoutAVisibleAreaTheFreeSlotsRunInRowsOfThreeFromTheOrigin)
{
    const QSizeF size(720, 456);
    // The steps are the card's size plus the 24-point gap: 720 + 24 = 744 across and 456 + 24 =
    // 480 down.
    const auto slot = [&](int column, int row) {
        return QRectF(QPointF(30000 + column * 744, 30000 + row * 480), size);
    };
    struct Case {
        const char *name;
        QList<QRectF> cards;
        QRectF expected;
    };
    // The first slot ends at y 30456, so the small card at 30460 is 4 points away and takes it,
    // while the one at 30465 is 9 away and leaves it free.
    const Case cases[] = {
        {"an empty board", {}, slot(0, 0)},
        {"the first slot taken", {slot(0, 0)}, slot(1, 0)},
        {"two taken", {slot(0, 0), slot(1, 0)}, slot(2, 0)},
        {"a whole row taken", {slot(0, 0), slot(1, 0), slot(2, 0)}, slot(0, 1)},
        {"a small card 4 points below the first", {QRectF(30000, 30460, 100, 10)}, slot(1, 0)},
        {"a card clear of the first by 9 points", {QRectF(30000, 30465, 100, 10)}, slot(0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardPlacement::freeSlot(size, c.cards), c.expected);
        // A null visible area sends the placement to the same slots. The 900 × 600 view yields a
        // 720 × 456 card, so the frame expected from freeSlot holds here too.
        const CardPlacement::Board board{QSizeF(900, 600), QRectF(), c.cards, {}};
        EXPECT_EQ(CardPlacement::newCardFrame(board), c.expected);
    }
}

TEST(NewCardFrame, WithoutAViewTakesTheFirstFreeSlot)
{
    const QRectF taken(30000, 30000, 720, 456);
    const CardPlacement::Board board{QSizeF(900, 600), QRectF(), {taken}, {}};
    EXPECT_EQ(CardPlacement::newCardFrame(board).topLeft(), QPointF(30000 + 720 + 24, 30000));
    EXPECT_EQ(CardPlacement::freeSlot(QSizeF(720, 456), {}).topLeft(), QPointF(30000, 30000));
}

TEST(NewCardFrame, AFullBoardFallsBackToTheOrigin)
{
    // One card covers every slot, so the search must end without a free one. The frame returned
    // then overlaps that card: a caller cannot take the result as proof of free space.
    const QRectF everything(0, 0, 60000, 60000);
    EXPECT_EQ(CardPlacement::freeSlot(QSizeF(720, 456), {everything}).topLeft(), QPointF(30000, 30000));
}

// ---- Edge markers ----

TEST(EdgeMarks, ACardFarToTheRightIsMarkedOnTheRightBorderPointingRight)
{
    const QRectF area = EdgeMark::area(QSizeF(1000, 700), 0);
    // The area is set in 22 points at the left, top and right, and 64 at the bottom: 700 − 22 −
    // 614.
    EXPECT_EQ(area, QRectF(22, 22, 956, 614));
    // The card's centre is level with the area's, so the line towards it is horizontal and the
    // angle is exactly 0.
    const QRectF card(5000, area.center().y() - 100, 400, 200);
    const auto mark = EdgeMark::towards(card, area);
    ASSERT_TRUE(mark);
    EXPECT_DOUBLE_EQ(mark->point.x(), 1000 - 22);
    EXPECT_DOUBLE_EQ(mark->point.y(), area.center().y());
    EXPECT_DOUBLE_EQ(mark->angle, 0);
    EXPECT_FALSE(EdgeMark::towards(QRectF(area.center() - QPointF(10, 10), QSizeF(20, 20)), area));
    // Two insets of 22 do not fit into a width of 40, which leaves an empty area.
    EXPECT_TRUE(EdgeMark::area(QSizeF(40, 700), 0).isEmpty());
}

TEST(EdgeMarks, TheVisibleShareOfACard)
{
    const QRectF visible(0, 0, 1000, 700);
    // From x 690 to the view's edge at 1000 there are 310 of the card's 1000 points, hence 0.31;
    // the next card, 20 points further right, shows 290.
    EXPECT_NEAR(EdgeMark::visibleShare(QRectF(690, 0, 1000, 100), visible), 0.31, 1e-9);
    EXPECT_NEAR(EdgeMark::visibleShare(QRectF(710, 0, 1000, 100), visible), 0.29, 1e-9);
    EXPECT_EQ(EdgeMark::visibleShare(QRectF(2000, 0, 100, 100), visible), 0);
}

// ---- Zones ----

TEST(Zones, AZoneSurroundsItsCardsWithRoomForTheLabel)
{
    Snapshot snapshot;
    for (const auto &[id, name] : {std::pair{"p1", "Web"}, std::pair{"p2", "Api"}}) {
        // The reference is used up within this pass, because adding the next project may move the
        // list's storage and leave it dangling.
        Project &project = snapshot.projects.emplace_back();
        project.id = QString::fromLatin1(id);
        project.name = QString::fromLatin1(name);
        project.path = QStringLiteral("/src/") + project.name.toLower();
    }
    snapshot.agents = {agent("a"), agent("b", "p1", Status::needsYou),
                       agent("s", "p1", Status::running, Agent::Kind::shell), agent("c", "p1", Status::error),
                       agent("d", "p2")};
    // Frames are given for a and b alone. The agents c and s have none and so do not shape the
    // zone, yet they still enter its counts; d has none either, which leaves p2 without a zone.
    const QHash<QString, QRectF> frames{{"a", QRectF(0, 0, 480, 320)}, {"b", QRectF(600, 0, 480, 320)}};
    const QList<ProjectZone> zones = ProjectZone::of(snapshot, frames, {"a", "c", "s"});
    ASSERT_EQ(zones.size(), 1); // p2 has no card shown
    const ProjectZone &zone = zones.first();
    // The cards span (0, 0) to (1080, 320). The zone adds 40 at the sides, 52 on top and 36 below.
    // The second point is the bottom-right corner, not a size.
    EXPECT_EQ(zone.frame, QRectF(QPointF(-40, -52), QPointF(1120, 356)));
    EXPECT_EQ(zone.agents, 3); // the shell does not count
    // Just b is waiting: c's error does not count as such, although on the lanes both statuses
    // share one.
    EXPECT_EQ(zone.waiting, 1);
    EXPECT_EQ(zone.fresh, 2); // a and the shell; c failed
    // The label starts 28 points in from the zone's left edge and is centred on its top edge, so
    // half of it sticks out above the frame.
    EXPECT_DOUBLE_EQ(ZoneLayer::labelFrame(zone).left(), -12);
    EXPECT_DOUBLE_EQ(ZoneLayer::labelFrame(zone).center().y(), -52);
}

TEST(Zones, LabelTexts)
{
    EXPECT_EQ(ZoneLayer::agentsText(0), QStringLiteral("0 agentes"));
    EXPECT_EQ(ZoneLayer::agentsText(1), QStringLiteral("1 agente"));
    EXPECT_EQ(ZoneLayer::agentsText(5), QStringLiteral("5 agentes"));
    // Zero waiting gives no text at all, unlike zero agents, which is still written out.
    EXPECT_EQ(ZoneLayer::waitingText(0), QString());
    EXPECT_EQ(ZoneLayer::waitingText(1), QStringLiteral("1 te espera"));
    EXPECT_EQ(ZoneLayer::waitingText(2), QStringLiteral("2 te esperan"));
    EXPECT_EQ(ZoneLayer::freshText(1), QStringLiteral("1 nuevo"));
    EXPECT_EQ(ZoneLayer::freshText(3), QStringLiteral("3 nuevos"));
}

// ---- Links ----

TEST(Links, ParentsThenContactsWithoutDoublingAPair)
{
    Agent a = agent("A");
    a.contacts = QList<QString>{"C", "B", "Z"};
    Agent b = agent("B");
    b.contacts = QList<QString>{"A"};
    Agent c = agent("C");
    c.parentId = "A";
    Agent orphan = agent("D");
    orphan.parentId = "gone";
    const QList<BoardLink> links = BoardLinks::of({a, b, c, orphan});
    // C is both a contact and a child of A, and the parent link alone remains. A and B name each
    // other, and each direction keeps its own link. Z and "gone" match no agent in the list and
    // give none. The comparison is sensitive to order.
    const QList<BoardLink> expected{{"A", "B", false}, {"B", "A", false}, {"A", "C", true}};
    EXPECT_EQ(links, expected);
}

TEST(Links, OnlyColoursThatReadAsHex)
{
    Agent a = agent("A");
    a.color = "#4A6CF0";
    Agent b = agent("B");
    b.color = "blue-ish";
    const auto colors = BoardLinks::colors({a, b, agent("C")});
    // B's unreadable colour and C's lack of one both leave the agent out of the map, so whoever
    // looks it up needs a fallback.
    EXPECT_EQ(colors.size(), 1);
    EXPECT_EQ(colors.value("A"), QColor(0x4A, 0x6C, 0xF0));
}

TEST(LinkLayer, DrawsInOnlyLinksThatAppearOnABoardAlreadyShown)
{
    // One layer goes through all the calls below, since whether a link draws itself in depends on
    // what earlier calls showed.
    LinkLayer layer;
    const QHash<QString, QRectF> frames{
        {"A", QRectF(0, 0, 400, 300)}, {"B", QRectF(500, 0, 400, 300)}, {"C", QRectF(1000, 0, 400, 300)}};
    layer.show({{"A", "B", true}}, frames, {{"B", QColor(Qt::red)}}, true);
    ASSERT_EQ(layer.drawn().size(), 1);
    EXPECT_FALSE(layer.drawn()[0].drawingIn) << "the first links with cards are drawn at once";
    EXPECT_EQ(layer.drawn()[0].startColor, QColor(Qt::red)) << "a started link wears the child's colour";
    // The link leaves A's right edge at x 400 and reaches B's left edge at x 500, both 80 points
    // below the cards' tops.
    EXPECT_EQ(layer.drawn()[0].start, QPointF(400, 80));
    EXPECT_EQ(layer.drawn()[0].end, QPointF(500, 80));

    layer.show({{"A", "B", true}, {"B", "C", false}}, frames, {}, true);
    EXPECT_FALSE(layer.drawn()[0].drawingIn);
    EXPECT_TRUE(layer.drawn()[1].drawingIn) << "a new link draws itself in";
    EXPECT_EQ(layer.drawn()[1].endColor, QColor(0x0A, 0x84, 0xFF)) << "no colour: the system blue";

    // Cards too close for a route: the link stays known, hidden, and shows again without drawing in.
    QHash<QString, QRectF> close = frames;
    // B now begins 5 points from A's right edge, where the gap was 100.
    close["B"] = QRectF(405, 0, 400, 300);
    layer.show({{"A", "B", true}}, close, {}, true);
    EXPECT_TRUE(layer.drawn()[0].hidden);
    layer.show({{"A", "B", true}}, frames, {}, true);
    EXPECT_FALSE(layer.drawn()[0].hidden);
    EXPECT_FALSE(layer.drawn()[0].drawingIn);
}

// ---- Status lanes ----

TEST(Lanes, EachStatusHasItsLane)
{
    using Lane = boardkit::BoardCard::Lane;
    // Nine statuses share four lanes. Less obvious are error, which goes with needsYou, and
    // running, which goes to done rather than working. A status added to the enum is not checked
    // until it gets a row here.
    const std::vector<std::pair<Status, Lane>> table{
        {Status::starting, Lane::working}, {Status::working, Lane::working}, {Status::ready, Lane::done},
        {Status::error, Lane::needsYou},   {Status::exited, Lane::stopped},  {Status::stopped, Lane::stopped},
        {Status::running, Lane::done},     {Status::unknown, Lane::stopped}, {Status::needsYou, Lane::needsYou}};
    for (const auto &[status, lane] : table)
        EXPECT_EQ(BoardCards::laneOf(status), lane) << int(status);
}

} // namespace

} // namespace corvane
