/*
 * Fades a view in or out while moving and scaling it, by way of a graphics effect set on the view
 * for the length of the animation. Progress runs from 0, away at the pose, to 1, in place, and
 * draw() turns it into opacity and a transform. A new arrival takes over the progress of the one
 * it replaces, so a change of direction goes on from what is on screen. At the end the effect is
 * removed, and a view on its way out is hidden first.
 */
#include "ui/Arrival.h"

#include "ui/Motion.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace corvane {

Arrival::Arrival(QWidget *view, Pose pose) : QGraphicsEffect(view), m_pose(pose), m_moves(!Motion::reduced())
{
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    // The view owns the effect and deletes the one it had before, so enter() and leave() must read
    // the old progress before they construct a new arrival.
    view->setGraphicsEffect(this);
}

namespace {

// Deleting an effect ends the animation it owns: done from the event loop, never from inside
// the animation's own signal, and only while `effect` is still the view's.
void dropLater(QWidget *view, QGraphicsEffect *effect)
{
    // `effect` is only compared, never dereferenced, because it may have been replaced and deleted
    // by the time the call runs. With the view as context, the call is dropped if the view is
    // destroyed first.
    QMetaObject::invokeMethod(
        view,
        [view, effect] {
            if (view->graphicsEffect() == effect)
                view->setGraphicsEffect(nullptr);
        },
        Qt::QueuedConnection);
}

} // namespace

Arrival *Arrival::of(const QWidget *view)
{
    return qobject_cast<Arrival *>(view->graphicsEffect());
}

void Arrival::setShown(QWidget *view, bool shown, Pose in, std::optional<Pose> out)
{
    Arrival *current = of(view);
    const bool leavingNow = current && current->m_leaving;
    // Asks the parent, since a view that is still hidden would report itself as not visible.
    const bool onScreen = view->parentWidget() ? view->parentWidget()->isVisible() : view->isVisible();
    if (shown) {
        if (!view->isHidden() && !leavingNow)
            return;
        view->setVisible(true); // a view on its way out turns back from where it is
        if (onScreen)
            enter(view, in);
        return;
    }
    if (view->isHidden() || leavingNow)
        return;
    if (!onScreen) {
        // Nobody would see it leave, so it hides at once, and an arrival still running goes with
        // its effect.
        view->setGraphicsEffect(nullptr);
        view->hide();
        return;
    }
    leave(view, out.value_or(in));
}

Arrival *Arrival::enter(QWidget *view, Pose from)
{
    const Arrival *before = of(view);
    // A view caught leaving at 0.4 comes back from 0.4 rather than from 0.
    const qreal start = before ? before->m_progress : 0.0;
    auto *arrival = new Arrival(view, from);
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    arrival->m_motion.setStartValue(start);
    arrival->m_motion.setEndValue(1.0);
    arrival->m_motion.setEasingCurve(timing.curve);
    arrival->m_motion.setDuration(timing.ms);
    connect(&arrival->m_motion, &QVariantAnimation::finished, view, [view, arrival] { dropLater(view, arrival); });
    arrival->m_motion.start();
    return arrival;
}

Arrival *Arrival::leave(QWidget *view, Pose to, Pace pace)
{
    const Arrival *before = of(view);
    const qreal start = before ? before->m_progress : 1.0;
    auto *arrival = new Arrival(view, to);
    arrival->m_progress = start;
    arrival->m_leaving = true;
    const Motion::Timing timing = pace == Pace::arriving ? Motion::timing(Motion::easeOut(), Motion::arriveMs)
                                                         : Motion::timing(Motion::leave(), Motion::leaveMs);
    arrival->m_motion.setStartValue(start);
    arrival->m_motion.setEndValue(0.0);
    arrival->m_motion.setEasingCurve(timing.curve);
    arrival->m_motion.setDuration(timing.ms);
    // Out, the view hides and paints straight again for its next way in.
    connect(&arrival->m_motion, &QVariantAnimation::finished, view, [view, arrival] {
        // Hidden before the effect goes: without it the view would paint at full opacity again. If
        // enter() replaces this arrival midway, its animation is destroyed with it and this hide
        // never runs.
        view->hide();
        dropLater(view, arrival);
    });
    arrival->m_motion.start();
    return arrival;
}

QTransform Arrival::transform() const
{
    // With reduced motion the transform stays the identity, and only the opacity changes.
    QTransform placed;
    if (!m_moves)
        return placed;
    const QRectF box = boundingRect();
    const QPointF anchor(box.left() + box.width() * m_pose.anchor.x(), box.top() + box.height() * m_pose.anchor.y());
    const qreal away = 1 - std::clamp(m_progress, 0.0, 1.0);
    // Halfway in, a pose scale of 0.9 gives 1 + (0.9 - 1) * 0.5 = 0.95.
    const qreal scale = 1 + (m_pose.scale - 1) * away;
    // Set before the scaling, so the offset is applied in full and not shrunk by it; the
    // translations below hold the anchor still while the box scales.
    placed.translate(m_pose.offset.x() * away, m_pose.offset.y() * away);
    placed.translate(anchor.x(), anchor.y());
    placed.scale(scale, scale);
    placed.translate(-anchor.x(), -anchor.y());
    return placed;
}

void Arrival::draw(QPainter *painter)
{
    // Once in place the view draws directly, without a picture of it being scaled or faded.
    if (m_progress >= 1) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::PadToEffectiveBoundingRect);
    painter->save();
    painter->setOpacity(painter->opacity() * std::clamp(m_progress, 0.0, 1.0));
    // Combined with the painter's own transform, not put in its place, so the view keeps its
    // position in the window.
    painter->setTransform(transform(), true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(origin, picture);
    painter->restore();
}

} // namespace corvane
