#pragma once

#include <QEasingCurve>

#include <functional>

class QObject;

namespace corvane {

// The one motion rule of the application: whether to skip movement, and the
// curves and durations every animation shares.
namespace Motion {

// True when the desktop asks for reduced motion or the application's motion
// setting ("visualMotion") is exactly "none". Read afresh on every call.
bool reduced();

// Calls `react` whenever the answer of reduced() may have changed, while `context` lives:
// views that chose a pace or a pose by it choose again.
void watch(const QObject *context, std::function<void()> react);

// The shared ease-out: cubic Bézier (0.22, 1), (0.36, 1).
QEasingCurve easeOut();
// The curve of views that leave: (0.4, 0), (1, 1).
QEasingCurve leave();
// The plain ease-out that stands in for every curve when motion is reduced.
QEasingCurve reducedCurve();

inline constexpr int arriveMs = 240; // views that arrive, move or slide
inline constexpr int quickMs = 150; // hover, toggles and other quick feedback
inline constexpr int leaveMs = 180; // views that leave

// The curve and duration of an animation that would take `ms` on `curve`:
// with reduced motion, a plain ease-out of 0.15 s.
struct Timing {
    QEasingCurve curve;
    int ms;
};
Timing timing(const QEasingCurve &curve, int ms);

// The scale of a pressed pill and of a hovered swatch, 1 with reduced motion.
qreal pressedScale();
qreal hoverScale();

} // namespace Motion

} // namespace corvane
