#include "mascot/ZozevWidget.h"

#include "ui/Motion.h"

#include <QEvent>

namespace corvane {

ZozevWidget::ZozevWidget(ZozevMood mood, ZozevLook look, QWidget *parent)
    : QWidget(parent), m_mood(mood), m_look(std::move(look)), m_ticking(new Ticking(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_paceChoice.setUpdate([this] {
        m_ticking->setPace(wantedPace());
        m_frames.track();
    });
    m_frames.setUpdate([this] { followFrames(); });
    Motion::watch(this, [this] {
        syncPace();
        redraw();
    });
}

void ZozevWidget::setMood(ZozevMood mood)
{
    if (mood == m_mood)
        return;
    m_mood = mood;
    syncPace();
    redraw();
}

void ZozevWidget::setLook(ZozevLook look)
{
    if (look == m_look)
        return;
    m_look = std::move(look);
    redraw();
}

void ZozevWidget::followFrames()
{
    // Hidden, it follows no clock until it shows again.
    const std::optional<ZozevPace> pace = m_ticking->pace();
    if (!pace || !isVisible())
        return;
    (void)ZozevClock::shared().counter(*pace);
    // Nothing of it shows: Qt paints it once it is uncovered.
    if (visibleRegion().isEmpty())
        return;
    // A part moved by less than a quarter of a pixel shows no difference worth a picture: a
    // small mascot's slow sway would otherwise be drawn at every tick for nothing.
    const ZozevDrawing next = frameNow();
    const double unit = 0.25 * ZozevDrawing::box(next.level).width() / (width() * devicePixelRatioF());
    if (!m_onScreen || !m_onScreen->showsLike(next, unit))
        showFrame(next);
}

void ZozevWidget::showFrame(const ZozevDrawing &)
{
    update();
}

const ZozevDrawing &ZozevWidget::frameToPaint()
{
    m_onScreen = frameNow();
    return *m_onScreen;
}

bool ZozevWidget::event(QEvent *event)
{
    // A window passes its activation on to its children as these two, not as an activation change.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        syncPace();
    return QWidget::event(event);
}

void ZozevWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncPace();
}

} // namespace corvane
