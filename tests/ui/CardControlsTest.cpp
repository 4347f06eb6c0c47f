/*
 * Drives the pill switch, ghost button and selection ring with hand-made key, mouse, enter and
 * leave events sent straight to the widget, then checks their state and, for the first two,
 * painted pixels. The fixture puts the process-wide appearance back to light with normal motion
 * around each test, because some tests switch it to reduced motion. Where reports matter, watch()
 * is connected before the first action, so the recorded indexes can be compared as one complete
 * sequence. Colour checks sample single points of a rendered image and run once in light and once
 * in dark.
 */
#include "Render.h"

#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "support/Wait.h"
#include "ui/GhostButton.h"
#include "ui/PillSwitch.h"
#include "ui/SelectionRing.h"
#include "ui/Surface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::at;
using corvane::test::near;
using corvane::test::shot;

namespace {

// sendEvent delivers synchronously, so the selection and the reports can be checked on the very
// next line. No key release follows: the switch has to act on the press alone.
void key(QWidget *widget, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// x is in widget pixels, not points, which matters once a zoom is set; the height is always the
// middle. A press without a release is enough, so the switch must choose its segment on the press.
void clickAt(QWidget *widget, qreal x)
{
    const QPointF point(x, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class CardControls : public ::testing::Test {
protected:
    void SetUp() override { platform::Appearance::shared().apply(false, false); }
    void TearDown() override { platform::Appearance::shared().apply(false, false); }

    std::vector<int> reported;
    // The connection ends with the pill, which is a local of the test body and so dies before the
    // fixture whose vector it fills. Reports from several pills in one test pile up in the same
    // vector.
    void watch(PillSwitch &pill)
    {
        QObject::connect(&pill, &PillSwitch::userChanged, [this](int index) { reported.push_back(index); });
    }
};

TEST_F(CardControls, PillSwitchKeysClampOrWrapAndReportOnlyRealChanges)
{
    PillSwitch pill({QStringLiteral("Visual"), QStringLiteral("Terminal"), QStringLiteral("Otro")});
    watch(pill);
    // Traced from index 0: Left stays at 0 and reports nothing, two Rights report 1 and 2, the
    // third Right is held at 2 in silence, Return wraps to 0 and Space moves on to 1. That gives
    // the list {1, 2, 0, 1} below.
    key(&pill, Qt::Key_Left);
    EXPECT_EQ(pill.selected(), 0);
    key(&pill, Qt::Key_Right);
    key(&pill, Qt::Key_Right);
    key(&pill, Qt::Key_Right);
    EXPECT_EQ(pill.selected(), 2);
    key(&pill, Qt::Key_Return);
    EXPECT_EQ(pill.selected(), 0) << "Return wraps from the last to the first";
    key(&pill, Qt::Key_Space);
    EXPECT_EQ(reported, (std::vector<int>{1, 2, 0, 1}));
    // This moves from 1 to 2, a real change, so the unchanged count shows that the silence comes
    // from who made the selection and not from a lack of movement.
    pill.select(2, false);
    EXPECT_EQ(reported.size(), 4u) << "code's own selections are not reported";
}

TEST_F(CardControls, PillSwitchOfOneLabelNeverMoves)
{
    PillSwitch pill({QStringLiteral("Solo")});
    watch(pill);
    // With one label, wrapping from the last to the first lands on the same index, so there is no
    // change to report.
    key(&pill, Qt::Key_Return);
    key(&pill, Qt::Key_Space);
    pill.press();
    EXPECT_EQ(pill.selected(), 0);
    EXPECT_TRUE(reported.empty());
}

TEST_F(CardControls, PillSwitchClicksHitSegmentsFromTheLeftEdge)
{
    PillSwitch pill({QStringLiteral("Visual"), QStringLiteral("Terminal")});
    // The widget is never shown or laid out, so it takes its hinted size here; clickAt() and the
    // size checks depend on it.
    pill.resize(pill.sizeHint());
    watch(pill);
    EXPECT_EQ(pill.height(), 26);
    // The 4 is an inset of 2 on either side of the segments; thumbRect() starts from the same
    // inset in the tests below.
    EXPECT_EQ(pill.width(), int(pill.segmentWidth(0) + pill.segmentWidth(1) + 4));
    clickAt(&pill, 1); // left of the first segment
    EXPECT_TRUE(reported.empty()) << "the selected segment reports nothing";
    clickAt(&pill, pill.width() + 20); // right of the last
    EXPECT_EQ(pill.selected(), 1);
    // The first segment runs from 2 to 2 + segmentWidth(0), so one less than that boundary still
    // belongs to it and the selection goes back to 0.
    clickAt(&pill, 2 + pill.segmentWidth(0) - 1);
    EXPECT_EQ(reported, (std::vector<int>{1, 0}));
}

// Placed in a zoomed card, the switch keeps its measures in points: its thumb covers the same
// segment and a click lands on the segment under it, at any zoom.
TEST_F(CardControls, PillSwitchAtAZoomMeasuresInPoints)
{
    for (const qreal zoom : {0.6, 0.8, 1.5}) {
        PillSwitch pill({QStringLiteral("Visual"), QStringLiteral("Terminal")});
        watch(pill);
        pill.setZoom(zoom);
        // The hint stays in points, so it is scaled here and rounded to whole pixels. At 0.6 a
        // height of 26 becomes 15.6 and then 16 pixels, which is 26.67 points, or 22.67 without
        // the insets. That is why the thumb height below is allowed to be off by one pixel, 1 /
        // zoom.
        pill.resize((QSizeF(pill.sizeHint()) * zoom).toSize());
        // Starting on the second segment makes both clicks below real changes; from the first
        // segment, the first click would report nothing.
        pill.select(1, false);
        const QRectF thumb = pill.thumbRect();
        EXPECT_EQ(thumb.left(), 2 + pill.segmentWidth(0)) << zoom;
        EXPECT_EQ(thumb.width(), pill.segmentWidth(1)) << zoom;
        // The widget's height is whole pixels; the thumb fills it less the inset.
        EXPECT_NEAR(thumb.height(), 22, 1 / zoom) << zoom;
        // Near the right end of the first segment, then the left end of the second, in pixels.
        clickAt(&pill, (2 + pill.segmentWidth(0) - 4) * zoom);
        clickAt(&pill, (2 + pill.segmentWidth(0) + 4) * zoom);
        EXPECT_EQ(reported, (std::vector<int>{0, 1})) << zoom;
        // The vector belongs to the fixture, not to this pill, so its entries would otherwise
        // carry over to the next zoom.
        reported.clear();
    }
}

TEST_F(CardControls, PillSwitchThumbAndPaint)
{
    PillSwitch pill({QStringLiteral("Visual"), QStringLiteral("Terminal")});
    pill.select(1, false);
    for (const bool dark : {false, true}) {
        const QImage image = shot(&pill, dark, QStringLiteral("pill-switch"));
        EXPECT_EQ(pill.thumbRect(), QRectF(2 + pill.segmentWidth(0), 2, pill.segmentWidth(1), 22));
        // 13 is half of the height of 26. The first sample lies inside the thumb and the next one,
        // at x = 8, inside the unselected first segment, where the track shows.
        EXPECT_TRUE(near(at(image, pill.thumbRect().left() + 4, 13), Surface::raised.resolve(dark), 8));
        EXPECT_TRUE(near(at(image, 8, 13), Surface::sunk.resolve(dark), 8));
    }
    // An animated select of the current segment does nothing; a plain one re-places.
    pill.select(1, true);
    EXPECT_EQ(pill.thumbRect().left(), 2 + pill.segmentWidth(0));
}

TEST_F(CardControls, ReducedMotionMovesTheThumbAtOnce)
{
    platform::Appearance::shared().apply(false, true);
    PillSwitch pill({QStringLiteral("Visual"), QStringLiteral("Terminal")});
    pill.resize(pill.sizeHint());
    // Animation is asked for on purpose. No event loop runs before the checks, so a thumb that was
    // still travelling would be caught away from its final place.
    pill.select(1, true);
    EXPECT_EQ(pill.animationMs(), 0);
    EXPECT_EQ(pill.thumbRect().left(), 2 + pill.segmentWidth(0));
}

TEST_F(CardControls, GhostButtonLightsUpUnderThePointer)
{
    GhostButton button(QStringLiteral("xmark"), QStringLiteral("Cerrar"), 13);
    button.resize(button.sizeHint());
    for (const bool dark : {false, true}) {
        // The resting picture has to be taken before the enter event, and the leave event at the
        // end of the pass is what makes it valid again for the dark round.
        const QImage rest = shot(&button, dark, QStringLiteral("ghost-rest"));
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QApplication::sendEvent(&button, &enter);
        const QImage lit = shot(&button, dark, QStringLiteral("ghost-hover"));
        EXPECT_TRUE(button.hovering());
        EXPECT_TRUE(near(at(lit, 4, button.height() / 2.0), Surface::sunk.resolve(dark)));
        EXPECT_TRUE(near(at(rest, 4, button.height() / 2.0), BUI::window.resolve(dark)));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        EXPECT_FALSE(button.hovering());
    }
    EXPECT_EQ(button.toolTip(), QStringLiteral("Cerrar"));
}

TEST_F(CardControls, SelectionRingShowsLeavesAndCancelsItsFade)
{
    SelectionRing ring;
    ring.show(true);
    EXPECT_EQ(ring.state(), SelectionRing::State::visible);
    EXPECT_TRUE(ring.animating()) << "appears with the animation";
    // Showing a ring that is already visible must be harmless; the hide that follows still starts
    // a normal fade.
    ring.show(true);
    ring.show(false);
    EXPECT_EQ(ring.state(), SelectionRing::State::leaving);
    ring.show(false); // lets the fade go on
    EXPECT_EQ(ring.state(), SelectionRing::State::leaving);
    // Showing in the middle of a fade restores full opacity at once instead of fading back in, and
    // leaves no animation running that could hide the ring afterwards.
    ring.show(true);
    EXPECT_EQ(ring.state(), SelectionRing::State::visible);
    EXPECT_EQ(ring.opacity(), 1.0);
    EXPECT_FALSE(ring.animating()) << "the cancelled fade does not hide it later";

    ring.show(false);
    // The ring hides when its fade ends, which needs time and a running event loop, hence the wait
    // instead of a direct check.
    EXPECT_TRUE(test::waitUntil([&] { return ring.isHidden(); }));
    EXPECT_EQ(ring.opacity(), 1.0) << "a ring that left keeps its normal look for the next show";
    EXPECT_EQ(ring.lineWidth(), 2.0);
}

TEST_F(CardControls, SelectionRingWithReducedMotionSwitchesAtOnce)
{
    platform::Appearance::shared().apply(false, true);
    SelectionRing ring;
    ring.show(true);
    EXPECT_FALSE(ring.animating());
    EXPECT_EQ(ring.state(), SelectionRing::State::visible);
    // With reduced motion there is no leaving phase to wait for, so the ring is already hidden
    // when show(false) returns.
    ring.show(false);
    EXPECT_TRUE(ring.isHidden());
}

} // namespace
