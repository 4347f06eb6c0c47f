/*
 * Drives a selection ring's opacity and line width through a small state machine: hidden, visible,
 * leaving. show() moves between the states; going out passes through leave(), whose fade reaches
 * hidden in the finished handler. Two animations write the shared opacity, so one is stopped
 * before the other runs, and each change is announced through changed().
 */
#include "ui/SelectionRing.h"

#include "ui/Motion.h"

namespace corvane {

SelectionRing::SelectionRing(QObject *parent) : QObject(parent)
{
    m_appear.setDuration(Motion::quickMs);
    m_appear.setEasingCurve(Motion::easeOut());
    m_appear.setStartValue(0.0);
    m_appear.setEndValue(1.0);
    connect(&m_appear, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        m_opacity = t;
        // The ring narrows as it fades in: 4 at t = 0, 3 at t = 0.5, 2 at t = 1.
        m_lineWidth = 4 - 2 * t;
        emit changed();
    });
    // Told once more when done: a painter that skips frames while it moves draws the last.
    connect(&m_appear, &QVariantAnimation::finished, this, &SelectionRing::changed);
    m_leave.setDuration(Motion::quickMs);
    m_leave.setEasingCurve(Motion::leave());
    connect(&m_leave, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        emit changed();
    });
    connect(&m_leave, &QVariantAnimation::finished, this, [this] {
        // A ring that has left is only hidden, so the next show starts from its normal look.
        m_state = State::hidden;
        m_opacity = 1;
        m_lineWidth = 2;
        emit changed();
    });
}

bool SelectionRing::animating() const
{
    return m_appear.state() == QAbstractAnimation::Running || m_leave.state() == QAbstractAnimation::Running;
}

void SelectionRing::show(bool on)
{
    if (m_state == State::leaving) {
        if (!on)
            return; // let the fade finish
        // stop() emits no finished(), so the handler that would hide the ring does not run.
        m_leave.stop();
        m_state = State::visible;
        m_opacity = 1;
        emit changed();
        return;
    }
    if (on && m_state == State::hidden) {
        m_state = State::visible;
        // These resting values are what shows when motion is reduced and no animation starts.
        m_opacity = 1;
        m_lineWidth = 2;
        if (!Motion::reduced())
            m_appear.start();
        emit changed();
        return;
    }
    if (!on && m_state == State::visible)
        leave();
}

void SelectionRing::leave()
{
    m_appear.stop();
    m_lineWidth = 2;
    if (Motion::reduced()) {
        m_state = State::hidden;
        m_opacity = 1;
        emit changed();
        return;
    }
    m_state = State::leaving;
    // Starts from the present opacity, so a ring deselected halfway in does not jump to full
    // first.
    m_leave.setStartValue(m_opacity);
    m_leave.setEndValue(0.0);
    m_leave.start();
}

} // namespace corvane
