/*
 * Decides whether movement is to be skipped, and hands out curves, durations and scales that
 * already take that decision into account. Nothing is cached here, so a value obtained earlier
 * stays as it was until its caller asks again, which watch() prompts.
 */
#include "ui/Motion.h"

#include "store/StoredChoice.h"

#include "platform/Appearance.h"
#include "platform/Defaults.h"

#include <QPointF>

namespace corvane::Motion {

namespace {

QEasingCurve bezier(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

} // namespace

bool reduced()
{
    if (platform::Appearance::shared().reducesMotion())
        return true;
    return Stored::visualMotion().text(platform::Defaults::shared()) == u"none";
}

void watch(const QObject *context, std::function<void()> react)
{
    QObject::connect(&platform::Appearance::shared(), &platform::Appearance::changed, context, react);
    // This signal names the key that changed, so writes to other settings leave `react` uncalled.
    QObject::connect(&platform::Defaults::shared(), &platform::Defaults::changed, context, [react](const QString &key) {
        if (key == Stored::visualMotion().key)
            react();
    });
}

QEasingCurve easeOut()
{
    return bezier(0.22, 1, 0.36, 1);
}
QEasingCurve leave()
{
    return bezier(0.4, 0, 1, 1);
}

QEasingCurve reducedCurve()
{
    return QEasingCurve(QEasingCurve::OutQuad);
}

Timing timing(const QEasingCurve &curve, int ms)
{
    // The asked duration is dropped as well as the curve: 240 ms becomes 150, and so would 100.
    if (reduced())
        return {reducedCurve(), quickMs};
    return {curve, ms};
}

qreal pressedScale()
{
    return reduced() ? 1.0 : 0.97;
}
qreal hoverScale()
{
    return reduced() ? 1.0 : 1.06;
}

} // namespace corvane::Motion
