// The card without a widget, as the board keeps it for a card far from the view: the room its
// header leaves for the card's controls, and where it draws what it draws.

#include "../store/StoreFixture.h"

#include "card/CardNode.h"
#include "card/NodeHeader.h"
#include "card/NodeModel.h"
#include "ui/PillSwitch.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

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

using CardNodeTest = StoreTest;

// A card that never had a widget, resized while far from the view (a size preset, a layout):
// its header is drawn for its present width, with its pill clear of where the controls go.
TEST_F(CardNodeTest, AHeaderDrawnWithoutAWidgetLeavesRoomForTheControlsAtThePresentWidth)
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
    for (const Case &c : cases) {
        CardNode node(cardAgent(c.kind, {c.from, 456}), *store);
        node.update(cardAgent(c.kind, {c.from, 456}), std::nullopt, std::nullopt, false, true);
        node.setFrame(QRectF(node.frame().topLeft(), QSizeF(c.to, 456)));
        const std::optional<QRectF> pill = drawnTip(node, freshTip);
        EXPECT_EQ(node.model().narrow(), c.narrow) << c.to;
        EXPECT_EQ(node.model().reserved(), c.reserved) << c.to;
        ASSERT_TRUE(pill) << c.to;
        EXPECT_DOUBLE_EQ(pill->right(), c.to - c.reserved) << c.to;
    }
}

} // namespace
