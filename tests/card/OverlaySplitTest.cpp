// An input overlay split off a live widget beneath it: the live widget's own child takes the part
// over it, the overlay keeps the rest, and that child follows the overlay's place and showing.

#include "card/OverlaySplit.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace corvane;

TEST(OverlaySplit, TheLiveWidgetsChildTakesThePartOverItAndFollowsTheOverlay)
{
    QWidget parent;
    parent.resize(300, 200);
    auto *live = new QWidget(&parent);
    live->setGeometry(10, 40, 200, 150);
    auto *overlay = new QWidget(&parent);
    overlay->setGeometry(0, 30, 300, 170);
    auto *twin = new QWidget;
    new OverlaySplit(overlay, live, twin);
    parent.show();

    EXPECT_EQ(twin->parentWidget(), live);
    EXPECT_EQ(twin->geometry(), QRect(0, 0, 200, 150));
    EXPECT_EQ(parent.childAt(110, 115), twin) << "the live widget's middle";
    EXPECT_EQ(parent.childAt(5, 100), overlay) << "beside the live widget";
    EXPECT_EQ(parent.childAt(250, 35), overlay);

    overlay->hide();
    EXPECT_TRUE(twin->isHidden());
    EXPECT_EQ(parent.childAt(110, 115), live);
    overlay->show();
    EXPECT_FALSE(twin->isHidden());

    // A corner overlay over the live widget's corner and beyond it.
    overlay->setGeometry(180, 160, 40, 40);
    EXPECT_EQ(twin->geometry(), QRect(170, 120, 30, 30));
    EXPECT_EQ(parent.childAt(215, 195), overlay);
    EXPECT_EQ(parent.childAt(195, 175), twin);

    // With the live widget away the overlay is whole again.
    live->hide();
    EXPECT_TRUE(twin->isHidden());
    EXPECT_TRUE(overlay->mask().isEmpty());
    EXPECT_EQ(parent.childAt(195, 175), overlay);
}
