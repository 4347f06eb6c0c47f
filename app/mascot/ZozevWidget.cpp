#include "mascot/ZozevWidget.h"

#include "ui/Motion.h"

#include <QEvent>

namespace corvane {

ZozevWidget::ZozevWidget(ZozevMood mood, ZozevLook look, QWidget *parent)
    : QWidget(parent), m_mood(mood), m_look(std::move(look)), m_ticking(new Ticking(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_paceChoice.setUpdate([this] { m_ticking->setPace(wantedPace()); });
    Motion::watch(this, [this] {
        syncPace();
        update();
    });
}

void ZozevWidget::setMood(ZozevMood mood)
{
    if (mood == m_mood)
        return;
    m_mood = mood;
    syncPace();
    update();
}

void ZozevWidget::setLook(ZozevLook look)
{
    if (look == m_look)
        return;
    m_look = std::move(look);
    update();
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
