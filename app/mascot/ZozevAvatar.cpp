/*
 * Turns a look, level, mood and time into a ZozevDrawing in one static function, shared by the
 * live widget and the still picture. On screen, frameNow() builds a frame from the shared clock's
 * time and the theme, and paintEvent() centres what frameToPaint() returns. image() needs no
 * widget: it takes the frame at time 0 with reduced motion, and its caller says whether the ground
 * is dark.
 */
#include "mascot/ZozevAvatar.h"

#include "mascot/ZozevTime.h"
#include "ui/Motion.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

namespace corvane {

ZozevAvatar::ZozevAvatar(ZozevLook look, qreal size, ZozevLevel level, ZozevMood mood, QWidget *parent)
    : ZozevWidget(mood, std::move(look), parent), m_size(size), m_level(level)
{
    // Left to this constructor's body, since a virtual call made while the base is being built
    // would not reach wantedPace() here.
    syncPace();
}

std::optional<ZozevPace> ZozevAvatar::paceFor(ZozevMood mood, bool reducedMotion, bool windowActive)
{
    if (reducedMotion || mood == ZozevMood::stopped)
        return std::nullopt;
    // Tested before the mood, so even a working avatar slows down in an inactive window.
    if (!windowActive)
        return ZozevPace::slow;
    return mood == ZozevMood::ready ? ZozevPace::slow : ZozevPace::steady;
}

ZozevDrawing ZozevAvatar::drawing(const ZozevLook &look, ZozevLevel level, ZozevMood mood, double time,
                                  bool reducedMotion)
{
    ZozevDrawing drawing;
    drawing.pose.gold = mood == ZozevMood::needs ? 1 : 0;
    drawing.pose.happy = mood == ZozevMood::ready ? 1 : 0;
    drawing.pose.asleep = mood == ZozevMood::stopped ? 1 : 0;
    drawing.mood = mood;
    drawing.led = look.color;
    drawing.level = level;
    // Time 0 also holds the asking face's pulse at full brightness: 0.78 + 0.22 * cos(0) = 1.
    drawing.time = reducedMotion ? 0 : time;
    // Every avatar blinks at the same moments, down to 12 % of its eye height.
    const double e = std::fmod(std::fmod(drawing.time, 4.4) + 4.4, 4.4);
    // The double fmod keeps e from going negative for times before zero. Openness runs from 1 at e
    // = 0 through 0.56 at 0.035 to 0.12 at 0.07, then back up.
    if (!reducedMotion && e < 0.14)
        drawing.pose.eyesOpen = 1 - 0.88 * (1 - std::abs(e / 0.07 - 1));
    return drawing;
}

QImage ZozevAvatar::image(const ZozevLook &look, qreal size, ZozevLevel level, ZozevMood mood, bool onDark, qreal scale)
{
    const QSizeF frame = ZozevDrawing::frame(level, size);
    QImage picture((frame * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    ZozevDrawing still = drawing(look, level, mood, 0, true);
    still.onDark = onDark;
    still.draw(painter, frame);
    return picture;
}

QSize ZozevAvatar::sizeHint() const
{
    return ZozevDrawing::frame(m_level, m_size).toSize();
}

std::optional<ZozevPace> ZozevAvatar::wantedPace() const
{
    return paceFor(mood(), Motion::reduced(), window()->isActiveWindow());
}

ZozevDrawing ZozevAvatar::frameNow()
{
    ZozevDrawing frame = drawing(look(), m_level, mood(), zozevSeconds(ZozevClock::shared().date()), Motion::reduced());
    frame.onDark = isDark(this);
    return frame;
}

void ZozevAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSizeF area = ZozevDrawing::frame(m_level, m_size);
    painter.translate((width() - area.width()) / 2, (height() - area.height()) / 2);
    frameToPaint().draw(painter, area);
}

} // namespace corvane
