#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

#include <algorithm>

namespace corvane::test {

// While it lives, Qt's animations in this thread run on a clock the test moves with `step`,
// frame by frame, instead of on the wall clock: an animation is checked at any moment of its
// run without waiting for it, and nothing moves between steps.
class AnimationClock : public QAnimationDriver {
public:
    static constexpr int kFrameMs = 16;

    AnimationClock()
    {
        install();
        // Kept running for good, so the animation timer never falls back to the wall clock.
        if (!isRunning())
            start();
        // Qt restarts its animation time from zero whenever no animation runs; one that runs
        // all along keeps the time going, so an animation started later takes only the steps
        // made after it started.
        m_keepTime.setDuration(1000);
        m_keepTime.setLoopCount(-1);
        m_keepTime.setStartValue(0);
        m_keepTime.setEndValue(1);
        m_keepTime.start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        advance(); // lines the timer's last tick up with this clock
    }

    ~AnimationClock() override
    {
        m_keepTime.stop();
        m_installed = false;
        uninstall();
    }

    // Moves the clock on by `ms`, one frame at a time; animations started since the last step
    // start first.
    void step(int ms)
    {
        while (ms > 0) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            const int frame = std::min(ms, kFrameMs);
            m_now += frame;
            ms -= frame;
            advance();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    qint64 elapsed() const override { return m_now; }

protected:
    void stop() override
    {
        if (!m_installed)
            QAnimationDriver::stop();
    }

private:
    QVariantAnimation m_keepTime;
    qint64 m_now = 0;
    bool m_installed = true;
};

} // namespace corvane::test
