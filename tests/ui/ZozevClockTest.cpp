/*
 * Checks a clock shared by the whole process, which has a timer only while somebody wants a pace
 * and the application is seen. The fastest want sets the interval, and each tick moves counters
 * that advance at different rates and can be tracked by readers. Ticking ties a want to a widget's
 * visibility, and ClockFrames turns ticks into repaints while a view moves. Tests call tick() by
 * hand where counts matter, and each has to leave the clock without wants for the next.
 */
#include "ui/ZozevClock.h"

#include "ui/ClockFrames.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The shared clock outlives each test: every test removes what it registered.
class ZozevClockTest : public ::testing::Test {
protected:
    ZozevClock &clock = ZozevClock::shared();
    // Two ids act as two separate askers. They are new for each test, so a want left behind could
    // not be withdrawn by a later one.
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();

    // Seen also follows the application's windows, so it is set here to give each test the same
    // start.
    void SetUp() override { clock.setSeen(true); }
    void TearDown() override
    {
        clock.want(a, std::nullopt);
        clock.want(b, std::nullopt);
        clock.setSeen(true);
    }
};

TEST_F(ZozevClockTest, RestsWithoutATimerWhenNothingAnimates)
{
    EXPECT_FALSE(clock.running().has_value());
    EXPECT_FALSE(clock.hasTimer());
    const int ticks = clock.ticks();
    clock.tick(); // a stray fire does nothing while resting
    EXPECT_EQ(clock.ticks(), ticks);
}

TEST_F(ZozevClockTest, RunsAtTheFastestWantedPaceAndStopsWithTheLast)
{
    clock.want(a, ZozevPace::steady);
    clock.want(b, ZozevPace::smooth);
    EXPECT_EQ(clock.running(), ZozevPace::smooth);
    // Intervals are whole milliseconds, rounded to the nearest: 1000 / 30 gives 33, 1000 / 15
    // gives 67 and 1000 / 5 gives 200.
    EXPECT_EQ(clock.timerInterval(), 33);

    clock.want(b, std::nullopt);
    EXPECT_EQ(clock.running(), ZozevPace::steady);
    EXPECT_EQ(clock.timerInterval(), 67);

    // A new want under the same id replaces the old one; if steady still counted, the interval
    // would stay at 67.
    clock.want(a, ZozevPace::slow);
    EXPECT_EQ(clock.timerInterval(), 200);
    clock.want(a, std::nullopt);
    EXPECT_FALSE(clock.running().has_value());
    EXPECT_FALSE(clock.hasTimer());
}

TEST_F(ZozevClockTest, TheSameOutcomeKeepsTheSameTimer)
{
    clock.want(a, ZozevPace::smooth);
    const QTimer *timer = clock.findChild<QTimer *>();
    // Neither a slower second want nor a repeated one changes the outcome, so the timer must not
    // be replaced, which would start the wait for the next frame again.
    clock.want(b, ZozevPace::steady);
    clock.want(a, ZozevPace::smooth);
    EXPECT_EQ(clock.findChild<QTimer *>(), timer);
}

TEST_F(ZozevClockTest, CountersAdvanceAtTheirOwnRates)
{
    // Ticks count thirtieths of a second at any pace: a fire adds 1 at smooth, 2 at steady and 6
    // at slow. Three fires at steady make 6 ticks, so steady moves 3 (one per 2 ticks) and slow
    // moves 1 (one per 6).
    struct Case {
        ZozevPace pace;
        int fires;
        int ticks, steady, slow;
    };
    // From a whole number of seconds, so every counter starts aligned.
    const Case cases[] = {
        {ZozevPace::steady, 3, 6, 3, 1}, {ZozevPace::slow, 5, 30, 15, 5}, {ZozevPace::smooth, 30, 30, 15, 5}};
    for (const Case &c : cases) {
        clock.want(a, c.pace);
        while (clock.ticks() % 30 != 0)
            clock.tick();
        const int startTicks = clock.ticks();
        const int startSmooth = clock.smooth(), startSteady = clock.steady(), startSlow = clock.slow();
        int steadyChanges = 0;
        for (int i = 0; i < c.fires; ++i) {
            const int before = clock.steady();
            clock.tick();
            // Counts the fires that moved steady, not how far it went: at slow each fire moves it
            // by 3, so 5 fires are 5 changes but 15 steps.
            steadyChanges += clock.steady() != before;
        }
        EXPECT_EQ(clock.ticks() - startTicks, c.ticks) << int(c.pace);
        // `smooth` stands still below the smooth pace and catches up with the ticks at it.
        EXPECT_EQ(clock.smooth(), c.pace == ZozevPace::smooth ? clock.ticks() : startSmooth) << int(c.pace);
        EXPECT_EQ(clock.steady() - startSteady, c.steady) << int(c.pace);
        EXPECT_EQ(clock.slow() - startSlow, c.slow) << int(c.pace);
        // Observers of `steady` hear at most once per fire and never more than 15 times a second.
        EXPECT_LE(steadyChanges, std::min(c.fires, 15)) << int(c.pace);
        clock.want(a, std::nullopt);
    }
}

TEST_F(ZozevClockTest, HiddenApplicationFreezesAndResumes)
{
    clock.want(a, ZozevPace::smooth);
    clock.tick();
    const int frozen = clock.ticks();
    clock.setSeen(false);
    EXPECT_FALSE(clock.hasTimer());
    clock.tick();
    EXPECT_EQ(clock.ticks(), frozen);
    // The want was kept while hidden, so the pace returns without asking again, and the count goes
    // on from where it froze.
    clock.setSeen(true);
    EXPECT_EQ(clock.running(), ZozevPace::smooth);
    clock.tick();
    EXPECT_EQ(clock.ticks(), frozen + 1);
}

TEST_F(ZozevClockTest, CounterReadersRedrawOnlyWhenTheirCounterMoves)
{
    clock.want(a, ZozevPace::smooth);
    int redraws = 0;
    TrackingHandle recording;
    // A std::function, so that the change callback can call it by name; each call tracks slow
    // afresh and replaces the handle.
    std::function<void()> read = [&] {
        recording = track([&] { (void)clock.slow(); },
                          [&] {
                              ++redraws;
                              read();
                          });
    };
    read();
    for (int i = 0; i < 30; ++i)
        clock.tick();
    // slow moves once per 6 ticks, so any 30 ticks in a row move it 5 times, wherever the count
    // started.
    EXPECT_EQ(redraws, 5);
}

TEST(Ticking, FollowsTheWidgetOnAndOffScreen)
{
    ZozevClock &clock = ZozevClock::shared();
    clock.setSeen(true);
    auto *view = new QWidget;
    auto *ticking = new Ticking(view);
    // A pace set before the widget is shown is remembered, and becomes a want on the clock only
    // with show().
    ticking->setPace(ZozevPace::steady);
    EXPECT_FALSE(clock.running().has_value()) << "not shown yet";
    view->show();
    EXPECT_EQ(clock.running(), ZozevPace::steady);
    view->hide();
    EXPECT_FALSE(clock.running().has_value());
    view->show();
    ticking->setPace(std::nullopt);
    EXPECT_FALSE(clock.running().has_value());
    ticking->setPace(ZozevPace::slow);
    EXPECT_EQ(clock.running(), ZozevPace::slow);
    // Nothing else withdraws the want here: destroying a visible view must do it, or the shared
    // clock would run on.
    delete view;
    EXPECT_FALSE(clock.running().has_value());
    EXPECT_FALSE(clock.hasTimer());
}

TEST(ZozevPaceValues, ComeOnlyFromTheirFrameRates)
{
    EXPECT_EQ(paceFromFps(5), ZozevPace::slow);
    EXPECT_EQ(paceFromFps(15), ZozevPace::steady);
    EXPECT_EQ(paceFromFps(30), ZozevPace::smooth);
    // A rate without a pace of its own gives nothing, not the nearest pace.
    EXPECT_FALSE(paceFromFps(60).has_value());
}

// A light that moves now and then repaints on the shared clock's frames while it moves, keeps the
// clock running only for so long, and repaints nothing more once still.
TEST_F(ZozevClockTest, AMovingViewRepaintsOnTheClocksFramesAndOnlyWhileItMoves)
{
    QWidget view;
    view.show();
    int repaints = 0;
    ClockFrames frames(&view, [&] { ++repaints; });
    // Runs the event loop several times, so that work queued by the tick, and work queued by that
    // in turn, can run before repaints is read.
    const auto tickAndSettle = [&] {
        clock.tick();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };

    tickAndSettle();
    EXPECT_EQ(repaints, 0);
    EXPECT_FALSE(clock.running().has_value());

    frames.setMoving(true);
    EXPECT_EQ(clock.running(), ZozevPace::smooth);
    // The clock's own timer may fire too on a slow machine: every frame repaints, at least.
    for (int frame = 1; frame <= 3; ++frame) {
        tickAndSettle();
        EXPECT_GE(repaints, frame);
    }

    frames.setMoving(false);
    EXPECT_FALSE(clock.running().has_value());
    const int still = repaints;
    tickAndSettle();
    EXPECT_EQ(repaints, still);
}

} // namespace

namespace {

TEST(ZozevClockWindows, RestsWhileTheOnlyWindowIsMinimised)
{
    ZozevClock &clock = ZozevClock::shared();
    QWidget window;
    auto *ticking = new Ticking(&window);
    ticking->setPace(ZozevPace::smooth);
    window.show();
    // This test never calls setSeen: the clock learns of the window through events, which must be
    // handled before seen() is read.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(clock.seen());
    EXPECT_EQ(clock.running(), ZozevPace::smooth);

    window.setWindowState(Qt::WindowMinimized);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(clock.seen());
    EXPECT_FALSE(clock.hasTimer());

    window.setWindowState(Qt::WindowNoState);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(clock.seen());
    EXPECT_EQ(clock.running(), ZozevPace::smooth);
}

} // namespace
