#pragma once

#include "mascot/ZozevDrawing.h"
#include "mascot/ZozevLook.h"
#include "mascot/ZozevWidget.h"

#include <QImage>

namespace corvane {

// A light mascot without a life, for many small faces at once: the mood's face
// at one level of detail, blinking with every other avatar once every 4.4 s.
// Its only motion is the blink and the LED effects; a stopped one is still.
class ZozevAvatar : public ZozevWidget {
    Q_OBJECT
public:
    ZozevAvatar(ZozevLook look, qreal size, ZozevLevel level, ZozevMood mood, QWidget *parent = nullptr);

    // The pace an avatar asks the clock for; none stands still.
    static std::optional<ZozevPace> paceFor(ZozevMood mood, bool reducedMotion, bool windowActive);
    // The frame at `time` (seconds since 2001); reduced motion freezes the LEDs and opens the eyes.
    static ZozevDrawing drawing(const ZozevLook &look, ZozevLevel level, ZozevMood mood, double time,
                                bool reducedMotion);
    // A still picture, for places that take an image (menu rows): `size` points at `scale` pixels per point.
    static QImage image(const ZozevLook &look, qreal size, ZozevLevel level, ZozevMood mood, bool onDark, qreal scale);

    QSize sizeHint() const override;

protected:
    std::optional<ZozevPace> wantedPace() const override;
    ZozevDrawing frameNow() override;
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    ZozevLevel m_level;
};

} // namespace corvane
