// The card without a widget, as the board keeps it for a card far from the view, on a context
// the test sets: the room its header leaves for the card's controls, what a snapshot writes into
// it, and what it tells the board when it settles.

#include "../store/StoreFixture.h"

#include "card/CardContext.h"
#include "card/CardNode.h"
#include "card/NodeHeader.h"
#include "card/NodeModel.h"
#include "link/Observation.h"
#include "link/Snapshot.h"
#include "ui/PillSwitch.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class FakeContext final : public CardContext {
public:
    Snapshot state;
    QHash<QString, QImage> noLogos;
    QList<std::pair<QString, QRectF>> placed;
    bool refuses = false;

    CardFace face(const Agent &) const override { return CardFace::terminal; }
    const Snapshot &snapshot() const override { return state; }
    std::optional<QDateTime> statusSince(const QString &) const override { return std::nullopt; }
    std::optional<double> turnTook(const QString &) const override { return std::nullopt; }
    bool zonesShown() const override { return false; }
    const QHash<QString, QImage> &logos() const override { return noLogos; }
    QCoro::Task<bool> place(QString agentID, QRectF frame) override
    {
        placed.append({agentID, frame});
        co_return !refuses;
    }
    void activate(const QString &) override {}
};

Agent cardAgent(Agent::Kind kind, QSizeF size)
{
    Agent made = test::agent(QStringLiteral("c1"), Status::ready);
    made.name = QStringLiteral("c1");
    made.kind = kind;
    made.w = size.width();
    made.h = size.height();
    return made;
}

// Draws the whole card at zoom 1 and returns the area of the header's tooltip `text`.
std::optional<QRectF> drawnTip(CardNode &node, const QString &text)
{
    QImage image(node.frame().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    node.draw(painter, image.size(), 1, image.rect(), 1, true);
    for (const NodeHeader::Tip &tip : node.tips())
        if (tip.text == text)
            return tip.area;
    return std::nullopt;
}

// A card that never had a widget, resized while far from the view (a size preset, a layout):
// its header is drawn for its present width, with its pill clear of where the controls go.
TEST(CardNode, AHeaderDrawnWithoutAWidgetLeavesRoomForTheControlsAtThePresentWidth)
{
    // The face switch the widget would show.
    const double wideRoom = 111 + PillSwitch({QStringLiteral("Visual"), QStringLiteral("Terminal")}).sizeHint().width();
    struct Case {
        Agent::Kind kind;
        double from, to;
        bool narrow;
        double reserved;
    };
    const Case cases[] = {
        {Agent::Kind::claude, 720, 400, true, 103},
        {Agent::Kind::claude, 400, 720, false, wideRoom},
        {Agent::Kind::shell, 400, 720, false, 73},
    };
    const QString freshTip = QStringLiteral("Terminó mientras veías otra cosa");
    FakeContext context;
    for (const Case &c : cases) {
        CardNode node(cardAgent(c.kind, {c.from, 456}), context);
        node.update(cardAgent(c.kind, {c.from, 456}), std::nullopt, std::nullopt, false, true);
        node.setFrame(QRectF(node.frame().topLeft(), QSizeF(c.to, 456)));
        const std::optional<QRectF> pill = drawnTip(node, freshTip);
        EXPECT_EQ(node.model().narrow(), c.narrow) << c.to;
        EXPECT_EQ(node.model().reserved(), c.reserved) << c.to;
        ASSERT_TRUE(pill) << c.to;
        EXPECT_DOUBLE_EQ(pill->right(), c.to - c.reserved) << c.to;
    }
}

// The runner keeps frames about its own origin; a snapshot that still reports the old frame
// while the card settles leaves it where it settles.
TEST(CardNode, ASettledFrameIsStoredInRunnerCoordinatesAndHeldAgainstSnapshots)
{
    FakeContext context;
    const Agent shown = cardAgent(Agent::Kind::cli, {720, 456});
    CardNode node(shown, context);
    ASSERT_EQ(node.frame(), QRectF(30000, 30000, 720, 456));

    node.settle(QRectF(30048, 30024, 720, 456), false, false);
    ASSERT_EQ(context.placed.size(), 1);
    EXPECT_EQ(context.placed.front(), std::pair(QStringLiteral("c1"), QRectF(48, 24, 720, 456)));
    node.update(shown, std::nullopt, std::nullopt, false, false);
    EXPECT_EQ(node.frame(), QRectF(30048, 30024, 720, 456));
}

// A frame the runner refuses (or that no runner was there to take) is not shown as stored: the
// card goes back to the frame the runner keeps, and snapshots own its frame again.
TEST(CardNode, AFrameTheRunnerRefusesPutsTheCardBackOnTheOneItStores)
{
    FakeContext context;
    context.refuses = true;
    const Agent shown = cardAgent(Agent::Kind::cli, {720, 456});
    CardNode node(shown, context);
    node.settle(QRectF(30048, 30024, 480, 312), false, false);
    ASSERT_EQ(context.placed.size(), 1);
    EXPECT_EQ(node.layoutFrame(), QRectF(30000, 30000, 720, 456));
    EXPECT_FALSE(node.isGrabbed());
}

// The parent is named after the runner's present state, and unnamed once it is gone from it.
TEST(CardNode, ASnapshotNamesTheParentFromTheRunnersState)
{
    FakeContext context;
    Agent parent = test::agent(QStringLiteral("boss"), Status::working);
    parent.name = QStringLiteral("Jefa");
    Agent child = cardAgent(Agent::Kind::claude, {720, 456});
    child.parentId = QStringLiteral("boss");
    CardNode node(child, context);

    context.state = snapshotOf({parent, child});
    node.update(child, std::nullopt, std::nullopt, false, false);
    EXPECT_EQ(node.model().parentName(), std::optional<QString>(QStringLiteral("Jefa")));
    context.state = snapshotOf({child});
    node.update(child, std::nullopt, std::nullopt, false, false);
    EXPECT_EQ(node.model().parentName(), std::nullopt);
}

// The board writes every snapshot into its cards while it records what it reads, and a card's
// widget follows the card's frame as the card tells of it, in the middle of that write. Neither
// the card's own state that the snapshot sets nor what the widget reads may wake the board: it
// would sync a second time, for nothing. So the card tells of its frame once it holds all the
// rest of the snapshot, and the widget reads the present selection, not the one before.
TEST(CardNode, WritingASnapshotIntoACardDoesNotMakeTheWriterFollowIt)
{
    FakeContext context;
    Agent shown = cardAgent(Agent::Kind::cli, {720, 456});
    CardNode node(shown, context);
    std::optional<bool> selectedSeen;
    QObject::connect(&node, &CardNode::frameChanged, [&] { selectedSeen = node.model().selected(); });
    bool told = false;
    const TrackingHandle writing = track(
        [&] {
            node.update(shown, std::nullopt, std::nullopt, false, false);
            shown.x += 100;
            node.update(shown, std::nullopt, std::nullopt, true, true);
        },
        [&] { told = true; });
    EXPECT_EQ(node.frame().x(), 30100);
    EXPECT_EQ(selectedSeen, true);
    EXPECT_TRUE(node.model().fresh());
    EXPECT_FALSE(told);
}

} // namespace
