/*
 * Drives the application's animations from one timer, run at the fastest pace any visible view
 * wants. Ticking files its view's wish under an id and withdraws it while the view is hidden;
 * WindowWatcher reports whether any window can be seen. Both lead to reschedule, which picks the
 * pace, and each tick then moves the counters and emits ticked.
 */
#include "ui/ZozevClock.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace corvane {

std::optional<ZozevPace> paceFromFps(int fps)
{
    // ZozevPace::second is not in the list, so its number gives nullopt as an unknown rate does.
    for (const auto pace : {ZozevPace::slow, ZozevPace::steady, ZozevPace::smooth})
        if (int(pace) == fps)
            return pace;
    return std::nullopt;
}

namespace {

// Follows whether any top-level window of the application is on screen and
// not minimised, the nearest thing to the application being seen.
class WindowWatcher : public QObject {
public:
    explicit WindowWatcher(ZozevClock *clock) : QObject(clock), m_clock(clock) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            // Queued, because a filter runs before the window handles the event, and the state
            // should be read afterwards. Widgets get some of these events too; only windows count.
            if (qobject_cast<QWindow *>(watched))
                QMetaObject::invokeMethod(
                    this, [this] { update(); }, Qt::QueuedConnection);
            break;
        default: break;
        }
        return false;
    }

private:
    void update()
    {
        const auto windows = QGuiApplication::topLevelWindows();
        const bool seen = std::any_of(windows.begin(), windows.end(), [](QWindow *window) {
            return window->isVisible() && window->isExposed() && !(window->windowStates() & Qt::WindowMinimized);
        });
        m_clock->setSeen(seen);
    }

    ZozevClock *m_clock;
};

} // namespace

ZozevClock &ZozevClock::shared()
{
    // Held by pointer and not deleted at exit, so a view destroyed late can still withdraw its
    // wish.
    static ZozevClock *instance = new ZozevClock;
    return *instance;
}

ZozevClock::ZozevClock()
{
    watchWindows();
}

void ZozevClock::watchWindows()
{
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(new WindowWatcher(this));
}

void ZozevClock::want(const QUuid &id, std::optional<ZozevPace> pace)
{
    if (pace)
        m_wanted.insert(id, *pace);
    else
        m_wanted.remove(id);
    reschedule();
}

void ZozevClock::setSeen(bool seen)
{
    m_seen = seen;
    reschedule();
}

int ZozevClock::counter(ZozevPace pace) const
{
    switch (pace) {
    case ZozevPace::second: return seconds();
    case ZozevPace::slow: return slow();
    case ZozevPace::steady: return steady();
    case ZozevPace::smooth: return smooth();
    }
    return 0;
}

int ZozevClock::timerInterval() const
{
    return m_timer ? m_timer->interval() : 0;
}

void ZozevClock::reschedule()
{
    std::optional<ZozevPace> target;
    if (m_seen)
        for (const ZozevPace pace : std::as_const(m_wanted))
            if (!target || int(pace) > int(*target))
                target = pace;
    // An unchanged pace keeps its timer, so frequent wishes do not keep restarting the interval.
    if (target == m_running)
        return;
    m_running = target;
    delete m_timer;
    m_timer = nullptr;
    if (!target)
        return; // resting: the counters keep their values
    const int fps = int(*target);
    m_timer = new QTimer(this);
    // A coarse timer may drift by 5 %, within the fifth of a frame allowed.
    m_timer->setTimerType(Qt::CoarseTimer);
    m_timer->setInterval(qRound(1000.0 / fps));
    connect(m_timer, &QTimer::timeout, this, &ZozevClock::tick);
    m_timer->start();
}

void ZozevClock::tick()
{
    if (!m_running)
        return;
    // Ticks count thirtieths of a second at whatever pace runs: a pace of 15 adds 2 each time, one
    // of 5 adds 6. The slower counters are divisions of this sum, so they go on evenly when the
    // pace changes.
    m_ticks += 30 / int(*m_running);
    m_date = QDateTime::currentDateTimeUtc();
    // At slower paces the smooth counter keeps its last value.
    if (m_running == ZozevPace::smooth)
        m_smooth.set(m_ticks);
    m_steady.set(m_ticks / 2);
    m_slow.set(m_ticks / 6);
    m_seconds.set(m_ticks / 30);
    emit ticked();
}

Ticking::Ticking(QWidget *view) : QObject(view), m_view(view)
{
    view->installEventFilter(this);
}

Ticking::~Ticking()
{
    // Without this the wish would outlive the view and could keep the timer running.
    ZozevClock::shared().want(m_id, std::nullopt);
}

void Ticking::setPace(std::optional<ZozevPace> pace)
{
    if (pace == m_pace)
        return;
    m_pace = pace;
    sync();
}

bool Ticking::eventFilter(QObject *watched, QEvent *event)
{
    // Qt updates the visible state before it sends these events, so sync already reads the new
    // one.
    if (watched == m_view && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        sync();
    return false;
}

void Ticking::sync()
{
    // Hiding removes only the clock's entry; m_pace stays, and showing the view files it again.
    ZozevClock::shared().want(m_id, m_view->isVisible() ? m_pace : std::nullopt);
}

} // namespace corvane
