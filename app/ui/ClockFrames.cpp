/*
 * Calls a repaint function on the shared clock's frames for as long as its view is marked as
 * moving. Each recording reads the clock once; when that reading changes, the repaint is queued
 * and follow records again, which keeps the chain going until setMoving(false) drops the
 * recording.
 */
#include "ui/ClockFrames.h"

#include "ui/ZozevClock.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace corvane {

ClockFrames::ClockFrames(QWidget *view, std::function<void()> repaint)
    : m_ticking(new Ticking(view)), m_repaint(std::move(repaint))
{
}

void ClockFrames::setMoving(bool moving)
{
    if (moving == m_moving)
        return;
    m_moving = moving;
    m_ticking->setPace(moving ? std::optional(ZozevPace::smooth) : std::nullopt);
    if (moving)
        follow();
    else
        m_recording.reset();
}

void ClockFrames::follow()
{
    // The callbacks can outlive this object, so they hold a guarded pointer instead of this.
    QPointer<ClockFrames> self(this);
    m_recording = track([] { (void)ZozevClock::shared().smooth(); },
                        [self] {
                            // One hop to the event loop, as the mascots' repaints take: both land
                            // in the same paint.
                            if (!self)
                                return;
                            QMetaObject::invokeMethod(
                                self.data(),
                                [self] {
                                    // Movement may have stopped while the call sat in the queue;
                                    // without this check it would repaint once more and start
                                    // recording again.
                                    if (!self || !self->m_moving)
                                        return;
                                    self->m_repaint();
                                    self->follow();
                                },
                                Qt::QueuedConnection);
                        });
}

} // namespace corvane
