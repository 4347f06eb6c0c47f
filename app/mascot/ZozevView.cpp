#include "mascot/ZozevView.h"

#include "mascot/ZozevDrawing.h"
#include "mascot/ZozevTime.h"
#include "ui/Motion.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

namespace corvane {

namespace {

double now()
{
    return zozevSeconds(QDateTime::currentDateTimeUtc());
}

// The pointer's position, asked once per tick of the clock for all mascots:
// on X11 every ask is a round trip to the display server.
QPoint pointerNow()
{
    static int asked = -1;
    static QPoint position;
    const int tick = ZozevClock::shared().ticks();
    if (tick != asked) {
        asked = tick;
        position = QCursor::pos();
    }
    return position;
}

} // namespace

ZozevView::ZozevView(qreal size, ZozevMood mood, ZozevLook look, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_mood(mood)
    , m_look(std::move(look))
    // Born now, not at the clock's last tick, which may be long past while it rested.
    , m_life(std::make_unique<ZozevLife>(now(), QRandomGenerator::global()->generate()))
    , m_ticking(new Ticking(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    syncPace();
    Motion::watch(this, [this] {
        syncPace();
        update();
    });
}

void ZozevView::setMood(ZozevMood mood)
{
    if (mood == m_mood)
        return;
    m_mood = mood;
    syncPace();
    update();
}

void ZozevView::setLook(ZozevLook look)
{
    if (look == m_look)
        return;
    m_look = std::move(look);
    update();
}

void ZozevView::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    syncPace();
    update();
}

void ZozevView::setQuiet(bool quiet)
{
    if (quiet == m_quiet)
        return;
    m_quiet = quiet;
    syncPace();
    update();
}

void ZozevView::setSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    update();
}

QSize ZozevView::sizeHint() const
{
    return ZozevDrawing::frame(ZozevLevel::full, m_size).toSize();
}

ZozevShowing ZozevView::showing() const
{
    return {m_quiet, m_paused, Motion::reduced(), window()->isActiveWindow()};
}

void ZozevView::syncPace()
{
    m_ticking->setPace(m_life->pace(zozevSeconds(ZozevClock::shared().date()), m_mood, showing()));
}

void ZozevView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        syncPace();
}

void ZozevView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncPace();
}

void ZozevView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || Motion::reduced())
        return;
    m_life->poke(now());
    syncPace();
    update();
}

void ZozevView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_tracking.paint([&] {
        const double at = zozevSeconds(ZozevClock::shared().date());
        const ZozevShowing shown = showing();
        // A quiet working mascot slows down between its busy beats: the pace is chosen at every frame.
        const std::optional<ZozevPace> pace = m_life->pace(at, m_mood, shown);
        m_ticking->setPace(pace);
        if (pace)
            (void)ZozevClock::shared().counter(*pace);

        std::optional<QPointF> pointer;
        if (QApplication::activeWindow())
            pointer = QPointF(mapFromGlobal(pointerNow())) - QPointF(width() / 2.0, 0.4 * height());
        const bool still = shown.paused || shown.reducedMotion;
        ZozevDrawing drawing;
        drawing.pose = m_life->pose(at, m_mood, m_quiet, still, pointer);
        drawing.mood = m_mood;
        drawing.led = m_look.color;
        drawing.time = at;
        drawing.onDark = isDark(this);
        const QSizeF frame = ZozevDrawing::frame(ZozevLevel::full, m_size);
        painter.translate((width() - frame.width()) / 2, (height() - frame.height()) / 2);
        drawing.draw(painter, frame);
    });
}

} // namespace corvane
