#include "shell/BoardPills.h"
#include "link/Names.h"

#include "mascot/AgentFaceMark.h"

#include "../store/StoreFixture.h"
#include "../ui/Render.h"
#include "support/FakeRunner.h"
#include "support/StubCanvas.h"
#include "ui/GlassSurface.h"

#include <QAbstractButton>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

TEST(BoardPillsRulesTest, ZoomTextRoundsToTheNearestPercent)
{
    const std::vector<std::pair<double, QString>> cases = {
        {1.0, "100 %"}, {0.754, "75 %"}, {0.755, "76 %"}, {0.2, "20 %"},
        {1.5, "150 %"}, {0.125, "13 %"}, {0.0049, "0 %"},
    };
    for (const auto &[zoom, text] : cases)
        EXPECT_EQ(ZoomPill::percentText(zoom), text) << zoom;
}

// The waiting pill takes the room the wider side pill leaves on both sides of the centre; with
// less than it needs, it goes a row higher, 16 px in from the board's edges.
TEST(BoardPillsRulesTest, TheWaitingPillTakesTheRoomBetweenTheSidePills)
{
    EXPECT_EQ(waitingPillRoom(1100, 250, 300), (WaitingPillRoom{600, false}));
    EXPECT_EQ(waitingPillRoom(1100, 400, 300), (WaitingPillRoom{300, false})) << "exactly enough";
    EXPECT_EQ(waitingPillRoom(1100, 401, 300), (WaitingPillRoom{1084, true}));
    EXPECT_EQ(waitingPillRoom(700, 0, 300), (WaitingPillRoom{700, false})) << "no side pills";
    EXPECT_EQ(waitingPillRoom(10, 200, 300), (WaitingPillRoom{0, true})) << "never a negative width";
}

TEST(BoardPillsRulesTest, FocusPositionCountsVisibleAgents)
{
    const QList<Agent> two = {agent("a", Status::ready), agent("b", Status::working)};
    using P = std::optional<std::pair<int, int>>;
    EXPECT_EQ(FocusPill::position(QStringLiteral("b"), two), (P{{2, 2}}));
    EXPECT_EQ(FocusPill::position(QStringLiteral("a"), two), (P{{1, 2}}));
    EXPECT_EQ(FocusPill::position(QStringLiteral("a"), {agent("a", Status::ready)}), P{});
    EXPECT_EQ(FocusPill::position(QStringLiteral("hidden"), two), P{}); // filtered out of the board
    EXPECT_EQ(FocusPill::position(std::nullopt, two), P{});
    EXPECT_EQ(FocusPill::positionText({2, 5}), QStringLiteral("2 de 5"));

    Agent placeholder = agent("n", Status::needsYou);
    EXPECT_EQ(WaitingPill::names(placeholder, {project("p1")}), Names::inLine("n") + " · " + Names::inLine("p1"));
    EXPECT_EQ(WaitingPill::names(placeholder, {project("other")}), Names::inLine("n"));
}

// A board that records the zoom the pill asks for, clamped as the real one clamps.
class ZoomingCanvas final : public StubCanvas {
public:
    double current = 1.0;
    QList<double> asked;
    QList<std::optional<QString>> actual;

    double magnification() const override { return current; }
    void zoom(double magnification) override
    {
        asked << magnification;
        current = std::clamp(magnification, 0.2, 1.5);
    }
    void actualSize(const std::optional<QString> &agentID) override { actual << agentID; }
};

QAbstractButton *button(QWidget &pill, const QString &name)
{
    for (QAbstractButton *candidate : pill.findChildren<QAbstractButton *>()) {
        if (candidate->accessibleName() == name && candidate->isVisibleTo(&pill))
            return candidate;
    }
    return nullptr;
}

using BoardPillsTest = StoreTest;

TEST_F(BoardPillsTest, ZoomButtonsDriveTheCanvasAndTheTextFollowsTheStore)
{
    ZoomPill pill(*store);
    button(pill, QStringLiteral("Alejar"))->click(); // no canvas: nothing happens

    ZoomingCanvas board;
    store->setCanvas(&board, &board);
    board.current = 0.2;
    button(pill, QStringLiteral("Alejar"))->click();
    board.current = 1.5;
    button(pill, QStringLiteral("Acercar"))->click();
    ASSERT_EQ(board.asked.size(), 2);
    EXPECT_DOUBLE_EQ(board.asked[0], 0.16);
    EXPECT_DOUBLE_EQ(board.asked[1], 1.875);
    EXPECT_EQ(board.current, 1.5);

    store->setZoom(0.755);
    ASSERT_TRUE(waitUntil([&] { return button(pill, QStringLiteral("76 %")); }));
    store->setSelectedAgentID(QStringLiteral("a"));
    button(pill, QStringLiteral("76 %"))->click();
    EXPECT_EQ(board.actual, (QList<std::optional<QString>>{QStringLiteral("a")}));
    shot(&pill, false, QStringLiteral("zoom-pill"));
}

// On the board the pill is shown when its percent changes: the new row shows with it, so the pill
// keeps its size instead of shrinking to an empty capsule around a row not shown yet.
TEST_F(BoardPillsTest, AShownZoomPillKeepsItsWholeRowWhenItsPercentChanges)
{
    QWidget board;
    board.resize(400, 100);
    auto *pill = new ZoomPill(*store, &board);
    board.show();
    const int whole = pill->width();
    for (const double zoom : {0.5, 0.75, 1.25}) {
        store->setZoom(zoom);
        ASSERT_TRUE(waitUntil([&] { return button(*pill, ZoomPill::percentText(zoom)); }));
        EXPECT_GE(pill->width(), whole) << zoom;
    }
}

TEST_F(BoardPillsTest, PillKeepsRoomForItsWholeShadow)
{
    ZoomPill pill(*store);
    pill.adjustSize();
    QImage image(pill.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    pill.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The shadow fades out inside the widget: its edges stay clear, so nothing cuts it
    // into a box; just below the capsule it shows.
    int edge = 0;
    for (int x = 0; x < image.width(); ++x)
        edge = std::max({edge, qAlpha(image.pixel(x, 0)), qAlpha(image.pixel(x, image.height() - 1))});
    for (int y = 0; y < image.height(); ++y)
        edge = std::max({edge, qAlpha(image.pixel(0, y)), qAlpha(image.pixel(image.width() - 1, y))});
    EXPECT_LE(edge, 8);
    const int below = image.height() - GlassSurface::shadowRoom.bottom() + 2;
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, below)), 8);
}

TEST_F(BoardPillsTest, FocusPillStepsOnlyWithTwoVisibleAgents)
{
    store->apply(snapshotOf({agent("a", Status::ready)}));
    store->setFocusedAgentID(QStringLiteral("a"));
    FocusPill pill(*store);
    EXPECT_TRUE(button(pill, QStringLiteral("Todos")));
    EXPECT_FALSE(button(pill, QStringLiteral("Agente siguiente")));

    store->apply(snapshotOf({agent("a", Status::ready), agent("b", Status::working)}));
    ASSERT_TRUE(waitUntil([&] { return button(pill, QStringLiteral("Agente siguiente")); }));
    // A snapshot that changes nothing the pill shows keeps its buttons (and the one under the pointer).
    QAbstractButton *next = button(pill, QStringLiteral("Agente siguiente"));
    Agent busy = agent("b", Status::working);
    busy.detail = QStringLiteral("compilando");
    store->apply(snapshotOf({agent("a", Status::ready), busy}));
    QCoreApplication::processEvents();
    EXPECT_EQ(button(pill, QStringLiteral("Agente siguiente")), next);
    shot(&pill, false, QStringLiteral("focus-pill"));
    shot(&pill, true, QStringLiteral("focus-pill"));
}

TEST_F(BoardPillsTest, WaitingPillOpensTheAgentOrOnlyClosesTheNotice)
{
    const Agent waiting = agent("w", Status::needsYou);
    store->apply(snapshotOf({waiting, agent("x", Status::ready)}));
    store->setWaitingNotice(waiting.id);
    WaitingPill pill(*store, waiting);
    shot(&pill, false, QStringLiteral("waiting-pill"));
    // The open button leads with the agent's own mascot, 20 pt, on no tile.
    const auto *face = pill.findChild<AgentFaceMark *>();
    ASSERT_TRUE(face);
    EXPECT_EQ(face->size(), QSize(20, 20));
    button(pill, QStringLiteral("Cerrar aviso"))->click();
    EXPECT_FALSE(store->waitingNotice.peek());
    EXPECT_FALSE(store->selectedAgentID());

    store->setWaitingNotice(waiting.id);
    button(pill, Names::inLine("w") + " · " + Names::inLine("p1") + " te espera")->click();
    EXPECT_EQ(store->selectedAgentID(), waiting.id);
    EXPECT_FALSE(store->waitingNotice.peek());
}

} // namespace
} // namespace corvane::test
