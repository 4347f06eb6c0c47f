#include "ui/FrameAfterTurn.h"

#include "support/Wait.h"
#include "ui/ZozevClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QUuid>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;

namespace {

// A part of the window that counts its paints.
class Part : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// A window that counts the frames it paints.
class Window : public QWidget {
public:
    int frames = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        return QWidget::event(event);
    }
};

// `then` after `hops` queued hops, as a change reaches a view through tracked readers.
void afterHops(QObject *context, int hops, const std::function<void()> &then)
{
    if (hops == 0) {
        then();
        return;
    }
    QMetaObject::invokeMethod(
        context, [=] { afterHops(context, hops - 1, then); }, Qt::QueuedConnection);
}

// A window of two parts, on screen and painted once.
class FrameAfterTurnTest : public ::testing::Test {
protected:
    Window window;
    Part *row = new Part(&window);
    Part *card = new Part(&window);

    void SetUp() override
    {
        window.resize(200, 100);
        row->setGeometry(0, 0, 100, 100);
        card->setGeometry(100, 0, 100, 100);
        new FrameAfterTurn(&window);
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle()->isExposed() && row->paints > 0; }));
        // Past the grace of the pointer's entering the window.
        test::runPast(std::chrono::milliseconds(2 * FrameAfterTurn::kInputMs));
    }
};

// A change that repaints one part at once and another after the hops of a tracked reader and
// a card's picture is painted in one frame, not one for each part.
TEST_F(FrameAfterTurnTest, AChangeReachingTheWindowThroughHopsIsPaintedInOneFrame)
{
    window.frames = row->paints = card->paints = 0;

    row->update();
    afterHops(&window, FrameAfterTurn::kRounds, [this] { card->update(); });
    ASSERT_TRUE(test::waitUntil([&] { return card->paints > 0; }));
    test::runQueued();
    EXPECT_EQ(row->paints, 1);
    EXPECT_EQ(card->paints, 1);
    EXPECT_EQ(window.frames, 1);
}

// Delivers what is posted, and nothing else: no timer fires, so the clock ticks only when told.
void deliverPosted()
{
    for (int round = 0; round < 2 * FrameAfterTurn::kRounds; ++round)
        QCoreApplication::sendPostedEvents();
}

// The same window while the clock runs at its smooth pace, painting a frame at each tick.
class FrameAfterTurnOnTheClock : public FrameAfterTurnTest {
protected:
    ZozevClock &clock = ZozevClock::shared();

    void SetUp() override
    {
        clock.want(m_id, ZozevPace::smooth);
        FrameAfterTurnTest::SetUp();
        if (HasFatalFailure())
            return;
        // The clock runs once it has seen the window.
        ASSERT_TRUE(test::waitUntil([&] { return clock.running() == ZozevPace::smooth; }));
        tickAndPaint();
    }
    void TearDown() override { clock.want(m_id, std::nullopt); }

    // A tick of the clock and the frame it paints.
    void tickAndPaint()
    {
        clock.tick();
        row->update();
        deliverPosted();
    }

private:
    QUuid m_id = QUuid::createUuid();
};

// A change that comes by itself after the window painted the clock's tick waits for the next
// tick, and is painted in its frame: one frame, not one more between the clock's.
TEST_F(FrameAfterTurnOnTheClock, AChangeBetweenTicksIsPaintedWithTheNextTick)
{
    const int cards = card->paints;
    window.frames = 0;
    card->update();
    deliverPosted();
    EXPECT_EQ(card->paints, cards) << "painted before the clock's next tick";

    tickAndPaint();
    EXPECT_EQ(card->paints, cards + 1);
    EXPECT_EQ(window.frames, 1);
}

// Right after the user's input the window paints at once, whatever the clock.
TEST_F(FrameAfterTurnOnTheClock, WhatFollowsTheUsersInputIsPaintedAtOnce)
{
    const int cards = card->paints;
    QElapsedTimer sinceKey;
    sinceKey.start();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(window.windowHandle(), &key);
    card->update();
    deliverPosted();
    if (sinceKey.elapsed() >= FrameAfterTurn::kInputMs)
        GTEST_SKIP() << "the machine took longer than the input's grace to deliver one change";
    EXPECT_EQ(card->paints, cards + 1);
}

} // namespace
