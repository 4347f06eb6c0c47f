#include "mascot/ZozevView.h"

#include "mascot/ZozevDrawing.h"
#include "mascot/ZozevTime.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

namespace corvane {

namespace {

double now()
{
    return zozevSeconds(QDateTime::currentDateTimeUtc());
}

// The pointer's position, asked for all mascots at most 15 times a second: on X11 every ask
// is a round trip to the display server, and the eyes ease towards the pointer over a tenth
// of a second, so asking at every frame of a smooth clock shows no better.
QPoint pointerNow()
{
    static int asked = -1;
    static QPoint position;
    // The clock counts thirtieths of a second.
    const int tick = ZozevClock::shared().ticks() / 2;
    if (tick != asked) {
        asked = tick;
        position = QCursor::pos();
    }
    return position;
}

} // namespace

ZozevView::ZozevView(qreal size, ZozevMood mood, ZozevLook look, QWidget *parent)
    : ZozevWidget(mood, std::move(look), parent)
    , m_size(size)
    // Born now, not at the clock's last tick, which may be long past while it rested.
    , m_life(std::make_unique<ZozevLife>(now(), QRandomGenerator::global()->generate()))
{
    syncPace();
}

void ZozevView::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    syncPace();
    redraw();
}

void ZozevView::setQuiet(bool quiet)
{
    if (quiet == m_quiet)
        return;
    m_quiet = quiet;
    syncPace();
    redraw();
}

void ZozevView::setSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    redraw();
}

QSize ZozevView::sizeHint() const
{
    return ZozevDrawing::frame(ZozevLevel::full, m_size).toSize();
}

ZozevShowing ZozevView::showing() const
{
    return {m_quiet, m_paused, Motion::reduced(), window()->isActiveWindow()};
}

std::optional<ZozevPace> ZozevView::wantedPace() const
{
    const ZozevClock &clock = ZozevClock::shared();
    const std::optional<ZozevPace> pace = m_life->pace(zozevSeconds(clock.date()), mood(), showing());
    // A quiet working mascot slows down between its busy beats: while it moves at all, its
    // pace is chosen again at every slow tick, whether it is painted or not.
    if (pace && m_quiet && mood() == ZozevMood::working)
        (void)clock.slow();
    return pace;
}

void ZozevView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || Motion::reduced())
        return;
    m_life->poke(now());
    syncPace();
    redraw();
}

ZozevDrawing ZozevView::frameNow()
{
    // The life's pose at one time is the same however often it is asked for.
    const double at = zozevSeconds(ZozevClock::shared().date());
    const ZozevShowing shown = showing();
    std::optional<QPointF> pointer;
    if (QApplication::activeWindow())
        pointer = QPointF(mapFromGlobal(pointerNow())) - QPointF(width() / 2.0, 0.4 * height());
    const bool still = shown.paused || shown.reducedMotion;
    ZozevDrawing drawing;
    drawing.pose = m_life->pose(at, mood(), m_quiet, still, pointer);
    drawing.mood = mood();
    drawing.led = look().color;
    drawing.time = at;
    drawing.onDark = isDark(this);
    return drawing;
}

QImage ZozevView::picture(const ZozevDrawing &frame) const
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QSizeF area = ZozevDrawing::frame(ZozevLevel::full, m_size);
    painter.translate((width() - area.width()) / 2, (height() - area.height()) / 2);
    frame.draw(painter, area);
    return image;
}

void ZozevView::showFrame(const ZozevDrawing &frame)
{
    if (m_picture.isNull()) {
        update();
        return;
    }
    QImage next = picture(frame);
    if (next.size() != m_picture.size()) {
        redraw();
        return;
    }
    const qreal ratio = m_picture.devicePixelRatio();
    const QRect shown = visibleRegion().boundingRect();
    const QRect changed = Painting::differing(
        m_picture, next, QRectF(QPointF(shown.topLeft()) * ratio, QSizeF(shown.size()) * ratio).toAlignedRect());
    // Out of sight, a pixel that changes is drawn from the picture once it shows.
    m_picture = std::move(next);
    m_pictureOnDark = frame.onDark;
    noteShown(frame);
    if (!changed.isEmpty())
        update(QRectF(QPointF(changed.topLeft()) / ratio, QSizeF(changed.size()) / ratio).toAlignedRect());
}

void ZozevView::redraw()
{
    m_picture = QImage();
    update();
}

void ZozevView::paintEvent(QPaintEvent *)
{
    // A picture of another size or pixel ratio, or drawn for the other ground, is drawn again.
    const qreal ratio = devicePixelRatioF();
    if (m_picture.isNull() || m_picture.size() != size() * ratio || m_picture.devicePixelRatio() != ratio
        || m_pictureOnDark != isDark(this)) {
        const ZozevDrawing &frame = frameToPaint();
        m_picture = picture(frame);
        m_pictureOnDark = frame.onDark;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

} // namespace corvane
